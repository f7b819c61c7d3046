// The size bound of a pipe network: the record's max_length refuses a larger
// network before the procedure runs, and the largest accepted one balances.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "civil/model_instance.hpp"
#include "network_grid.hpp"
#include "qv/base/json.hpp"
#include "qv/solver/solve_json.hpp"

namespace {

TEST(ProceduresNetworkSize, MorePipesThanTheBoundAreRefused) {
  const std::string answer = qv::solve_json(civil::shared_model(), network_grid::request(network_grid::grid(11, 10, 2)));
  EXPECT_EQ(answer,
            R"({"outcome":"INVALID_INPUT","message":"pipes: allows at most 200 entries, got 201.","value":null,)"
            R"("unit":null})");
}

TEST(ProceduresNetworkSize, TheLargestNetworkBalances) {
  const network_grid::Grid grid = network_grid::grid(11, 10, 1);
  ASSERT_EQ(grid.pipes.size(), 200u);
  const std::string answer = qv::solve_json(civil::shared_model(), network_grid::request(grid));
  auto solution = qv::json_read(answer);
  ASSERT_TRUE(solution.ok()) << answer;
  ASSERT_EQ(solution->find("outcome")->as_string(), "SOLVED") << answer;
  std::vector<double> flows;
  for (const qv::Json& row : solution->find("values")->items())
    if (row.items()[0].as_string() == "flows")
      for (const qv::Json& q : row.items()[1].items()) flows.push_back(std::stod(q.number_text()));
  ASSERT_EQ(flows.size(), 200u);
  // Every node but the source draws what its pipes bring; the source gives
  // what all the others draw.
  std::vector<double> inflow(grid.nodes + 1, 0.0);
  for (std::size_t i = 0; i < flows.size(); ++i) {
    inflow[grid.pipes[i].first] -= flows[i];
    inflow[grid.pipes[i].second] += flows[i];
  }
  EXPECT_NEAR(inflow[1], -0.005 * (grid.nodes - 1), 1e-9);
  for (int v = 2; v <= grid.nodes; ++v) EXPECT_NEAR(inflow[v], 0.005, 1e-9) << "node " << v;
}

}  // namespace
