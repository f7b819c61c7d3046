#include <benchmark/benchmark.h>

#include <string>

#include "civil/model_instance.hpp"
#include "qv/solver/solve_json.hpp"

namespace {

// A 4 x 5 grid of nodes, node 1 at a corner, with 30 pipes (the 31 of the
// full grid less the last): 20 nodes and 11 loops. Every node but the
// source draws water.
std::string grid_request() {
  const int rows = 4;
  const int cols = 5;
  auto node = [&](int r, int c) { return std::to_string(r * cols + c + 1); };
  std::string pipes, L, D, C, demands;
  auto add = [](std::string& list, const std::string& item) { list += (list.empty() ? "" : ", ") + item; };
  int i = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (c + 1 < cols) add(pipes, node(r, c) + "-" + node(r, c + 1));
      if (r + 1 < rows && !(r + 2 == rows && c + 1 == cols)) add(pipes, node(r, c) + "-" + node(r + 1, c));
    }
  }
  for (std::size_t start = 0; start <= pipes.size(); ++i) {
    const std::size_t comma = pipes.find(',', start);
    add(L, std::to_string(300 + 20 * (i % 7)));
    add(D, i % 3 == 0 ? "300" : "200");
    add(C, i % 2 == 0 ? "120" : "110");
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  for (int v = 0; v < rows * cols; ++v) add(demands, v == 0 ? "0" : "0.005");
  return R"({"key": "hardy_cross_network", "inputs": {"pipes": ")" + pipes + R"(", "L": [)" + L + R"(], "D": [)" + D +
         R"(], "C": [)" + C + R"(], "demands": [)" + demands + "]}}";
}

// One solve of the grid through the JSON entry, the loop check included.
void BM_HardyCrossGrid(benchmark::State& state) {
  const qv::Model& model = civil::shared_model();
  const std::string request = grid_request();
  if (qv::solve_json(model, request).rfind(R"({"outcome":"SOLVED")", 0) != 0) {
    state.SkipWithError("the grid did not balance");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(qv::solve_json(model, request));
}
BENCHMARK(BM_HardyCrossGrid)->Unit(benchmark::kMillisecond);

}  // namespace
