// The Hazen-Williams pipe procedures, the three-reservoir junction and the
// Hardy Cross network balance with its loop check.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "civil/dispatch.hpp"
#include "civil/finish.hpp"
#include "civil/model_instance.hpp"
#include "civil/toolkit.hpp"
#include "procedure_harness.hpp"
#include "procedures/pipe_flow/pipe_flow.hpp"
#include "qv/runtime/py_text.hpp"
#include "qv/solver/solve_json.hpp"

namespace {

using civil::Pv;
using qv::CoercedValue;
using qv::TypedInputs;

// Holds the pipe procedures to fixed results at two levels. Tables of JSON requests go through
// expect_solves, which is given the outcome, the values and the full message wanted. Other tests
// call the procedures and their helpers directly and compare exact text made by repr. The network
// tests also swap the real balance for one_sweep or perturbed in a registry of their own, which
// shows that the loop check gives a clear residual for a bad answer and that solve_json then
// refuses to report it.
constexpr double INF = std::numeric_limits<double>::infinity();

CoercedValue num(double x) { return CoercedValue::real(x); }
CoercedValue vec(std::vector<double> v) { return CoercedValue::vector(std::move(v)); }
// Builds the edge list of a request from pairs of node names. The third item of an edge is its
// weight, left empty here because the network procedure takes its lengths from L instead.
CoercedValue edges(std::vector<std::pair<std::string, std::string>> pairs) {
  CoercedValue::EdgeList list;
  for (auto& [a, b] : pairs) list.push_back({a, b, std::nullopt});
  return CoercedValue::edges(std::move(list));
}

// Goes through the real dispatcher, so the result is either a refusal with its bare message or
// outputs with the residual of the check. The dispatcher fills out by reference.
qv::NativeResult run(const std::string& key, const TypedInputs& inputs) {
  qv::NativeResult out;
  civil::dispatch_native(out, key, inputs);
  return out;
}

// Turns a failure into text as well, so one string comparison covers values and errors alike. The
// Python form keeps Int and Float apart: 2 prints as 2 and 2.0 as 2.0.
std::string repr(const Pv& v) { return v.ok() ? qv::py_repr(v.value()) : "error: " + v.error().message; }

// The same network as the first row of NETWORKS, given as typed inputs. L, D and C have one entry
// per pipe, demands one per node, and node 1 is the source with entry 0. Diameters are in
// millimetres. Five pipes on four nodes leave 5 - 4 + 1 = 2 loops.
TypedInputs worked_network() {
  return {{"pipes", edges({{"1", "2"}, {"2", "3"}, {"3", "4"}, {"4", "1"}, {"2", "4"}})},
          {"L", vec({600, 500, 600, 500, 780})},
          {"D", vec({300, 250, 200, 250, 200})},
          {"C", vec({120, 120, 120, 120, 120})},
          {"demands", vec({0, 0.04, 0.05, 0.03})}};
}

// Four pipes on four nodes close exactly one loop, the smallest case here in which the loop check
// has something to measure on a request with typed inputs.
TypedInputs ring_network() {
  return {{"pipes", edges({{"1", "2"}, {"2", "3"}, {"3", "4"}, {"4", "1"}})},
          {"L", vec({1000, 800, 1000, 800})},
          {"D", vec({400, 300, 300, 300})},
          {"C", vec({130, 110, 110, 120})},
          {"demands", vec({0, 0.05, 0.06, 0.04})}};
}

// Two pipes on three nodes give 2 - 3 + 1 = 0 loops, so continuity alone fixes the flows: 0.01 +
// 0.02 = 0.03 in the first pipe and 0.02 in the second.
TypedInputs tree_network() {
  return {{"pipes", edges({{"1", "2"}, {"2", "3"}})},
          {"L", vec({100, 200})},
          {"D", vec({150, 100})},
          {"C", vec({120, 120})},
          {"demands", vec({0, 0.01, 0.02})}};
}

// A single pipe: head loss and flow, and its rules in the order they are tested.
const SolveCase HAZEN_WILLIAMS[] = {
    {"hazen_williams_head_loss", R"({"Q": 0.05, "D": 0.3, "L": 1000, "C": 120})", "SOLVED",
     {{"hf", "2.06455521352"}, {"V", "0.707355302631"}, {"Sf", "0.00206455521352"}}},
    {"hazen_williams_flow", R"({"hf": 5, "D": 0.3, "L": 1500, "C": 110})", "SOLVED",
     {{"Q", "0.0593636598191"}, {"V", "0.839823991132"}}},
    // The inverse of the head-loss example.
    {"hazen_williams_flow", R"({"hf": 2.06455521352, "D": 0.3, "L": 1000, "C": 120})", "SOLVED",
     {{"Q", "0.05"}, {"V", "0.707355302631"}}},
    // The bounds of C and D are inclusive.
    {"hazen_williams_head_loss", R"({"Q": 0.05, "D": 5, "L": 1000, "C": 40})", "SOLVED",
     {{"hf", "0.000017653458717"}, {"V", "0.00254647908947"}, {"Sf", "1.7653458717e-8"}}},
    {"hazen_williams_head_loss", R"({"Q": 0.05, "D": 0.3, "L": 1000, "C": 160})", "SOLVED",
     {{"hf", "1.2118251506"}, {"V", "0.707355302631"}, {"Sf", "0.0012118251506"}}},
    {"hazen_williams_head_loss", R"({"Q": 0.05, "D": 0.3, "L": 1000, "C": 400})", "INVALID_INPUT",
     {{"message", "Hazen-Williams head loss in a pipe: the Hazen-Williams C must lie between 40 and 160."}}},
    {"hazen_williams_head_loss", R"({"Q": 0.05, "D": 0.3, "L": 1000, "C": 39.9})", "INVALID_INPUT",
     {{"message", "Hazen-Williams head loss in a pipe: the Hazen-Williams C must lie between 40 and 160."}}},
    {"hazen_williams_head_loss", R"({"Q": 0.05, "D": 0.3, "L": 1000, "C": 160.5})", "INVALID_INPUT",
     {{"message", "Hazen-Williams head loss in a pipe: the Hazen-Williams C must lie between 40 and 160."}}},
    {"hazen_williams_head_loss", R"({"Q": 0.05, "D": 5.001, "L": 1000, "C": 120})", "INVALID_INPUT",
     {{"message", "Hazen-Williams head loss in a pipe: the diameter must not exceed 5 m."}}},
    {"hazen_williams_head_loss", R"({"Q": 0.05, "D": 300, "L": 1000, "C": 120})", "INVALID_INPUT",
     {{"message", "Hazen-Williams head loss in a pipe: the diameter must not exceed 5 m."}}},
    // The discharge before the pipe, positivity before the range of C.
    {"hazen_williams_head_loss", R"({"Q": 0, "D": 0.3, "L": 1000, "C": 400})", "INVALID_INPUT",
     {{"message", "Hazen-Williams head loss in a pipe: Q must be positive."}}},
    {"hazen_williams_head_loss", R"({"Q": 0.05, "D": 0.3, "L": 0, "C": 200})", "INVALID_INPUT",
     {{"message", "Hazen-Williams head loss in a pipe: L must be positive."}}},
    {"hazen_williams_head_loss", R"({"Q": 0.05, "D": -0.3, "L": 1000, "C": 120})", "INVALID_INPUT",
     {{"message", "Hazen-Williams head loss in a pipe: D must be positive."}}},
    // Every finiteness test before every positivity test.
    {"hazen_williams_head_loss", R"({"Q": 0.05, "D": 0.3, "L": 0, "C": 1e999})", "INVALID_INPUT",
     {{"message", "Hazen-Williams head loss in a pipe: C must be a finite number."}}},
    {"hazen_williams_head_loss", R"({"Q": 1e999, "D": 0.3, "L": 1000, "C": 120})", "INVALID_INPUT",
     {{"message", "Hazen-Williams head loss in a pipe: Q must be a finite number."}}},
    {"hazen_williams_flow", R"({"hf": -1, "D": 0.3, "L": 1000, "C": 400})", "INVALID_INPUT",
     {{"message", "Pipe flow from a head loss (Hazen-Williams): hf must be positive."}}},
};

// These two procedures take D in metres, so D = 300 is refused as above 5 m, while the parallel,
// reservoir and network procedures take millimetres. In the first row V = 0.05 / (pi * 0.3^2 / 4)
// = 0.7074 and Sf = 2.06455 / 1000. Rows that break two rules at once pin which one is reported.
TEST(ProceduresPipeFlow, HazenWilliamsPipe) { expect_solves(HAZEN_WILLIAMS); }

// The helpers are compared to the last digit, so even a regrouping of the arithmetic that only
// changes rounding shows up here. They take the diameter in metres.
TEST(ProceduresPipeFlow, PipeHelpers) {
  // The coefficient grows in proportion to the length: 600 m gives 0.6 of the 530.071 that the
  // same pipe has at 1000 m.
  EXPECT_EQ(repr(civil::hw_k(600, 0.3, 120)), "318.0426066874033");
  const Pv k = civil::hw_k(1000, 0.3, 120);
  EXPECT_EQ(repr(k), "530.0710111456722");
  // The loss is k * Q^1.852, here 530.071 * 0.05^1.852 = 2.06456, which is the hf of the first row
  // of HAZEN_WILLIAMS.
  EXPECT_EQ(repr(civil::hw_signed_loss(k, 0.05)), "2.064555213517649");
  // A reversed flow gives the same loss with the opposite sign. Sums around a loop rely on this,
  // since a pipe may be walked against the direction of its flow.
  EXPECT_EQ(repr(civil::hw_signed_loss(k, -0.05)), "-2.064555213517649");
  EXPECT_EQ(repr(civil::hw_signed_loss(k, 0)), "0.0");
  // The sign of a negative zero survives, so the zero case has to hand back its argument's sign
  // and not a constant 0.0.
  EXPECT_EQ(repr(civil::hw_signed_loss(k, -0.0)), "-0.0");
  EXPECT_EQ(repr(civil::HW_SI_COEFF()), "10.666829500036352");
  // A check that passes returns None. D = 5 and C = 40 lie exactly on their limits and are
  // accepted.
  EXPECT_EQ(repr(civil::check_hazen_williams(1000, 5, 40)), "None");
  // Text in place of a number comes back as an error value with the finiteness message; it is not
  // compared with the range of C.
  EXPECT_EQ(repr(civil::check_hazen_williams(1000, 0.3, "x")), "error: C must be a finite number");
}

// Pipes in parallel share one head loss, and their flows add up to Q: 0.116759 + 0.183241 = 0.3 in
// the first row. D is in millimetres, so 5000 sits on the 5 m limit and 5001 is beyond it.
const SolveCase PARALLEL_PIPES[] = {
    {"parallel_pipes_hazen_williams", R"({"Q": 0.3, "L": [800, 1200], "D": [300, 400], "C": [120, 110]})", "SOLVED",
     {{"hf", "7.94406736932"}, {"flows", "[0.116758581689,0.183241418311]"}}},
    {"parallel_pipes_hazen_williams",
     R"({"Q": 0.15, "L": [500, 650, 900], "D": [200, 250, 300], "C": [130, 120, 100]})", "SOLVED",
     {{"hf", "3.64983323078"}, {"flows", "[0.0368759234991,0.0531302920946,0.0599937844063]"}}},
    {"parallel_pipes_hazen_williams", R"({"Q": 0.2, "L": [500, 500], "D": [300, 300], "C": [100, 100]})", "SOLVED",
     {{"hf", "5.22333314301"}, {"flows", "[0.1,0.1]"}}},
    {"parallel_pipes_hazen_williams", R"({"Q": 0.3, "L": [800, 1200], "D": [300, 5000], "C": [120, 110]})", "SOLVED",
     {{"hf", "0.0000897088836469"}, {"flows", "[0.000248891738532,0.299751108261]"}}},
    {"parallel_pipes_hazen_williams",
     R"({"Q": 0.3, "L": [800, 1200], "D": [300, 5001], "C": [120, 110]})", "INVALID_INPUT",
     {{"message", "Flow division among parallel pipes (Hazen-Williams): the diameter must not exceed 5 m."}}},
    {"parallel_pipes_hazen_williams",
     R"({"Q": 0.3, "L": [800, 1200], "D": [300, 400], "C": [120, 30]})", "INVALID_INPUT",
     {{"message", "Flow division among parallel pipes (Hazen-Williams): the Hazen-Williams C must lie between 40 "
                  "and 160."}}},
};

TEST(ProceduresPipeFlow, ParallelPipes) { expect_solves(PARALLEL_PIPES); }

// Base request for the rows below. Each of them lays its own z over it with inputs_with, so L, D
// and C stay the same and a changed answer comes from the levels alone.
const char* const SECOND_SYSTEM =
    R"({"z": [100, 95, 60], "L": [1000, 1200, 800], "D": [300, 250, 300], "C": [130, 110, 100]})";

// Flow is positive from a reservoir towards the junction, and the three flows add up to zero. In
// the first row the junction settles at 91.95, above the second level of 90, so that reservoir is
// being filled and its flow is -0.0389.
const SolveCase THREE_RESERVOIRS[] = {
    {"three_reservoir_problem",
     R"({"z": [120, 90, 40], "L": [2000, 1500, 2500], "D": [400, 300, 350], "C": [120, 120, 120]})", "SOLVED",
     {{"h_junction", "91.9467900035"}, {"flows", "[0.299838366058,-0.0389148570849,-0.260923508973]"}}},
    {"three_reservoir_problem", SECOND_SYSTEM, "SOLVED",
     {{"h_junction", "87.8349045524"}, {"flows", "[0.141141557943,0.0503454547189,-0.191487012662]"}}},
    // Both upper reservoirs feed the junction.
    {"three_reservoir_problem", inputs_with(SECOND_SYSTEM, R"({"z": [100, 100, 60]})"), "SOLVED",
     {{"h_junction", "89.1017701979"}, {"flows", "[0.133004644849,0.0631400250753,-0.196144669924]"}}},
    {"three_reservoir_problem", inputs_with(SECOND_SYSTEM, R"({"z": [-10, -15, -50]})"), "SOLVED",
     {{"h_junction", "-22.1650954476"}, {"flows", "[0.141141557943,0.0503454547189,-0.191487012662]"}}},
    {"three_reservoir_problem", inputs_with(SECOND_SYSTEM, R"({"z": [50, 50, 50]})"), "INVALID_INPUT",
     {{"message", "Three-reservoir problem (Hazen-Williams): the reservoir levels must differ."}}},
    {"three_reservoir_problem", inputs_with(SECOND_SYSTEM, R"({"z": [50, 50.000001, 50]})"), "INVALID_INPUT",
     {{"message", "Three-reservoir problem (Hazen-Williams): the reservoir levels must differ."}}},
};

// Only differences of level matter: lowering all of z by 110 moves the junction from 87.8349 to
// -22.1651 and leaves the flows untouched, so negative levels must be accepted. Levels that differ
// by just 0.000001 still count as equal.
TEST(ProceduresPipeFlow, ThreeReservoirProblem) { expect_solves(THREE_RESERVOIRS); }

// Rules the engine's reading of the inputs already enforces (list lengths,
// finite entries), checked on the procedures themselves.
TEST(ProceduresPipeFlow, ListRulesOfTheProcedures) {
  struct Case {
    const char* key;
    TypedInputs inputs;
    const char* message;
  };
  // Leaves out z on purpose; with_levels adds it for each case. The pipe data are valid, so the
  // levels are the one thing that can be refused.
  const TypedInputs levels_apart = {{"L", vec({1000, 1200, 800})}, {"D", vec({300, 250, 300})},
                                    {"C", vec({130, 110, 100})}};
  // Copies the base map before adding z, so the cases do not affect each other.
  auto with_levels = [&](std::vector<double> z) {
    TypedInputs in = levels_apart;
    in.insert_or_assign("z", vec(std::move(z)));
    return in;
  };
  // The row with Q = 0 and a single pipe breaks two rules and expects the message about Q, which
  // fixes that Q is tested before the number of pipes. The texts given for D and C in the row
  // after it would fail if those lists were read first.
  const Case cases[] = {
      {"parallel_pipes_hazen_williams",
       {{"Q", num(0.3)}, {"L", vec({800, 1200})}, {"D", vec({300})}, {"C", vec({120, 110})}},
       "D must have 2 entries"},
      {"parallel_pipes_hazen_williams",
       {{"Q", num(0)}, {"L", vec({800})}, {"D", vec({300})}, {"C", vec({120})}},
       "Q must be positive"},
      // One pipe is refused before any list is read.
      {"parallel_pipes_hazen_williams",
       {{"Q", num(0.3)}, {"L", vec({800})}, {"D", CoercedValue::text("x")}, {"C", CoercedValue::text("y")}},
       "give at least two pipes"},
      {"three_reservoir_problem", with_levels({50, 50, INF}), "z must hold finite numbers"},
      {"three_reservoir_problem", with_levels({1, 2}), "z must have 3 entries"},
  };
  for (const Case& c : cases) {
    const qv::NativeResult out = run(c.key, c.inputs);
    // Stops the test here on any other kind of result, because as_invalid below is meaningful just
    // for a refusal.
    ASSERT_TRUE(out.is_invalid()) << c.message;
    // This is the procedure's own message. The answers in the tables carry the title of the
    // procedure in front and a full stop at the end, which are not there at this level.
    EXPECT_EQ(out.as_invalid().message, c.message);
  }
}

// Checks the function whose root is the junction level: the net flow into the junction when its
// head is h. It uses the reservoirs and pipes of the first row of THREE_RESERVOIRS, with the
// diameters already in metres.
TEST(ProceduresPipeFlow, JunctionResidual) {
  const Pv z = civil::list({120.0, 90.0, 40.0});
  const Pv ks = civil::list({civil::hw_k(2000, 0.4, 120), civil::hw_k(1500, 0.3, 120), civil::hw_k(2500, 0.35, 120)});
  // The result is itself a callable value that holds the levels and coefficients; it is called
  // below with a head as its one argument.
  const Pv f = civil::junction_residual(z, ks);
  struct Case {
    double h;
    std::string expected;
  };
  // At 40, the lowest level, no reservoir draws water and the sum is positive; at 120, the
  // highest, none supplies any and it is negative. At 90 it is still positive, so the root lies
  // between 90 and 120, in line with the 91.9468 of the table.
  for (const Case& c : std::vector<Case>{{40, "0.7525155102841585"},
                                         {120, "-0.49983973417444455"},
                                         {90, "0.05530292344028481"}}) {
    EXPECT_EQ(repr(f(c.h)), c.expected) << c.h;
    // Calling again with the same head must give the same digits, so the callable may not use up
    // or change the lists it holds. A root search evaluates it many times.
    EXPECT_EQ(repr(f(c.h)), c.expected) << "a second call " << c.h;
  }
}

// The network reader's rules in the order they are tested.
const char* const RING = R"({"pipes": "1-2, 2-3, 3-4, 4-1", "L": [600, 500, 600, 500], "D": [300, 250, 200, 250],)"
                         R"( "C": [120, 120, 120, 120], "demands": [0, 0.04, 0.05, 0.03]})";

// Most rows spoil one input of RING. Nodes are counted from the names in the pipe list, and the
// names must be exactly 1 to N: 1-2, 2-3, 3-5, 5-1 has four nodes but no 4. The length of demands
// is compared with the number of nodes, not of pipes, which is why the rows with the pipe 2-2 pass
// three demands for four pipes.
const SolveCase NETWORK_RULES[] = {
    // The pipe list as a question writes it, in brackets.
    {"hardy_cross_network", inputs_with(RING, R"({"pipes": "[1-2, 2-3, 3-4, 4-1]"})"), "SOLVED", {{"loops", "1"}}},
    {"hardy_cross_network", inputs_with(RING, R"({"L": [600, 500, 600]})"), "INVALID_INPUT",
     {{"message", "Pipe network flows by the Hardy Cross method (Hazen-Williams): L must have 4 entries."}}},
    {"hardy_cross_network", inputs_with(RING, R"({"D": [300, 250]})"), "INVALID_INPUT",
     {{"message", "Pipe network flows by the Hardy Cross method (Hazen-Williams): D must have 4 entries."}}},
    {"hardy_cross_network", inputs_with(RING, R"({"C": [120, 120, 120]})"), "INVALID_INPUT",
     {{"message", "Pipe network flows by the Hardy Cross method (Hazen-Williams): C must have 4 entries."}}},
    {"hardy_cross_network", inputs_with(RING, R"({"D": [300, 250, 6000, 250]})"), "INVALID_INPUT",
     {{"message", "Pipe network flows by the Hardy Cross method (Hazen-Williams): the diameter must not exceed 5 m."}}},
    {"hardy_cross_network", inputs_with(RING, R"({"C": [120, 120, 120, 170]})"), "INVALID_INPUT",
     {{"message", "Pipe network flows by the Hardy Cross method (Hazen-Williams): the Hazen-Williams C must lie "
                  "between 40 and 160."}}},
    {"hardy_cross_network", inputs_with(RING, R"({"pipes": "1-2, 2-3, 3-5, 5-1"})"), "INVALID_INPUT",
     {{"message", "Pipe network flows by the Hardy Cross method (Hazen-Williams): name the nodes 1, 2, ..., N "
                  "(node 1 is the source)."}}},
    {"hardy_cross_network", inputs_with(RING, R"({"pipes": "1-2, 2-A, A-4, 4-1"})"), "INVALID_INPUT",
     {{"message", "Pipe network flows by the Hardy Cross method (Hazen-Williams): name the nodes 1, 2, ..., N "
                  "(node 1 is the source)."}}},
    {"hardy_cross_network", inputs_with(RING, R"({"pipes": "2-3, 3-4, 4-2, 3-5"})"), "INVALID_INPUT",
     {{"message", "Pipe network flows by the Hardy Cross method (Hazen-Williams): name the nodes 1, 2, ..., N "
                  "(node 1 is the source)."}}},
    {"hardy_cross_network", inputs_with(RING, R"({"demands": [0, 0.04, 0.05]})"), "INVALID_INPUT",
     {{"message", "Pipe network flows by the Hardy Cross method (Hazen-Williams): demands must have 4 entries."}}},
    {"hardy_cross_network", inputs_with(RING, R"({"demands": [0, -0.04, 0.05, 0.03]})"), "INVALID_INPUT",
     {{"message", "Pipe network flows by the Hardy Cross method (Hazen-Williams): every entry of demands must be "
                  "zero or positive."}}},
    {"hardy_cross_network", inputs_with(RING, R"({"demands": [0.01, 0.04, 0.05, 0.03]})"), "INVALID_INPUT",
     {{"message", "Pipe network flows by the Hardy Cross method (Hazen-Williams): node 1 is the source: its demand "
                  "entry must be 0."}}},
    {"hardy_cross_network", inputs_with(RING, R"({"demands": [0, 0, 0, 0]})"), "INVALID_INPUT",
     {{"message", "Pipe network flows by the Hardy Cross method (Hazen-Williams): give at least one positive "
                  "demand."}}},
    // A pipe from a node to itself is tested after the demands.
    {"hardy_cross_network",
     inputs_with(RING, R"({"pipes": "1-2, 2-3, 2-2, 3-1", "demands": [0, 0, 0]})"), "INVALID_INPUT",
     {{"message", "Pipe network flows by the Hardy Cross method (Hazen-Williams): give at least one positive "
                  "demand."}}},
    {"hardy_cross_network",
     inputs_with(RING, R"({"pipes": "1-2, 2-3, 2-2, 3-1", "demands": [0, 0.01, 0.02]})"), "INVALID_INPUT",
     {{"message", "Pipe network flows by the Hardy Cross method (Hazen-Williams): a pipe must join two different "
                  "nodes."}}},
    {"hardy_cross_network",
     R"({"pipes": "1-2, 3-4", "L": [100, 100], "D": [200, 200], "C": [120, 120], "demands": [0, 0.01, 0.01, 0.01]})",
     "INVALID_INPUT",
     {{"message", "Pipe network flows by the Hardy Cross method (Hazen-Williams): the network must be connected."}}},
    {"hardy_cross_network",
     R"({"pipes": "1-2, 2-4, 4-1", "L": [100, 100, 100], "D": [200, 200, 200],)"
     R"( "C": [120, 120, 120], "demands": [0, 0.01, 0.01]})",
     "INVALID_INPUT",
     {{"message", "Pipe network flows by the Hardy Cross method (Hazen-Williams): name the nodes 1, 2, ..., N "
                  "(node 1 is the source)."}}},
    // Two equal pipes in parallel with no flow to share: the loop system is singular.
    {"hardy_cross_network",
     R"({"pipes": "1-2, 2-3, 2-3", "L": [100, 100, 100], "D": [200, 200, 200],)"
     R"( "C": [120, 120, 120], "demands": [0, 0.01, 0]})",
     "INVALID_INPUT",
     {{"message", "Pipe network flows by the Hardy Cross method (Hazen-Williams): singular loop system."}}},
};

// The last row is singular because node 3 demands nothing, so both pipes from 2 to 3 start with no
// flow. The slope of the loss, 1.852 * k * |Q|^0.852, is then zero in each, and the loop gives no
// equation for a correction.
TEST(ProceduresPipeFlow, NetworkReaderRules) { expect_solves(NETWORK_RULES); }

TEST(ProceduresPipeFlow, NetworkReaderResult) {
  // Makes a tuple of each row, with two or three items, so that a pipe with a weight can stand
  // beside one without.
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
  // The result holds the pipes as pairs of integers, one coefficient per pipe, the demands as
  // Floats and the number of nodes. The name 01 becomes 1. The diameter 300 is turned into 0.3 m,
  // which gives the same 318.0426 as hw_k(600, 0.3, 120) above.
  EXPECT_EQ(repr(net),
            "([(3, 1), (2, 3)], [318.0426066874033, 644.1631956836962], [0.0, 0.01, 0.02], 3)");
}

// The result has three parts. The tree maps each node to its parent, the index of the pipe to it,
// and +1 if that pipe is written from parent to child or -1 if not. Then come the nodes in the
// order visited, and last one map per loop from pipe index to direction.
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
  // Every pipe outside the tree closes one loop. In the first case pipe 2, from 3 to 4, is such a
  // pipe: the loop follows it, returns from 4 to 1 by pipe 3, then goes down pipes 0 and 1 to node
  // 3, all as written, so each sign is 1. With two pipes from 1 to 2, the way back runs against
  // pipe 0, hence -1.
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
  // The order of keys is part of the comparison, because the text prints a map in the order it was
  // filled. Changing how the loops are walked can therefore fail here even when the loops are the
  // same.
  for (const Case& c : cases) EXPECT_EQ(repr(civil::find_loops(edge_list(c.edges), c.N)), c.expected);
}

