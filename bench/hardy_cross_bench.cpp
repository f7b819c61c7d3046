#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "civil/dispatch.hpp"

namespace {

// A 4 x 5 grid of nodes, node 1 at a corner, with 30 pipes (the 31 of the
// full grid less the last): 20 nodes and 11 loops. Every node but the
// source draws water.
qv::TypedInputs grid_network() {
  const int rows = 4;
  const int cols = 5;
  auto node = [&](int r, int c) { return std::to_string(r * cols + c + 1); };
  qv::CoercedValue::EdgeList pipes;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (c + 1 < cols) pipes.push_back({node(r, c), node(r, c + 1), std::nullopt});
      if (r + 1 < rows) pipes.push_back({node(r, c), node(r + 1, c), std::nullopt});
    }
  }
  pipes.pop_back();
  std::vector<double> L, D, C;
  for (std::size_t i = 0; i < pipes.size(); ++i) {
    L.push_back(300.0 + 20.0 * static_cast<double>(i % 7));
    D.push_back(i % 3 == 0 ? 300.0 : 200.0);
    C.push_back(i % 2 == 0 ? 120.0 : 110.0);
  }
  std::vector<double> demands(rows * cols, 0.005);
  demands[0] = 0.0;
  return {{"pipes", qv::CoercedValue::edges(std::move(pipes))},
          {"L", qv::CoercedValue::vector(std::move(L))},
          {"D", qv::CoercedValue::vector(std::move(D))},
          {"C", qv::CoercedValue::vector(std::move(C))},
          {"demands", qv::CoercedValue::vector(std::move(demands))}};
}

// One balance of the grid through the native hook, including the loop check.
void BM_HardyCrossGrid(benchmark::State& state) {
  const qv::TypedInputs inputs = grid_network();
  for (auto _ : state) {
    qv::NativeResult out;
    civil::dispatch_native(out, "hardy_cross_network", inputs);
    if (!out.is_outputs() || out.as_outputs().residual > 1e-9) {
      state.SkipWithError("the grid did not balance");
      break;
    }
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_HardyCrossGrid)->Unit(benchmark::kMillisecond);

}  // namespace
