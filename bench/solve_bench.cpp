// Per-request overhead of the JSON solve entry: parse, solve, write.

#include <benchmark/benchmark.h>

#include "qv/solver/solve_json.hpp"
#include "qv/testing/solve_fixture.hpp"

namespace {

// Hands one fixed request text to solve_json in every iteration, so the whole way from text to
// result is timed each time, while fetching the model stays outside the loop. The two benchmarks
// below follow the same pattern and differ only in the request.
void BM_SolveJsonQuantities(benchmark::State& state) {
  const qv::Model& model = solve_fixture::model();
  const char* request =
      R"({"key": "channel_flow", "inputs": {"b": "2 m", "y": "400 mm", "v": "1.5 m/s"}, "target": "Q"})";
  for (auto _ : state) benchmark::DoNotOptimize(qv::solve_json(model, request));
}
BENCHMARK(BM_SolveJsonQuantities);

void BM_SolveJsonTyped(benchmark::State& state) {
  const qv::Model& model = solve_fixture::model();
  // Here inputs is a list of name and value pairs instead of an object, and no target is given.
  const char* request =
      R"({"key": "typed_echo", "inputs": [["n", 3], ["method", "exact"], ["loads", "1 2 3.5"],)"
      R"( ["links", "A-B 2; B-C 3"]]})";
  for (auto _ : state) benchmark::DoNotOptimize(qv::solve_json(model, request));
}
BENCHMARK(BM_SolveJsonTyped);

void BM_SolveJsonExpressions(benchmark::State& state) {
  const qv::Model& model = solve_fixture::model();
  const char* request = R"({"key": "root_terms", "inputs": {"a": 3, "b": "50 cm"}})";
  for (auto _ : state) benchmark::DoNotOptimize(qv::solve_json(model, request));
}
BENCHMARK(BM_SolveJsonExpressions);

}  // namespace