// Flows are positive in the direction a pipe is written, and head_loss gives the drop from node 1
// to each node. In the first row node 4 has lost 2.3768 and node 2 2.3987, so water runs from 4 to
// 2 and the pipe written 2-4 shows -0.00169.
const SolveCase NETWORKS[] = {
    {"hardy_cross_network",
     R"({"pipes": "1-2, 2-3, 3-4, 4-1, 2-4", "L": [600, 500, 600, 500, 780], "D": [300, 250, 200, 250, 200], )"
     R"("C": [120, 120, 120, 120, 120], "demands": [0, 0.04, 0.05, 0.03]})",
     "SOLVED",
     {{"flows", "[0.0714399845267,0.0331343839504,-0.0168656160496,-0.0485600154733,-0.00169439942369]"},
      {"head_loss", "[0.0,2.39874834362,3.56973630784,2.37675423164]"}, {"loops", "2"}, {"iterations", "14"}}},
    {"hardy_cross_network",
     R"({"pipes": "1-2, 2-3, 3-4, 4-1", "L": [1000, 800, 1000, 800], "D": [400, 300, 300, 300], )"
     R"("C": [130, 110, 110, 120], "demands": [0, 0.05, 0.06, 0.04]})",
     "SOLVED",
     {{"flows", "[0.090876743882,0.040876743882,-0.019123256118,-0.059123256118]"},
      {"head_loss", "[0.0,1.32566122834,2.66183379844,2.25278888236]"}, {"loops", "1"}, {"iterations", "4"}}},
    {"hardy_cross_network",
     R"({"pipes": "1-2, 2-3", "L": [100, 200], "D": [150, 100], "C": [120, 120], "demands": [0, 0.01, 0.02]})",
     "SOLVED",
     {{"flows", "[0.03,0.02]"}, {"head_loss", "[0.0,2.34573920571,18.3019304624]"}, {"loops", "0"},
      {"iterations", "1"}}},
    // The flow sign follows the direction written; the head losses do not.
    {"hardy_cross_network",
     R"({"pipes": "2-1, 2-3", "L": [100, 200], "D": [150, 100], "C": [120, 120], "demands": [0, 0.01, 0.02]})",
     "SOLVED",
     {{"flows", "[-0.03,0.02]"}, {"head_loss", "[0.0,2.34573920571,18.3019304624]"}, {"loops", "0"},
      {"iterations", "1"}}},
    // Weights play no part.
    {"hardy_cross_network",
     R"({"pipes": [["1", "2", 4.0], ["2", "3", 1.5]], "L": [100, 200], "D": [150, 100], "C": [120, 120], )"
     R"("demands": [0, 0.01, 0.02]})",
     "SOLVED",
     {{"flows", "[0.03,0.02]"}, {"head_loss", "[0.0,2.34573920571,18.3019304624]"}, {"loops", "0"},
      {"iterations", "1"}}},
};

