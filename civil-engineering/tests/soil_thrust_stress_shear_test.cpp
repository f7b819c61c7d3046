// Coulomb active and passive thrust on a rough wall, effective stress at a
// depth in layered soil, and strength parameters from direct shear tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "civil/dispatch.hpp"
#include "procedure_harness.hpp"

namespace {

// A macro rather than a constant, so that the compiler joins this title to the sentence written
// after it. The expected message is the procedure's title, a colon and the sentence, compared as
// one string.
#define ACTIVE "Coulomb active thrust on a rough wall with sloping backfill: "
#define PASSIVE "Coulomb passive thrust on a rough wall: "

const SolveCase ANGLES[] = {
    // The friction angle's bounds; a smooth wall has no vertical component.
    {"coulomb_active_thrust", R"({"phi": 15, "delta": 0, "beta": 0, "gam": 18000, "H": 6})", "SOLVED",
     {{"Ka", "0.588790706481"}, {"Pa", "190768.1889"}, {"Pa_h", "190768.1889"}, {"Pa_v", "0.0"}}},
    {"coulomb_active_thrust", R"({"phi": 50, "delta": 0, "beta": 0, "gam": 18000, "H": 6})", "SOLVED",
     {{"Ka", "0.132474331432"}, {"Pa_v", "0.0"}}},
    {"coulomb_active_thrust", R"({"phi": 14.9, "delta": 0, "beta": 0, "gam": 18000, "H": 6})", "INVALID_INPUT",
     {{"message", ACTIVE "the friction angle must lie between 15 and 50 degrees."}}},
    {"coulomb_passive_thrust", R"({"phi": 50.1, "delta": 0, "beta": 0, "gam": 18000, "H": 6})", "INVALID_INPUT",
     {{"message", PASSIVE "the friction angle must lie between 15 and 50 degrees."}}},
    {"coulomb_active_thrust", R"({"phi": 30, "delta": 30, "beta": 10, "gam": 18000, "H": 6})", "SOLVED",
     {{"Ka", "0.34285360955"}, {"Pa_v", "55542.2847471"}}},
    {"coulomb_passive_thrust", R"({"phi": 30, "delta": 0, "beta": 0, "gam": "18 kN/m^3", "H": "2 m"})", "SOLVED",
     {{"Kp", "3.0"}, {"Pp", "108000.0"}, {"Pp_h", "108000.0"}, {"Pp_v", "0.0"}}},
    {"coulomb_active_thrust", R"({"phi": 30, "delta": 20, "beta": 30, "gam": 18000, "H": 6})", "INVALID_INPUT",
     {{"message", ACTIVE "the backfill slope must lie between 0 and phi."}}},
    {"coulomb_active_thrust", R"({"phi": 30, "delta": 20, "beta": 35, "gam": 18000, "H": 6})", "INVALID_INPUT",
     {{"message", ACTIVE "the backfill slope must lie between 0 and phi."}}},
    {"coulomb_passive_thrust", R"({"phi": 30, "delta": 40, "beta": 0, "gam": 18000, "H": 2})", "INVALID_INPUT",
     {{"message", PASSIVE "the wall friction angle must lie between 0 and phi."}}},
    {"coulomb_active_thrust", R"({"phi": 30, "delta": -1, "beta": 0, "gam": 18000, "H": 2})", "INVALID_INPUT",
     {{"message", ACTIVE "the wall friction angle must lie between 0 and phi."}}},
    // The angles are checked before the unit weight and height.
    {"coulomb_active_thrust", R"({"phi": 14, "delta": 0, "beta": 0, "gam": 18000, "H": 0})", "INVALID_INPUT",
     {{"message", ACTIVE "the friction angle must lie between 15 and 50 degrees."}}},
    {"coulomb_passive_thrust", R"({"phi": 30, "delta": 0, "beta": 0, "gam": 0, "H": 0})", "INVALID_INPUT",
     {{"message", PASSIVE "gam must be positive."}}},
    // A plane passive wedge needs phi + delta + beta below 90.
    {"coulomb_passive_thrust", R"({"phi": 50, "delta": 30, "beta": 10, "gam": 18000, "H": 2})", "INVALID_INPUT",
     {{"message", PASSIVE "phi + delta + beta must stay below 90 degrees for a plane passive wedge."}}},
    {"coulomb_passive_thrust", R"({"phi": 50, "delta": 29.9, "beta": 10, "gam": 18000, "H": 2})", "SOLVED",
     {{"Kp", "1103292.07115"}}},
};

TEST(ProceduresSoilThrust, AngleChecks) { expect_solves(ANGLES); }

// Finds one output by walking the answer's "values", a list of [symbol, number] pairs, and returns
// the first whose symbol matches. The number is parsed from its JSON text, so it has only the
// digits the answer was written with.
double output(const qv::Json& answer, const std::string& symbol) {
  const qv::Json* values = answer.find("values");
  // An answer without a list of values, as a refused request may give, falls through to the
  // failure below instead of being read as pairs.
  if (values != nullptr && values->is_array()) {
    for (const qv::Json& entry : values->items()) {
      if (entry.items()[0].as_string() == symbol) return std::stod(entry.items()[1].number_text());
    }
  }
  // ADD_FAILURE records the failure without ending the test, so a value must still be returned. If
  // all three symbols were missing, the caller would compare 0 with 0 and pass, so this line is
  // what makes the test fail. The whole answer is printed to show what came back.
  ADD_FAILURE() << "no " << symbol << " in " << qv::json_write(answer);
  return 0.0;
}

// Checks the horizontal and vertical parts against the total by Pythagoras, so no expected thrust
// has to be written down and new cases need only inputs.
TEST(ProceduresSoilThrust, ComponentsMakeUpTheThrust) {
  struct Case {
    const char* key;
    const char* inputs;
    // The symbol of the total thrust; the test adds "_h" and "_v" to it to name the components.
    const char* P;
  };
  // Every case has a wall friction angle above zero. With delta = 0 the vertical part is 0.0, and
  // the check would say nothing about how the thrust is split.
  const Case cases[] = {
      {"coulomb_active_thrust", R"({"phi": 30, "delta": 20, "beta": 10, "gam": 18000, "H": 6})", "Pa"},
      {"coulomb_active_thrust", R"({"phi": 35, "delta": 23, "beta": 0, "gam": 19000, "H": 4})", "Pa"},
      {"coulomb_passive_thrust", R"({"phi": 30, "delta": 15, "beta": 0, "gam": 18000, "H": 2})", "Pp"},
      {"coulomb_passive_thrust", R"({"phi": 34, "delta": 12, "beta": 5, "gam": 19000, "H": 3})", "Pp"},
  };
  for (const Case& c : cases) {
    const qv::Json answer = solve_request(c.key, c.inputs);
    // Made a std::string because a const char* and a literal such as "_h" cannot be joined with +.
    const std::string P = c.P;
    const double total = output(answer, P);
    const double h = output(answer, P + "_h");
    const double v = output(answer, P + "_v");
    // The tolerance is relative, since the squares are large: a thrust of 100000 N has a square of
    // 1e10 and may differ by 0.1. A fixed small tolerance would fail on the rounding of the
    // printed outputs alone.
    EXPECT_NEAR(h * h + v * v, total * total, 1e-11 * total * total) << c.key << " " << c.inputs;
  }
}

#define STRESS "Total, pore-water and effective vertical stress at a depth: "

// Plain unit weights are in kN/m^3 here, unlike the thrust rows. At 8 m the total is 17500 * 3 +
// 19500 * 5 = 150000 Pa, the pore pressure 9810 * (8 - 3) = 49050 Pa, and the difference 100950
// Pa. At 6 m only 3 m of the second layer counts: 52500 + 58500 = 111000 Pa. Above the water table
// u is zero, not suction.
const SolveCase EFFECTIVE_STRESS[] = {
    {"effective_stress_at_depth", R"({"H": [3, 5], "gam": [17.5, 19.5], "zw": "3 m", "z": "8 m"})", "SOLVED",
     {{"sigma", "150000.0"}, {"u", "49050.0"}, {"sigma_eff", "100950.0"}, {"sigma_eff_kPa", "100.95"}}},
    // On a layer boundary only the layers above count.
    {"effective_stress_at_depth", R"({"H": [3, 5], "gam": [17.5, 19.5], "zw": 3, "z": 3})", "SOLVED",
     {{"sigma", "52500.0"}, {"u", "0.0"}, {"sigma_eff_kPa", "52.5"}}},
    // The bottom of the layers, and up to 1e-12 m below it.
    {"effective_stress_at_depth", R"({"H": [3, 5], "gam": [17.5, 19.5], "zw": 3, "z": 8.000000000001})", "SOLVED",
     {{"sigma", "150000.0"}, {"u", "49050.0"}}},
    {"effective_stress_at_depth", R"({"H": [3, 5], "gam": [17.5, 19.5], "zw": 3, "z": 8.00000001})", "INVALID_INPUT",
     {{"message", STRESS "the depth must lie within the layers."}}},
    {"effective_stress_at_depth", R"({"H": [3, 5], "gam": [17.5, 19.5], "zw": 3, "z": 12})", "INVALID_INPUT",
     {{"message", STRESS "the depth must lie within the layers."}}},
    {"effective_stress_at_depth", R"({"H": [3, 5], "gam": [17.5, 19.5], "zw": 0, "z": 0})", "INVALID_INPUT",
     {{"message", STRESS "the depth must lie within the layers."}}},
    {"effective_stress_at_depth", R"({"H": [3, 5], "gam": [17.5, 19.5], "zw": -0.5, "z": 2})", "INVALID_INPUT",
     {{"message", STRESS "the water table depth must be zero or positive."}}},
    // Water table at the surface, below the point, below the layers.
    {"effective_stress_at_depth", R"({"H": [3, 5], "gam": [17.5, 19.5], "zw": 0, "z": 6})", "SOLVED",
     {{"sigma", "111000.0"}, {"u", "58860.0"}, {"sigma_eff", "52140.0"}}},
    {"effective_stress_at_depth", R"({"H": [3, 5], "gam": [17.5, 19.5], "zw": 6, "z": 6})", "SOLVED",
     {{"u", "0.0"}}},
    {"effective_stress_at_depth", R"({"H": [3, 5], "gam": [17.5, 19.5], "zw": 20, "z": 6})", "SOLVED",
     {{"u", "0.0"}, {"sigma_eff", "111000.0"}}},
    // Soil lighter than water: a negative effective stress, reported so.
    {"effective_stress_at_depth", R"({"H": [3, 5], "gam": [5, 5], "zw": 0, "z": 6})", "SOLVED",
     {{"sigma_eff", "-28860.0"}, {"sigma_eff_kPa", "-28.86"}}},
    {"effective_stress_at_depth", R"({"H": [3, 5], "gam": [17.5], "zw": 3, "z": 6})", "INVALID_INPUT",
     {{"message", STRESS "unit weights must have 2 entries."}}},
    {"effective_stress_at_depth", R"({"H": [3, 0], "gam": [17.5, 19.5], "zw": 3, "z": 6})", "INVALID_INPUT",
     {{"message", STRESS "every entry of thicknesses must be positive."}}},
};

TEST(ProceduresSoilStress, EffectiveStressAtDepth) { expect_solves(EFFECTIVE_STRESS); }

#define SHEAR "Cohesion and friction angle from direct shear tests: "

// Three or more tests are fitted by least squares. For sigma 200, 50, 100 and tau 131, 45, 73 the
// means are 116.67 and 83, the slope is 6700 / 11666.67 = 0.5742857, and c = 83 - 0.5742857 *
// 116.67 = 16. The row of 0.1 matters because three of them summed and divided by 3 do not give
// exactly 0.1 in doubles, yet the stresses must still count as equal. The last message has no
// title, as it names the input field instead.
const SolveCase DIRECT_SHEAR[] = {
    // Two tests: the line through both points.
    {"direct_shear_strength_parameters", R"({"sigma": [50, 150], "tau": [40, 100]})", "SOLVED",
     {{"phi", "30.9637565321"}, {"c", "10.0"}, {"tan_phi", "0.6"}}},
    {"direct_shear_strength_parameters", R"({"sigma": [200, 50, 100], "tau": [131, 45, 73]})", "SOLVED",
     {{"phi", "29.8681357032"}, {"c", "16.0"}, {"tan_phi", "0.574285714286"}}},
    {"direct_shear_strength_parameters", R"({"sigma": [0, 100, 200], "tau": [20, 75, 128]})", "SOLVED",
     {{"phi", "28.3690462933"}, {"c", "20.3333333333"}, {"tan_phi", "0.54"}}},
    // An intercept below zero is reported unchanged.
    {"direct_shear_strength_parameters", R"({"sigma": [50, 100], "tau": [10, 60]})", "SOLVED",
     {{"phi", "45.0"}, {"c", "-40.0"}}},
    {"direct_shear_strength_parameters", R"({"sigma": [50, 50, 50], "tau": [40, 45, 50]})", "INVALID_INPUT",
     {{"message", SHEAR "the normal stresses must not all be equal."}}},
    {"direct_shear_strength_parameters", R"({"sigma": [0.1, 0.1, 0.1], "tau": [40, 45, 50]})", "INVALID_INPUT",
     {{"message", SHEAR "the normal stresses must not all be equal."}}},
    {"direct_shear_strength_parameters", R"({"sigma": [50, 100, 200], "tau": [131, 73, 45]})", "INVALID_INPUT",
     {{"message", SHEAR "the shear strength must rise with normal stress."}}},
    {"direct_shear_strength_parameters", R"({"sigma": [50, 100], "tau": [45, 45]})", "INVALID_INPUT",
     {{"message", SHEAR "the shear strength must rise with normal stress."}}},
    {"direct_shear_strength_parameters", R"({"sigma": [50, 100, 200], "tau": [45, 0, 131]})", "INVALID_INPUT",
     {{"message", SHEAR "every entry of shear stresses must be positive."}}},
    {"direct_shear_strength_parameters", R"({"sigma": [50, -1, 200], "tau": [45, 73, 131]})", "INVALID_INPUT",
     {{"message", SHEAR "every entry of normal stresses must be zero or positive."}}},
    {"direct_shear_strength_parameters", R"({"sigma": [50], "tau": [45, 73]})", "INVALID_INPUT",
     {{"message", "sigma: needs at least 2 entries, got 1."}}},
};

TEST(ProceduresSoilShear, DirectShearStrengthParameters) { expect_solves(DIRECT_SHEAR); }

// Sends the same lists as the last row above, one normal stress and two shear stresses, but
// straight to the dispatcher, and so meets a different refusal.
TEST(ProceduresSoilShear, ShearListLengthIsCheckedBeforeTheTestCount) {
  // Past input coercion the procedure's own length rule speaks first.
  qv::TypedInputs inputs;
  inputs.emplace("sigma", qv::CoercedValue::vector({50.0}));
  inputs.emplace("tau", qv::CoercedValue::vector({45.0, 73.0}));
  qv::NativeResult out;
  civil::dispatch_native(out, "direct_shear_strength_parameters", inputs);
  // An ASSERT, so that the test stops here when the result is of another kind and as_invalid() is
  // not called on it.
  ASSERT_TRUE(out.is_invalid());
  // The required count, 1, is the length of sigma. At this level the message has neither the
  // procedure's title nor a closing full stop, so the SHEAR prefix does not belong here.
  EXPECT_EQ(out.as_invalid().message, "shear stresses must have 1 entries");
}

}  // namespace
