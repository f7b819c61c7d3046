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

const char* const NETWORK = R"({"pipes": "1-2, 2-3, 3-4, 4-1, 2-4", "L": [600, 500, 600, 500, 780],
    "D": [300, 250, 200, 250, 200], "C": [120, 120, 120, 120, 120]})";
const char* const ANNUAL_PEAKS = R"({"peaks": [420, 380, 510, 290, 640, 455, 370, 520, 600, 330, 880, 410]})";
const char* const GREEN_AMPT = R"({"K": "1e-40 m/s", "psi": "0.1101 m", "dtheta": 0.247, "t": "3600 s"})";

// 1000 readings booked with 20,002 sight words: 60,005 characters.
std::string long_sights() {
  std::string sights = "BS";
  for (int i = 0; i < 20000; ++i) sights += " IS";
  return R"({"readings": )" + repeated(1000, "1.5", "1.2") + R"(, "sights": ")" + sights + R"( FS", "RL0": "100 m"})";
}
const std::string LONG_SIGHTS = long_sights();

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

// One row each of the fourth robustness round. True values: mpmath at 50
// digits, or where the problem is scale-free the worked example's own
// answer scaled.
const SolveCase ROUND_FOUR[] = {
    // I2: b y overflowed inside the profile's integral.
    {"gradually_varied_flow_length",
     R"({"Q": "20 m^3/s", "b": "5 m", "S0": 0.0004, "n": 0.015, "y1": "1e308 m", "y2": "3 m"})", "INVALID_INPUT",
     {{"message", "Length of a gradually varied flow profile (rectangular channel): y1" OUT_OF_RANGE}}},
    // I3, V1: the worked example's flows times 1e-170 and 1e-200 (the flows
    // scale with the demands); the head losses lie below 1e-12 m.
    {"hardy_cross_network", inputs_with(NETWORK, R"({"demands": [0, 4e-172, 5e-172, 3e-172]})"), "SOLVED",
     {{"flows", "[7.14399845267e-172,3.31343839504e-172,-1.68656160496e-172,-4.85600154733e-172,-1.69439942369e-173]"},
      {"head_loss", "[0.0,0.0,0.0,0.0]"}}},
    {"hardy_cross_network", inputs_with(NETWORK, R"({"demands": [0, 4e-202, 5e-202, 3e-202]})"), "SOLVED",
     {{"flows", "[7.14399845267e-202,3.31343839504e-202,-1.68656160496e-202,-4.85600154733e-202,-1.69439942369e-203]"}}},
    // V2: the far gauge takes no area; the bisector of the other two,
    // 12 x + 2 y = 65, splits the square 45.8333 : 54.1667.
    {"thiessen_polygon_rainfall",
     R"({"gx": [2, 8, 1e308], "gy": [2, 3, 9], "rain": [45, 60, 38], "bx": [0, 10, 10, 0], "by": [0, 0, 10, 10]})",
     "SOLVED", {{"areas", "[45.8333333333,54.1666666667,0.0]"}, {"mean", "53.125"}}},
    // V3: the head loss fell below the normal range and the flows to [0, 0].
    {"parallel_pipes_hazen_williams", R"({"Q": "0.3 m^3/s", "L": [5e-324, 1200], "D": [300, 400], "C": [120, 110]})",
     "INVALID_INPUT", {{"message", "Flow division among parallel pipes (Hazen-Williams): L" OUT_OF_RANGE}}},
    {"parallel_pipes_hazen_williams", R"({"Q": "1e-170 m^3/s", "L": [800, 1200], "D": [300, 400], "C": [120, 110]})",
     "INVALID_INPUT", {{"message", "Flow division among parallel pipes (Hazen-Williams): Q" OUT_OF_RANGE}}},
    // V4: scale-free, the ordinates of the unscaled problem.
    {"unit_hydrograph_derivation",
     R"({"dro": [0, 15e12, 61e12, 77e12, 52e12, 29e12, 11e12, 3e12], "excess": [1.5e12, 2.0e12]})", "SOLVED",
     {{"uh", "[-0.502834815065,11.0475725314,25.6537253747,17.3404996047,11.3869004489,4.27012446017,1.55034025912]"},
      {"peak", "25.6537253747"}}},
    // V5: Q, b and z scaled together leave yc as it was.
    {"critical_depth_trapezoidal", R"({"Q": "1.5e-149 m^3/s", "b": "3e-150 m", "z": "2e-150"})", "SOLVED",
     {{"yc", "1.07108002685"}, {"Ac", "5.5076649284e-150"}, {"Vc", "2.72347722583"}}},
    // V6: F - pd ln(1 + F/pd) cancelled below F = pd/2.
    {"green_ampt_infiltration", GREEN_AMPT, "SOLVED", {{"F", "1.39929210675e-19"}}},
    {"green_ampt_infiltration", inputs_with(GREEN_AMPT, R"({"K": "1e-30 m/s"})"), "SOLVED", {{"F", "1.39929210675e-14"}}},
    {"green_ampt_infiltration", inputs_with(GREEN_AMPT, R"({"K": "3.02778e-06 m/s", "psi": "1e30 m"})"), "SOLVED",
     {{"F", "73379860670400.0"}}},
    // V7: the gamma inverted at 1 - 1/T lost a third of the tail's digits.
    {"log_pearson_iii_design_flood", inputs_with(ANNUAL_PEAKS, R"({"T": 1e14})"), "SOLVED",
     {{"K_T", "14.0867796162"}, {"Q_T", "36216.3087509"}}},
    // V8: A = b y underflowed, and R and D with it.
    {"rectangular_channel_section", R"({"b": "1e-100 m", "y": "1e-300 m"})", "INVALID_INPUT",
     {{"message", "Rectangular channel: area, wetted perimeter, hydraulic radius: y" OUT_OF_RANGE}}},
    // V9: the two edges' terms cancelled to -7.07e-12 Pa.
    {"stress_below_strip_load", R"({"q": "100000 Pa", "B": "2 m", "z": "3 m", "x": "9007199254740993 m"})", "SOLVED",
     {{"dsigma", "5.22293717676e-58"}, {"I", "5.22293717676e-63"}}},
    // V10: the area of the worked example, wherever the traverse starts.
    {"traverse_bowditch_adjustment",
     R"({"az": [45, 135.01, 225, 315], "d": [100, 100.02, 99.98, 100], "N0": "9007199254740993 m"})", "SOLVED",
     {{"area", "9999.99976748"}}},
    // P1: (1 - 1/T)^n itself, not 1 - risk.
    {"flood_exceedance_risk", R"({"T": 2.5, "n": 50})", "SOLVED", {{"p_none", "8.08281277465e-12"}}},
    {"flood_exceedance_risk", R"({"T": 2, "n": 60})", "SOLVED", {{"p_none", "8.67361737988e-19"}}},
    // M1: the bound is 1.0001 years.
    {"log_pearson_iii_design_flood", inputs_with(ANNUAL_PEAKS, R"({"T": 1.00001})"), "INVALID_INPUT",
     {{"message", "Log-Pearson type III design flood: the return period must exceed 1.0001 years."}}},
    // M2: the entry as written, not the NaN it reads as.
    {"proctor_compaction_optimum", R"({"w": [9, 11, 1e999, 15, 17], "rho_d": [1.76, 1.85, 1.89, 1.86, 1.79]})",
     "INVALID_INPUT", {{"message", "w: 1e999 is not a finite number."}}},
    // M3: a text's length is counted in characters.
    {"levelling_rise_and_fall", LONG_SIGHTS.c_str(), "INVALID_INPUT",
     {{"message", "sights: allows at most 10000 characters, got 60005."}}},
};

TEST(ProceduresImpossibleAnswers, AreComputedRightOrRefused) {
  expect_solves(CASES);
  expect_solves(ROUND_FOUR);
}

}  // namespace