TEST(ProceduresPipeFlow, HardyCrossNetwork) {
  expect_solves(NETWORKS);
  // The loops close far inside the limit of the check.
  for (const TypedInputs& in : {worked_network(), ring_network(), tree_network()}) {
    const qv::NativeResult r = run("hardy_cross_network", in);
    // The residual exists only on outputs, so a refusal has to end the test before it is read.
    ASSERT_TRUE(r.is_outputs());
    EXPECT_LT(r.as_outputs().residual, 1e-12);
  }
}

// Calls the balance without the dispatcher, so its raw result can be inspected: a pair with the
// reported values first and the list of flows second. The sweep and Newton limits are ordinary
// arguments, which one_sweep below uses to cut the work short.
TEST(ProceduresPipeFlow, HardyCrossBalancesEveryLoopAndNode) {
  const Pv out = civil::hardy_cross_balance(
      civil::list({civil::tuple({"1", "2"}), civil::tuple({"2", "3"}), civil::tuple({"3", "4"}),
                   civil::tuple({"4", "1"}), civil::tuple({"2", "4"})}),
      civil::list({600, 500, 600, 500, 780}), civil::list({300, 250, 200, 250, 200}),
      civil::list({120, 120, 120, 120, 120}), civil::list({0, 0.04, 0.05, 0.03}), civil::HARDY_CROSS_SWEEPS,
      civil::HARDY_CROSS_NEWTON_STEPS);
  ASSERT_TRUE(out.ok()) << repr(out);
  const Pv Q = out[1];
  // Flow e is positive from the first to the second node of its pipe. The pipe 4-1 therefore
  // leaves node 4 and is subtracted there.
  auto q = [&](int e) { return Q[e].value().as_float(); };
  // Continuity at nodes 2, 3 and 4.
  EXPECT_NEAR(q(0) - q(1) - q(4), 0.04, 1e-15);
  EXPECT_NEAR(q(1) - q(2), 0.05, 1e-15);
  // Node 1 needs no line of its own: adding the three balances gives q(0) - q(3) = 0.04 + 0.05 +
  // 0.03 = 0.12, the whole supply.
  EXPECT_NEAR(q(2) + q(4) - q(3), 0.03, 1e-15);
  // The integer counts stay Ints.
  EXPECT_EQ(repr(out[0]["loops"]), "2");
  EXPECT_EQ(repr(out[0]["iterations"]), "14");
}

