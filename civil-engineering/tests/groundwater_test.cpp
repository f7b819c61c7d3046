// Groundwater procedures: the Theis well function and drawdowns, steady and
// transient pumping tests, permeameter, layered and Dupuit flow. Expected
// figures come from a CPython transcription of each procedure's steps; the
// well function is held against mpmath's e1 and the published table.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "fast_path_runs.hpp"
#include "procedure_harness.hpp"
#include "civil/constants.hpp"
#include "civil/dispatch.hpp"
#include "civil/toolkit.hpp"
#include "procedures/groundwater/groundwater.hpp"
#include "qv/runtime/py_text.hpp"
#include "qv/runtime/work_limit.hpp"
#include "solve_answer.hpp"

namespace {

using qv::CoercedValue;

// Inputs built with num and vec go to the procedures as typed numbers, so there is no unit text to
// convert: the caller must supply figures already in the unit the procedure works in, for example
// T in m^2/s but the pumping rates Qs in m^3/day.
CoercedValue num(double x) { return CoercedValue::real(x); }
CoercedValue vec(std::vector<double> v) { return CoercedValue::vector(std::move(v)); }

constexpr double INF = std::numeric_limits<double>::infinity();

// Unwraps the result for the numeric tests. A failed call is recorded by the expectation and then
// yields NAN, so the value of a failed result is not read and the comparison in the calling test
// fails as well. The test that expects NaN still notices a failure, because the ok() check here
// has already reported it.
double well_function(double u) {
  const civil::Pv w = civil::well_function(u);
  EXPECT_TRUE(w.ok());
  return w.ok() ? w.value().as_float() : NAN;
}

// The runtime operations one call of the well function counts.
uint64_t well_function_work(double u) {
  // The counter runs on across calls, so the cost of one call is the difference of two readings.
  // Nothing else that counts may be placed between them.
  const uint64_t before = qv::work_counter_read();
  civil::well_function(u);
  return qv::work_counter_read() - before;
}

// The values span from 22.4 at u = 1e-10 down to 3.8e-24 at u = 50, so the tolerance is relative;
// a fixed one that suits the first would accept anything at the last. The points crowd around 1.0,
// including the next float above it, because the method of calculation changes there.
TEST(ProceduresGroundwater, WellFunctionAgreesWithTheExponentialIntegral) {
  // E1(u) from mpmath at 40 digits.
  const struct {
    double u, e1;
  } cases[] = {
      {1e-10, 22.448635265138924},  {1e-06, 13.238295893062491},  {0.001, 6.3315393641361493},
      {0.01, 4.0379295765381138},   {0.05, 2.4678984885099743},   {0.1, 1.8229239584193906},
      {0.25, 1.0442826344437382},   {0.5, 0.55977359477616081},   {0.75, 0.34034081291123001},
      {0.999, 0.21975218202294454}, {1.0, 0.21938393439552027},   {1.0000000000000002, 0.21938393439552019},
      {1.001, 0.2190164225274689},  {1.5, 0.10001958240663265},   {2.0, 0.04890051070806112},
      {3.0, 0.013048381094197037},  {5.0, 0.0011482955912753258}, {7.5, 6.5830893267080231e-5},
      {10.0, 4.1569689296853243e-6}, {15.0, 1.918627892147867e-8}, {20.0, 9.8355252906498817e-11},
      {30.0, 3.0215520106888125e-15}, {40.0, 1.036773261451657e-19}, {50.0, 3.783264029550459e-24},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(well_function(c.u), c.e1, 1e-12 * c.e1) << "u = " << c.u;
  }
}

// Pins which method runs and where each loop gives up. These are details of the implementation,
// not of the mathematics: changing the switch point, a loop cap or the order of the arithmetic
// breaks this test even when the values stay accurate.
TEST(ProceduresGroundwater, WellFunctionSwitchesMethodAboveOneAndCapsBothLoops) {
  // At 1.0 the series gives ...205 (the fraction would give ...984); the next
  // float takes the fraction (the series would give ...204).
  EXPECT_EQ(well_function(1.0), 0.2193839343955205);
  // Exact equality is needed here. At the switch the two methods differ by less than 1e-15, so the
  // 1e-12 relative tolerance of the previous test would pass with either one and could not show
  // which was taken.
  EXPECT_EQ(well_function(std::nextafter(1.0, 2.0)), 0.21938393439551976);

  // A u so small that the terms vanish never meets the relative stop: 201
  // terms of 8 counted steps, the last without its k + 1, plus the switch
  // and the two additions of the result.
  EXPECT_EQ(well_function(5e-324), 743.8628562564796);
  // This comes to 1608 - 1 + 3 = 1610 units, the figure the work table further down lists for the
  // same u.
  EXPECT_EQ(well_function_work(5e-324), 201u * 8 - 1 + 3);
  // NaN takes the fraction and never converges: 499 rounds of 11 steps, the
  // switch, the three set-up steps and the final product.
  EXPECT_TRUE(std::isnan(well_function(NAN)));
  // The total is 5489 + 5 = 5494. Comparisons with NaN are false, which is why the choice of
  // method falls through to the fraction and the convergence test is not met before the round cap
  // ends the loop.
  EXPECT_EQ(well_function_work(NAN), 499u * 11 + 1 + 3 + 1);
}

TEST(ProceduresGroundwater, WellFunctionMatchesThePublishedTable) {
  // W(u) at u = N x 10^k as the classic table gives it (Wenzel, U.S.
  // Geological Survey Water-Supply Paper 887, 1942), rounded as the
  // groundwater textbooks reprint it; mpmath's e1 agrees with every entry to
  // its last digit. Each entry holds to half a unit of that digit.
  const struct {
    double scale;
    // The entries are kept as text because the number of printed decimals sets the tolerance. As
    // doubles, "0.70" and "0.7" would be the same and the precision of the printed figure would be
    // lost.
    std::vector<const char*> w;  // N = 1, 2, ...
  } rows[] = {
      {1e-4, {"8.63", "7.94", "7.53", "7.25", "7.02", "6.84", "6.69", "6.55", "6.44"}},
      {1e-3, {"6.33", "5.64", "5.23", "4.95", "4.73", "4.54", "4.39", "4.26", "4.14"}},
      {1e-2, {"4.04", "3.35", "2.96", "2.68", "2.47", "2.30", "2.15", "2.03", "1.92"}},
      {1e-1, {"1.82", "1.22", "0.91", "0.70", "0.56", "0.45", "0.37", "0.31", "0.26"}},
      {1.0, {"0.219", "0.049", "0.013", "0.0038", "0.0011"}},
  };
  for (const auto& row : rows) {
    // The bound is the row's own length, since the last row stops at N = 5 while the others run to
    // 9.
    for (std::size_t i = 0; i < row.w.size(); ++i) {
      const double u = static_cast<double>(i + 1) * row.scale;
      const std::string entry = row.w[i];
      // Counts the digits after the point: "8.63" gives 4 - 1 - 1 = 2 and so a tolerance of 0.005,
      // and "0.0038" gives 6 - 1 - 1 = 4 and 0.00005. Each entry must contain a decimal point;
      // without one the unsigned arithmetic wraps round to the length of the whole string and the
      // tolerance becomes far too tight.
      const std::size_t decimals = entry.size() - entry.find('.') - 1;
      EXPECT_NEAR(well_function(u), std::stod(entry), 0.5 * std::pow(10.0, -static_cast<double>(decimals)))
          << "u = " << u;
    }
  }
}

// Checks the cost of a call as strictly as its value. Above 1 the counts are whole rounds of 11
// steps plus 5 fixed ones: 1017 at the first float above 1.0 is 92 rounds, 280 at u = 5 is 25 and
// 82 at u = 50 is 7, so the fraction gets cheaper as u grows. A rewrite that adds or drops one
// counted operation changes these figures.
TEST(ProceduresGroundwater, WellFunctionCountsItsStepsAndStopsAtEveryLimit) {
  // The units of a whole call, from a CPython transcription of its steps in
  // which binary arithmetic and comparisons count one unit each (negation,
  // abs, log and exp none): the series' terms below u = 1, the fraction's
  // rounds above.
  const struct {
    double u;
    uint64_t work;
  } cases[] = {{5e-324, 1610}, {1e-10, 25}, {0.001, 49},  {0.37, 113}, {1.0, 153},
               {1.0000000000000002, 1017}, {1.5, 698}, {5.0, 280}, {50.0, 82}};
  for (const auto& c : cases) {
    // Runs the same call under a given limit. Value and error are folded into one string, so
    // finished and stopped runs can be compared in the same way.
    const auto run = [&](uint64_t limit) {
      return measured_run([&] {
        const civil::Pv r = civil::well_function(c.u);
        return r.ok() ? qv::py_repr(r.value()) : "error " + r.error().message;
      }, limit);
    };
    // The unlimited run comes first because its text and its work are the reference for the
    // limited runs below.
    const auto [text, work, hit] = run(qv::WORK_UNLIMITED);
    EXPECT_EQ(work, c.work) << "u = " << c.u;
    EXPECT_FALSE(hit) << "u = " << c.u;
    // A limit equal to the work needed must let the call finish with the same text and no hit. The
    // limit is therefore inclusive: it trips on the first unit beyond it.
    EXPECT_EQ(run(work), RunOutcome(text, work, false)) << "u = " << c.u;
    // A limit inside the run stops it with the limit's error; the operands
    // already under way in the failing expression are counted too.
    for (uint64_t limit = 0; limit < work; ++limit) {
      const auto [stopped, counted, stopped_hit] = run(limit);
      // These are assertions rather than expectations so that the first bad limit ends the test.
      // The loops make about 4000 stopped runs in all, and one fault could otherwise be reported
      // for a great many of them.
      ASSERT_EQ(stopped, "error work limit") << "u = " << c.u << ", limit " << limit;
      ASSERT_TRUE(stopped_hit) << "u = " << c.u << ", limit " << limit;
      // The unit that crosses the limit is itself counted, which gives the lower bound of limit +
      // 1. With a limit of 0, for instance, a stopped run must report between 1 and 4 units.
      ASSERT_GE(counted, limit + 1) << "u = " << c.u << ", limit " << limit;
      ASSERT_LE(counted, limit + 4) << "u = " << c.u << ", limit " << limit;
    }
  }
}

// The drawdown runs u and its own formula on doubles first: held to its
// runtime steps at every limit.
TEST(ProceduresGroundwater, TheisDrawdownCountsAndStopsAsItsRuntimeSteps) {
  using civil::Pv;
  // The reference version of the procedure, written step by step on Pv values. The order of the
  // checks and the bracketing of each formula matter: they decide which error appears first, how
  // the result rounds, and at which operation a given work limit stops the run. If the procedure's
  // steps change, this lambda has to change with them.
  const auto on_pv = [](Pv Q, Pv T, Pv S, Pv r, Pv t) -> Pv {
    PV_TRY(civil::require_positive({{"Q", Q}, {"T", T}, {"S", S}, {"r", r}, {"t", t}}));
    PV_TRY(civil::require(S < 1, "the storativity is a fraction below 1"));
    PV_LET(u, ((r * r) * S) / ((4 * T) * t));
    // This check must stand before the well function call. A refused u costs no well function
    // steps, and the "u above 50" case compares exactly that path.
    PV_TRY(civil::require(u <= 50, "u exceeds 50: the drawdown is negligible (below 1e-23 of Q/(4 pi T))"));
    PV_LET(W, civil::well_function(u));
    // The drawdown is formed from the full-precision W. Cleaning happens on the way out, so
    // cleaning W earlier could shift the last digits of s.
    PV_LET(s, (Q / ((Pv(4) * 3.141592653589793) * T)) * W);
    return civil::dict({{"s", civil::clean(s)}, {"u", civil::clean(u)}, {"W", civil::clean(W)}});
  };
  struct Case {
    const char* name;
    // Holding the inputs as Pv keeps the difference between an integer 100 and a real 100.0, which
    // two of the cases rely on.
    std::vector<Pv> inputs;  // Q, T, S, r, t
  };
  // The cases cover the different paths. The example has u = 100^2 x 0.0002 / (4 x 0.00578704 x
  // 86400), about 0.001, and uses the series; "u above 1" gives 20 / 13.89 = 1.44 and uses the
  // fraction; "u above 50" gives about 144000 and is refused. With r = 2^40 the square is 2^80,
  // too large for a 64-bit integer, and u comes to several thousand million, so that case ends in
  // the refusal too.
  const Case CASES[] = {
      {"example", {0.0289352, 0.00578704, 0.0002, 100.0, 86400.0}},
      {"Int distance and time", {0.0289352, 0.00578704, 0.0002, 100, 86400}},
      {"Ints beyond the exact range", {0.0289352, 0.00578704, 0.0002, int64_t{1} << 40, int64_t{1} << 41}},
      {"u above 50", {0.0289352, 0.00578704, 0.2, 1000.0, 60.0}},
      {"u above 1", {0.0289352, 0.00578704, 0.2, 10.0, 600.0}},
  };
  // The procedure is fetched from the registry and called directly with runtime values, so neither
  // unit conversion nor input coercion adds to the work being compared.
  const auto procedure = civil::procedure_registry().procedure(civil::capability_index("theis_drawdown"));
  for (const Case& c : CASES) {
    const auto text = [](const Pv& r) { return r.ok() ? qv::py_repr(r.value()) : "error " + r.error().message; };
    // The arguments are passed by position, so they must stay in the order Q, T, S, r, t that the
    // cases and the reference lambda share.
    const auto fast = [&] {
      std::vector<qv::PyValue> args;
      for (const Pv& v : c.inputs) args.push_back(v.value());
      return text(Pv(procedure(args)));
    };
    const auto general = [&] {
      const std::vector<Pv>& v = c.inputs;
      return text(on_pv(v[0], v[1], v[2], v[3], v[4]));
    };
    expect_same_at_every_limit(fast, general, c.name);
  }
}

TEST(ProceduresGroundwater, TheisDrawdown) {
  // Each row gives the capability, its arguments as JSON, the expected status and the outputs or
  // message to check. Messages raised inside a procedure appear after its title and a colon and
  // end with a full stop. The two rows around the limit differ only in t: 5000 / (4 x 25) is
  // exactly 50 and is solved, while 5000 / (4 x 24.9) is about 50.2 and is refused.
  const SolveCase cases[] = {
      {"theis_drawdown", R"({"Q": "0.0289352 m^3/s", "T": "0.00578704 m^2/s", "S": 0.0002, "r": "100 m", "t": "86400 s"})",
       "SOLVED", {{"s", "2.51923967147"}, {"u", "0.000999999488"}, {"W", "6.33153987562"}}},
      // r^2 S / (4 T t) = 50 exactly is still computed; just above it is refused.
      {"theis_drawdown", R"({"Q": "0.01 m^3/s", "T": "1 m^2/s", "S": 0.5, "r": "100 m", "t": "25 s"})", "SOLVED",
       {{"s", "3.01062585662e-27"}, {"u", "50.0"}, {"W", "3.78326402955e-24"}}},
      {"theis_drawdown", R"({"Q": "0.01 m^3/s", "T": "1 m^2/s", "S": 0.5, "r": "100 m", "t": "24.9 s"})", "INVALID_INPUT",
       {{"message", "Theis drawdown around a pumped well: u exceeds 50: the drawdown is negligible (below 1e-23 of Q/(4 pi T))."}}},
      {"theis_drawdown", R"({"Q": "0.01 m^3/s", "T": "1 m^2/s", "S": 1, "r": "100 m", "t": "25 s"})", "INVALID_INPUT",
       {{"message", "Theis drawdown around a pumped well: the storativity is a fraction below 1."}}},
      {"theis_drawdown", R"({"Q": "0.01 m^3/s", "T": "1 m^2/s", "S": 0, "r": "100 m", "t": "25 s"})", "INVALID_INPUT",
       {{"message", "Theis drawdown around a pumped well: S must be positive."}}},
      {"theis_drawdown", R"({"Q": "0 m^3/s", "T": "1 m^2/s", "S": 0.1, "r": "100 m", "t": "25 s"})", "INVALID_INPUT",
       {{"message", "Theis drawdown around a pumped well: Q must be positive."}}},
      // Every finiteness failure comes before any sign failure.
      {"theis_drawdown", R"({"Q": "-1 m^3/s", "T": "1e999 m^2/s", "S": 0.1, "r": "100 m", "t": "25 s"})", "INVALID_INPUT",
       {{"message", "Theis drawdown around a pumped well: T must be a finite number."}}},
      {"theis_drawdown", R"({"Q": "0.0289352 m^3/s", "T": "0.00578704 m^2/s", "S": 0.0002, "r": "100 m"})", "NEEDS_INPUT",
       {{"message", "theis_drawdown needs t (time since pumping began). Example: solve('theis_drawdown', "
                    "Q='0.0289352 m^3/s', T='0.00578704 m^2/s', S=0.0002, r='100 m', t='86400 s')."}}},
      // Underflow at the ends of the float range: (4 T) t rounds to 0, or u
      // does and its logarithm is taken.
      {"theis_drawdown", R"({"Q": "0.01 m^3/s", "T": "1e-200 m^2/s", "S": 0.1, "r": "100 m", "t": "1e-200 s"})", "INVALID_INPUT",
       {{"message", "Theis drawdown around a pumped well: T and t are out of the range this calculation can handle: a value overflowed or came out as zero."}}},
      {"theis_drawdown", R"({"Q": "0.01 m^3/s", "T": "1 m^2/s", "S": 0.5, "r": "1e-200 m", "t": "1 s"})", "INVALID_INPUT",
       {{"message", "Theis drawdown around a pumped well: math domain error."}}},
  };
  expect_solves(cases);
}

TEST(ProceduresGroundwater, TheisOutputsSatisfyTheirDefinitions) {
  // The wells give u of about 0.001, 13 and 3e-8, so the identities are checked with both methods
  // of the well function.
  const struct {
    double Q, T, S, r, t;
  } wells[] = {{0.0289352, 0.00578704, 0.0002, 100, 86400}, {0.05, 0.002, 0.001, 250, 600}, {0.3, 0.1, 0.3, 0.2, 1e6}};
  for (const auto& w : wells) {
    SCOPED_TRACE(w.r);
    const auto answer = native_outputs("theis_drawdown", {{"Q", num(w.Q)}, {"T", num(w.T)}, {"S", num(w.S)},
                                                           {"r", num(w.r)}, {"t", num(w.t)}});
    // The comparison includes the order of the outputs. It is an assertion because the lines below
    // look the outputs up by these names.
    ASSERT_EQ(output_symbols(answer), (std::vector<std::string>{"s", "u", "W"}));
    const double u = output_number(answer, "u"), W = output_number(answer, "W"), s = output_number(answer, "s");
    // Outputs carry 12 significant digits, so rounding alone can shift one by up to 5e-12 of its
    // value. The relative tolerance of 1e-11 leaves room for that, and in the check of s it covers
    // the rounding of both s and W.
    EXPECT_NEAR(u, w.r * w.r * w.S / (4 * w.T * w.t), 1e-11 * u);
    EXPECT_NEAR(s, w.Q * W / (4 * M_PI * w.T), 1e-11 * s);
  }
}

TEST(ProceduresGroundwater, WellFieldDrawdown) {
  // In the first row the point is equally far from both wells, so the parts stand in the ratio of
  // the rates: 2.8205 x 1500 / 2000 = 2.1154. In the second, the well 100 km away has u of about
  // 1157; here that contributes 0.0, where the single-well procedure would refuse it. A distance
  // of exactly 5 cm is accepted and 4.9 cm is not.
  const SolveCase cases[] = {
      {"well_field_drawdown",
       R"({"wx": [0, 200], "wy": [0, 0], "Qs": [2000, 1500], "T": "0.00462963 m^2/s", "S": 0.0003, "t": "432000 s", "x0": "100 m", "y0": "50 m"})",
       "SOLVED", {{"s", "4.93587768784"}, {"parts", "[2.82050153591,2.11537615193]"}}},
      // A far well (u above 50) and an idle one add exactly nothing.
      {"well_field_drawdown",
       R"({"wx": [0, 100000, 50], "wy": [0, 0, 0], "Qs": [1500, 2000, 0], "T": "0.005 m^2/s", "S": 0.0002, "t": "86400 s", "x0": "0 m", "y0": "30 m"})",
       "SOLVED", {{"s", "2.37417365877"}, {"parts", "[2.37417365877,0.0,0.0]"}}},
      // Injection lowers the drawdown, here below zero.
      {"well_field_drawdown",
       R"({"wx": [0, 60], "wy": [0, 0], "Qs": [800, -1200], "T": "0.003 m^2/s", "S": 0.0005, "t": "36000 s", "x0": "50 m", "y0": "0 m"})",
       "SOLVED", {{"s", "-1.83215562549"}, {"parts", "[1.29459720448,-3.12675282998]"}}},
      {"well_field_drawdown",
       R"({"wx": [0], "wy": [0], "Qs": [1000], "T": "0.003 m^2/s", "S": 0.0005, "t": "36000 s", "x0": "0.05 m", "y0": "0 m"})",
       "SOLVED", {{"s", "5.85888426069"}, {"parts", "[5.85888426069]"}}},
      {"well_field_drawdown",
       R"({"wx": [0], "wy": [0], "Qs": [1000], "T": "0.003 m^2/s", "S": 0.0005, "t": "36000 s", "x0": "0.049 m", "y0": "0 m"})",
       "INVALID_INPUT",
       {{"message", "Drawdown from several wells by superposition (Theis): the point is at (or within 5 cm of) a well: "
                    "give a point away from the wells."}}},
      {"well_field_drawdown",
       R"({"wx": [0, 200], "wy": [0], "Qs": [2000, 1500], "T": "0.003 m^2/s", "S": 0.0005, "t": "36000 s", "x0": "1 m", "y0": "1 m"})",
       "INVALID_INPUT", {{"message", "Drawdown from several wells by superposition (Theis): well y must have 2 entries."}}},
      {"well_field_drawdown",
       R"({"wx": [0, 200], "wy": [0, 0], "Qs": [2000, 1500], "T": "0.003 m^2/s", "S": 1, "t": "36000 s", "x0": "1 m", "y0": "1 m"})",
       "INVALID_INPUT", {{"message", "Drawdown from several wells by superposition (Theis): the storativity is a fraction below 1."}}},
      {"well_field_drawdown",
       R"({"wx": [0, 200], "wy": [0, 0], "Qs": [2000, 1500], "T": "0.003 m^2/s", "S": 0.0005, "t": "36000 s", "x0": "1e999 m", "y0": "1 m"})",
       "INVALID_INPUT", {{"message", "Drawdown from several wells by superposition (Theis): x0 must be a finite number."}}},
  };
  expect_solves(cases);

  // Lists with non-finite entries stop at coercion; the hook itself names them.
  const qv::TypedInputs base = {{"wx", vec({0, 200})},   {"wy", vec({0, 0})},
                                {"Qs", vec({2000, 1500})}, {"T", num(0.003)},
                                {"S", num(0.0005)},          {"t", num(36000)},
                                {"x0", num(1)},              {"y0", num(1)}};
  qv::TypedInputs short_and_infinite = base;
  // This list is both too short and infinite. The expected message shows that finiteness is
  // checked before length, and swapping those checks would change the error reported.
  short_and_infinite.insert_or_assign("wy", vec({INF}));
  EXPECT_EQ(dispatch_outcome("well_field_drawdown", short_and_infinite), "invalid: well y must hold finite numbers");
  // Starts again from the valid base, so that the empty list is the one thing wrong with the
  // input.
  qv::TypedInputs empty = base;
  empty.insert_or_assign("wx", vec({}));
  EXPECT_EQ(dispatch_outcome("well_field_drawdown", empty), "invalid: well x must be a list of numbers");
}

// Ties the two procedures together: a field of one well must reproduce the single-well result,
// although the rates are given in different units. The offsets are 40 - 10 = 30 m and 60 - 20 = 40
// m, which makes the distance 50 m.
TEST(ProceduresGroundwater, WellFieldOfOneWellIsTheTheisDrawdown) {
  // 1728 m^3/day is 0.02 m^3/s; the point lies 50 m from the well.
  const auto field = native_outputs("well_field_drawdown", {{"wx", vec({10})}, {"wy", vec({20})}, {"Qs", vec({1728})},
                                                             {"T", num(0.004)}, {"S", num(0.0002)}, {"t", num(7200)},
                                                             {"x0", num(40)}, {"y0", num(60)}});
  const auto theis = native_outputs("theis_drawdown", {{"Q", num(0.02)}, {"T", num(0.004)}, {"S", num(0.0002)},
                                                       {"r", num(50)}, {"t", num(7200)}});
  const double s = output_number(theis, "s");
  // One unit in the twelfth digit is more than 1e-12 of the value, so this tolerance in effect
  // asks for the same rounded figure from both procedures.
  EXPECT_NEAR(output_number(field, "s"), s, 1e-12 * s);
  EXPECT_EQ(output_numbers(field, "parts").size(), 1u);

  const auto three = native_outputs("well_field_drawdown", {{"wx", vec({-150, 150, 0})}, {"wy", vec({0, 0, 200})},
                                                             {"Qs", vec({1800, -1000, 1200})}, {"T", num(800.0 / 86400)},
                                                             {"S", num(0.0001)}, {"t", num(172800)}, {"x0", num(0)},
                                                             {"y0", num(0)}});
  double total = 0;
  for (double part : output_numbers(three, "parts")) total += part;
  // The parts are rounded one by one before they are summed here, so their total can differ
  // slightly from the rounded s. The absolute value keeps the tolerance positive if injection
  // turns the total negative; a negative tolerance would fail every comparison.
  EXPECT_NEAR(output_number(three, "s"), total, 1e-11 * std::abs(total));
}

TEST(ProceduresGroundwater, ThiemPumpingTests) {
  // The first row can be followed by hand: T = Q ln(r2/r1) / (2 pi (s1 - s2)) = 0.0289352 x ln 4 /
  // (2 pi x 1.7) = 0.003755 m^2/s, and K = T / 20. For the unconfined case K = Q ln(r2/r1) / (pi
  // (h2^2 - h1^2)), with 19.6^2 - 18.2^2 = 52.92. A zero drawdown at the far well is accepted,
  // while equal drawdowns or equal thicknesses are refused because the divisor would be zero.
  const SolveCase cases[] = {
      {"thiem_confined_transmissivity", R"({"Q": "0.0289352 m^3/s", "r1": "15 m", "r2": "60 m", "s1": "2.8 m", "s2": "1.1 m", "b": "20 m"})",
       "SOLVED", {{"T", "0.00375537365737"}, {"T_m2_d", "324.464283997"}, {"K", "0.000187768682869"}}},
      {"thiem_confined_transmissivity", R"({"Q": "0.0289352 m^3/s", "r1": "15 m", "r2": "60 m", "s1": "2.8 m", "s2": "0 m"})",
       "SOLVED", {{"T", "0.00228004829198"}, {"T_m2_d", "196.996172427"}}},
      {"thiem_confined_transmissivity", R"({"Q": "0.0289352 m^3/s", "r1": "15 m", "r2": "60 m", "s1": "1.1 m", "s2": "1.1 m"})",
       "INVALID_INPUT",
       {{"message", "Transmissivity from steady pumping (Thiem, confined aquifer): the drawdown must decrease with distance: "
                    "s1 > s2 >= 0."}}},
      {"thiem_confined_transmissivity", R"({"Q": "0.0289352 m^3/s", "r1": "15 m", "r2": "60 m", "s1": "2.8 m", "s2": "-0.1 m"})",
       "INVALID_INPUT",
       {{"message", "Transmissivity from steady pumping (Thiem, confined aquifer): the drawdown must decrease with distance: "
                    "s1 > s2 >= 0."}}},
      // The thickness is looked at only once everything else passed.
      {"thiem_confined_transmissivity", R"({"Q": "0.0289352 m^3/s", "r1": "60 m", "r2": "15 m", "s1": "2.8 m", "s2": "1.1 m", "b": "0 m"})",
       "INVALID_INPUT",
       {{"message", "Transmissivity from steady pumping (Thiem, confined aquifer): the second observation well must be "
                    "farther from the pumped well: r2 > r1."}}},
      {"thiem_confined_transmissivity", R"({"Q": "0.0289352 m^3/s", "r1": "15 m", "r2": "60 m", "s1": "2.8 m", "s2": "1.1 m", "b": "0 m"})",
       "INVALID_INPUT", {{"message", "Transmissivity from steady pumping (Thiem, confined aquifer): b must be positive."}}},
      {"thiem_unconfined_conductivity", R"({"Q": "0.0173611 m^3/s", "r1": "20 m", "r2": "80 m", "h1": "18.2 m", "h2": "19.6 m"})",
       "SOLVED", {{"K", "0.00014476480415"}, {"K_m_d", "12.5076790786"}}},
      {"thiem_unconfined_conductivity", R"({"Q": "0.0173611 m^3/s", "r1": "20 m", "r2": "20 m", "h1": "18.2 m", "h2": "19.6 m"})",
       "INVALID_INPUT", {{"message", "Hydraulic conductivity from steady pumping (unconfined aquifer): need r2 > r1."}}},
      {"thiem_unconfined_conductivity", R"({"Q": "0.0173611 m^3/s", "r1": "20 m", "r2": "80 m", "h1": "19.6 m", "h2": "19.6 m"})",
       "INVALID_INPUT",
       {{"message", "Hydraulic conductivity from steady pumping (unconfined aquifer): the saturated thickness must rise with "
                    "distance: h2 > h1."}}},
      {"thiem_unconfined_conductivity", R"({"Q": "0.0173611 m^3/s", "r1": "20 m", "r2": "80 m", "h1": "0 m", "h2": "19.6 m"})",
       "INVALID_INPUT", {{"message", "Hydraulic conductivity from steady pumping (unconfined aquifer): h1 must be positive."}}},
      // Thicknesses so small that h2^2 - h1^2 underflows to 0.
      {"thiem_unconfined_conductivity", R"({"Q": "1 m^3/s", "r1": "1 m", "r2": "2 m", "h1": "1e-200 m", "h2": "2e-200 m"})", "INVALID_INPUT",
       {{"message", "Hydraulic conductivity from steady pumping (unconfined aquifer): h1 and h2 are out of the range this calculation can handle: a value overflowed or came out as zero."}}},
  };
  expect_solves(cases);

  // Without a thickness there is no K at all; with one, K is T/b.
  const auto without_b = native_outputs("thiem_confined_transmissivity", {{"Q", num(0.0289352)}, {"r1", num(15)},
                                                                          {"r2", num(60)}, {"s1", num(2.8)}, {"s2", num(1.1)}});
  // K has to be missing from the outputs altogether, not present with an empty or zero value.
  EXPECT_EQ(output_symbols(without_b), (std::vector<std::string>{"T", "T_m2_d"}));
  const double T = output_number(without_b, "T");
  // Equality is exact because the output is already rounded to the 12 digits of the literal. The
  // row above that supplies b expects the same T, so the thickness has no effect on it.
  EXPECT_EQ(T, 0.00375537365737);
  EXPECT_NEAR(output_number(without_b, "T_m2_d"), 86400 * T, 1e-11 * 86400 * T);
}

TEST(ProceduresGroundwater, CooperJacobAnalysis) {
  // In the second row T = 2.303 x 0.02 / (4 pi x 0.75) = 0.004887, and S = 2.25 T t0 / r^2 with t0
  // converted to seconds: 0.21544 min is 12.93 s, which gives 8.88e-5. The factor 2.303 is the
  // rounded one, so using ln 10 instead would change the expected digits. In the last two rows the
  // slope is 0.001 per cycle, which puts t0 near 10^400000 and 10^-400000.
  const SolveCase cases[] = {
      {"cooper_jacob_analysis",
       R"({"times": [10, 20, 50, 100, 200, 500], "drawdowns": [0.62, 0.79, 1.02, 1.19, 1.36, 1.59], "Q": "0.0231481 m^3/s", "r": "50 m"})",
       "SOLVED",
       {{"T", "0.00743432637688"}, {"S", "0.000329648534602"}, {"ds_per_cycle", "0.570634204857"}, {"t0_min", "0.821137273662"},
        {"T_m2_d", "642.325798962"}}},
      // Drawdowns on s = 0.5 + 0.75 log10 t: the slope, T = 2.303 Q / (4 pi 0.75)
      // and t0 = 10^(-2/3) minutes.
      {"cooper_jacob_analysis", R"({"times": [1, 10, 100, 1000], "drawdowns": [0.5, 1.25, 2.0, 2.75], "Q": "0.02 m^3/s", "r": "40 m"})",
       "SOLVED",
       {{"T", "0.00488711778588"}, {"S", "0.0000888382357776"}, {"ds_per_cycle", "0.75"}, {"t0_min", "0.215443469003"},
        {"T_m2_d", "422.2469767"}}},
      // Negative drawdowns on a rising line are accepted.
      {"cooper_jacob_analysis", R"({"times": [1, 10, 100], "drawdowns": [-0.5, 0.25, 1.0], "Q": "0.02 m^3/s", "r": "40 m"})",
       "SOLVED", {{"ds_per_cycle", "0.75"}, {"t0_min", "4.64158883361"}}},
      {"cooper_jacob_analysis", R"({"times": [1, 10, 100], "drawdowns": [2.0, 1.5, 1.0], "Q": "0.02 m^3/s", "r": "40 m"})",
       "INVALID_INPUT",
       {{"message", "Transmissivity and storativity by the Cooper-Jacob straight line: the drawdown must increase with time."}}},
      {"cooper_jacob_analysis", R"({"times": [1, 10, 100], "drawdowns": [1.5, 1.5, 1.5], "Q": "0.02 m^3/s", "r": "40 m"})",
       "INVALID_INPUT",
       {{"message", "Transmissivity and storativity by the Cooper-Jacob straight line: the drawdown must increase with time."}}},
      {"cooper_jacob_analysis",
       R"({"times": [1, 10, 100, 1000, 2000], "drawdowns": [0.5, 1.25, 2.0, 2.75, 3, 3.2], "Q": "0.02 m^3/s", "r": "40 m"})",
       "INVALID_INPUT", {{"message", "Transmissivity and storativity by the Cooper-Jacob straight line: drawdowns must have 5 entries."}}},
      {"cooper_jacob_analysis", R"({"times": [0, 10, 100], "drawdowns": [0.5, 1.25, 2.0], "Q": "0.02 m^3/s", "r": "40 m"})",
       "INVALID_INPUT",
       {{"message", "Transmissivity and storativity by the Cooper-Jacob straight line: every entry of times must be positive."}}},
      {"cooper_jacob_analysis", R"({"times": [6, 6, 6], "drawdowns": [0.5, 1.25, 2.0], "Q": "0.02 m^3/s", "r": "40 m"})",
       "INVALID_INPUT",
       {{"message", "Transmissivity and storativity by the Cooper-Jacob straight line: the times must not all be equal."}}},
      {"cooper_jacob_analysis", R"({"times": [1, 10, 100], "drawdowns": [-0.5, 0.25, 1.0], "Q": "0 m^3/s", "r": "40 m"})",
       "INVALID_INPUT", {{"message", "Transmissivity and storativity by the Cooper-Jacob straight line: Q must be positive."}}},
      {"cooper_jacob_analysis", R"({"times": [10], "drawdowns": [0.5], "Q": "0.02 m^3/s", "r": "40 m"})", "INVALID_INPUT",
       {{"message", "times: needs at least 2 entries, got 1."}}},
      // A very flat line: a zero-drawdown time beyond the double range
      // overflows; one below it becomes 0.0.
      {"cooper_jacob_analysis", R"({"times": [1, 10], "drawdowns": [-400, -399.999], "Q": "0.02 m^3/s", "r": "40 m"})", "INVALID_INPUT",
       {{"message", "Transmissivity and storativity by the Cooper-Jacob straight line: the fitted line reaches zero "
                    "drawdown at a time too large to compute: check the times and drawdowns."}}},
      {"cooper_jacob_analysis", R"({"times": [1, 10], "drawdowns": [400, 400.001], "Q": "0.02 m^3/s", "r": "40 m"})", "SOLVED",
       {{"S", "0.0"}, {"t0_min", "0.0"}}},
  };
  expect_solves(cases);

  const qv::TypedInputs one_reading = {{"times", vec({10})},
                                       {"drawdowns", vec({0.5})},
                                       {"Q", num(0.02)},
                                       {"r", num(40)}};
  // Through solve, a single reading is turned away at coercion with a message about the number of
  // entries. Calling the hook directly shows that it has its own guard, with different wording,
  // for callers that skip coercion.
  EXPECT_EQ(dispatch_outcome("cooper_jacob_analysis", one_reading), "invalid: give at least two readings");
}

TEST(ProceduresGroundwater, FallingHeadPermeability) {
  // The first row works out as K = (d/D)^2 (L/t) ln(h1/h2) = 0.017778 x 0.00025 x 0.51083 =
  // 2.270e-6 m/s. The second mixes mm and cm, so heads of 60 cm and 100 cm are compared after
  // conversion. The row with d = 0 and an infinite t must name t, because finiteness is checked
  // for all inputs before sign.
  const SolveCase cases[] = {
      {"falling_head_permeability", R"({"d": "0.01 m", "D": "0.075 m", "L": "0.15 m", "h1": "1 m", "h2": "0.6 m", "t": "600 s"})",
       "SOLVED", {{"K", "2.27033610563e-6"}, {"K_cm_s", "0.000227033610563"}}},
      {"falling_head_permeability", R"({"d": "10 mm", "D": "75 mm", "L": "150 mm", "h1": "60 cm", "h2": "100 cm", "t": "600 s"})",
       "INVALID_INPUT", {{"message", "Hydraulic conductivity from a falling-head test: the head must fall: h2 < h1."}}},
      {"falling_head_permeability", R"({"d": "0.01 m", "D": "0.075 m", "L": "0.15 m", "h1": "0.6 m", "h2": "0.6 m", "t": "600 s"})",
       "INVALID_INPUT", {{"message", "Hydraulic conductivity from a falling-head test: the head must fall: h2 < h1."}}},
      {"falling_head_permeability", R"({"d": "0.01 m", "D": "0.075 m", "L": "0 m", "h1": "1 m", "h2": "0.6 m", "t": "600 s"})",
       "INVALID_INPUT", {{"message", "Hydraulic conductivity from a falling-head test: L must be positive."}}},
      {"falling_head_permeability", R"({"d": "0 m", "D": "0.075 m", "L": "0.15 m", "h1": "1 m", "h2": "0.6 m", "t": "1e999 s"})",
       "INVALID_INPUT", {{"message", "Hydraulic conductivity from a falling-head test: t must be a finite number."}}},
      {"falling_head_permeability", R"({"d": "0.01 m", "D": "1e-200 m", "L": "0.15 m", "h1": "1 m", "h2": "0.6 m", "t": "1e-200 s"})",
       "INVALID_INPUT", {{"message", "Hydraulic conductivity from a falling-head test: D and t are out of the range this calculation can handle: a value overflowed or came out as zero."}}},
  };
  expect_solves(cases);
}

TEST(ProceduresGroundwater, DarcyFlowThroughLayers) {
  // In the second row the resistances H/K are 75000, 4000000 and 10000, together 4085000. Hence q
  // = 3 / 4085000 = 7.344e-7 and Kv = 4.5 / 4085000, and the first interface head is 3 - 75000 q =
  // 2.945. Kh is the thickness-weighted mean, 1.31e-4 / 4.5. In the third row the last interface
  // head is about 3e-12, which is 1e-12 of dh, and so becomes 0.0.
  const SolveCase cases[] = {
      // One layer: no interior interface, and both equivalents are its K.
      {"darcy_flow_layered_soil", R"({"H": [2.0], "K": [1e-05], "A": "10 m^2", "dh": "0.5 m"})", "SOLVED",
       {{"Q", "0.000025"}, {"q", "2.5e-6"}, {"Kv", "0.00001"}, {"Kh", "0.00001"}, {"heads", "[0.0]"}}},
      {"darcy_flow_layered_soil", R"({"H": [1.5, 2, 1], "K": [2e-05, 5e-07, 0.0001], "A": "50 m^2", "dh": "3 m"})", "SOLVED",
       {{"Q", "0.0000367197062424"}, {"q", "7.34394124847e-7"}, {"Kv", "1.10159118727e-6"}, {"Kh", "0.0000291111111111"},
        {"heads", "[2.94492044064,0.00734394124847]"}}},
      // An interior head within 1e-12 dh of zero is reported as 0.0.
      {"darcy_flow_layered_soil", R"({"H": [1, 1, 1], "K": [1e-18, 1e-06, 1e-06], "A": "50 m^2", "dh": "3 m"})", "SOLVED",
       {{"heads", "[5.99920113586e-12,0.0]"}}},
      {"darcy_flow_layered_soil", R"({"H": [1.5, 2, 1], "K": [2e-05, 5e-07], "A": "50 m^2", "dh": "3 m"})", "INVALID_INPUT",
       {{"message", "Darcy flow across soil layers in series; equivalent conductivities: conductivities must have 3 entries."}}},
      {"darcy_flow_layered_soil", R"({"H": [1.5, 2, 1], "K": [2e-05, 0, 0.0001], "A": "50 m^2", "dh": "3 m"})", "INVALID_INPUT",
       {{"message", "Darcy flow across soil layers in series; equivalent conductivities: every entry of conductivities must be "
                    "positive."}}},
      {"darcy_flow_layered_soil", R"({"H": [1.5, 2, 1], "K": [2e-05, 5e-07, 0.0001], "A": "0 m^2", "dh": "3 m"})", "INVALID_INPUT",
       {{"message", "Darcy flow across soil layers in series; equivalent conductivities: A must be positive."}}},
      {"darcy_flow_layered_soil", R"({"H": [1.5, 2, 1], "K": [2e-05, 5e-07, 0.0001], "A": "50 m^2", "dh": "0 m"})", "INVALID_INPUT",
       {{"message", "Darcy flow across soil layers in series; equivalent conductivities: the head difference must be positive."}}},
      // H / K underflows to 0 and becomes a divisor.
      {"darcy_flow_layered_soil", R"({"H": [5e-324], "K": [1e300], "A": "1 m^2", "dh": "1 m"})", "INVALID_INPUT",
       {{"message", "Darcy flow across soil layers in series; equivalent conductivities: H and K are out of the range this calculation can handle: a value overflowed or came out as zero."}}},
  };
  expect_solves(cases);

  const auto layers = native_outputs("darcy_flow_layered_soil", {{"H", vec({1.5, 2, 1})}, {"K", vec({2e-05, 5e-07, 0.0001})},
                                                                 {"A", num(50)}, {"dh", num(3)}});
  const std::vector<double> heads = output_numbers(layers, "heads");
  // Three layers have two interior interfaces. The size is asserted because the next line indexes
  // both entries.
  ASSERT_EQ(heads.size(), 2u);
  EXPECT_TRUE(3 > heads[0] && heads[0] > heads[1] && heads[1] > 0);
  // Kv is a thickness-weighted harmonic mean and Kh the arithmetic one, so Kv cannot exceed Kh;
  // the two meet when the layers share one conductivity.
  EXPECT_LE(output_number(layers, "Kv"), output_number(layers, "Kh"));
  EXPECT_NEAR(output_number(layers, "Q"), output_number(layers, "q") * 50, 1e-11 * output_number(layers, "Q"));
}

TEST(ProceduresGroundwater, DupuitFlowWithRecharge) {
  // The first row gives q0 = K (h1^2 - h2^2) / (2 L) - W L / 2 = 6.076e-6 - 2.852e-6 = 3.224e-6,
  // and the divide is at -q0 / W = -339 m, outside the aquifer. In the second the flow from the
  // higher far side moves the divide past the middle: 200 + 1461 x 45 / 800 = 282.18 m. The ratio
  // K/W = 1461 rests on a year of 365.25 days, the same 31557600 s used further down.
  const SolveCase cases[] = {
      // The divide would lie behind the first water body: h_max is h1 and
      // all the flow goes toward x = L.
      {"dupuit_flow_with_recharge", R"({"K": "0.000115741 m/s", "h1": "12 m", "h2": "9 m", "L": "600 m", "W": "9.50643e-09 m/s"})",
       "SOLVED", {{"q0", "3.2244735e-6"}, {"qL", "8.9283315e-6"}, {"x_divide", "-339.188685974"}, {"h_max", "12.0"}}},
      {"dupuit_flow_with_recharge", R"({"K": "2 m/d", "h1": "6 m", "h2": "9 m", "L": "400 m", "W": "500 mm/yr"})", "SOLVED",
       {{"q0", "-4.47089211474e-6"}, {"qL", "1.86672544807e-6"}, {"x_divide", "282.18125"}, {"h_max", "9.51321203295"}}},
      {"dupuit_flow_with_recharge", R"({"K": "2 m/d", "h1": "8 m", "h2": "8 m", "L": "400 m", "W": "0 mm/yr"})", "INVALID_INPUT",
       {{"message", "Unconfined flow between two water bodies with recharge (Dupuit): W must be positive."}}},
      // (2 W) L underflows to 0.
      {"dupuit_flow_with_recharge", R"({"K": "1 m/s", "h1": "2 m", "h2": "1 m", "L": "1e-30 m", "W": "1e-300 m/s"})", "INVALID_INPUT",
       {{"message", "Unconfined flow between two water bodies with recharge (Dupuit): W is out of the range this calculation can handle: a value overflowed or came out as zero."}}},
  };
  expect_solves(cases);

  // Equal heads: the divide in the middle, half the recharge to each side.
  const double K = 2.0 / 86400, W = 0.5 / 31557600, L = 400, h = 8;
  const auto equal = native_outputs("dupuit_flow_with_recharge", {{"K", num(K)}, {"h1", num(h)}, {"h2", num(h)},
                                                                  {"L", num(L)}, {"W", num(W)}});
  // Exact equality holds because h1^2 - h2^2 is exactly zero, so nothing is added to L / 2.
  EXPECT_EQ(output_number(equal, "x_divide"), L / 2);
  EXPECT_NEAR(output_number(equal, "q0"), -W * L / 2, 1e-11 * W * L);
  // The two flows are equal and opposite before rounding, and rounding treats both signs alike, so
  // no tolerance is needed.
  EXPECT_EQ(output_number(equal, "qL"), -output_number(equal, "q0"));
  // The water table peaks at the divide, x = L / 2, where the recharge term W/K (L - x) x becomes
  // W/K (L/2)^2 and the term for the head difference is zero.
  const double h_max = std::sqrt(h * h + W / K * (L / 2) * (L / 2));
  EXPECT_NEAR(output_number(equal, "h_max"), h_max, 1e-11 * h_max);
}

}  // namespace
