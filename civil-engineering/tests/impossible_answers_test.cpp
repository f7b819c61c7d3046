// Answers that cannot be true are never SOLVED: at the ends of the number
// range each capability either computes the right value (the oracle's
// digits, committed) or refuses with a sentence that names what it
// cannot take.

#include <gtest/gtest.h>

#include <string>

#include "procedure_harness.hpp"

namespace {

#define OUT_OF_RANGE " is out of the range this calculation can handle: a value overflowed or came out as zero."

const char* const CLAY = R"({"H": "10 m", "s_top": "40 kPa", "gsub": "8 kN/m^3", "ds": "100 kPa", "Cc": 0.45, "e0": 1.2})";
const char* const TRAPEZOID = R"({"Q": "20 m^3/s", "b": "5 m", "z": 2, "S": 0.0004, "n": 0.025})";

// A JSON list of `count` entries, `a` and `b` in turn.
std::string repeated(int count, const char* a, const char* b) {
  std::string out = "[";
  for (int i = 0; i < count; ++i) out += std::string(i ? ", " : "") + (i % 2 ? b : a);
  return out + "]";
}

const std::string LONG_STORM = R"({"rain": )" + repeated(10000, "1e308", "1e308") + R"(, "dt": "3600 s", "R": "20 mm"})";
const std::string SPREAD_PEAKS = R"({"peaks": )" + repeated(1000, "10", "100") + R"(, "T": 1.0000000001})";

const SolveCase CASES[] = {
    // A flood below zero: K_T is negative below T = 2.33 and the spread is
    // large against the mean.
    {"gumbel_design_flood", R"({"peaks": [10, 20, 500, 30, 15], "T": 1.1})", "INVALID_INPUT",
     {{"message", "Gumbel (EV1) design flood: the return period is too short for a Gumbel fit of this sample."}}},
    {"gumbel_design_flood", SPREAD_PEAKS.c_str(), "INVALID_INPUT",
     {{"message", "Gumbel (EV1) design flood: the return period is too short for a Gumbel fit of this sample."}}},
    // The closed form cancelled to -9.99 m at ds = 1e19 kPa, to 36.6 m at
    // 1e17 kPa and to -5.6e-6 m at s_top = 1e11 kPa.
    {"thick_clay_layer_settlement", inputs_with(CLAY, R"({"ds": "1e19 kPa"})"), "SOLVED",
     {{"S", "35.0111303356"}, {"S_one_layer", "34.9709522993"}}},
    {"thick_clay_layer_settlement", inputs_with(CLAY, R"({"ds": "1e17 kPa"})"), "SOLVED",
     {{"S", "30.9202212447"}, {"S_one_layer", "30.8800432084"}}},
    {"thick_clay_layer_settlement", inputs_with(CLAY, R"({"s_top": "1e11 kPa"})"), "SOLVED",
     {{"S", "8.88329621275e-10"}, {"S_one_layer", "8.88329621275e-10"}}},
    {"thick_clay_layer_settlement", inputs_with(CLAY, R"({"H": "1e-320 m"})"), "INVALID_INPUT",
     {{"message", "Consolidation settlement of a thick clay layer integrated over depth: H" OUT_OF_RANGE}}},
    // sqrt(1 + z^2) overflowed: Q = V = R = 0 beside A = 2.25e300 m^2.
    {"manning_trapezoidal_discharge", R"({"b": "4 m", "y": "1.5 m", "z": 1e300, "S": 0.0008, "n": 0.025})",
     "INVALID_INPUT", {{"message", "Manning discharge in a trapezoidal channel: z" OUT_OF_RANGE}}},
    // Depths of 1e308 took the runoff into their rounding: no interval
    // carried it.
    {"phi_index", LONG_STORM.c_str(), "INVALID_INPUT",
     {{"message", "Phi-index of a storm: the runoff depth is too small against the rainfall depths to resolve (keep "
                  "it above about 1e-12 of the largest depth)."}}},
    // 300 halvings of 10 km stop at 2.45e-87 m, whatever Q is: the search
    // goes on below, and a discharge with no digits left is refused.
    {"normal_depth_trapezoidal", inputs_with(TRAPEZOID, R"({"Q": "1e-200 m^3/s"})"), "SOLVED",
     {{"yn", "4.35275281648e-121"}, {"V", "4.59479341999e-81"}, {"A", "2.17637640824e-120"}, {"Fr", "2.22356323237e-21"}}},
    {"normal_depth_trapezoidal", inputs_with(TRAPEZOID, R"({"Q": "1e-320 m^3/s"})"), "INVALID_INPUT",
     {{"message", "Normal depth in a trapezoidal channel: Q" OUT_OF_RANGE}}},
    {"normal_depth_trapezoidal", inputs_with(TRAPEZOID, R"({"Q": "4.9e-324 m^3/s"})"), "INVALID_INPUT",
     {{"message", "Normal depth in a trapezoidal channel: Q" OUT_OF_RANGE}}},
    {"gradually_varied_flow_length",
     R"({"Q": "20 m^3/s", "b": "1e300 m", "S0": 0.0004, "n": 0.015, "y1": "4 m", "y2": "3 m"})", "INVALID_INPUT",
     {{"message", "Length of a gradually varied flow profile (rectangular channel): b" OUT_OF_RANGE}}},
    // Was INTERNAL_ERROR: the unresolved depth failed the residual check.
    {"normal_depth_rectangular", R"({"Q": "10 m^3/s", "b": "1e200 m", "S": 0.001, "n": 0.013})", "SOLVED",
     {{"yn", "2.33542546515e-120"}, {"V", "4.281875037e-80"}, {"Fr", "8.94574427617e-21"}}},
    // tan(45 degrees) rounds below 1: the radius came out -1.5e-11 Pa.
    {"mohr_coulomb_failure_stress", R"({"s3": "100000 Pa", "c": "0 Pa", "phi": 1e-128})", "SOLVED",
     {{"s1", "100000.0"}, {"sigma_f", "100000.0"}, {"tau_f", "0.0"}}},
    // The straight-line fit's refusal spoke of times.
    {"direct_shear_strength_parameters", R"({"sigma": [100, 100, 100], "tau": [60, 70, 80]})", "INVALID_INPUT",
     {{"message", "Cohesion and friction angle from direct shear tests: the normal stresses must not all be equal."}}},
    {"triaxial_strength_parameters", R"({"s3": [100, 100], "s1": [300, 300]})", "INVALID_INPUT",
     {{"message", "Cohesion and friction angle from triaxial tests: the tests must not all have the same mean stress "
                  "(s1 + s3)/2."}}},
};

TEST(ProceduresImpossibleAnswers, AreComputedRightOrRefused) { expect_solves(CASES); }

}  // namespace
