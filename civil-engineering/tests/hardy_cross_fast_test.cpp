// The Hardy Cross balance runs its sweeps and Newton finish on machine
// numbers, the loop check takes the network the balance read, the parallel
// pipes share their flow on doubles and the three reservoirs' flows run on
// doubles first. Each is held here to the same work on Pv alone: the result,
// the error, the work count and the work limit falling anywhere inside.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "civil/dispatch.hpp"
#include "civil/pv.hpp"
#include "fast_path_runs.hpp"
#include "network_grid.hpp"
#include "procedures/pipe_flow/pipe_flow.hpp"
#include "qv/base/json.hpp"
#include "qv/runtime/py_text.hpp"
#include "qv/runtime/work_limit.hpp"

namespace {

using civil::Pv;
using qv::CoercedValue;
using qv::TypedInputs;

// Turns the fast paths back on when a test ends, whatever it asserted.
struct FastPaths {
  explicit FastPaths(bool on) { civil::set_hardy_cross_fast_paths(on); }
  ~FastPaths() { civil::set_hardy_cross_fast_paths(true); }
};

void expect_same_runs(const std::function<std::string()>& run, uint64_t stride, const std::string& name) {
  ::expect_same_runs(run, stride, name, civil::set_hardy_cross_fast_paths);
}

std::string repr(const Pv& v) { return v.ok() ? qv::py_repr(v.value()) : "error: " + v.error().message; }

Pv pipes_of(const std::vector<std::pair<int, int>>& pairs) {
  std::vector<qv::PyValue> out;
  for (const auto& [a, b] : pairs) out.push_back(civil::tuple({std::to_string(a), std::to_string(b)}).value());
  return civil::list(std::move(out));
}

Pv floats(const std::vector<double>& xs) {
  std::vector<qv::PyValue> out;
  for (double x : xs) out.push_back(qv::PyValue::floating(x));
  return civil::list(std::move(out));
}

struct Network {
  const char* name;
  std::vector<std::pair<int, int>> pipes;
  std::vector<double> L, D, C, demands;
};

const Network NETWORKS[] = {
    {"two loops", {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {2, 4}}, {600, 500, 600, 500, 780}, {300, 250, 200, 250, 200},
     {120, 120, 120, 120, 120}, {0, 0.04, 0.05, 0.03}},
    {"ring", {{1, 2}, {2, 3}, {3, 4}, {4, 1}}, {1000, 800, 1000, 800}, {400, 300, 300, 300}, {130, 110, 110, 120},
     {0, 0.05, 0.06, 0.04}},
    {"tree", {{1, 2}, {2, 3}}, {100, 200}, {150, 100}, {120, 120}, {0, 0.01, 0.02}},
    // A loop that carries no flow: its Newton matrix is singular.
    {"dry loop", {{1, 2}, {2, 3}, {3, 4}, {4, 2}}, {100, 100, 100, 100}, {200, 200, 200, 200}, {120, 120, 120, 120},
     {0, 0.01, 0, 0}},
    // A pipe joining one node to itself.
    {"self loop", {{1, 2}, {2, 2}}, {100, 100}, {200, 200}, {120, 120}, {0, 0.01}},
    {"disconnected", {{1, 2}, {3, 4}}, {100, 100}, {200, 200}, {120, 120}, {0, 0.01, 0.01, 0.01}},
    // Two pipes between the same nodes, one of them laid the other way.
    {"parallel pipes", {{1, 2}, {2, 1}, {2, 3}}, {100, 150, 100}, {200, 250, 200}, {120, 100, 120}, {0, 0.01, 0.02}},
};

TEST(ProceduresHardyCrossFastPaths, BalanceAgreesWithItsPvRun) {
  struct Steps {
    int64_t sweeps, newton;
  };
  const Steps STEPS[] = {{civil::HARDY_CROSS_SWEEPS, civil::HARDY_CROSS_NEWTON_STEPS}, {1, 0}, {3, 1}};
  for (const Network& n : NETWORKS) {
    for (const Steps& s : STEPS) {
      const auto run = [&] {
        return repr(civil::hardy_cross_balance(pipes_of(n.pipes), floats(n.L), floats(n.D), floats(n.C),
                                               floats(n.demands), s.sweeps, s.newton));
      };
      expect_same_runs(run, 1, std::string(n.name) + ", " + std::to_string(s.sweeps) + " sweeps");
    }
  }
  // Int inputs and an Int demand take the same paths.
  expect_same_runs(
      [] {
        return repr(civil::hardy_cross_balance(pipes_of(NETWORKS[0].pipes), civil::list({600, 500, 600, 500, 780}),
                                               civil::list({300, 250, 200, 250, 200}),
                                               civil::list({120, 120, 120, 120, 120}),
                                               civil::list({0, 1, 0.05, 0.03}), 2000, 60));
      },
      1, "Int inputs");
  // Twelve loops, the limit at every 37th unit.
  const network_grid::Grid g = network_grid::grid(4, 5, 0);
  std::vector<double> L, D, C, demands(g.nodes, 0.005);
  for (std::size_t i = 0; i < g.pipes.size(); ++i) {
    L.push_back(300 + 20 * (i % 7));
    D.push_back(i % 3 == 0 ? 300 : 200);
    C.push_back(i % 2 == 0 ? 120 : 110);
  }
  demands[0] = 0;
  expect_same_runs(
      [&] {
        return repr(civil::hardy_cross_balance(pipes_of(g.pipes), floats(L), floats(D), floats(C), floats(demands),
                                               civil::HARDY_CROSS_SWEEPS, civil::HARDY_CROSS_NEWTON_STEPS));
      },
      37, "grid");
}

// The network reader on node names its C++ reading leaves to the general one.
TEST(ProceduresHardyCrossFastPaths, NetworkReaderAgreesWithItsPvRun) {
  struct Case {
    const char* name;
    Pv pipes;
  };
  const auto pipe = [](const Pv& a, const Pv& b) { return civil::tuple({a, b}); };
  const Case CASES[] = {
      {"digits", civil::list({pipe("1", "2"), pipe("2", "3"), pipe("3", "1")})},
      {"leading zeros", civil::list({pipe("01", "2"), pipe("2", "003"), pipe("3", "1")})},
      {"a weight after the ends", civil::list({civil::tuple({"1", "2", 4.0}), pipe("2", "3"), pipe("3", "1")})},
      {"ends as a List", civil::list({civil::list({"1", "2"}), pipe("2", "3"), pipe("3", "1")})},
      {"a letter", civil::list({pipe("1", "2"), pipe("2", "A"), pipe("A", "1")})},
      {"a node skipped", civil::list({pipe("1", "2"), pipe("2", "4"), pipe("4", "1")})},
      {"node 0", civil::list({pipe("0", "1"), pipe("1", "2"), pipe("2", "0")})},
      {"a superscript digit", civil::list({pipe("1", "2"), pipe("2", "\u00b3"), pipe("\u00b3", "1")})},
      {"19 digits", civil::list({pipe("1", "2"), pipe("2", "0000000000000000003"), pipe("3", "1")})},
      {"one end", civil::list({civil::tuple({"1"}), pipe("2", "3"), pipe("3", "1")})},
      {"a number", civil::list({pipe(1, "2"), pipe("2", "3"), pipe("3", "1")})},
      {"a pipe to itself", civil::list({pipe("1", "2"), pipe("2", "2"), pipe("3", "1")})},
  };
  const Pv same = civil::list({100, 100, 100});
  for (const Case& c : CASES) {
    expect_same_runs(
        [&] {
          return repr(civil::parse_network(c.pipes, same, civil::list({200, 200, 200}), civil::list({120, 120, 120}),
                                           civil::list({0, 0.01, 0.02})));
        },
        1, c.name);
  }
}

// The loop finder on edges the network reader would not give as well.
TEST(ProceduresHardyCrossFastPaths, LoopFinderAgreesWithItsPvRun) {
  const auto pair = [](const Pv& a, const Pv& b) { return civil::tuple({a, b}); };
  struct Case {
    const char* name;
    Pv edges;
    Pv N;
  };
  const Case CASES[] = {
      {"two loops", civil::list({pair(1, 2), pair(2, 3), pair(3, 4), pair(4, 1), pair(2, 4)}), 4},
      // Both ends of 3-4 reach node 1 through pipe 1-2: its signs cancel.
      {"a shared stem", civil::list({pair(1, 2), pair(2, 3), pair(2, 4), pair(3, 4)}), 4},
      {"self loop", civil::list({pair(1, 2), pair(2, 2), pair(2, 1)}), 2},
      {"node out of range", civil::list({pair(1, 2), pair(2, 5)}), 2},
      {"pairs as Lists", civil::list({civil::list({1, 2}), civil::list({2, 1})}), 2},
      {"Float node", civil::list({pair(1, 2), pair(2.0, 1)}), 2},
      {"Bool count", civil::list({pair(1, 1)}), Pv::boolean(true)},
      {"one node", civil::list(std::vector<qv::PyValue>{}), 1},
      {"unconnected", civil::list({pair(1, 2)}), 3},
  };
  for (const Case& c : CASES) {
    expect_same_runs([&] { return repr(civil::find_loops(c.edges, c.N)); }, 1, c.name);
  }
}

TypedInputs typed(const Network& n) {
  CoercedValue::EdgeList pipes;
  for (const auto& [a, b] : n.pipes) pipes.push_back({std::to_string(a), std::to_string(b), std::nullopt});
  return {{"pipes", CoercedValue::edges(std::move(pipes))},
          {"L", CoercedValue::vector(n.L)},
          {"D", CoercedValue::vector(n.D)},
          {"C", CoercedValue::vector(n.C)},
          {"demands", CoercedValue::vector(n.demands)}};
}

std::string describe(const qv::NativeResult& r) {
  if (r.is_no_answer()) return "no answer";
  if (r.is_invalid()) return "invalid: " + r.as_invalid().message;
  std::string out = "residual " + qv::py_repr(qv::PyValue::floating(r.as_outputs().residual));
  for (const auto& [name, value] : r.as_outputs().values) out += " " + name + "=" + qv::json_write(value);
  return out;
}

// The procedure with its check, the check's limit inside the network it
// takes from the balance as well.
TEST(ProceduresHardyCrossFastPaths, CheckAgreesWithItsPvRun) {
  for (const Network& n : NETWORKS) {
    const TypedInputs inputs = typed(n);
    expect_same_runs(
        [&] {
          qv::NativeResult out;
          civil::dispatch_native(out, "hardy_cross_network", inputs);
          return describe(out);
        },
        1, n.name);
  }
}

// The check of another network than the one the balance last read reads
// its own.
TEST(ProceduresHardyCrossFastPaths, CheckReadsANetworkTheBalanceDidNot) {
  const Network& ring = NETWORKS[1];
  const Pv env = civil::dict({{"pipes", pipes_of(ring.pipes)},
                              {"L", floats(ring.L)},
                              {"D", floats(ring.D)},
                              {"C", floats(ring.C)},
                              {"demands", floats(ring.demands)}});
  const Pv flows = floats({0.08, 0.03, -0.03, -0.07});
  std::string general;
  {
    FastPaths off(false);
    general = repr(civil::check_hardy_cross_network(env, flows));
  }
  for (const Network& read : {NETWORKS[0], NETWORKS[1]}) {
    ASSERT_TRUE(civil::hardy_cross_balance(pipes_of(read.pipes), floats(read.L), floats(read.D), floats(read.C),
                                           floats(read.demands), 1, 0)
                    .ok());
    const auto run = [&] { return repr(civil::check_hardy_cross_network(env, flows)); };
    EXPECT_EQ(run(), general) << read.name;
    expect_same_runs(run, 1, read.name);
  }
}

// The parallel pipes share their flow on doubles.
TEST(ProceduresHardyCrossFastPaths, ParallelPipesAgreeWithTheirPvRun) {
  struct Case {
    const char* name;
    double Q;
    std::vector<double> L, D, C;
  };
  const Case CASES[] = {
      {"two pipes", 0.3, {800, 1200}, {300, 400}, {120, 110}},
      {"three pipes", 0.05, {500, 750, 1000}, {150, 200, 250}, {100, 130, 140}},
      {"a tiny flow", 1e-300, {800, 1200}, {300, 400}, {120, 110}},
      {"a huge flow", 1e300, {800, 1200}, {300, 400}, {120, 110}},
  };
  const auto procedure =
      civil::procedure_registry().procedure(civil::capability_index("parallel_pipes_hazen_williams"));
  for (const Case& c : CASES) {
    const auto run = [&] {
      std::vector<qv::PyValue> args = {qv::PyValue::floating(c.Q), floats(c.L).value(), floats(c.D).value(),
                                       floats(c.C).value()};
      return repr(Pv(procedure(args)));
    };
    expect_same_runs(run, 1, c.name);
  }
}

// The three reservoirs' flows at the junction run on doubles first.
TEST(ProceduresHardyCrossFastPaths, ThreeReservoirsAgreeWithTheirPvRun) {
  struct Case {
    const char* name;
    std::vector<double> z, L, D, C;
  };
  const Case CASES[] = {
      {"example", {120, 90, 40}, {2000, 1500, 2500}, {400, 300, 350}, {120, 120, 120}},
      {"equal pipes", {100, 60, 20}, {1000, 1000, 1000}, {300, 300, 300}, {100, 100, 100}},
  };
  const auto procedure = civil::procedure_registry().procedure(civil::capability_index("three_reservoir_problem"));
  for (const Case& c : CASES) {
    const auto run = [&] {
      std::vector<qv::PyValue> args = {floats(c.z).value(), floats(c.L).value(), floats(c.D).value(),
                                       floats(c.C).value()};
      return repr(Pv(procedure(args)));
    };
    expect_same_runs(run, 7, c.name);
  }
}

}  // namespace
