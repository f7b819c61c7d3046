/*
 * Checks weir, orifice, channel section, Manning, normal depth and hydraulic jump procedures
 * against fixed 12-digit results and exact refusal sentences. Most tests go through run, which
 * hands typed SI inputs to the native dispatch and flattens the result to one line of text, and
 * expect_all compares that line with the table. Two tests call the shared section, check and root
 * functions directly and compare their Python-style text. The last test goes through the full
 * solve, where inputs may carry units and the outcome is judged as well.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "civil/dispatch.hpp"
#include "civil/finish.hpp"
#include "civil/toolkit.hpp"
#include "procedures/open_channel/open_channel_sections.hpp"
#include "qv/base/json.hpp"
#include "qv/runtime/py_text.hpp"

#include "civil/model_instance.hpp"
#include "qv/solver/solve.hpp"

namespace {

using civil::Pv;

// A Float input, or an Int one (contractions).
struct In {
  // The constructor chosen by the literal sets the input's type: {"b", 2.0} becomes a real and
  // {"contractions", 2} an integer. Writing a count as 2.0 would send a real instead.
  const char* symbol;
  qv::CoercedValue value;
  In(const char* s, double x) : symbol(s), value(qv::CoercedValue::real(x)) {}
  In(const char* s, int k) : symbol(s), value(qv::CoercedValue::integer(k)) {}
};

// One table row. The expected text must list the outputs in the order the procedure gives them, or
// be "invalid: " followed by the whole sentence, because the comparison is on the full string.
struct Case {
  const char* key;
  std::vector<In> inputs;
  const char* expected;
};

// The residual keeps its 0.0 when the run is refused or gives no answer, so it says something only
// beside a text that holds outputs.
struct Finished {
  std::string text;
  double residual = 0.0;
};

// The finished result as "name=value ..." or "invalid: sentence".
Finished run(const Case& c) {
  qv::TypedInputs inputs;
  for (const In& in : c.inputs) inputs.emplace(in.symbol, in.value);
  qv::NativeResult out;
  civil::dispatch_native(out, c.key, inputs);
  // The result is asked for its kind before its content is read: a refusal first, then anything
  // else that is not a set of outputs.
  if (out.is_invalid()) return {"invalid: " + out.as_invalid().message};
  if (!out.is_outputs()) return {"no answer"};
  Finished r;
  for (const auto& [name, value] : out.as_outputs().values) {
    if (!r.text.empty()) r.text += ' ';
    // Values are written as JSON, so a whole real keeps its ".0", as in "L_eff=2.0".
    r.text += name + "=" + qv::json_write(value);
  }
  r.residual = out.as_outputs().residual;
  return r;
}

// A mismatch is reported and the loop goes on, so one run shows every failing row. The label holds
// the key and the input symbols but not their values; rows of one key are told apart by the
// expected text in the failure.
void expect_all(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string where = c.key;
    for (const In& in : c.inputs) where += std::string(" ") + in.symbol;
    EXPECT_EQ(run(c).text, c.expected) << where;
  }
}

// Gives an error the prefix "error: " and any other value its Python repr, so text results appear
// in quotes and an empty result as None. This lets one string comparison cover both success and
// failure.
std::string repr(const Pv& v) { return v.ok() ? qv::py_repr(v.value()) : "error: " + v.error().message; }

// End contractions shorten the crest by 0.1 n H: b = 1.5, n = 2, H = 0.4 gives 1.5 - 0.08 = 1.42.
// With b = 0.05 and H = 0.3 the same rule gives -0.01, which is refused. The row with Cd = 5 and H
// = 0 breaks two rules and expects the one about H, so the positive checks must come before the
// upper limit on Cd. Cd = 1 itself is accepted.
TEST(ProceduresOpenChannelA, WeirsAndOrifice) {
  expect_all({
      {"rectangular_weir_discharge", {{"Cd", 0.62}, {"b", 2.0}, {"H", 0.35}}, "Q=0.758196882083 L_eff=2.0"},
      {"rectangular_weir_discharge",
       {{"Cd", 0.6}, {"b", 1.5}, {"H", 0.4}, {"contractions", 2}},
       "Q=0.636484488672 L_eff=1.42"},
      {"rectangular_weir_discharge", {{"Cd", 1.0}, {"b", 2.0}, {"H", 0.35}}, "Q=1.22289819691 L_eff=2.0"},
      {"rectangular_weir_discharge",
       {{"Cd", 1.4}, {"b", 2.0}, {"H", 0.35}},
       "invalid: the discharge coefficient must not exceed 1"},
      {"rectangular_weir_discharge", {{"Cd", 0.0}, {"b", 2.0}, {"H", 0.35}}, "invalid: Cd must be positive"},
      {"rectangular_weir_discharge", {{"Cd", 5.0}, {"b", 2.0}, {"H", 0.0}}, "invalid: H must be positive"},
      {"rectangular_weir_discharge",
       {{"Cd", 0.6}, {"b", 2.0}, {"H", 0.35}, {"contractions", 3}},
       "invalid: the number of end contractions is 0, 1 or 2"},
      {"rectangular_weir_discharge",
       {{"Cd", 0.6}, {"b", 2.0}, {"H", 0.35}, {"contractions", -1}},
       "invalid: the number of end contractions is 0, 1 or 2"},
      {"rectangular_weir_discharge",
       {{"Cd", 0.6}, {"b", 0.05}, {"H", 0.3}, {"contractions", 2}},
       "invalid: the effective crest length b - 0.1 n H must be positive"},
      {"v_notch_weir_discharge", {{"Cd", 0.58}, {"theta", 90.0}, {"H", 0.25}}, "Q=0.0428179868747"},
      {"v_notch_weir_discharge", {{"Cd", 0.6}, {"theta", 60.0}, {"H", 0.15}}, "Q=0.0071312719763"},
      {"v_notch_weir_discharge",
       {{"Cd", 0.6}, {"theta", 180.0}, {"H", 0.15}},
       "invalid: the notch angle must be below 180 degrees"},
      {"v_notch_weir_discharge", {{"Cd", 0.6}, {"theta", 0.0}, {"H", 0.15}}, "invalid: theta must be positive"},
      {"orifice_discharge",
       {{"Cd", 0.61}, {"d", 0.05}, {"h", 3.0}},
       "Q=0.00918903390447 V_ideal=7.67202711153 area=0.00196349540849"},
      {"orifice_discharge",
       {{"Cd", 1.3}, {"d", 0.05}, {"h", 3.0}},
       "invalid: the discharge coefficient must not exceed 1"},
      {"orifice_discharge", {{"Cd", 0.61}, {"d", 0.05}, {"h", 0.0}}, "invalid: h must be positive"},
  });
}

TEST(ProceduresOpenChannelA, ChannelSections) {
  expect_all({
      {"rectangular_channel_section", {{"b", 3.0}, {"y", 1.2}}, "A=3.6 P=5.4 R=0.666666666667 T=3.0 Dh=1.2"},
      {"rectangular_channel_section", {{"b", 0.6}, {"y", 0.25}}, "A=0.15 P=1.1 R=0.136363636364 T=0.6 Dh=0.25"},
      {"rectangular_channel_section", {{"b", 3.0}, {"y", -1.0}}, "invalid: y must be positive"},
      {"trapezoidal_channel_section",
       {{"b", 4.0}, {"y", 1.5}, {"z", 2.0}},
       "A=10.5 P=10.7082039325 R=0.98055659625 T=10.0 Dh=1.05"},
      {"trapezoidal_channel_section",
       {{"b", 0.0}, {"y", 0.8}, {"z", 1.0}},
       "A=0.64 P=2.2627416998 R=0.282842712475 T=1.6 Dh=0.4"},
      {"trapezoidal_channel_section", {{"b", 3.0}, {"y", 1.2}, {"z", 0.0}}, "A=3.6 P=5.4 R=0.666666666667 T=3.0 Dh=1.2"},
      {"trapezoidal_channel_section",
       {{"b", 0.0}, {"y", 0.8}, {"z", 0.0}},
       "invalid: need b >= 0, z >= 0 and not both zero"},
      {"trapezoidal_channel_section",
       {{"b", 4.0}, {"y", 0.8}, {"z", -1.0}},
       "invalid: need b >= 0, z >= 0 and not both zero"},
      {"trapezoidal_channel_section",
       {{"b", std::numeric_limits<double>::infinity()}, {"y", 0.8}, {"z", 1.0}},
       "invalid: b must be a finite number"},
      {"trapezoidal_channel_section",
       {{"b", std::numeric_limits<double>::infinity()}, {"y", 0.0}, {"z", 1.0}},
       "invalid: y must be positive"},
  });
}

TEST(ProceduresOpenChannelA, ManningFlow) {
  expect_all({
      {"manning_velocity", {{"R", 0.8}, {"S", 0.0005}, {"n", 0.015}}, "V=1.28465664533"},
      {"manning_velocity", {{"R", 2.5}, {"S", 0.0002}, {"n", 0.035}}, "V=0.744286758512"},
      {"manning_velocity",
       {{"R", 0.8}, {"S", 0.0005}, {"n", 0.5}},
       "invalid: Manning's n must lie between 0.005 and 0.2"},
      {"manning_velocity",
       {{"R", 0.8}, {"S", 1.0}, {"n", 0.015}},
       "invalid: the slope S is a fraction (m/m) below 1"},
      {"manning_velocity", {{"R", 0.8}, {"S", 0.0}, {"n", 0.015}}, "invalid: S must be positive"},
      {"manning_rectangular_discharge",
       {{"b", 3.0}, {"y", 1.2}, {"S", 0.001}, {"n", 0.013}},
       "Q=6.68290020277 V=1.85636116744 A=3.6 R=0.666666666667"},
      {"manning_rectangular_discharge",
       {{"b", 6.0}, {"y", 2.0}, {"S", 0.0004}, {"n", 0.03}},
       "Q=9.03394587726 V=0.752828823105 A=12.0 R=1.2"},
      {"manning_rectangular_discharge",
       {{"b", 3.0}, {"y", 0.0}, {"S", 0.001}, {"n", 0.3}},
       "invalid: y must be positive"},
      {"manning_trapezoidal_discharge",
       {{"b", 4.0}, {"y", 1.5}, {"z", 2.0}, {"S", 0.0008}, {"n", 0.025}},
       "Q=11.7249066655 V=1.11665777767 A=10.5 R=0.98055659625"},
      {"manning_trapezoidal_discharge",
       {{"b", 0.0}, {"y", 1.5}, {"z", 0.0}, {"S", 0.0008}, {"n", 0.3}},
       "invalid: need b >= 0, z >= 0 and not both zero"},
      {"manning_partially_full_pipe",
       {{"D", 0.6}, {"y", 0.3}, {"S", 0.005}, {"n", 0.013}},
       "Q=0.217085862993 V=1.53556836314 A=0.141371669412 R=0.15 Q_full=0.434171725987 ratio=0.499999999999"},
      {"manning_partially_full_pipe",
       {{"D", 1.2}, {"y", 0.9}, {"S", 0.001}, {"n", 0.015}},
       "Q=0.974343007569 V=1.07086333664 A=0.909866809543 R=0.362024500735 Q_full=1.06850186423 "
       "ratio=0.911877686123"},
      {"manning_partially_full_pipe",
       {{"D", 0.6}, {"y", 0.6}, {"S", 0.005}, {"n", 0.013}},
       "Q=0.434171725987 V=1.53556836314 A=0.282743338823 R=0.15 Q_full=0.434171725987 ratio=1.0"},
      {"manning_partially_full_pipe",
       {{"D", 0.6}, {"y", 0.8}, {"S", 0.005}, {"n", 0.013}},
       "invalid: the depth cannot exceed the diameter"},
      {"manning_from_chezy", {{"C", 60.0}, {"R", 1.2}}, "n=0.0171808886814"},
      {"manning_from_chezy", {{"C", 35.0}, {"R", 0.4}}, "n=0.0245249776838"},
      {"manning_from_chezy", {{"C", 5.0}, {"R", 1.0}}, "n=0.2"},
      {"manning_from_chezy",
       {{"C", 4.0}, {"R", 1.0}},
       "invalid: the equivalent Manning n falls outside 0.005 to 0.2"},
      {"manning_from_chezy", {{"C", 0.0}, {"R", 1.0}}, "invalid: C must be positive"},
  });
}

// In the 1 m wide channel the velocity levels off near 0.0315 m/s, so 300 m^3/s needs a depth of
// about 9525 m, while 1000 would need more than 31000 m and is refused. For the first jump, V1 =
// 10 / (2 * 0.4) = 12.5 and Fr1 = 12.5 / sqrt(9.81 * 0.4) = 6.31. The refused jump has V1 = 0.5 at
// a depth of 1 m, so Fr1 is about 0.16 and the flow is subcritical.
TEST(ProceduresOpenChannelA, NormalDepthAndJump) {
  expect_all({
      {"normal_depth_rectangular",
       {{"Q", 10.0}, {"b", 4.0}, {"S", 0.0005}, {"n", 0.015}},
       "yn=1.75441668808 V=1.42497504554 Fr=0.3434838961"},
      {"normal_depth_rectangular",
       {{"Q", 2.5}, {"b", 1.5}, {"S", 0.002}, {"n", 0.025}},
       "yn=1.48278653078 V=1.12400985042 Fr=0.294710966962"},
      {"normal_depth_rectangular",
       {{"Q", 300.0}, {"b", 1.0}, {"S", 0.0001}, {"n", 0.2}},
       "yn=9524.73963056 V=0.0314969239723 Fr=0.000103040292336"},
      {"normal_depth_rectangular",
       {{"Q", 1000.0}, {"b", 1.0}, {"S", 0.0001}, {"n", 0.2}},
       "invalid: the discharge exceeds what the channel can carry below the depth limit"},
      {"normal_depth_rectangular",
       {{"Q", 10.0}, {"b", 4.0}, {"S", 0.0005}, {"n", 0.3}},
       "invalid: Manning's n must lie between 0.005 and 0.2"},
      {"normal_depth_rectangular",
       {{"Q", 10.0}, {"b", 4.0}, {"S", 1.0}, {"n", 0.015}},
       "invalid: the slope S is a fraction (m/m) below 1"},
      {"normal_depth_trapezoidal",
       {{"Q", 20.0}, {"b", 5.0}, {"z", 2.0}, {"S", 0.0004}, {"n", 0.025}},
       "yn=2.1655840504 V=0.989735022071 A=20.2074288108 Fr=0.259831254317"},
      {"normal_depth_trapezoidal",
       {{"Q", 1.2}, {"b", 1.0}, {"z", 1.0}, {"S", 0.003}, {"n", 0.018}},
       "yn=0.538530204014 V=1.44832208538 A=0.828544984649 Fr=0.732145111446"},
      {"hydraulic_jump_rectangular",
       {{"Q", 10.0}, {"b", 2.0}, {"y1", 0.4}},
       "y2=3.3752062735 Fr1=6.31023471683 Fr2=0.257445331789 dE=4.87675503526 power_loss=478409.668959 "
       "ratio=8.43801568375"},
      {"hydraulic_jump_rectangular",
       {{"Q", 3.0}, {"b", 1.5}, {"y1", 0.25}},
       "y2=1.68541502808 Fr1=5.10840685451 Fr2=0.291833537115 dE=1.75479183224 power_loss=51643.5236227 "
       "ratio=6.74166011233"},
      {"hydraulic_jump_rectangular",
       {{"Q", 1.0}, {"b", 2.0}, {"y1", 1.0}},
       "invalid: the upstream flow must be supercritical (Fr1 > 1) for a hydraulic jump"},
      {"hydraulic_jump_rectangular", {{"Q", 1.0}, {"b", 0.0}, {"y1", 1.0}}, "invalid: b must be positive"},
  });
}

// A channel with no bottom width must still have a normal depth.
TEST(ProceduresOpenChannelA, TriangularNormalDepth) {
  const Finished r = run({"normal_depth_trapezoidal",
                     {{"Q", 1.0}, {"b", 0.0}, {"z", 1.0}, {"S", 0.001}, {"n", 0.013}},
                     ""});
  // The 18 characters include the space after the number, so an extra digit would fail the
  // comparison; the outputs that follow are left out.
  EXPECT_EQ(r.text.substr(0, 18), "yn=0.929212418873 ");
}

// Rebuilds the residual by hand from the published depth to pin down what the finished result
// reports.
TEST(ProceduresOpenChannelA, ManningSelfCheckOfTheNormalDepth) {
  const Finished r = run({"normal_depth_rectangular", {{"Q", 10.0}, {"b", 4.0}, {"S", 0.0005}, {"n", 0.015}}, ""});
  EXPECT_LT(r.residual, 1e-9);
  // The residual comes from the rounded depth, not from the procedure.
  const Pv yn(1.75441668808);
  // Hydraulic radius 4y / (4 + 2y), then velocity times width times depth. The residual is
  // compared for exact equality, so the order of these operations matters: regrouping them could
  // change the last bit.
  const Pv Q = civil::manning_v((4.0 * yn) / (4.0 + 2 * yn), 0.0005, 0.015) * 4.0 * yn;
  EXPECT_EQ(r.residual, civil::relative_residual(Q, 10.0).as_double().value());
  // For these inputs the trapezoidal procedure reports a residual of exactly 0.0, where the
  // rectangular one above gives the mismatch left by rounding.
  EXPECT_EQ(run({"normal_depth_trapezoidal",
                 {{"Q", 20.0}, {"b", 5.0}, {"z", 2.0}, {"S", 0.0004}, {"n", 0.025}},
                 ""})
                .residual,
            0.0);
}

// Passing a check gives None. Both ends of the roughness range, 0.005 and 0.2, pass, while a slope
// of exactly 1 or 0 does not, each with its own sentence.
TEST(ProceduresOpenChannelA, SharedChecksAndRegime) {
  EXPECT_EQ(repr(civil::check_manning(0.0004, 0.005)), "None");
  EXPECT_EQ(repr(civil::check_manning(0.0004, 0.2)), "None");
  EXPECT_EQ(repr(civil::check_manning(1, 0.013)), "error: the slope S is a fraction (m/m) below 1");
  EXPECT_EQ(repr(civil::check_manning(0, 0.013)), "error: S must be positive");
  EXPECT_EQ(repr(civil::check_manning(0.001, 0.3)), "error: Manning's n must lie between 0.005 and 0.2");
  // Both arguments are bad here; the slope is the one reported, so it is examined first.
  EXPECT_EQ(repr(civil::check_manning(std::numeric_limits<double>::quiet_NaN(), -1.0)),
            "error: S must be a finite number");
  // Critical is a narrow band around 1, not exact equality: a distance of 5e-10 is inside it and
  // 1e-6 is outside.
  EXPECT_EQ(repr(civil::flow_regime(1.0000000005)), "'critical'");
  EXPECT_EQ(repr(civil::flow_regime(0.9999999995)), "'critical'");
  EXPECT_EQ(repr(civil::flow_regime(1.000001)), "'supercritical'");
  EXPECT_EQ(repr(civil::flow_regime(0.999999)), "'subcritical'");
}

TEST(ProceduresOpenChannelA, SectionsAndClosures) {
  // These helpers return the unrounded double, and 3.0 * 1.2 is 3.5999999999999996. Side slope 0
  // must give the very same tuple as the rectangular helper.
  EXPECT_EQ(repr(civil::trap_section(3.0, 1.2, 0)), "(3.5999999999999996, 5.4, 3.0)");
  EXPECT_EQ(repr(civil::rect_section(3.0, 1.2)), "(3.5999999999999996, 5.4, 3.0)");
  // Here the rounding to 12 digits does show: R = 3.6 / 5.4 is written 0.666666666667.
  EXPECT_EQ(repr(civil::section_out(3.6, 5.4, 3.0)), "{'A': 3.6, 'P': 5.4, 'R': 0.666666666667, 'T': 3.0, 'Dh': 1.2}");
  // Each closure holds one channel's width, slope and roughness and maps a depth to a discharge,
  // the form the root search takes.
  const Pv rect = civil::rect_manning_q(4.0, 0.0005, 0.015);
  const Pv trap = civil::trap_manning_q(5.0, 2.0, 0.0004, 0.025);
  for (const Pv& f : {rect, trap}) {
    // Zero and negative depths carry nothing and give 0.0, not an error, so the function can be
    // evaluated at the bottom of a bracket.
    EXPECT_EQ(repr(f(0)), "0.0");
    EXPECT_EQ(repr(f(-1.0)), "0.0");
    // A call with the wrong number of arguments gives back an error value that can be compared
    // like the others.
    EXPECT_EQ(repr(f()), "error: the function takes 1 arguments");
  }
  // The last argument is the depth limit in metres. After cleaning, the roots equal the yn values
  // of the matching rows in NormalDepthAndJump.
  EXPECT_EQ(repr(civil::clean(civil::normal_depth_solve(rect, 10, 10000.0))), "1.75441668808");
  EXPECT_EQ(repr(civil::clean(civil::normal_depth_solve(trap, 20, 10000.0))), "2.1655840504");
  // A discharge equal to the capacity at the limit is refused.
  EXPECT_EQ(repr(civil::normal_depth_solve(rect, rect(10000.0), 10000.0)),
            "error: the discharge exceeds what the channel can carry below the depth limit");
  // Passing a number where a function belongs must come out as an error value from both helpers.
  EXPECT_EQ(repr(civil::normal_depth_solve(2.0, 10, 10000.0)), "error: object is not callable");
  EXPECT_EQ(repr(civil::minus_target(3.0, 1)(2.0)), "error: object is not callable");
  // The discharge at zero depth is 0, so subtracting the target 1 leaves -1, the negative end a
  // root search starts from.
  EXPECT_EQ(repr(civil::minus_target(rect, 1)(0)), "-1.0");
  // A triangular channel must carry a positive discharge even at a depth of a millionth of a
  // metre.
  EXPECT_GT(civil::trap_manning_q(0.0, 1.0, 0.001, 0.013)(1e-6).as_double().value(), 0.0);
}

// The structured examples through solve: units read, SOLVED only when the
// self-check (where there is one) stays within its limit.
TEST(ProceduresOpenChannelA, StructuredExamplesSolve) {
  using V = qv::InputValue;
  // The primary value is the answer's main number; in these rows it equals the first output of the
  // matching native case.
  struct Example {
    const char* key;
    qv::InputList inputs;
    double primary;
  };
  // Dimensioned inputs are text with a unit and plain ratios are numbers. The integers for theta
  // and z also test that a whole number is accepted where the native tables pass a real.
  const Example examples[] = {
      {"rectangular_weir_discharge",
       {{"Cd", V::real(0.62)}, {"b", V::text("2 m")}, {"H", V::text("0.35 m")}},
       0.758196882083},
      {"v_notch_weir_discharge",
       {{"Cd", V::real(0.58)}, {"theta", V::integer(90)}, {"H", V::text("0.25 m")}},
       0.0428179868747},
      {"orifice_discharge", {{"Cd", V::real(0.61)}, {"d", V::text("0.05 m")}, {"h", V::text("3 m")}}, 0.00918903390447},
      {"rectangular_channel_section", {{"b", V::text("3 m")}, {"y", V::text("1.2 m")}}, 3.6},
      {"trapezoidal_channel_section", {{"b", V::text("4 m")}, {"y", V::text("1.5 m")}, {"z", V::integer(2)}}, 10.5},
      {"manning_velocity", {{"R", V::text("0.8 m")}, {"S", V::real(0.0005)}, {"n", V::real(0.015)}}, 1.28465664533},
      {"manning_rectangular_discharge",
       {{"b", V::text("3 m")}, {"y", V::text("1.2 m")}, {"S", V::real(0.001)}, {"n", V::real(0.013)}},
       6.68290020277},
      {"manning_trapezoidal_discharge",
       {{"b", V::text("4 m")}, {"y", V::text("1.5 m")}, {"z", V::integer(2)}, {"S", V::real(0.0008)},
        {"n", V::real(0.025)}},
       11.7249066655},
      {"manning_partially_full_pipe",
       {{"D", V::text("0.6 m")}, {"y", V::text("0.3 m")}, {"S", V::real(0.005)}, {"n", V::real(0.013)}},
       0.217085862993},
      {"manning_from_chezy", {{"C", V::text("60 m^0.5/s")}, {"R", V::text("1.2 m")}}, 0.0171808886814},
      {"normal_depth_rectangular",
       {{"Q", V::text("10 m^3/s")}, {"b", V::text("4 m")}, {"S", V::real(0.0005)}, {"n", V::real(0.015)}},
       1.75441668808},
      {"normal_depth_trapezoidal",
       {{"Q", V::text("20 m^3/s")}, {"b", V::text("5 m")}, {"z", V::integer(2)}, {"S", V::real(0.0004)},
        {"n", V::real(0.025)}},
       2.1655840504},
      {"hydraulic_jump_rectangular",
       {{"Q", V::text("10 m^3/s")}, {"b", V::text("2 m")}, {"y1", V::text("0.4 m")}},
       3.3752062735},
  };
  for (const Example& e : examples) {
    const qv::Solution s = qv::solve(civil::shared_model(), e.key, e.inputs, std::nullopt);
    EXPECT_EQ(s.outcome, qv::OUTCOME_SOLVED) << e.key << ": " << s.message;
    // The value is dereferenced on the next line, so a missing one has to end the test here.
    ASSERT_TRUE(s.value.has_value()) << e.key;
    // Exact equality of doubles works because the answer is already rounded to 12 digits and the
    // literal states the same digits.
    EXPECT_EQ(*s.value, e.primary) << e.key;
  }
  // The refusal row of NormalDepthAndJump again, now with bare numbers: a sentence from the
  // procedure must reach the caller as an invalid-input outcome.
  const qv::Solution too_much =
      qv::solve(civil::shared_model(), "normal_depth_rectangular",
                {{"Q", V::real(1000)}, {"b", V::real(1)}, {"S", V::real(1e-4)}, {"n", V::real(0.2)}}, std::nullopt);
  EXPECT_EQ(too_much.outcome, qv::OUTCOME_INVALID_INPUT);
  // Only the inner sentence is searched for, so the wording that solve puts around it is not fixed
  // by this test.
  EXPECT_NE(too_much.message.find("the discharge exceeds what the channel can carry below the depth limit"),
            std::string::npos)
      << too_much.message;
}

}  // namespace
