/*
 * Drives the pipe-flow procedures at three levels and compares the answers with recorded text.
 * Most tests build typed inputs, send them through the native dispatcher under a procedure key and
 * turn the result into one line of text. Helper tests call the civil functions directly and
 * compare Python-style reprs, which carry more digits than the dispatched outputs. The last tests
 * pass JSON request text through the solver. For the network solver, some tests swap in a registry
 * with a deliberately unfinished or altered balance, to show that the residual computed after the
 * procedure exposes it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "civil/dispatch.hpp"
#include "civil/finish.hpp"
#include "civil/model_instance.hpp"
#include "civil/toolkit.hpp"
#include "procedures/pipe_flow/pipe_flow.hpp"
#include "qv/base/json.hpp"
#include "qv/runtime/py_text.hpp"
#include "qv/solver/solve_json.hpp"

namespace {

using civil::Pv;
using qv::CoercedValue;
using qv::TypedInputs;

constexpr double INF = std::numeric_limits<double>::infinity();

CoercedValue num(double x) { return CoercedValue::real(x); }
CoercedValue vec(std::vector<double> v) { return CoercedValue::vector(std::move(v)); }
// Each pair becomes an edge with no weight; the tests that need a weight build their edge or tuple
// by hand. The order of the pairs matters, because L, D, C and the reported flows are matched to
// pipes by position, and the order within a pair sets which flow direction counts as positive.
CoercedValue edges(std::vector<std::pair<std::string, std::string>> pairs) {
  CoercedValue::EdgeList list;
  for (auto& [a, b] : pairs) list.push_back({a, b, std::nullopt});
  return CoercedValue::edges(std::move(list));
}

// "name=json ..." of the outputs, "invalid: message" or "no answer".
std::string describe(const qv::NativeResult& r) {
  if (r.is_no_answer()) return "no answer";
  if (r.is_invalid()) return "invalid: " + r.as_invalid().message;
  std::string out;
  for (const auto& [name, value] : r.as_outputs().values) {
    if (!out.empty()) out += " ";
    out += name + "=" + qv::json_write(value);
  }
  return out;
}

qv::NativeResult run(const std::string& key, const TypedInputs& inputs) {
  qv::NativeResult out;
  civil::dispatch_native(out, key, inputs);
  return out;
}

std::string solve(const std::string& key, const TypedInputs& inputs) { return describe(run(key, inputs)); }

// Used for values that come straight from a civil function rather than from the dispatcher.
// Failures start with "error: " here and with "invalid: " in describe, so the prefix in an
// expected string shows which route was taken.
std::string repr(const Pv& v) { return v.ok() ? qv::py_repr(v.value()) : "error: " + v.error().message; }

// Five pipes on four nodes give 5 - 4 + 1 = 2 independent loops. Diameters are in millimetres in
// the list-based procedures. The demands add up to 0.12, which has to leave node 1 through the
// first and fourth pipes: 0.07144 + 0.04856 in the expected flows.
TypedInputs worked_network() {
  return {{"pipes", edges({{"1", "2"}, {"2", "3"}, {"3", "4"}, {"4", "1"}, {"2", "4"}})},
          {"L", vec({600, 500, 600, 500, 780})},
          {"D", vec({300, 250, 200, 250, 200})},
          {"C", vec({120, 120, 120, 120, 120})},
          {"demands", vec({0, 0.04, 0.05, 0.03})}};
}

// Four pipes on four nodes close exactly one loop, so the solver has a single loop correction to
// find.
TypedInputs ring_network() {
  return {{"pipes", edges({{"1", "2"}, {"2", "3"}, {"3", "4"}, {"4", "1"}})},
          {"L", vec({1000, 800, 1000, 800})},
          {"D", vec({400, 300, 300, 300})},
          {"C", vec({130, 110, 110, 120})},
          {"demands", vec({0, 0.05, 0.06, 0.04})}};
}

// Two pipes in a row and no loop, so the demands alone fix the flows: 0.01 + 0.02 = 0.03 in the
// first pipe and 0.02 in the second. The parameters let a test write the first pipe backwards
// without changing the network itself.
TypedInputs tree_network(const std::string& first_from = "1", const std::string& first_to = "2") {
  return {{"pipes", edges({{first_from, first_to}, {"2", "3"}})},
          {"L", vec({100, 200})},
          {"D", vec({150, 100})},
          {"C", vec({120, 120})},
          {"demands", vec({0, 0.01, 0.02})}};
}

TEST(ProceduresPipeFlow, HazenWilliamsPipe) {
  struct Case {
    std::string key;
    TypedInputs inputs;
    std::string expected;
  };
  // The expected digits are tied together: V is Q over the pipe area, 0.05 / (pi * 0.3^2 / 4) =
  // 0.70736, and Sf is hf / L, 2.06456 / 1000. Diameters are in metres for these two procedures,
  // unlike in the list-based ones.
  const std::vector<Case> cases = {
      {"hazen_williams_head_loss",
       {{"Q", num(0.05)}, {"D", num(0.3)}, {"L", num(1000)}, {"C", num(120)}},
       "hf=2.06455521352 V=0.707355302631 Sf=0.00206455521352"},
      {"hazen_williams_flow",
       {{"hf", num(5)}, {"D", num(0.3)}, {"L", num(1500)}, {"C", num(110)}},
       "Q=0.0593636598191 V=0.839823991132"},
      // The inverse of the head-loss example.
      {"hazen_williams_flow",
       {{"hf", num(2.06455521352)}, {"D", num(0.3)}, {"L", num(1000)}, {"C", num(120)}},
       "Q=0.05 V=0.707355302631"},
      // The bounds of C and D are inclusive.
      {"hazen_williams_head_loss",
       {{"Q", num(0.05)}, {"D", num(5)}, {"L", num(1000)}, {"C", num(40)}},
       "hf=0.000017653458717 V=0.00254647908947 Sf=1.7653458717e-8"},
      {"hazen_williams_head_loss",
       {{"Q", num(0.05)}, {"D", num(0.3)}, {"L", num(1000)}, {"C", num(160)}},
       "hf=1.2118251506 V=0.707355302631 Sf=0.0012118251506"},
  };
  for (const Case& c : cases) EXPECT_EQ(solve(c.key, c.inputs), c.expected) << c.key;
}

// When an input breaks several rules, only the first message is reported, so the order of the
// checks is part of the behaviour. Finiteness comes first, then positivity, then the ranges of C
// and D.
TEST(ProceduresPipeFlow, HazenWilliamsRulesInOrder) {
  struct Case {
    double Q, D, L, C;
    std::string message;
  };
  // Values sit just outside the limits (39.9, 160.5, 5.001) to pin the bounds from the other side
  // of the inclusive cases above. A diameter of 300 is what a millimetre figure looks like when
  // passed as metres, and the 5 m limit catches it.
  const std::vector<Case> cases = {
      {0.05, 0.3, 1000, 400, "the Hazen-Williams C must lie between 40 and 160"},
      {0.05, 0.3, 1000, 39.9, "the Hazen-Williams C must lie between 40 and 160"},
      {0.05, 0.3, 1000, 160.5, "the Hazen-Williams C must lie between 40 and 160"},
      {0.05, 5.001, 1000, 120, "the diameter must not exceed 5 m"},
      {0.05, 300, 1000, 120, "the diameter must not exceed 5 m"},
      // The discharge before the pipe, positivity before the range of C.
      {0, 0.3, 1000, 400, "Q must be positive"},
      {0.05, 0.3, 0, 200, "L must be positive"},
      {0.05, -0.3, 1000, 120, "D must be positive"},
      // Every finiteness test before every positivity test.
      {0.05, 0.3, 0, INF, "C must be a finite number"},
      {INF, 0.3, 1000, 120, "Q must be a finite number"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(solve("hazen_williams_head_loss", {{"Q", num(c.Q)}, {"D", num(c.D)}, {"L", num(c.L)}, {"C", num(c.C)}}),
              "invalid: " + c.message)
        << c.Q << " " << c.D << " " << c.L << " " << c.C;
  }
  // The inverse procedure keeps the same order: hf = -1 is reported although C = 400 is out of
  // range as well.
  EXPECT_EQ(solve("hazen_williams_flow", {{"hf", num(-1)}, {"D", num(0.3)}, {"L", num(1000)}, {"C", num(400)}}),
            "invalid: hf must be positive");
}

// Full-precision values of the building blocks. A change in the last digit fails here even where
// the rounded outputs of the dispatched procedures would still match.
TEST(ProceduresPipeFlow, PipeHelpers) {
  EXPECT_EQ(repr(civil::hw_k(600, 0.3, 120)), "318.0426066874033");
  // Same pipe as the first head-loss case, so the signed loss at 0.05 must round to its hf,
  // 2.06455521352.
  const Pv k = civil::hw_k(1000, 0.3, 120);
  EXPECT_EQ(repr(k), "530.0710111456722");
  EXPECT_EQ(repr(civil::hw_signed_loss(k, 0.05)), "2.064555213517649");
  EXPECT_EQ(repr(civil::hw_signed_loss(k, -0.05)), "-2.064555213517649");
  EXPECT_EQ(repr(civil::hw_signed_loss(k, 0)), "0.0");
  // The sign of the flow carries over to the loss even for a negative zero, so the function is odd
  // without exception.
  EXPECT_EQ(repr(civil::hw_signed_loss(k, -0.0)), "-0.0");
  EXPECT_EQ(repr(civil::HW_SI_COEFF()), "10.666829500036352");
  // Success is the value None, not a boolean. Both limits are tried at once, D at its upper and C
  // at its lower bound.
  EXPECT_EQ(repr(civil::check_hazen_williams(1000, 5, 40)), "None");
  // A value that is not a number gets the same message as an infinite one.
  EXPECT_EQ(repr(civil::check_hazen_williams(1000, 0.3, "x")), "error: C must be a finite number");
}

// Parallel pipes share one head loss, and the flows divide so that they add up to Q: 0.116759 +
// 0.183241 = 0.3 in the first case, and 0.1 each for two identical pipes.
TEST(ProceduresPipeFlow, ParallelPipes) {
  struct Case {
    TypedInputs inputs;
    std::string expected;
  };
  // Diameters of 5000 and 5001 straddle the 5 m limit, which shows that the conversion from
  // millimetres comes before the range check. In the last row Q = 0 is reported although there is
  // only one pipe, so Q is tested before the number of pipes.
  const std::vector<Case> cases = {
      {{{"Q", num(0.3)}, {"L", vec({800, 1200})}, {"D", vec({300, 400})}, {"C", vec({120, 110})}},
       "hf=7.94406736932 flows=[0.116758581689,0.183241418311]"},
      {{{"Q", num(0.15)}, {"L", vec({500, 650, 900})}, {"D", vec({200, 250, 300})}, {"C", vec({130, 120, 100})}},
       "hf=3.64983323078 flows=[0.0368759234991,0.0531302920946,0.0599937844063]"},
      {{{"Q", num(0.2)}, {"L", vec({500, 500})}, {"D", vec({300, 300})}, {"C", vec({100, 100})}},
       "hf=5.22333314301 flows=[0.1,0.1]"},
      {{{"Q", num(0.3)}, {"L", vec({800, 1200})}, {"D", vec({300, 5000})}, {"C", vec({120, 110})}},
       "hf=0.0000897088836469 flows=[0.000248891738532,0.299751108261]"},
      {{{"Q", num(0.3)}, {"L", vec({800, 1200})}, {"D", vec({300, 5001})}, {"C", vec({120, 110})}},
       "invalid: the diameter must not exceed 5 m"},
      {{{"Q", num(0.3)}, {"L", vec({800, 1200})}, {"D", vec({300})}, {"C", vec({120, 110})}},
       "invalid: D must have 2 entries"},
      {{{"Q", num(0.3)}, {"L", vec({800, 1200})}, {"D", vec({300, 400})}, {"C", vec({120, 30})}},
       "invalid: the Hazen-Williams C must lie between 40 and 160"},
      {{{"Q", num(0)}, {"L", vec({800})}, {"D", vec({300})}, {"C", vec({120})}}, "invalid: Q must be positive"},
  };
  for (const Case& c : cases) EXPECT_EQ(solve("parallel_pipes_hazen_williams", c.inputs), c.expected);
  // One pipe is refused before any list is read.
  EXPECT_EQ(repr(civil::parallel_pipes_hazen_williams(0.3, civil::list({800}), "x", "y")),
            "error: give at least two pipes");
}

// Flows are positive from a reservoir toward the junction and add up to zero. In the first case
// the junction head is 91.95, so the reservoir at 120 feeds it while those at 90 and 40 receive:
// 0.29984 - 0.03891 - 0.26092 = 0 up to rounding.
TEST(ProceduresPipeFlow, ThreeReservoirProblem) {
  const TypedInputs second = {{"L", vec({1000, 1200, 800})}, {"D", vec({300, 250, 300})}, {"C", vec({130, 110, 100})}};
  // Copies the shared pipes before adding the levels, so no case sees the z of another.
  auto with_levels = [&](std::vector<double> z) {
    TypedInputs in = second;
    in.insert_or_assign("z", vec(std::move(z)));
    return in;
  };
  struct Case {
    TypedInputs inputs;
    std::string expected;
  };
  // Only level differences matter: {-10, -15, -50} is {100, 95, 60} lowered by 110, so the head
  // drops from 87.835 to -22.165 and the flows keep every digit. Levels that differ by just
  // 0.000001 are refused as equal, and an infinite level is caught before that comparison.
  const std::vector<Case> cases = {
      {{{"z", vec({120, 90, 40})}, {"L", vec({2000, 1500, 2500})}, {"D", vec({400, 300, 350})},
        {"C", vec({120, 120, 120})}},
       "h_junction=91.9467900035 flows=[0.299838366058,-0.0389148570849,-0.260923508973]"},
      {with_levels({100, 95, 60}), "h_junction=87.8349045524 flows=[0.141141557943,0.0503454547189,-0.191487012662]"},
      // Both upper reservoirs feed the junction.
      {with_levels({100, 100, 60}), "h_junction=89.1017701979 flows=[0.133004644849,0.0631400250753,-0.196144669924]"},
      {with_levels({-10, -15, -50}), "h_junction=-22.1650954476 flows=[0.141141557943,0.0503454547189,-0.191487012662]"},
      {with_levels({50, 50, 50}), "invalid: the reservoir levels must differ"},
      {with_levels({50, 50.000001, 50}), "invalid: the reservoir levels must differ"},
      {with_levels({50, 50, INF}), "invalid: z must hold finite numbers"},
  };
  for (const Case& c : cases) EXPECT_EQ(solve("three_reservoir_problem", c.inputs), c.expected);
  // The direct call can pass a list of two levels against three pipes and shows that the length of
  // z is checked too.
  EXPECT_EQ(repr(civil::three_reservoir_problem(civil::list({1.0, 2.0}), civil::list({1, 1, 1}),
                                                civil::list({1, 1, 1}), civil::list({100, 100, 100}))),
            "error: z must have 3 entries");
}

// Covers the function whose root is the junction head of the first three-reservoir case, with the
// same levels and pipes. It is the net flow into the junction at a trial head h.
TEST(ProceduresPipeFlow, JunctionResidual) {
  const Pv z = civil::list({120.0, 90.0, 40.0});
  const Pv ks = civil::list({civil::hw_k(2000, 0.4, 120), civil::hw_k(1500, 0.3, 120), civil::hw_k(2500, 0.35, 120)});
  // The result is itself a callable that holds on to z and ks, so a root search can evaluate it at
  // head after head.
  const Pv f = civil::junction_residual(z, ks);
  struct Case {
    double h;
    std::string expected;
  };
  // The residual falls as h rises: 0.753 at 40, 0.055 at 90 and -0.500 at 120. The sign change
  // between 90 and 120 brackets the solution at 91.947, and 40 and 120 are the lowest and highest
  // levels.
  for (const Case& c : std::vector<Case>{{40, "0.7525155102841585"},
                                         {120, "-0.49983973417444455"},
                                         {90, "0.05530292344028481"}}) {
    EXPECT_EQ(repr(f(c.h)), c.expected) << c.h;
    // Evaluating again at the same head must give the same digits, so a call may not alter the
    // captured lists.
    EXPECT_EQ(repr(f(c.h)), c.expected) << "a second call " << c.h;
  }
}

// Pins each refusal message of the network reader and the order between some of them. Every row
// has to end in an invalid result, never in outputs.
TEST(ProceduresPipeFlow, NetworkReaderRules) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> pipes;
    std::vector<double> L, D, C, demands;
    std::string expected;
  };
  // Valid lists for the four-pipe ring. A row that reuses them changes one thing at a time, so the
  // message can be traced to that change.
  const std::vector<double> L4 = {600, 500, 600, 500}, D4 = {300, 250, 200, 250}, C4 = {120, 120, 120, 120};
  const std::vector<std::pair<std::string, std::string>> ring = {{"1", "2"}, {"2", "3"}, {"3", "4"}, {"4", "1"}};
  // Node names must be exactly 1 to N. The rows break this with a gap (5 but no 4), a letter, no
  // node 1, and three nodes named 1, 2 and 4.
  const std::vector<Case> cases = {
      {ring, {600, 500, 600}, D4, C4, {0, 0.04, 0.05, 0.03}, "L must have 4 entries"},
      {ring, L4, {300, 250}, C4, {0, 0.04, 0.05, 0.03}, "D must have 4 entries"},
      {ring, L4, D4, {120, 120, 120}, {0, 0.04, 0.05, 0.03}, "C must have 4 entries"},
      {ring, L4, {300, 250, 6000, 250}, C4, {0, 0.04, 0.05, 0.03}, "the diameter must not exceed 5 m"},
      {ring, L4, D4, {120, 120, 120, 170}, {0, 0.04, 0.05, 0.03}, "the Hazen-Williams C must lie between 40 and 160"},
      {{{"1", "2"}, {"2", "3"}, {"3", "5"}, {"5", "1"}}, L4, D4, C4, {0, 0.04, 0.05, 0.03},
       "name the nodes 1, 2, ..., N (node 1 is the source)"},
      {{{"1", "2"}, {"2", "A"}, {"A", "4"}, {"4", "1"}}, L4, D4, C4, {0, 0.04, 0.05, 0.03},
       "name the nodes 1, 2, ..., N (node 1 is the source)"},
      {{{"2", "3"}, {"3", "4"}, {"4", "2"}, {"3", "5"}}, L4, D4, C4, {0, 0.04, 0.05, 0.03},
       "name the nodes 1, 2, ..., N (node 1 is the source)"},
      {ring, L4, D4, C4, {0, 0.04, 0.05}, "demands must have 4 entries"},
      {ring, L4, D4, C4, {0, -0.04, 0.05, 0.03}, "every entry of demands must be zero or positive"},
      {ring, L4, D4, C4, {0.01, 0.04, 0.05, 0.03}, "node 1 is the source: its demand entry must be 0"},
      {ring, L4, D4, C4, {0, 0, 0, 0}, "give at least one positive demand"},
      // A pipe from a node to itself is tested after the demands.
      {{{"1", "2"}, {"2", "3"}, {"2", "2"}, {"3", "1"}}, L4, D4, C4, {0, 0, 0}, "give at least one positive demand"},
      {{{"1", "2"}, {"2", "3"}, {"2", "2"}, {"3", "1"}}, L4, D4, C4, {0, 0.01, 0.02},
       "a pipe must join two different nodes"},
      {{{"1", "2"}, {"3", "4"}}, {100, 100}, {200, 200}, {120, 120}, {0, 0.01, 0.01, 0.01},
       "the network must be connected"},
      {{{"1", "2"}, {"2", "4"}, {"4", "1"}}, {100, 100, 100}, {200, 200, 200}, {120, 120, 120}, {0, 0.01, 0.01},
       "name the nodes 1, 2, ..., N (node 1 is the source)"},
  };
  for (const Case& c : cases) {
    const TypedInputs in = {{"pipes", edges(c.pipes)}, {"L", vec(c.L)}, {"D", vec(c.D)}, {"C", vec(c.C)},
                            {"demands", vec(c.demands)}};
    EXPECT_EQ(solve("hardy_cross_network", in), "invalid: " + c.expected) << c.expected;
  }
}

// The parsed network is a tuple of integer pipe ends, resistances, demands and node count. "01"
// reads as node 1, the third item 7.5 is dropped, and the first resistance equals hw_k(600, 0.3,
// 120), so the 300 was converted to metres.
TEST(ProceduresPipeFlow, NetworkReaderResult) {
  // Rows may hold two or three items, which the edges helper cannot express; each row becomes a
  // Python tuple.
  auto pipes_of = [](std::vector<std::vector<Pv>> rows) {
    std::vector<qv::PyValue> out;
    for (auto& row : rows) {
      std::vector<qv::PyValue> items;
      for (Pv& x : row) items.push_back(x.value());
      out.push_back(qv::py_new_tuple(std::move(items)));
    }
    return civil::list(std::move(out));
  };
  // Names are read as numbers in any order; a weight plays no part.
  const Pv net = civil::parse_network(pipes_of({{"3", "01"}, {"2", "3", 7.5}}), civil::list({600, 500}),
                                      civil::list({300, 250}), civil::list({120, 120}),
                                      civil::list({0, 0.01, 0.02}));
  EXPECT_EQ(repr(net),
            "([(3, 1), (2, 3)], [318.0426066874033, 644.1631956836962], [0.0, 0.01, 0.02], 3)");
}

// Three results are compared: the parent table of a tree grown from node 1, the visiting order,
// and one signed pipe map per loop. Pipe indices start at 0. The solver relies on the signs, so
// these cases guard its sign convention.
TEST(ProceduresPipeFlow, LoopFinder) {
  auto edge_list = [](std::vector<std::pair<int, int>> pairs) {
    std::vector<qv::PyValue> out;
    for (auto [a, b] : pairs) out.push_back(civil::tuple({a, b}).value());
    return civil::list(std::move(out));
  };
  struct Case {
    std::vector<std::pair<int, int>> edges;
    int N;
    std::string expected;
  };
  // A parent entry holds the parent node, the pipe index and +1 if the pipe is written from parent
  // to child. Node 4 has (1, 3, -1) because pipe 3 is written 4 to 1. Each pipe outside the tree
  // opens a loop in its own direction: for pipe 2, go 3 to 4, then 4 to 1 by pipe 3, then back to
  // 3 by pipes 0 and 1, all as written, hence all +1. With two pipes 1-2, the return along pipe 0
  // runs against its direction and gets -1.
  const std::vector<Case> cases = {
      // Breadth-first: node 4 is reached from node 1 before node 3 from node 2.
      {{{1, 2}, {2, 3}, {3, 4}, {4, 1}, {2, 4}},
       4,
       "({1: None, 2: (1, 0, 1), 4: (1, 3, -1), 3: (2, 1, 1)}, [1, 2, 4, 3], "
       "[{2: 1, 3: 1, 1: 1, 0: 1}, {4: 1, 3: 1, 0: 1}])"},
      {{{1, 2}, {2, 3}, {3, 4}, {4, 1}},
       4,
       "({1: None, 2: (1, 0, 1), 4: (1, 3, -1), 3: (2, 1, 1)}, [1, 2, 4, 3], [{2: 1, 3: 1, 1: 1, 0: 1}])"},
      {{{1, 2}, {1, 2}}, 2, "({1: None, 2: (1, 0, 1)}, [1, 2], [{1: 1, 0: -1}])"},
      {{{1, 2}, {2, 3}}, 3, "({1: None, 2: (1, 0, 1), 3: (2, 1, 1)}, [1, 2, 3], [])"},
      {{{2, 1}, {2, 3}, {3, 1}},
       3,
       "({1: None, 2: (1, 0, -1), 3: (1, 2, -1)}, [1, 2, 3], [{1: 1, 2: 1, 0: -1}])"},
      {{{1, 2}, {3, 4}}, 4, "error: the network must be connected"},
  };
  for (const Case& c : cases) EXPECT_EQ(repr(civil::find_loops(edge_list(c.edges), c.N)), c.expected);
}

TEST(ProceduresPipeFlow, HardyCrossNetwork) {
  struct Case {
    TypedInputs inputs;
    std::string expected;
  };
  // One pipe carries a weight of 4.0; the answer must equal that of the plain tree.
  TypedInputs weighted = tree_network();
  weighted.insert_or_assign("pipes", CoercedValue::edges({{"1", "2", 4.0}, {"2", "3", std::nullopt}}));
  // Head losses are measured from node 1, so its entry is 0.0. The iteration count is pinned as
  // well, so a change to the starting flows or the stopping rule shows up here even if the flows
  // still agree. A tree needs no correction and still reports one iteration.
  const std::vector<Case> cases = {
      {worked_network(),
       "flows=[0.0714399845267,0.0331343839504,-0.0168656160496,-0.0485600154733,-0.00169439942369] "
       "head_loss=[0.0,2.39874834362,3.56973630784,2.37675423164] loops=2 iterations=14"},
      {ring_network(),
       "flows=[0.090876743882,0.040876743882,-0.019123256118,-0.059123256118] "
       "head_loss=[0.0,1.32566122834,2.66183379844,2.25278888236] loops=1 iterations=4"},
      {tree_network(), "flows=[0.03,0.02] head_loss=[0.0,2.34573920571,18.3019304624] loops=0 iterations=1"},
      // The flow sign follows the direction written; the head losses do not.
      {tree_network("2", "1"), "flows=[-0.03,0.02] head_loss=[0.0,2.34573920571,18.3019304624] loops=0 iterations=1"},
      {weighted, "flows=[0.03,0.02] head_loss=[0.0,2.34573920571,18.3019304624] loops=0 iterations=1"},
  };
  for (const Case& c : cases) {
    const qv::NativeResult r = run("hardy_cross_network", c.inputs);
    EXPECT_EQ(describe(r), c.expected);
    ASSERT_TRUE(r.is_outputs());
    // The text does not include the residual, so it is tested on its own; a correct balance has to
    // close its loops almost to machine precision.
    EXPECT_LT(r.as_outputs().residual, 1e-12);
  }
}

// Calls the procedure directly because the dispatched flows are rounded to 12 significant digits,
// too coarse for a tolerance of 1e-15.
TEST(ProceduresPipeFlow, HardyCrossBalancesEveryLoopAndNode) {
  const Pv out = civil::hardy_cross_network(civil::list({civil::tuple({"1", "2"}), civil::tuple({"2", "3"}),
                                                         civil::tuple({"3", "4"}), civil::tuple({"4", "1"}),
                                                         civil::tuple({"2", "4"})}),
                                            civil::list({600, 500, 600, 500, 780}),
                                            civil::list({300, 250, 200, 250, 200}), civil::list({120, 120, 120, 120, 120}),
                                            civil::list({0, 0.04, 0.05, 0.03}));
  ASSERT_TRUE(out.ok()) << repr(out);
  // The procedure returns a pair: the named outputs first, then the unrounded flows that the later
  // check works on.
  const Pv Q = out[1];
  auto q = [&](int e) { return Q[e].value().as_float(); };
  // Continuity at nodes 2, 3 and 4.
  EXPECT_NEAR(q(0) - q(1) - q(4), 0.04, 1e-15);
  // Pipe 2 is written 3 to 4, so its flow leaves node 3 and is subtracted here, then added at node
  // 4.
  EXPECT_NEAR(q(1) - q(2), 0.05, 1e-15);
  EXPECT_NEAR(q(2) + q(4) - q(3), 0.03, 1e-15);
  // The integer counts stay Ints.
  EXPECT_EQ(repr(out[0]["loops"]), "2");
  EXPECT_EQ(repr(out[0]["iterations"]), "14");
}

// Nothing is drawn at node 3, so the two equal pipes between 2 and 3 carry no flow. The slope of
// head loss against flow is zero at zero flow, which leaves the loop equation without a usable
// coefficient. The solver must answer with a message instead of dividing by it.
TEST(ProceduresPipeFlow, HardyCrossSingularLoop) {
  const TypedInputs in = {{"pipes", edges({{"1", "2"}, {"2", "3"}, {"2", "3"}})},
                          {"L", vec({100, 100, 100})},
                          {"D", vec({200, 200, 200})},
                          {"C", vec({120, 120, 120})},
                          {"demands", vec({0, 0.01, 0})}};
  EXPECT_EQ(solve("hardy_cross_network", in), "invalid: singular loop system");
}

// The balance with one sweep and no Newton step: the loops do not close.
qv::PyResult one_sweep(Pv pipes, Pv L, Pv D, Pv C, Pv demands) {
  // The last two arguments limit the work: 1 sweep and 0 Newton steps.
  return civil::hardy_cross_balance(pipes, L, D, C, demands, 1, 0);
}

// The real balance with the first flow moved after the solve.
qv::PyResult perturbed(Pv pipes, Pv L, Pv D, Pv C, Pv demands) {
  Pv out = civil::hardy_cross_network(pipes, L, D, C, demands);
  if (!out.ok()) return out;
  // Relies on Q referring to the same list as the one inside out; the change must be visible in
  // the pair that is returned. A shift of 0.1 percent is small enough to look plausible in the
  // output.
  const Pv Q = out[1];
  (void)Q.set(0, Q[0] * 1.001);
  return out;
}

TEST(ProceduresPipeFlow, HardyCrossCheckRefusesAnUnbalancedNetwork) {
  struct Case {
    const char* name;
    civil::ProcedureRegistry registry;
  };
  std::vector<Case> cases(2);
  cases[0].name = "one sweep";
  cases[0].registry.add<one_sweep>("hardy_cross_network");
  cases[1].name = "perturbed";
  cases[1].registry.add<perturbed>("hardy_cross_network");
  for (const Case& c : cases) {
    // Both networks have at least one loop, which the check needs in order to see an imbalance.
    for (const TypedInputs& in : {worked_network(), ring_network()}) {
      qv::NativeResult out;
      civil::dispatch_with(c.registry, out, "hardy_cross_network", in);
      ASSERT_TRUE(out.is_outputs()) << c.name;
      EXPECT_GT(out.as_outputs().residual, 1e-6) << c.name;
    }
  }
  // A tree has no loop to close.
  qv::NativeResult out;
  civil::dispatch_with(cases[0].registry, out, "hardy_cross_network", tree_network());
  ASSERT_TRUE(out.is_outputs());
  EXPECT_EQ(out.as_outputs().residual, 0.0);
}

TEST(ProceduresPipeFlow, HardyCrossCheck) {
  // Two identical pipes side by side form one loop, so it closes exactly when both carry the same
  // flow in the same direction.
  const Pv env = civil::dict({{"pipes", civil::list({civil::tuple({"1", "2"}), civil::tuple({"1", "2"})})},
                              {"L", civil::list({100, 100})},
                              {"D", civil::list({200, 200})},
                              {"C", civil::list({120, 120})},
                              {"demands", civil::list({0, 0.02})}});
  struct Case {
    Pv flows;
    double expected;
  };
  // Equal flows cancel around the loop. With {0.02, 0.0} the imbalance is as large as the whole
  // loss, giving 1.0, and opposite flows add up to the same ratio. Zero flows give 0.0 although
  // the demand is 0.02, so this number speaks of loop closure and not of supply. An infinite flow
  // or a wrong count scores 1.0.
  const std::vector<Case> cases = {
      {civil::list({0.01, 0.01}), 0.0},
      {civil::list({0.0, 0.0}), 0.0},
      {civil::list({0.02, 0.0}), 1.0},
      {civil::list({0.01, -0.01}), 1.0},
      {civil::list({INF, 0.01}), 1.0},
      {civil::list({0.01}), 1.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(repr(civil::check_hardy_cross_network(env, c.flows)), repr(Pv(c.expected))) << repr(c.flows);
  }
  // A procedure without flows to check: the residual of a failed check.
  qv::NativeResult out;
  // A bare dictionary lacks the second element with the unrounded flows. Its "flows" entry is not
  // used in their place.
  civil::finish_with_network_check(out, civil::dict({{"flows", civil::list({0.01, 0.01})}}), {});
  ASSERT_TRUE(out.is_outputs());
  EXPECT_EQ(out.as_outputs().residual, 1.0);
}

// The capabilities as users reach them: request text in, solution text out.
TEST(ProceduresPipeFlow, StructuredExamplesSolve) {
  struct Case {
    std::string request;
    std::string values;
  };
  // Requests mix text with units, such as "300 mm", and bare numbers, which take the unit the
  // procedure expects. Each output is a name, value and unit triple, with an empty unit for Sf and
  // the counts. The refusal in the last row carries the title of the capability in front of the
  // message.
  const std::vector<Case> cases = {
      {R"({"key": "hazen_williams_head_loss", "inputs": {"Q": "0.05 m^3/s", "D": "0.3 m", "L": "1000 m", "C": 120}})",
       R"("values":[["hf",2.06455521352,"m"],["V",0.707355302631,"m/s"],["Sf",0.00206455521352,""]])"},
      {R"({"key": "hazen_williams_flow", "inputs": {"hf": "5 m", "D": "300 mm", "L": "1500 m", "C": 110}})",
       R"("values":[["Q",0.0593636598191,"m^3/s"],["V",0.839823991132,"m/s"]])"},
      {R"({"key": "parallel_pipes_hazen_williams", "inputs": {"Q": "0.3 m^3/s", "L": [800, 1200], "D": [300, 400],)"
       R"( "C": [120, 110]}})",
       R"("values":[["hf",7.94406736932,"m"],["flows",[0.116758581689,0.183241418311],"m^3/s"]])"},
      {R"({"key": "three_reservoir_problem", "inputs": {"z": [120, 90, 40], "L": [2000, 1500, 2500],)"
       R"( "D": [400, 300, 350], "C": [120, 120, 120]}})",
       R"("values":[["h_junction",91.9467900035,"m"],)"
       R"(["flows",[0.299838366058,-0.0389148570849,-0.260923508973],"m^3/s"]])"},
      {R"({"key": "hardy_cross_network", "inputs": {"pipes": "1-2, 2-3, 3-4, 4-1, 2-4", "L": [600, 500, 600, 500, 780],)"
       R"( "D": [300, 250, 200, 250, 200], "C": [120, 120, 120, 120, 120], "demands": [0, 0.04, 0.05, 0.03]}})",
       R"("values":[["flows",[0.0714399845267,0.0331343839504,-0.0168656160496,-0.0485600154733,)"
       R"(-0.00169439942369],"m^3/s"],["head_loss",[0.0,2.39874834362,3.56973630784,2.37675423164],"m"],)"
       R"(["loops",2,""],["iterations",14,""]])"},
      {R"({"key": "three_reservoir_problem", "inputs": {"z": [50, 50, 50], "L": [2000, 1500, 2500],)"
       R"( "D": [400, 300, 350], "C": [120, 120, 120]}})",
       R"("message":"Three-reservoir problem (Hazen-Williams): the reservoir levels must differ.")"},
  };
  for (const Case& c : cases) {
    const std::string answer = qv::solve_json(civil::shared_model(), c.request);
    // Searching for a fragment leaves the rest of the answer free to change; the full answer is
    // printed on failure.
    EXPECT_NE(answer.find(c.values), std::string::npos) << answer;
  }
}

// Has the signature the model expects of its native hook. The registry is a function-local static,
// built on the first call and reused afterwards, since the arguments offer no place to pass it in.
void one_sweep_hook(qv::NativeResult& out, const std::string& key, const TypedInputs& inputs) {
  static const civil::ProcedureRegistry registry = [] {
    civil::ProcedureRegistry r;
    r.add<one_sweep>("hardy_cross_network");
    return r;
  }();
  civil::dispatch_with(registry, out, key, inputs);
}

// A network left unbalanced is not reported as solved.
TEST(ProceduresPipeFlow, UnbalancedNetworkIsNotSolved) {
  // Works on a copy, so the replaced hook does not leak into the shared model that other tests
  // use.
  qv::Model model = civil::shared_model();
  model.native_hook = one_sweep_hook;
  const std::string answer = qv::solve_json(
      model,
      R"({"key": "hardy_cross_network", "inputs": {"pipes": "1-2, 2-3, 3-4, 4-1, 2-4", "L": [600, 500, 600, 500, 780],)"
      R"( "D": [300, 250, 200, 250, 200], "C": [120, 120, 120, 120, 120], "demands": [0, 0.04, 0.05, 0.03]}})");
  // Searching backwards from position 0 can only match at the start, so this is a prefix test. The
  // request is the one solved with 14 iterations above; only the balance differs, and the computed
  // flows must be withheld.
  EXPECT_EQ(answer.rfind(R"({"outcome":"INTERNAL_ERROR","message":"I computed a value but it did not pass the checks,)"
                         R"( so I am not showing it.")",
                         0),
            0u)
      << answer;
}

}  // namespace