// The balance with one sweep and no Newton step: the loops do not close.
qv::PyResult one_sweep(Pv pipes, Pv L, Pv D, Pv C, Pv demands) {
  // The limits are fixed here because a registered procedure receives just the five inputs of the
  // request.
  return civil::hardy_cross_balance(pipes, L, D, C, demands, 1, 0);
}

// The real balance with the first flow moved after the solve.
qv::PyResult perturbed(Pv pipes, Pv L, Pv D, Pv C, Pv demands) {
  Pv out = civil::hardy_cross_balance(pipes, L, D, C, demands, civil::HARDY_CROSS_SWEEPS,
                                      civil::HARDY_CROSS_NEWTON_STEPS);
  // Passes a failed balance on unchanged, since there is no pair of results to alter.
  if (!out.ok()) return out;
  // Q refers to the same list that out holds, not to a copy, so setting its first entry changes
  // the result that is returned. A shift of 0.1 percent is enough to open the loops through that
  // pipe.
  const Pv Q = out[1];
  (void)Q.set(0, Q[0] * 1.001);
  return out;
}

// Puts two faulty balances in place of the real one and expects the check to notice. The first
// stops too early; the second finishes and then has one flow altered.
TEST(ProceduresPipeFlow, HardyCrossCheckRefusesAnUnbalancedNetwork) {
  struct Case {
    const char* name;
    civil::ProcedureRegistry registry;
  };
  std::vector<Case> cases(2);
  cases[0].name = "one sweep";
  // Registered under the real key, so the dispatcher finishes the result with the same network
  // check as for the real balance.
  cases[0].registry.add<one_sweep>("hardy_cross_network");
  cases[1].name = "perturbed";
  cases[1].registry.add<perturbed>("hardy_cross_network");
  for (const Case& c : cases) {
    for (const TypedInputs& in : {worked_network(), ring_network()}) {
      qv::NativeResult out;
      civil::dispatch_with(c.registry, out, "hardy_cross_network", in);
      // An unbalanced result still arrives as outputs and not as a refusal. At this level the
      // residual is the one sign of trouble.
      ASSERT_TRUE(out.is_outputs()) << c.name;
      EXPECT_GT(out.as_outputs().residual, 1e-6) << c.name;
    }
  }
  // A tree has no loop to close.
  qv::NativeResult out;
  civil::dispatch_with(cases[0].registry, out, "hardy_cross_network", tree_network());
  ASSERT_TRUE(out.is_outputs());
  // Exactly zero, even with a single sweep: without loops there is nothing to add up, so no
  // rounding can enter.
  EXPECT_EQ(out.as_outputs().residual, 0.0);
}

