// Chezy flow, part-full circles, critical and alternate depths, the Froude
// number and the broad-crested weir, through the native hook and its
// finishers. Expected values: CPython following the procedures' operation
// order step by step, cleaned to 12 significant digits as the procedures do.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "civil/dispatch.hpp"
#include "qv/base/json.hpp"

#include "civil/model_instance.hpp"
#include "qv/numeric/mp_context.hpp"
#include "qv/solver/solve.hpp"

namespace {

using Inputs = std::vector<std::pair<const char*, double>>;

// What one native call gave, flattened to text for comparison with a table row.
struct Answer {
  std::string text;  // "name=value ..." in output order, "invalid: ...", or "no answer"
  // Stays at -1 when the call is refused or gives no answer, so it cannot be mistaken for the 0.0
  // of an answered call without a self-check.
  double residual = -1.0;
};

// Runs one procedure through the native dispatch, without unit reading or the judgement of the
// residual that solve adds. Every input is passed as a real, so a table may write 55 for 55.0.
Answer solve(const std::string& key, const Inputs& inputs) {
  qv::TypedInputs typed;
  for (const auto& [symbol, x] : inputs) typed.emplace(symbol, qv::CoercedValue::real(x));
  qv::NativeResult out = qv::NativeResult::no_answer();
  civil::dispatch_native(out, key, typed);
  // The kind of result is settled before its content is read; what is neither a refusal nor a set
  // of outputs becomes "no answer".
  if (out.is_invalid()) return {"invalid: " + out.as_invalid().message};
  if (!out.is_outputs()) return {"no answer"};
  Answer a;
  for (const auto& [name, value] : out.as_outputs().values) {
    if (!a.text.empty()) a.text += ' ';
    // JSON writing puts text outputs in quotes, which is why the tables spell regime=\"critical\"
    // with them.
    a.text += name + "=" + qv::json_write(value);
  }
  a.residual = out.as_outputs().residual;
  return a;
}

// The expected text is the whole answer in the table of worked values, but only the bare sentence
// in the table of broken rules, where the test adds "invalid: " itself.
struct Case {
  const char* key;
  Inputs inputs;
  const char* expected;
};

// Some rows can be checked by hand. Q = 8 over b = 3 gives q = 2.6667, yc = (q^2 / 9.81)^(1/3) =
// 0.8983 and Emin = 1.5 yc = 1.3475. The broad-crested weir has yc = 2/3 H, so H = 0.6 gives 0.4.
// A discharge of sqrt(9.81) at unit width and depth makes the Froude number 1, which must be named
// critical. Cd = 1.2 is the largest weir coefficient accepted.
TEST(ProceduresOpenChannelB, WorkedValuesToTwelveDigits) {
  const Case cases[] = {
      {"chezy_velocity", {{"C", 55}, {"R", 1.1}, {"S", 0.0004}}, "V=1.15368973299"},
      {"chezy_velocity", {{"C", 40}, {"R", 0.5}, {"S", 0.002}}, "V=1.26491106407"},
      {"chezy_from_manning", {{"n", 0.013}, {"R", 0.75}}, "C=73.3218686921"},
      {"chezy_from_manning", {{"n", 0.03}, {"R", 2}}, "C=37.4154016103"},
      // Both ends of the roughness range are allowed.
      {"chezy_from_manning", {{"n", 0.005}, {"R", 1}}, "C=200.0"},
      {"chezy_from_manning", {{"n", 0.2}, {"R", 1}}, "C=5.0"},
      {"circular_channel_section", {{"D", 1}, {"y", 0.6}},
       "A=0.492028356752 P=1.77215424759 R=0.277644204743 T=0.979795897113 Dh=0.502174338759 theta=203.073918066"},
      {"circular_channel_section", {{"D", 0.45}, {"y", 0.1}},
       "A=0.0263165125095 P=0.44179441046 R=0.0595673278936 T=0.374165738677 Dh=0.0703338381608 theta=112.502022808"},
      // Half full: theta exactly 180 degrees, T = D, A = pi D^2/8.
      {"circular_channel_section", {{"D", 2}, {"y", 1}},
       "A=1.57079632679 P=3.14159265359 R=0.5 T=2.0 Dh=0.785398163397 theta=180.0"},
      {"critical_depth_rectangular", {{"Q", 8}, {"b", 3}},
       "yc=0.898302935855 Vc=2.9685605604 Emin=1.34745440378 q=2.66666666667"},
      {"critical_depth_rectangular", {{"Q", 0.5}, {"b", 1.2}},
       "yc=0.260597054767 Vc=1.59889246269 Emin=0.39089558215 q=0.416666666667"},
      {"critical_depth_trapezoidal", {{"Q", 15}, {"b", 3}, {"z", 2}},
       "yc=1.07108002685 Ac=5.5076649284 Vc=2.72347722583 Emin=1.44912937444"},
      // A triangular channel (b = 0) is accepted.
      {"critical_depth_trapezoidal", {{"Q", 0.8}, {"b", 0}, {"z", 1}},
       "yc=0.665438911247 Ac=0.442808944601 Vc=1.80664823905 Emin=0.831798639059"},
      {"critical_depth_circular", {{"Q", 0.5}, {"D", 1}},
       "yc=0.398841268146 Ac=0.292234761101 Vc=1.71095320117 Emin=0.548044166036"},
      {"critical_depth_circular", {{"Q", 0.05}, {"D", 0.4}},
       "yc=0.158554683667 Ac=0.0463731548167 Vc=1.07821001607 Emin=0.217807325805"},
      {"alternate_depth_rectangular", {{"Q", 6}, {"b", 2}, {"y", 0.4}},
       "E=3.26697247706 y_alt=3.22280783816 yc=0.971682767432 Fr=3.7861408301 regime=\"supercritical\""},
      {"alternate_depth_rectangular", {{"Q", 6}, {"b", 2}, {"y", 1.8}},
       "E=1.94157888776 y_alt=0.58054737008 yc=0.971682767432 Fr=0.396623089702 regime=\"subcritical\""},
      {"channel_froude_number", {{"Q", 12}, {"b", 4}, {"y", 0.5}}, "Fr=2.70914184591 V=6.0 regime=\"supercritical\""},
      {"channel_froude_number", {{"Q", 3}, {"b", 2.5}, {"y", 1.4}},
       "Fr=0.231288845784 V=0.857142857143 regime=\"subcritical\""},
      {"channel_froude_number", {{"Q", std::sqrt(9.81)}, {"b", 1}, {"y", 1}},
       "Fr=1.0 V=3.13209195267 regime=\"critical\""},
      {"broad_crested_weir_discharge", {{"Cd", 0.95}, {"b", 5}, {"H", 0.6}}, "Q=3.76372687638 yc=0.4"},
      {"broad_crested_weir_discharge", {{"Cd", 1}, {"b", 2}, {"H", 0.3}}, "Q=0.560285641437 yc=0.2"},
      {"broad_crested_weir_discharge", {{"Cd", 1.2}, {"b", 2}, {"H", 0.3}}, "Q=0.672342769724 yc=0.2"},
  };
  for (const Case& c : cases) {
    const Answer a = solve(c.key, c.inputs);
    EXPECT_EQ(a.text, c.expected) << c.key;
    // Only the trapezoidal critical depth runs a self-check.
    if (std::string(c.key) == "critical_depth_trapezoidal") {
      // The residual depends on rounding, so it is held to a limit and not to an exact value.
      EXPECT_LE(a.residual, 1e-9) << c.key;
    } else {
      // Exactly 0.0 also shows that outputs were returned, since the untouched default is -1.
      EXPECT_EQ(a.residual, 0.0) << c.key;
    }
  }
}

// Many rows break two rules at once, and the expected sentence tells which is checked first. For
// chezy_velocity, R = 0 with S = 1 reports R, so positive values come before the slope limit; C =
// -1 with R = NAN reports R, so a value that is not finite comes before a negative one. For the
// trapezoid, Q = 0 is reported before the bad b and z. The alternate-depth row uses yc for q = 3
// rounded to 12 digits, which must still count as critical.
TEST(ProceduresOpenChannelB, BrokenRulesInTheirOrder) {
  const Case cases[] = {
      {"chezy_velocity", {{"C", 55}, {"R", 1.1}, {"S", 1}}, "the slope S is a fraction (m/m) below 1"},
      {"chezy_velocity", {{"C", 55}, {"R", 0}, {"S", 1}}, "R must be positive"},
      {"chezy_velocity", {{"C", 0}, {"R", 1.1}, {"S", 0.0004}}, "C must be positive"},
      {"chezy_velocity", {{"C", -1}, {"R", NAN}, {"S", 0.0004}}, "R must be a finite number"},
      {"chezy_from_manning", {{"n", 0.25}, {"R", 0.75}}, "Manning's n must lie between 0.005 and 0.2"},
      {"chezy_from_manning", {{"n", 0.25}, {"R", 0}}, "R must be positive"},
      {"chezy_from_manning", {{"n", 0}, {"R", 1}}, "n must be positive"},
      {"circular_channel_section", {{"D", 1}, {"y", 1}}, "the depth must be below the diameter (a part-full section)"},
      {"circular_channel_section", {{"D", 1}, {"y", 1.2}}, "the depth must be below the diameter (a part-full section)"},
      {"circular_channel_section", {{"D", 1}, {"y", 0}}, "y must be positive"},
      {"circular_channel_section", {{"D", 0}, {"y", 0}}, "D must be positive"},
      {"critical_depth_rectangular", {{"Q", 8}, {"b", -3}}, "b must be positive"},
      {"critical_depth_trapezoidal", {{"Q", 15}, {"b", 3}, {"z", 0}},
       "need b >= 0 and z > 0 (z = 0 is a rectangular channel)"},
      {"critical_depth_trapezoidal", {{"Q", 15}, {"b", -1}, {"z", 2}},
       "need b >= 0 and z > 0 (z = 0 is a rectangular channel)"},
      {"critical_depth_trapezoidal", {{"Q", 0}, {"b", -1}, {"z", 0}}, "Q must be positive"},
      {"critical_depth_trapezoidal", {{"Q", 15}, {"b", INFINITY}, {"z", 0}}, "b must be a finite number"},
      {"critical_depth_circular", {{"Q", 20}, {"D", 1}},
       "the critical depth would exceed 0.95 D: the conduit is too small for this discharge"},
      {"critical_depth_circular", {{"Q", 0.5}, {"D", 0}}, "D must be positive"},
      {"alternate_depth_rectangular", {{"Q", 6}, {"b", 2}, {"y", 0.971682767432}},
       "the flow is at critical depth: there is no distinct alternate depth"},
      {"alternate_depth_rectangular", {{"Q", 6}, {"b", 2}, {"y", 0}}, "y must be positive"},
      {"channel_froude_number", {{"Q", 12}, {"b", 4}, {"y", -0.5}}, "y must be positive"},
      {"broad_crested_weir_discharge", {{"Cd", 1.2000000001}, {"b", 5}, {"H", 0.6}},
       "the discharge coefficient must not exceed 1.2"},
      {"broad_crested_weir_discharge", {{"Cd", 0}, {"b", 5}, {"H", 0.6}}, "Cd must be positive"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(solve(c.key, c.inputs).text, std::string("invalid: ") + c.expected) << c.key;
  }
}

// Inputs at the far ends of what the procedures can handle, each with a different result: no
// answer, a refusal and a valid one. At y = 1e-17 and D = 1, the term 2y / D is too small to
// change 1 in double arithmetic. In the last case E ends in 707 where the table of worked values
// has 706, because the depth fed back was already rounded.
TEST(ProceduresOpenChannelB, EdgesOfTheBrackets) {
  // A depth this small rounds the wetted arc to nothing and A / P divides by
  // zero: no answer, as for any internal failure.
  EXPECT_EQ(solve("circular_channel_section", {{"D", 1}, {"y", 1e-17}}).text, "no answer");
  // A vanishing discharge puts the circular critical depth below 1e-12 D.
  EXPECT_EQ(solve("critical_depth_circular", {{"Q", 1e-30}, {"D", 1}}).text,
            "invalid: no root in the admissible range");
  // Feeding the alternate depth back returns the first depth and E within
  // rounding of the fed-back 12 digits.
  EXPECT_EQ(solve("alternate_depth_rectangular", {{"Q", 6}, {"b", 2}, {"y", 3.22280783816}}).text,
            "E=3.26697247707 y_alt=0.4 yc=0.971682767432 Fr=0.165552267777 regime=\"subcritical\"");
}

// Reads one number out of the flattened text; stod stops at the space after it. The first "name="
// found counts, so the name must not be the ending of an earlier output's name.
double output(const Answer& a, const std::string& name) {
  const std::size_t at = a.text.find(name + "=");
  // NAN equals nothing, itself included, so a missing output fails an equality check in the
  // caller.
  if (at == std::string::npos) return NAN;
  return std::stod(a.text.substr(at + name.size() + 1));
}

// The length between two depths, with the sign giving the direction. For this channel yn is about
// 2.564 and yc about 1.177, and the depths chosen below lie around these two values to reach each
// profile and each refusal.
TEST(ProceduresOpenChannelB, GraduallyVariedFlowLength) {
  const Inputs channel = {{"Q", 20}, {"b", 5}, {"S0", 0.0004}, {"n", 0.015}};
  auto with_depths = [&](double y1, double y2) {
    // Works on a copy, so each call adds its two depths to the same four channel inputs.
    Inputs in = channel;
    in.push_back({"y1", y1});
    in.push_back({"y2", y2});
    return solve("gradually_varied_flow_length", in);
  };
  // L from mpmath.quad at 15 digits over the same integrand.
  const Answer m1 = with_depths(4, 3);
  // Both 4 and 3 lie above the normal depth, which makes the profile M1.
  EXPECT_NE(m1.text.find(" yn=2.56382386541 yc=1.17710984427 profile=\"M1\""), std::string::npos) << m1.text;
  // On an M1 curve the depth grows downstream, so going from 4 to 3 leads upstream and the length
  // is negative.
  EXPECT_EQ(output(m1, "L"), -4594.58618746);
  EXPECT_EQ(m1.residual, 0.0);
  // Exchanging the depths changes only the sign.
  EXPECT_EQ(output(with_depths(3, 4), "L"), 4594.58618746);
  // Both depths lie between yc and yn. On an M2 curve the depth falls downstream, so going from
  // 2.4 to 1.6 gives a positive length.
  const Answer m2 = with_depths(2.4, 1.6);
  EXPECT_NE(m2.text.find("profile=\"M2\""), std::string::npos) << m2.text;
  EXPECT_EQ(output(m2, "L"), 2438.48632369);

  // 3 and 2 lie on opposite sides of yn = 2.564, and no single profile crosses the normal depth.
  EXPECT_EQ(with_depths(3, 2).text,
            "invalid: the depths must stay on one side of (and 2% away from) the normal depth");
  // 1.2 and 1.1 lie on opposite sides of yc = 1.177.
  EXPECT_EQ(with_depths(1.2, 1.1).text,
            "invalid: the depths must stay on one side of (and 2% away from) the critical depth");
  EXPECT_EQ(with_depths(3, 3).text, "invalid: the two depths must differ");
  // Depths need not be identical to be refused: 2e-6 apart at a depth of 3 still counts as equal.
  EXPECT_EQ(with_depths(3, 3 + 2e-6).text, "invalid: the two depths must differ");
  // The depths are the valid pair from the M1 case, so the slope of 1 is the only rule broken.
  Inputs steep = {{"Q", 20}, {"b", 5}, {"S0", 1}, {"n", 0.015}, {"y1", 4}, {"y2", 3}};
  EXPECT_EQ(solve("gradually_varied_flow_length", steep).text, "invalid: the slope S is a fraction (m/m) below 1");
}

// A failed integration must leave the working precision as the caller had set it.
TEST(ProceduresOpenChannelB, GraduallyVariedFlowKeepsThePrecisionWhenQuadFails) {
  // Depths this small overflow the friction slope inside the integrand.
  const Inputs in = {{"Q", 20}, {"b", 5}, {"S0", 0.0004}, {"n", 0.015}, {"y1", 1e-160}, {"y2", 2e-160}};
  // Set before the call so that the check after it can tell whether this value survived the
  // failure.
  qv::set_working_precision(100);
  EXPECT_EQ(solve("gradually_varied_flow_length", in).text, "no answer");
  EXPECT_EQ(qv::working_precision(), 100u);
  // The precision outlives this test, so it is put back for those that follow. The checks above
  // are EXPECT, not ASSERT, so this line is reached even when one of them fails.
  qv::set_working_precision(qv::DEFAULT_WORKING_PRECISION);
}


// The structured examples through solve: units read, SI values in, the
// primary output and the self-check's residual judged.
TEST(ProceduresOpenChannelB, StructuredExamplesSolve) {
  using V = qv::InputValue;
  // One request as a user would state it, with the main number it must return.
  struct Example {
    const char* key;
    qv::InputList inputs;
    double primary;
  };
  // The same inputs as rows of the worked values, now with units written out, so a difference here
  // points to unit reading or to the choice of the primary output. For the alternate depth that
  // output is the energy E, not y_alt.
  const Example examples[] = {
      {"chezy_velocity", {{"C", V::text("55 m^0.5/s")}, {"R", V::text("1.1 m")}, {"S", V::real(0.0004)}},
       1.15368973299},
      {"chezy_from_manning", {{"n", V::real(0.013)}, {"R", V::text("0.75 m")}}, 73.3218686921},
      {"circular_channel_section", {{"D", V::text("1 m")}, {"y", V::text("0.6 m")}}, 0.492028356752},
      {"critical_depth_rectangular", {{"Q", V::text("8 m^3/s")}, {"b", V::text("3 m")}}, 0.898302935855},
      {"critical_depth_trapezoidal", {{"Q", V::text("15 m^3/s")}, {"b", V::text("3 m")}, {"z", V::real(2)}},
       1.07108002685},
      {"critical_depth_circular", {{"Q", V::text("0.5 m^3/s")}, {"D", V::text("1 m")}}, 0.398841268146},
      {"alternate_depth_rectangular", {{"Q", V::text("6 m^3/s")}, {"b", V::text("2 m")}, {"y", V::text("0.4 m")}},
       3.26697247706},
      {"channel_froude_number", {{"Q", V::text("12 m^3/s")}, {"b", V::text("4 m")}, {"y", V::text("0.5 m")}},
       2.70914184591},
      {"broad_crested_weir_discharge", {{"Cd", V::real(0.95)}, {"b", V::text("5 m")}, {"H", V::text("0.6 m")}},
       3.76372687638},
  };
  for (const Example& e : examples) {
    const qv::Solution s = qv::solve(civil::shared_model(), e.key, e.inputs, std::nullopt);
    // A SOLVED outcome also needs the residual to pass, which matters here for the trapezoidal
    // critical depth.
    EXPECT_EQ(s.outcome, qv::OUTCOME_SOLVED) << e.key << ": " << s.message;
    // Stops before the dereference below when there is no value.
    ASSERT_TRUE(s.value.has_value()) << e.key;
    EXPECT_EQ(*s.value, e.primary) << e.key;
  }
  // At the rounded critical depth both branches meet, so the procedure refuses and solve must
  // report invalid input, not a failure.
  const qv::Solution at_critical =
      qv::solve(civil::shared_model(), "alternate_depth_rectangular",
                {{"Q", V::real(6)}, {"b", V::real(2)}, {"y", V::real(0.971682767432)}}, std::nullopt);
  EXPECT_EQ(at_critical.outcome, qv::OUTCOME_INVALID_INPUT);
  // The whole message is compared: solve puts the procedure's title and a colon before the native
  // sentence and a full stop after it.
  EXPECT_EQ(at_critical.message,
            "Specific energy and alternate depth in a rectangular channel: the flow is at critical depth: there is "
            "no distinct alternate depth.");
}


}  // namespace
