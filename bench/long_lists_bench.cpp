// solve_json on long lists: Muskingum routing of n inflow ordinates and a
// closed traverse of n legs. The time per entry should stay flat as n grows,
// up to the longest list each input takes (10,000 ordinates, 1,000 legs).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "civil/model_instance.hpp"
#include "qv/solver/solve_json.hpp"

namespace {

std::string muskingum_request(int64_t n) {
  std::string inflow;
  for (int64_t i = 0; i < n; ++i) {
    inflow += (i ? ", " : "") + std::to_string(10 + (i * 37) % 60);
  }
  return R"({"key": "muskingum_routing", "inputs": {"K": "43200 s", "X": 0.2, "dt": "21600 s", "inflow": [)" + inflow +
         "]}}";
}

// A regular polygon of n legs, each azimuth and distance written to 0.01.
std::string traverse_request(int64_t n) {
  std::string az, d;
  for (int64_t i = 0; i < n; ++i) {
    const double a = 360.0 * static_cast<double>(i) / static_cast<double>(n);
    az += (i ? ", " : "") + std::to_string(static_cast<int64_t>(a * 100) / 100.0);
    d += (i ? ", " : "") + std::to_string(100 + i % 3);
  }
  return R"({"key": "traverse_bowditch_adjustment", "inputs": {"az": [)" + az + "], \"d\": [" + d + "]}}";
}

void run(benchmark::State& state, const std::string& request) {
  const qv::Model& model = civil::shared_model();
  if (qv::solve_json(model, request).rfind(R"({"outcome":"SOLVED")", 0) != 0) {
    state.SkipWithError("not solved");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(qv::solve_json(model, request));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MuskingumLong(benchmark::State& state) { run(state, muskingum_request(state.range(0))); }
BENCHMARK(BM_MuskingumLong)->RangeMultiplier(10)->Range(100, 10000)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_TraverseLong(benchmark::State& state) { run(state, traverse_request(state.range(0))); }
BENCHMARK(BM_TraverseLong)->RangeMultiplier(10)->Range(10, 1000)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