// Uses two equal pipes from node 1 to node 2, whose single loop closes only when both carry the
// same flow in the same direction.
TEST(ProceduresPipeFlow, HardyCrossCheck) {
  const Pv env = civil::dict({{"pipes", civil::list({civil::tuple({"1", "2"}), civil::tuple({"1", "2"})})},
                              {"L", civil::list({100, 100})},
                              {"D", civil::list({200, 200})},
                              {"C", civil::list({120, 120})},
                              {"demands", civil::list({0, 0.02})}});
  struct Case {
    Pv flows;
    double expected;
  };
  // Flows of 0.02 and 0 put all the loss on one side of the loop, and 0.01 with -0.01 makes both
  // losses add up instead of cancelling; each gives 1.0. Two zero flows give 0.0 although node 2
  // demands 0.02, so this check looks at loops and not at continuity. An infinite flow or a list
  // of the wrong length gives the failing 1.0 and not an error.
  const std::vector<Case> cases = {
      {civil::list({0.01, 0.01}), 0.0},
      {civil::list({0.0, 0.0}), 0.0},
      {civil::list({0.02, 0.0}), 1.0},
      {civil::list({0.01, -0.01}), 1.0},
      {civil::list({INF, 0.01}), 1.0},
      {civil::list({0.01}), 1.0},
  };
  // The same network as the request's inputs give it.
  const TypedInputs inputs = {{"pipes", edges({{"1", "2"}, {"1", "2"}})},
                              {"L", vec({100, 100})},
                              {"D", vec({200, 200})},
                              {"C", vec({120, 120})},
                              {"demands", vec({0, 0.02})}};
  for (const Case& c : cases) {
    // Comparing text also requires the residual to be a Float: 1.0 would not match an Int 1.
    EXPECT_EQ(repr(civil::check_hardy_cross_network(env, c.flows)), repr(Pv(c.expected))) << repr(c.flows);
    EXPECT_EQ(repr(civil::check_hardy_cross_network(inputs, c.flows)), repr(Pv(c.expected))) << repr(c.flows);
  }
  // A missing input fails as its lookup does.
  const Pv flows = civil::list({0.01, 0.01});
  // Both forms of the check are compared with each other, so the wording of the failure is free to
  // change as long as it changes in both.
  EXPECT_EQ(repr(civil::check_hardy_cross_network(TypedInputs{}, flows)),
            repr(civil::check_hardy_cross_network(civil::dict({}), flows)));
  // A procedure without flows to check: the residual of a failed check.
  qv::NativeResult out;
  // The result is a bare dict, not the pair that hardy_cross_balance returns, and the last
  // argument is empty. The outcome must still be outputs, with the residual of a failure and not a
  // passing zero.
  civil::finish_with_network_check(out, civil::dict({{"flows", civil::list({0.01, 0.01})}}), {});
  ASSERT_TRUE(out.is_outputs());
  EXPECT_EQ(out.as_outputs().residual, 1.0);
}

