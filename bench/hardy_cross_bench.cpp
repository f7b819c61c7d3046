#include <benchmark/benchmark.h>

#include <string>

#include "civil/model_instance.hpp"
#include "network_grid.hpp"
#include "qv/solver/solve_json.hpp"

namespace {

// One solve of a grid through the JSON entry, the loop check included.
void solve_grid(benchmark::State& state, const network_grid::Grid& grid) {
  const qv::Model& model = civil::shared_model();
  const std::string request = network_grid::request(grid);
  if (qv::solve_json(model, request).rfind(R"({"outcome":"SOLVED")", 0) != 0) {
    state.SkipWithError("the grid did not balance");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(qv::solve_json(model, request));
}

// 4 x 5 nodes, 31 pipes, 12 loops.
void BM_HardyCrossGrid(benchmark::State& state) { solve_grid(state, network_grid::grid(4, 5, 0)); }
BENCHMARK(BM_HardyCrossGrid)->Unit(benchmark::kMillisecond);

// The largest network the record accepts: 11 x 10 nodes, 199 pipes and one
// diagonal, 91 loops.
void BM_HardyCrossGrid200(benchmark::State& state) { solve_grid(state, network_grid::grid(11, 10, 1)); }
BENCHMARK(BM_HardyCrossGrid200)->Unit(benchmark::kMillisecond);

}  // namespace
