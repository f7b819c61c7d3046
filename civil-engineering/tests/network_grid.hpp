#pragma once

// Pipe networks laid out as grids, for the network-size tests and the
// benchmark.

#include <string>
#include <utility>
#include <vector>

namespace network_grid {

struct Grid {
  std::vector<std::pair<int, int>> pipes;  // node numbers from 1, node 1 at a corner
  int nodes = 0;
};

// rows x cols nodes joined to their right and lower neighbours, then
// `diagonals` pipes across the first cells, row by row.
inline Grid grid(int rows, int cols, int diagonals) {
  Grid g;
  g.nodes = rows * cols;
  auto node = [cols](int r, int c) { return r * cols + c + 1; };
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (c + 1 < cols) g.pipes.emplace_back(node(r, c), node(r, c + 1));
      if (r + 1 < rows) g.pipes.emplace_back(node(r, c), node(r + 1, c));
    }
  }
  for (int k = 0; k < diagonals; ++k) {
    const int r = k / (cols - 1), c = k % (cols - 1);
    g.pipes.emplace_back(node(r, c), node(r + 1, c + 1));
  }
  return g;
}

// The solve request of a grid: lengths, diameters and C vary by pipe, and
// every node but the source draws 5 L/s.
inline std::string request(const Grid& g) {
  std::string pipes, L, D, C, demands;
  auto add = [](std::string& list, const std::string& item) { list += (list.empty() ? "" : ", ") + item; };
  for (std::size_t i = 0; i < g.pipes.size(); ++i) {
    add(pipes, std::to_string(g.pipes[i].first) + "-" + std::to_string(g.pipes[i].second));
    add(L, std::to_string(300 + 20 * (i % 7)));
    add(D, i % 3 == 0 ? "300" : "200");
    add(C, i % 2 == 0 ? "120" : "110");
  }
  for (int v = 0; v < g.nodes; ++v) add(demands, v == 0 ? "0" : "0.005");
  return R"({"key": "hardy_cross_network", "inputs": {"pipes": ")" + pipes + R"(", "L": [)" + L + R"(], "D": [)" + D +
         R"(], "C": [)" + C + R"(], "demands": [)" + demands + "]}}";
}

}  // namespace network_grid