void one_sweep_hook(qv::NativeResult& out, const std::string& key, const TypedInputs& inputs) {
  // Built on the first call and kept for later ones, since the hook has no argument through which
  // a registry could be handed in.
  static const civil::ProcedureRegistry registry = [] {
    civil::ProcedureRegistry r;
    r.add<one_sweep>("hardy_cross_network");
    return r;
  }();
  civil::dispatch_with(registry, out, key, inputs);
}

// A network left unbalanced is not reported as solved.
TEST(ProceduresPipeFlow, UnbalancedNetworkIsNotSolved) {
  // A local copy of the model, so replacing its hook leaves the shared one as other tests expect
  // it.
  qv::Model model = civil::shared_model();
  model.native_hook = one_sweep_hook;
  const std::string answer = qv::solve_json(
      model,
      R"({"key": "hardy_cross_network", "inputs": {"pipes": "1-2, 2-3, 3-4, 4-1, 2-4", "L": [600, 500, 600, 500, 780],)"
      R"( "D": [300, 250, 200, 250, 200], "C": [120, 120, 120, 120, 120], "demands": [0, 0.04, 0.05, 0.03]}})");
  // Searching backwards from position 0 can match only at the start, so this tests the prefix of
  // the answer and leaves the fields after the message open.
  EXPECT_EQ(answer.rfind(R"({"outcome":"INTERNAL_ERROR","message":"I computed a value but it did not pass the checks,)"
                         R"( so I am not showing it.")",
                         0),
            0u)
      << answer;
}

}  // namespace
