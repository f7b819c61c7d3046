// The soil mechanics procedures through the solve entry: worked examples and
// templates to all twelve digits, the edges the rules draw, and the exact
// sentence of every refusal. Expected values come from an oracle that follows
// each procedure's operation order in CPython floats.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "civil/model_instance.hpp"
#include "procedure_harness.hpp"
#include "qv/base/json.hpp"
#include "qv/runtime/work_limit.hpp"
#include "qv/solver/native_hook.hpp"
#include "solve_answer.hpp"

namespace {

// The structured examples, which most cases vary.
constexpr const char* PHASE_EXAMPLE = R"({"Gs": 2.7, "e": 0.65, "w": 0.18})";
// The wet mass M exceeds the dry mass Md by 0.25 kg of water, so w = 0.25 / 1.6 = 0.15625. With V
// = 0.001 m^3 the densities are 1850 and 1600 kg/m^3, and e = 2.7 * 1000 / 1600 - 1 = 0.6875.
// Cases that vary M alone move w and S but leave rho_d and e as they are.
constexpr const char* LAB_EXAMPLE = R"({"M": "1.85 kg", "Md": "1.6 kg", "V": "0.001 m^3", "Gs": 2.7})";
// Dr = (gd - gd_min) / (gd_max - gd_min) * gd_max / gd, which here is 1700 / 3300 * 17800 / 16200
// = 0.56603. The last factor is there because the densities enter through void ratios, so Dr is
// not a plain linear share of the range.
constexpr const char* DENSITY_EXAMPLE =
    R"({"gd": "16200 N/m^3", "gd_min": "14500 N/m^3", "gd_max": "17800 N/m^3"})";
// All three are percents, not fractions. PI = 45 - 22 = 23, LI = (30 - 22) / 23 = 0.3478 and CI =
// (45 - 30) / 23 = 0.6522, so LI and CI add up to 1.
constexpr const char* LIMITS_EXAMPLE = R"({"LL": 45, "PL": 22, "w": 30})";
// The water contents fall as the blows rise, as the fitted flow line requires. The optional PL is
// what brings PI = LL - PL into the answer.
constexpr const char* CUP_EXAMPLE = R"({"blows": [15, 22, 30, 38], "w": [42.1, 40.3, 38.7, 37.6], "PL": 21})";
// The sieves run from the coarsest down. Sizes between two sieves are found on a logarithmic
// scale: 10% lies midway between 6% at 0.075 and 14% at 0.15, so D10 = 0.075 * sqrt(2) = 0.106066.
constexpr const char* SIEVE_EXAMPLE =
    R"({"sizes": [4.75, 2.0, 0.85, 0.425, 0.25, 0.15, 0.075], "passing": [95, 82, 64, 43, 27, 14, 6]})";
// The curve starts at exactly 10% and ends at exactly 60%, the least span that is accepted, so a
// small change of either percentage trips the span rule. In between, D30 lies 20 / 50 = 0.4 of the
// way up one decade: 10^(-1 + 0.4) = 0.251189.
constexpr const char* TWO_SIEVES = R"({"sizes": [0.1, 1.0], "passing": [10, 60]})";
constexpr const char* PROCTOR_EXAMPLE =
    R"({"w": [8, 10, 12, 14, 16], "rho_d": [1.72, 1.8, 1.84, 1.82, 1.76], "Gs": 2.68})";
// Gs is left out on purpose: the cases that need it add it with inputs_with, and the test of
// absent optional inputs uses the set as it stands. The points are symmetric about 12, which puts
// the peak at w = 12 and rho_d = 1.7.
constexpr const char* THREE_POINTS = R"({"w": [10, 12, 14], "rho_d": [1.6, 1.7, 1.6]})";
// Each test becomes a point with p = (s1 + s3) / 2 and q = (s1 - s3) / 2, here (215, 115), (395,
// 195) and (580, 280). The fitted slope 0.45209 is tan(alpha) = sin(phi), and c is the intercept
// 17.338 divided by cos(phi), about 19.438. The stresses carry no unit, so c comes out in whatever
// unit they are given in.
constexpr const char* TRIAXIAL_EXAMPLE = R"({"s3": [100, 200, 300], "s1": [330, 590, 860]})";
// The failure plane stands at theta = 45 + 28 / 2 = 59 degrees, and s1 = s3 tan^2(theta) + 2 c
// tan(theta) = 276983 + 49928 = 326911 Pa.
constexpr const char* MOHR_EXAMPLE = R"({"s3": "100000 Pa", "c": "15000 Pa", "phi": 28})";
// The water-table ratio m is left out, which gives the dry slope. Then tau = gam z sin(beta)
// cos(beta) = 20683.2 Pa, sigma_eff = gam z cos^2(beta) = 44355.3 Pa and FS = (c + sigma_eff
// tan(phi)) / tau = 1.47987.
constexpr const char* SLOPE_EXAMPLE = R"({"c": "5000 Pa", "phi": 30, "gam": "18000 N/m^3", "z": "3 m", "beta": 25})";
// S_one_layer takes the stress at mid-depth: 40000 + 8000 * 5 = 80000 Pa, so 0.45 / 2.2 * 10 *
// log10(180000 / 80000) = 0.72037 m. S integrates the same logarithm over the depth instead.
constexpr const char* THICK_CLAY_EXAMPLE =
    R"({"H": "10 m", "s_top": "40000 Pa", "gsub": "8000 N/m^3", "ds": "100000 Pa", "Cc": 0.45, "e0": 1.2})";
// t1 is one year of 365.25 days in seconds and t2 is twenty of them, so Ss = 0.02 / 2.1 * 5 *
// log10(20) = 0.06195 m. A case that sets t1 to 20 yr therefore makes the two times equal.
constexpr const char* CREEP_EXAMPLE =
    R"({"Ca": 0.02, "H": "5 m", "ep": 1.1, "t1": "3.15576e+07 s", "t2": "6.31152e+08 s"})";
// Hdr is the drainage path, half of a 6 m layer that drains at both faces, so z may run from 0 to
// 6 m. Here Tv = 6.33762e-08 * 3.15576e+07 / 9 = 0.2222223.
constexpr const char* ISOCHRONE_EXAMPLE =
    R"({"u0": "100000 Pa", "cv": "6.33762e-08 m^2/s", "t": "3.15576e+07 s", "Hdr": "3 m", "z": "1.5 m"})";
// Tv = cv t / Hdr^2 = cv in m^2/s.
constexpr const char* UNIT_LAYER = R"({"u0": "100000 Pa", "cv": "1 m^2/s", "t": "1 s", "Hdr": "1 m", "z": "0.5 m"})";

// Each row gives a procedure key, its inputs as JSON, the expected status and pairs of symbol and
// text. In the first row S = 0.18 * 2.7 / 0.65 = 0.74769 and gamma_d = 2.7 * 9810 / 1.65 =
// 16052.7. Saturation may reach 1 but not pass it: w Gs = 0.25 * 2 equals e = 0.5 and is solved,
// while 0.4 * 2.7 = 1.08 against 0.5 is refused. Gs takes both of its ends, 2.0 and 3.0; e takes 4
// but not 0.
const SolveCase PHASE_RELATIONS[] = {
    {"soil_phase_relations", PHASE_EXAMPLE, "SOLVED",
     {{"n", "0.393939393939"}, {"S", "0.747692307692"}, {"gamma_d", "16052.7272727"}, {"gamma", "18942.2181818"},
      {"gamma_sat", "19917.2727273"}, {"gamma_sub", "10107.2727273"}}},
    {"soil_phase_relations", R"({"Gs": 2.65, "e": 0.9, "w": 0.3})", "SOLVED",
     {{"n", "0.473684210526"}, {"S", "0.883333333333"}, {"gamma_d", "13682.3684211"}, {"gamma", "17787.0789474"},
      {"gamma_sat", "18329.2105263"}, {"gamma_sub", "8519.21052632"}}},
    // Saturation exactly 1.
    {"soil_phase_relations", R"({"Gs": 2.0, "e": 0.5, "w": 0.25})", "SOLVED",
     {{"n", "0.333333333333"}, {"S", "1.0"}, {"gamma_d", "13080.0"}, {"gamma", "16350.0"}, {"gamma_sat", "16350.0"},
      {"gamma_sub", "6540.0"}}},
    // The largest void ratio and the heaviest solids, dry: gamma is gamma_d.
    {"soil_phase_relations", R"({"Gs": 3.0, "e": 4, "w": 0})", "SOLVED",
     {{"n", "0.8"}, {"S", "0.0"}, {"gamma_d", "5886.0"}, {"gamma", "5886.0"}, {"gamma_sat", "13734.0"},
      {"gamma_sub", "3924.0"}}},
    {"soil_phase_relations", inputs_with(PHASE_EXAMPLE, R"({"e": 0.5, "w": 0.4})"), "INVALID_INPUT",
     {{"message", "Soil phase relations from void ratio and water content: w Gs exceeds e: the soil would be more "
                  "than saturated."}}},
    {"soil_phase_relations", inputs_with(PHASE_EXAMPLE, R"({"e": 0})"), "INVALID_INPUT",
     {{"message", "Soil phase relations from void ratio and water content: the void ratio must lie between 0 and 4."}}},
    {"soil_phase_relations", inputs_with(PHASE_EXAMPLE, R"({"e": 4.0001})"), "INVALID_INPUT",
     {{"message", "Soil phase relations from void ratio and water content: the void ratio must lie between 0 and 4."}}},
    {"soil_phase_relations", inputs_with(PHASE_EXAMPLE, R"({"Gs": 1.99})"), "INVALID_INPUT",
     {{"message", "Soil phase relations from void ratio and water content: the specific gravity of solids must lie "
                  "between 2.0 and 3.0."}}},
    {"soil_phase_relations", inputs_with(PHASE_EXAMPLE, R"({"w": -0.01})"), "INVALID_INPUT",
     {{"message", "Soil phase relations from void ratio and water content: the water content must be zero or "
                  "positive."}}},

    {"soil_phase_from_lab_masses", LAB_EXAMPLE, "SOLVED",
     {{"w", "0.15625"}, {"rho", "1850.0"}, {"rho_d", "1600.0"}, {"e", "0.6875"}, {"n", "0.407407407407"},
      {"S", "0.613636363636"}, {"gamma", "18148.5"}, {"gamma_d", "15696.0"}}},
    {"soil_phase_from_lab_masses", R"({"M": "205 g", "Md": "178 g", "V": "105 cm^3", "Gs": 2.68})", "SOLVED",
     {{"w", "0.151685393258"}, {"rho", "1952.38095238"}, {"rho_d", "1695.23809524"}, {"e", "0.580898876404"},
      {"n", "0.367448471926"}, {"S", "0.699806576402"}, {"gamma", "19152.8571429"}, {"gamma_d", "16630.2857143"}}},
    // Equal masses: a dry sample.
    {"soil_phase_from_lab_masses", inputs_with(LAB_EXAMPLE, R"({"M": "1.6 kg", "Gs": 2.0})"), "SOLVED",
     {{"w", "0.0"}, {"rho", "1600.0"}, {"rho_d", "1600.0"}, {"e", "0.25"}, {"n", "0.2"}, {"S", "0.0"},
      {"gamma", "15696.0"}, {"gamma_d", "15696.0"}}},
    {"soil_phase_from_lab_masses", inputs_with(LAB_EXAMPLE, R"({"M": "1.5 kg"})"), "INVALID_INPUT",
     {{"message", "Soil properties from a weighed sample: the wet mass cannot be less than the dry mass."}}},
    {"soil_phase_from_lab_masses", inputs_with(LAB_EXAMPLE, R"({"M": "2.7 kg", "Md": "2.7 kg"})"), "INVALID_INPUT",
     {{"message", "Soil properties from a weighed sample: the dry density exceeds that of the solids: check the "
                  "masses and volume."}}},
    {"soil_phase_from_lab_masses", inputs_with(LAB_EXAMPLE, R"({"M": "2.1 kg"})"), "INVALID_INPUT",
     {{"message", "Soil properties from a weighed sample: the data imply more than full saturation: check the masses "
                  "and volume."}}},
    {"soil_phase_from_lab_masses", inputs_with(LAB_EXAMPLE, R"({"M": "0 kg"})"), "INVALID_INPUT",
     {{"message", "Soil properties from a weighed sample: M must be positive."}}},
    {"soil_phase_from_lab_masses", inputs_with(LAB_EXAMPLE, R"({"Gs": 3.01})"), "INVALID_INPUT",
     {{"message", "Soil properties from a weighed sample: the specific gravity of solids must lie between 2.0 and "
                  "3.0."}}},

    {"relative_density_from_unit_weights", DENSITY_EXAMPLE, "SOLVED",
     {{"Dr", "0.566030677142"}, {"Dr_percent", "56.6030677142"}}},
    {"relative_density_from_unit_weights", R"({"gd": "15 kN/m^3", "gd_min": "13.8 kN/m^3", "gd_max": "18.1 kN/m^3"})",
     "SOLVED", {{"Dr", "0.336744186047"}, {"Dr_percent", "33.6744186047"}}},
    {"relative_density_from_unit_weights", inputs_with(DENSITY_EXAMPLE, R"({"gd": "14500 N/m^3"})"), "SOLVED",
     {{"Dr", "0.0"}, {"Dr_percent", "0.0"}}},
    {"relative_density_from_unit_weights", inputs_with(DENSITY_EXAMPLE, R"({"gd": "17800 N/m^3"})"), "SOLVED",
     {{"Dr", "1.0"}, {"Dr_percent", "100.0"}}},
    {"relative_density_from_unit_weights", inputs_with(DENSITY_EXAMPLE, R"({"gd_min": "17800 N/m^3"})"),
     "INVALID_INPUT",
     {{"message", "Relative density of a granular soil: the minimum dry unit weight must be below the maximum."}}},
    {"relative_density_from_unit_weights", inputs_with(DENSITY_EXAMPLE, R"({"gd": "19 kN/m^3"})"), "INVALID_INPUT",
     {{"message", "Relative density of a granular soil: the dry unit weight must lie between the minimum and the "
                  "maximum."}}},
    {"relative_density_from_unit_weights", inputs_with(DENSITY_EXAMPLE, R"({"gd": "0 N/m^3"})"), "INVALID_INPUT",
     {{"message", "Relative density of a granular soil: gd must be positive."}}},
};

// Some refusals also fix the order of the checks, since their inputs break two rules. M = 0 is
// also below Md but must meet the positivity sentence. With gd_min raised to gd_max, gd falls
// below the minimum too, yet the sentence about the two limits must come first. Equal masses of
// 2.7 kg give a dry density of 2700 kg/m^3, exactly that of the solids, which is refused because
// no voids would be left.
TEST(ProceduresSoilMechanics, PhaseRelations) { expect_solves(PHASE_RELATIONS); }

// The ends of the ranges are accepted: LL 5 and 1000, PL 0, w 2000. LI and CI are not clamped
// either, so w = 2000 with LL 5 and PL 0 gives LI = 400 and CI = -399. The flow curve is a
// straight line of w against log10 of the blows, read at 25 blows: from 50 at 10 blows and 40 at
// 100 it falls 10 per decade, so LL = 50 - 10 log10(2.5) = 46.0206.
const SolveCase ATTERBERG_LIMITS[] = {
    {"plasticity_liquidity_index", LIMITS_EXAMPLE, "SOLVED",
     {{"PI", "23.0"}, {"A_line_PI", "18.25"}, {"LI", "0.347826086957"}, {"CI", "0.652173913043"}}},
    {"plasticity_liquidity_index", R"({"LL": 62, "PL": 28})", "SOLVED", {{"PI", "34.0"}, {"A_line_PI", "30.66"}}},
    // The A-line value is not clamped below LL 20.
    {"plasticity_liquidity_index", R"({"LL": 10, "PL": 5, "w": 7})", "SOLVED",
     {{"PI", "5.0"}, {"A_line_PI", "-7.3"}, {"LI", "0.4"}, {"CI", "0.6"}}},
    {"plasticity_liquidity_index", R"({"LL": 5, "PL": 0, "w": 2000})", "SOLVED",
     {{"PI", "5.0"}, {"A_line_PI", "-10.95"}, {"LI", "400.0"}, {"CI", "-399.0"}}},
    // w equal to PL: LI 0 and CI 1.
    {"plasticity_liquidity_index", inputs_with(LIMITS_EXAMPLE, R"({"LL": 1000, "w": 22})"), "SOLVED",
     {{"PI", "978.0"}, {"A_line_PI", "715.4"}, {"LI", "0.0"}, {"CI", "1.0"}}},
    {"plasticity_liquidity_index", inputs_with(LIMITS_EXAMPLE, R"({"LL": 4.9})"), "INVALID_INPUT",
     {{"message", "Plasticity, liquidity and consistency indices: give the liquid limit in percent (5 to 1000)."}}},
    {"plasticity_liquidity_index", inputs_with(LIMITS_EXAMPLE, R"({"LL": 1000.1})"), "INVALID_INPUT",
     {{"message", "Plasticity, liquidity and consistency indices: give the liquid limit in percent (5 to 1000)."}}},
    {"plasticity_liquidity_index", R"({"LL": 30, "PL": 35})", "INVALID_INPUT",
     {{"message", "Plasticity, liquidity and consistency indices: the plastic limit must lie below the liquid "
                  "limit."}}},
    {"plasticity_liquidity_index", inputs_with(LIMITS_EXAMPLE, R"({"PL": 45})"), "INVALID_INPUT",
     {{"message", "Plasticity, liquidity and consistency indices: the plastic limit must lie below the liquid "
                  "limit."}}},
    {"plasticity_liquidity_index", inputs_with(LIMITS_EXAMPLE, R"({"PL": -1})"), "INVALID_INPUT",
     {{"message", "Plasticity, liquidity and consistency indices: the plastic limit must lie below the liquid "
                  "limit."}}},
    {"plasticity_liquidity_index", inputs_with(LIMITS_EXAMPLE, R"({"w": 2000.5})"), "INVALID_INPUT",
     {{"message", "Plasticity, liquidity and consistency indices: give the natural water content in percent."}}},
    {"plasticity_liquidity_index", inputs_with(LIMITS_EXAMPLE, R"({"w": -1})"), "INVALID_INPUT",
     {{"message", "Plasticity, liquidity and consistency indices: give the natural water content in percent."}}},

    {"liquid_limit_flow_curve", CUP_EXAMPLE, "SOLVED",
     {{"LL", "39.6291715543"}, {"flow_index", "11.2178600879"}, {"PI", "18.6291715543"}}},
    {"liquid_limit_flow_curve", R"({"blows": [12, 20, 28, 35], "w": [58, 54.6, 52.1, 50.5]})", "SOLVED",
     {{"LL", "52.9097336937"}, {"flow_index", "16.1629507349"}}},
    {"liquid_limit_flow_curve", R"({"blows": [10, 100], "w": [50, 40], "PL": 0})", "SOLVED",
     {{"LL", "46.0205999133"}, {"flow_index", "10.0"}, {"PI", "46.0205999133"}}},
    {"liquid_limit_flow_curve", inputs_with(CUP_EXAMPLE, R"({"w": [37.6, 38.7, 40.3, 42.1]})"), "INVALID_INPUT",
     {{"message", "Liquid limit from Casagrande cup tests: the water content must fall as the number of blows "
                  "rises."}}},
    {"liquid_limit_flow_curve", inputs_with(CUP_EXAMPLE, R"({"w": [40, 40, 40, 40]})"), "INVALID_INPUT",
     {{"message", "Liquid limit from Casagrande cup tests: the water content must fall as the number of blows "
                  "rises."}}},
    // Equal blow counts meet the straight-line fit's own sentence.
    {"liquid_limit_flow_curve", R"({"blows": [25, 25, 25], "w": [42.1, 40.3, 38.7]})", "INVALID_INPUT",
     {{"message", "Liquid limit from Casagrande cup tests: the blow counts must not all be equal."}}},
    {"liquid_limit_flow_curve", inputs_with(CUP_EXAMPLE, R"({"w": [42.1, 40.3, 38.7]})"), "INVALID_INPUT",
     {{"message", "Liquid limit from Casagrande cup tests: water contents must have 4 entries."}}},
    {"liquid_limit_flow_curve", inputs_with(CUP_EXAMPLE, R"({"blows": [0, 22, 30, 38]})"), "INVALID_INPUT",
     {{"message", "Liquid limit from Casagrande cup tests: every entry of blows must be positive."}}},
    // LL is 39.63 here.
    {"liquid_limit_flow_curve", inputs_with(CUP_EXAMPLE, R"({"PL": 40})"), "INVALID_INPUT",
     {{"message", "Liquid limit from Casagrande cup tests: the plastic limit must lie below the liquid limit."}}},
    {"liquid_limit_flow_curve", inputs_with(CUP_EXAMPLE, R"({"PL": -1})"), "INVALID_INPUT",
     {{"message", "Liquid limit from Casagrande cup tests: the plastic limit must lie below the liquid limit."}}},
};

// LL = 4.9 lies below the example's PL of 22 as well, so its row holds only while the range of LL
// is checked before PL. In the cup tests PL can be compared only after the fit, because LL is
// itself a result. When the list lengths differ, the sentence names the second list and takes the
// count from the first.
TEST(ProceduresSoilMechanics, AtterbergLimits) { expect_solves(ATTERBERG_LIMITS); }

// The points may come in either order of size; the rule that the percent passing must rise is
// applied to them ordered by size. That is why sizes 1.0 and 0.1 with 10% and 60% are refused: the
// finer sieve would pass more. With 0% at 0.05 and 30% at 0.3, D10 lies a third of the way along
// the logarithm: 0.05 * 6^(1/3) = 0.090856. Percentages of 0 and 100 are accepted.
const SolveCase GRAIN_SIZE[] = {
    {"grain_size_coefficients", SIEVE_EXAMPLE, "SOLVED",
     {{"D10", "0.106066017178"}, {"D30", "0.276152628571"}, {"D60", "0.744868963576"}, {"Cu", "7.02269193653"},
      {"Cc", "0.965255361788"}}},
    // The same sieves from the finest up.
    {"grain_size_coefficients",
     R"({"sizes": [0.075, 0.15, 0.25, 0.425, 0.85, 2.0, 4.75], "passing": [6, 14, 27, 43, 64, 82, 95]})", "SOLVED",
     {{"D10", "0.106066017178"}, {"D30", "0.276152628571"}, {"D60", "0.744868963576"}, {"Cu", "7.02269193653"},
      {"Cc", "0.965255361788"}}},
    {"grain_size_coefficients",
     R"({"sizes": [19, 9.5, 4.75, 2.36, 1.18, 0.6, 0.3, 0.15], "passing": [100, 88, 70, 52, 36, 22, 11, 4]})",
     "SOLVED",
     {{"D10", "0.271717099279"}, {"D30", "0.883074607981"}, {"D60", "3.22052036949"}, {"Cu", "11.8524758951"},
      {"Cc", "0.891151975954"}}},
    {"grain_size_coefficients", TWO_SIEVES, "SOLVED",
     {{"D10", "0.1"}, {"D30", "0.251188643151"}, {"D60", "1.0"}, {"Cu", "10.0"}, {"Cc", "0.63095734448"}}},
    // A percentage met at a sieve answers that sieve's size.
    {"grain_size_coefficients", R"({"sizes": [0.05, 0.3, 2.0], "passing": [0, 30, 100]})", "SOLVED",
     {{"D10", "0.0908560296416"}, {"D30", "0.3"}, {"D60", "0.676433333628"}, {"Cu", "7.44511218789"},
      {"Cc", "1.46441360209"}}},
    {"grain_size_coefficients", inputs_with(TWO_SIEVES, R"({"passing": [12, 60]})"), "INVALID_INPUT",
     {{"message", "Effective sizes and gradation coefficients from a sieve analysis: the curve must span 10% to 60% "
                  "passing."}}},
    {"grain_size_coefficients", inputs_with(TWO_SIEVES, R"({"passing": [10, 55]})"), "INVALID_INPUT",
     {{"message", "Effective sizes and gradation coefficients from a sieve analysis: the curve must span 10% to 60% "
                  "passing."}}},
    // The span passes first in both.
    {"grain_size_coefficients", inputs_with(TWO_SIEVES, R"({"passing": [10, 105]})"), "INVALID_INPUT",
     {{"message", "Effective sizes and gradation coefficients from a sieve analysis: percentages must lie between 0 "
                  "and 100."}}},
    {"grain_size_coefficients", inputs_with(TWO_SIEVES, R"({"passing": [-2, 60]})"), "INVALID_INPUT",
     {{"message", "Effective sizes and gradation coefficients from a sieve analysis: percentages must lie between 0 "
                  "and 100."}}},
    {"grain_size_coefficients", R"({"sizes": [0.1, 1.0, 0.1], "passing": [5, 60, 10]})", "INVALID_INPUT",
     {{"message", "Effective sizes and gradation coefficients from a sieve analysis: the percent passing must rise "
                  "strictly with sieve size (no repeated sizes or equal percentages)."}}},
    {"grain_size_coefficients", R"({"sizes": [0.1, 0.5, 1.0], "passing": [10, 10, 60]})", "INVALID_INPUT",
     {{"message", "Effective sizes and gradation coefficients from a sieve analysis: the percent passing must rise "
                  "strictly with sieve size (no repeated sizes or equal percentages)."}}},
    {"grain_size_coefficients", inputs_with(TWO_SIEVES, R"({"sizes": [1.0, 0.1]})"), "INVALID_INPUT",
     {{"message", "Effective sizes and gradation coefficients from a sieve analysis: the percent passing must rise "
                  "strictly with sieve size (no repeated sizes or equal percentages)."}}},
    {"grain_size_coefficients", inputs_with(TWO_SIEVES, R"({"sizes": [0, 1.0]})"), "INVALID_INPUT",
     {{"message", "Effective sizes and gradation coefficients from a sieve analysis: every entry of sizes must be "
                  "positive."}}},
    {"grain_size_coefficients", inputs_with(TWO_SIEVES, R"({"sizes": [0.1, 0.5, 1.0]})"), "INVALID_INPUT",
     {{"message", "Effective sizes and gradation coefficients from a sieve analysis: percent passing must have 3 "
                  "entries."}}},
};

// Curves that begin at 12% or end at 55% are refused, not extrapolated, since D10 or D60 would lie
// outside the sieves. A size of 0 must be stopped before the interpolation, as it has no
// logarithm. Cu = D60 / D10 and Cc = D30^2 / (D10 D60), so a slip in one effective size shows in
// the coefficients too.
TEST(ProceduresSoilMechanics, GrainSizeCoefficients) { expect_solves(GRAIN_SIZE); }

// With Gs the answer gains rho_zav, the zero-air-voids density at the optimum: Gs / (1 + w_opt Gs
// / 100), for example 2 / (1 + 0.24) = 1.612903 for w_opt = 12 and Gs = 2. Giving Gs does not move
// the fitted peak: the same five points give the same w_opt and rho_dmax with 2.68 and with 3.0.
const SolveCase COMPACTION[] = {
    {"proctor_compaction_optimum", PROCTOR_EXAMPLE, "SOLVED",
     {{"w_opt", "12.4117647059"}, {"rho_dmax", "1.83760084034"}, {"rho_zav", "2.01105284531"}}},
    {"proctor_compaction_optimum",
     R"({"w": [12, 14, 16, 18, 20, 22], "rho_d": [1.58, 1.64, 1.68, 1.69, 1.66, 1.61]})", "SOLVED",
     {{"w_opt", "17.4240963855"}, {"rho_dmax", "1.68722893718"}}},
    // Three points on a downward parabola are fitted exactly.
    {"proctor_compaction_optimum", inputs_with(THREE_POINTS, R"({"Gs": 2.0})"), "SOLVED",
     {{"w_opt", "12.0"}, {"rho_dmax", "1.7"}, {"rho_zav", "1.61290322581"}}},
    // The order of the points does not matter.
    {"proctor_compaction_optimum", R"({"w": [16, 8, 14, 10, 12], "rho_d": [1.76, 1.72, 1.82, 1.8, 1.84], "Gs": 3.0})",
     "SOLVED", {{"w_opt", "12.4117647059"}, {"rho_dmax", "1.83760084034"}, {"rho_zav", "2.18602657523"}}},
    {"proctor_compaction_optimum", R"({"w": [10, 10, 10], "rho_d": [1.7, 1.8, 1.75]})", "INVALID_INPUT",
     {{"message", "Optimum water content and maximum dry density from a compaction test: give at least three "
                  "different water contents."}}},
    {"proctor_compaction_optimum", inputs_with(PROCTOR_EXAMPLE, R"({"rho_d": [1.72, 1.8, 1.84, 1.82]})"),
     "INVALID_INPUT",
     {{"message", "Optimum water content and maximum dry density from a compaction test: dry densities must have 5 "
                  "entries."}}},
    {"proctor_compaction_optimum", inputs_with(THREE_POINTS, R"({"w": [0, 12, 14]})"), "INVALID_INPUT",
     {{"message", "Optimum water content and maximum dry density from a compaction test: every entry of water "
                  "contents must be positive."}}},
    {"proctor_compaction_optimum", inputs_with(THREE_POINTS, R"({"rho_d": [1.6, 0, 1.6]})"), "INVALID_INPUT",
     {{"message", "Optimum water content and maximum dry density from a compaction test: every entry of dry "
                  "densities must be positive."}}},
    {"proctor_compaction_optimum", R"({"w": [8, 10, 12], "rho_d": [1.6, 1.7, 1.75]})", "INVALID_INPUT",
     {{"message", "Optimum water content and maximum dry density from a compaction test: the fitted optimum lies "
                  "outside the tested water contents."}}},
    {"proctor_compaction_optimum", R"({"w": [8, 10, 12], "rho_d": [1.8, 1.7, 1.8]})", "INVALID_INPUT",
     {{"message", "Optimum water content and maximum dry density from a compaction test: the points do not form a "
                  "peak (the fitted parabola opens upward)."}}},
    {"proctor_compaction_optimum", inputs_with(THREE_POINTS, R"({"Gs": 1.99})"), "INVALID_INPUT",
     {{"message", "Optimum water content and maximum dry density from a compaction test: the specific gravity must "
                  "lie between 2.0 and 3.0."}}},
    {"proctor_compaction_optimum", inputs_with(THREE_POINTS, R"({"Gs": 3.01})"), "INVALID_INPUT",
     {{"message", "Optimum water content and maximum dry density from a compaction test: the specific gravity must "
                  "lie between 2.0 and 3.0."}}},
};

// A fit alone is not enough for an answer. Densities 1.6, 1.7, 1.75 at w = 8, 10, 12 do give a
// peak, but at 10 + 0.0375 / 0.0125 = 13, outside the tests, and 1.8, 1.7, 1.8 give a lowest point
// instead of a highest. Three equal water contents leave the parabola undetermined, so different
// values are counted, not entries.
TEST(ProceduresSoilMechanics, CompactionOptimum) { expect_solves(COMPACTION); }

// The fitted slope in p and q is sin(phi), so it must lie between 0 and 1. s3 = 100, 300 with s1 =
// 500, 400 gives (50 - 200) / (350 - 300) = -3, and 90, 80 with 110, 320 gives (120 - 10) / (200 -
// 100) = 1.1; both are refused. s3 = 100, 200 with s1 = 250, 560 has a valid slope of 0.5122 but
// an intercept of 75 - 89.6 = -14.6, which is the negative cohesion.
const SolveCase SHEAR_STRENGTH[] = {
    {"triaxial_strength_parameters", TRIAXIAL_EXAMPLE, "SOLVED",
     {{"phi", "26.8777955081"}, {"c", "19.4378163835"}, {"alpha", "24.3272056837"}}},
    {"triaxial_strength_parameters", R"({"s3": [50, 150], "s1": [210, 480]})", "SOLVED",
     {{"phi", "27.3522329091"}, {"c", "22.8217732294"}, {"alpha", "24.6768631703"}}},
    // A purely frictional soil: a rounding residue below zero is reported as
    // c = 0.0, one above zero as it stands.
    {"triaxial_strength_parameters", R"({"s3": [10, 20, 70], "s1": [25, 50, 175]})", "SOLVED",
     {{"phi", "25.3769335252"}, {"c", "0.0"}, {"alpha", "23.1985905136"}}},
    {"triaxial_strength_parameters", R"({"s3": [10, 20, 70], "s1": [29, 58, 203]})", "SOLVED",
     {{"phi", "29.1553654263"}, {"c", "4.06813934736e-15"}, {"alpha", "25.9743939624"}}},
    {"triaxial_strength_parameters", inputs_with(TRIAXIAL_EXAMPLE, R"({"s1": [330, 590]})"), "INVALID_INPUT",
     {{"message", "Cohesion and friction angle from triaxial tests: s1 must have 3 entries."}}},
    {"triaxial_strength_parameters", R"({"s3": [100, 200], "s1": [100, 590]})", "INVALID_INPUT",
     {{"message", "Cohesion and friction angle from triaxial tests: each s1 must exceed its s3."}}},
    {"triaxial_strength_parameters", inputs_with(TRIAXIAL_EXAMPLE, R"({"s1": [330, 590, 250]})"), "INVALID_INPUT",
     {{"message", "Cohesion and friction angle from triaxial tests: each s1 must exceed its s3."}}},
    // Equal circle centres, in the capability's own words.
    {"triaxial_strength_parameters", R"({"s3": [100, 150], "s1": [300, 250]})", "INVALID_INPUT",
     {{"message", "Cohesion and friction angle from triaxial tests: the tests must not all have the same mean stress "
                  "(s1 + s3)/2."}}},
    {"triaxial_strength_parameters", R"({"s3": [100, 300], "s1": [500, 400]})", "INVALID_INPUT",
     {{"message", "Cohesion and friction angle from triaxial tests: the stress points do not define a friction angle "
                  "between 0 and 90 degrees."}}},
    {"triaxial_strength_parameters", R"({"s3": [90, 80], "s1": [110, 320]})", "INVALID_INPUT",
     {{"message", "Cohesion and friction angle from triaxial tests: the stress points do not define a friction angle "
                  "between 0 and 90 degrees."}}},
    {"triaxial_strength_parameters", R"({"s3": [100, 200], "s1": [250, 560]})", "INVALID_INPUT",
     {{"message", "Cohesion and friction angle from triaxial tests: the fitted cohesion is negative: the data do not "
                  "fit Mohr-Coulomb with c >= 0."}}},
    {"triaxial_strength_parameters", inputs_with(TRIAXIAL_EXAMPLE, R"({"s3": [-10, 200, 300]})"), "INVALID_INPUT",
     {{"message", "Cohesion and friction angle from triaxial tests: every entry of s3 must be zero or positive."}}},

    {"mohr_coulomb_failure_stress", MOHR_EXAMPLE, "SOLVED",
     {{"s1", "326911.004008"}, {"sigma_f", "160191.370171"}, {"tau_f", "100175.262391"}, {"theta", "59.0"}}},
    // Without cohesion tau_f = sigma_f tan(35 deg) = 220366.016536.
    {"mohr_coulomb_failure_stress", R"({"s3": "200 kPa", "c": "0 kPa", "phi": 35})", "SOLVED",
     {{"s1", "738034.466429"}, {"sigma_f", "314715.28727"}, {"tau_f", "220366.016536"}, {"theta", "62.5"}}},
    {"mohr_coulomb_failure_stress", R"({"s3": "0 Pa", "c": "0 Pa", "phi": 59.9})", "SOLVED",
     {{"s1", "0.0"}, {"sigma_f", "0.0"}, {"tau_f", "0.0"}, {"theta", "74.95"}}},
    {"mohr_coulomb_failure_stress", inputs_with(MOHR_EXAMPLE, R"({"phi": 0})"), "INVALID_INPUT",
     {{"message", "Major principal stress at failure (Mohr-Coulomb): the friction angle must lie between 0 and 60 "
                  "degrees."}}},
    {"mohr_coulomb_failure_stress", inputs_with(MOHR_EXAMPLE, R"({"phi": 60})"), "INVALID_INPUT",
     {{"message", "Major principal stress at failure (Mohr-Coulomb): the friction angle must lie between 0 and 60 "
                  "degrees."}}},
    {"mohr_coulomb_failure_stress", inputs_with(MOHR_EXAMPLE, R"({"s3": "-1 Pa"})"), "INVALID_INPUT",
     {{"message", "Major principal stress at failure (Mohr-Coulomb): s3 and c must be zero or positive."}}},
    {"mohr_coulomb_failure_stress", inputs_with(MOHR_EXAMPLE, R"({"c": "-1 Pa"})"), "INVALID_INPUT",
     {{"message", "Major principal stress at failure (Mohr-Coulomb): s3 and c must be zero or positive."}}},
};

// Where s1 = 2.9 s3 the exact cohesion is zero, so the expected 4.068e-15 is pure rounding. It
// depends on the order of the sums in the fit, and an algebraically equal rewrite can change it.
// For a single state of stress phi must lie strictly between 0 and 60 degrees, while s3 and c may
// both be zero, which gives zero stresses and theta = 45 + phi / 2 as usual.
TEST(ProceduresSoilMechanics, ShearStrength) { expect_solves(SHEAR_STRENGTH); }

// Water lowers the normal stress but not the shear: sigma_eff = (gam - 9810 m) z cos^2(beta),
// while tau keeps the full gam. With m = 1, gam = 20000 and z = 2 at 20 degrees that is 10190 * 2
// * 0.883022 = 17995.99 Pa. The unit weight is compared with that of water only when m is above 0,
// so 9000 N/m^3 passes dry and 9810 is refused at m = 0.5.
const SolveCase INFINITE_SLOPE[] = {
    {"infinite_slope_factor_of_safety", SLOPE_EXAMPLE, "SOLVED",
     {{"FS", "1.47987373845"}, {"tau", "20683.1999642"}, {"sigma_eff", "44355.2654615"}}},
    // Water table at the surface: FS below 1 is reported as it stands.
    {"infinite_slope_factor_of_safety",
     R"({"c": "0 Pa", "phi": 32, "gam": "20000 N/m^3", "z": "2 m", "beta": 20, "m": 1})", "SOLVED",
     {{"FS", "0.874716954368"}, {"tau", "12855.7521937"}, {"sigma_eff", "17995.9928754"}}},
    // A dry slope takes a unit weight below that of water.
    {"infinite_slope_factor_of_safety", inputs_with(SLOPE_EXAMPLE, R"({"gam": "9000 N/m^3", "m": 0})"), "SOLVED",
     {{"FS", "1.72161582907"}, {"tau", "10341.5999821"}, {"sigma_eff", "22177.6327308"}}},
    // phi = 0: FS = c / tau.
    {"infinite_slope_factor_of_safety", inputs_with(SLOPE_EXAMPLE, R"({"phi": 0})"), "SOLVED",
     {{"FS", "0.241742090617"}, {"tau", "20683.1999642"}, {"sigma_eff", "44355.2654615"}}},
    {"infinite_slope_factor_of_safety", inputs_with(SLOPE_EXAMPLE, R"({"beta": 1})"), "SOLVED",
     {{"FS", "38.382617056"}, {"tau", "942.286410968"}, {"sigma_eff", "53983.5523295"}}},
    {"infinite_slope_factor_of_safety", inputs_with(SLOPE_EXAMPLE, R"({"beta": 80})"), "SOLVED",
     {{"FS", "0.643247689067"}, {"tau", "9234.54386979"}, {"sigma_eff", "1628.29923878"}}},
    // Cohesionless and dry: FS = tan(35 deg) / tan(30 deg) whatever gam and z.
    {"infinite_slope_factor_of_safety", R"({"c": "0 Pa", "phi": 35, "gam": "17000 N/m^3", "z": "4 m", "beta": 30})",
     "SOLVED", {{"FS", "1.21279503202"}}},
    {"infinite_slope_factor_of_safety", inputs_with(SLOPE_EXAMPLE, R"({"gam": "9810 N/m^3", "m": 0.5})"),
     "INVALID_INPUT",
     {{"message", "Factor of safety of an infinite slope: a submerged slope needs a unit weight above that of "
                  "water."}}},
    {"infinite_slope_factor_of_safety", inputs_with(SLOPE_EXAMPLE, R"({"phi": 60})"), "INVALID_INPUT",
     {{"message", "Factor of safety of an infinite slope: the friction angle must lie in [0, 60) degrees."}}},
    {"infinite_slope_factor_of_safety", inputs_with(SLOPE_EXAMPLE, R"({"beta": 0.5})"), "INVALID_INPUT",
     {{"message", "Factor of safety of an infinite slope: the slope angle must lie between 1 and 80 degrees."}}},
    {"infinite_slope_factor_of_safety", inputs_with(SLOPE_EXAMPLE, R"({"beta": 85})"), "INVALID_INPUT",
     {{"message", "Factor of safety of an infinite slope: the slope angle must lie between 1 and 80 degrees."}}},
    {"infinite_slope_factor_of_safety", inputs_with(SLOPE_EXAMPLE, R"({"m": 1.2})"), "INVALID_INPUT",
     {{"message", "Factor of safety of an infinite slope: the water-table ratio m must lie between 0 (dry) and 1 (at "
                  "the surface)."}}},
    {"infinite_slope_factor_of_safety", inputs_with(SLOPE_EXAMPLE, R"({"m": -0.1})"), "INVALID_INPUT",
     {{"message", "Factor of safety of an infinite slope: the water-table ratio m must lie between 0 (dry) and 1 (at "
                  "the surface)."}}},
    {"infinite_slope_factor_of_safety", inputs_with(SLOPE_EXAMPLE, R"({"c": "-1 Pa"})"), "INVALID_INPUT",
     {{"message", "Factor of safety of an infinite slope: the cohesion must be zero or positive."}}},
    {"infinite_slope_factor_of_safety", inputs_with(SLOPE_EXAMPLE, R"({"z": "0 m"})"), "INVALID_INPUT",
     {{"message", "Factor of safety of an infinite slope: z must be positive."}}},
};

// The slope angle takes both of its ends, 1 and 80 degrees; the friction angle takes 0 but not 60.
// A row may name fewer outputs than the procedure gives: the cohesionless case lists FS alone,
// because gam and z cancel there and FS is the ratio of the two tangents.
TEST(ProceduresSoilMechanics, InfiniteSlope) { expect_solves(INFINITE_SLOPE); }

// S is the larger result in each solved row of the thick layer. The strain falls with depth along
// a curve that is steep near the top and flattens out, so its mean over the layer exceeds its
// value at mid-depth. The gap shrinks with the layer: 0.7531 against 0.7204 for 10 m, but equal to
// four digits for 0.5 m.
const SolveCase CLAY_SETTLEMENT[] = {
    {"thick_clay_layer_settlement", THICK_CLAY_EXAMPLE, "SOLVED",
     {{"S", "0.753129074489"}, {"S_one_layer", "0.720373332501"}}},
    {"thick_clay_layer_settlement",
     R"({"H": "16 m", "s_top": "25 kPa", "gsub": "7 kN/m^3", "ds": "60 kPa", "Cc": 0.6, "e0": 1.6})", "SOLVED",
     {{"S", "0.996495177511"}, {"S_one_layer", "0.888864346253"}}},
    // A thin layer: the integral and the mid-depth estimate nearly agree.
    {"thick_clay_layer_settlement",
     inputs_with(THICK_CLAY_EXAMPLE, R"({"H": "0.5 m", "s_top": "200000 Pa", "ds": "50000 Pa", "Cc": 0.3, "e0": 0.9})"),
     "SOLVED", {{"S", "0.00758302956647"}, {"S_one_layer", "0.00758282931591"}}},
    {"thick_clay_layer_settlement", inputs_with(THICK_CLAY_EXAMPLE, R"({"H": "0 m"})"), "INVALID_INPUT",
     {{"message", "Consolidation settlement of a thick clay layer integrated over depth: H must be positive."}}},
    // The first of two zeros in the order of the inputs.
    {"thick_clay_layer_settlement", inputs_with(THICK_CLAY_EXAMPLE, R"({"gsub": "0 N/m^3", "Cc": 0})"),
     "INVALID_INPUT",
     {{"message", "Consolidation settlement of a thick clay layer integrated over depth: gsub must be positive."}}},
    {"thick_clay_layer_settlement", inputs_with(THICK_CLAY_EXAMPLE, R"({"e0": -1})"), "INVALID_INPUT",
     {{"message", "Consolidation settlement of a thick clay layer integrated over depth: e0 must be positive."}}},

    {"secondary_compression_settlement", CREEP_EXAMPLE, "SOLVED",
     {{"Ss", "0.0619538093173"}, {"Ss_mm", "61.9538093173"}, {"C_alpha_mod", "0.00952380952381"}}},
    {"secondary_compression_settlement", R"({"Ca": 0.008, "H": "3 m", "ep": 0.8, "t1": "2 yr", "t2": "30 yr"})",
     "SOLVED", {{"Ss", "0.0156812167874"}, {"Ss_mm", "15.6812167874"}, {"C_alpha_mod", "0.00444444444444"}}},
    {"secondary_compression_settlement", R"({"Ca": 0.2, "H": "1 m", "ep": 10, "t1": "1 s", "t2": "10 s"})", "SOLVED",
     {{"Ss", "0.0181818181818"}, {"Ss_mm", "18.1818181818"}, {"C_alpha_mod", "0.0181818181818"}}},
    {"secondary_compression_settlement", inputs_with(CREEP_EXAMPLE, R"({"Ca": 0.2000001})"), "INVALID_INPUT",
     {{"message", "Secondary compression (creep) settlement of a clay layer: the secondary compression index must "
                  "lie in (0, 0.2]."}}},
    {"secondary_compression_settlement", inputs_with(CREEP_EXAMPLE, R"({"Ca": 0})"), "INVALID_INPUT",
     {{"message", "Secondary compression (creep) settlement of a clay layer: the secondary compression index must "
                  "lie in (0, 0.2]."}}},
    {"secondary_compression_settlement", inputs_with(CREEP_EXAMPLE, R"({"ep": 10.5})"), "INVALID_INPUT",
     {{"message", "Secondary compression (creep) settlement of a clay layer: the void ratio at the end of primary "
                  "consolidation must lie in (0, 10]."}}},
    {"secondary_compression_settlement", inputs_with(CREEP_EXAMPLE, R"({"t1": "20 yr"})"), "INVALID_INPUT",
     {{"message", "Secondary compression (creep) settlement of a clay layer: the later time must exceed the end of "
                  "primary consolidation."}}},
    {"secondary_compression_settlement", inputs_with(CREEP_EXAMPLE, R"({"t1": "20 yr", "t2": "1 yr"})"),
     "INVALID_INPUT",
     {{"message", "Secondary compression (creep) settlement of a clay layer: the later time must exceed the end of "
                  "primary consolidation."}}},
    {"secondary_compression_settlement", inputs_with(CREEP_EXAMPLE, R"({"t1": "0 s"})"), "INVALID_INPUT",
     {{"message", "Secondary compression (creep) settlement of a clay layer: t1 must be positive."}}},
};

// The upper limits of the creep inputs belong to the range: Ca = 0.2 with ep = 10 over one decade
// of time gives 0.2 / 11 = 0.0181818 m per metre, while 0.2000001 and 10.5 are refused. Equal
// times are refused like reversed ones. Times in seconds and in years may be mixed, so the
// comparison has to follow the conversion of units.
TEST(ProceduresSoilMechanics, ClaySettlement) { expect_solves(CLAY_SETTLEMENT); }

// The pressure is u0 times the sum of 2 / M sin(M z / Hdr) exp(-M^2 Tv), with M = pi/2, 3 pi/2 and
// so on, and Uz = 1 - u / u0. At Tv = 3 and z = 0.3 the first term alone gives 1.27324 * 0.45399 *
// 0.00060986 = 0.00035255, hence u = 35.255 Pa. A floating-point sine of pi is not zero, so the
// row at z = 6 m would catch a plain sum of the series.
const SolveCase ISOCHRONE[] = {
    {"excess_pore_pressure_isochrone", ISOCHRONE_EXAMPLE, "SOLVED",
     {{"u", "52247.3222783"}, {"Uz", "0.477526777217"}, {"Tv", "0.22222230768"}}},
    {"excess_pore_pressure_isochrone",
     R"({"u0": "80 kPa", "cv": "5 m^2/yr", "t": "0.25 yr", "Hdr": "2 m", "z": "2 m"})", "SOLVED",
     {{"u", "47079.1346119"}, {"Uz", "0.411510817351"}, {"Tv", "0.3125"}}},
    // The drainage faces: u = 0 exactly.
    {"excess_pore_pressure_isochrone", inputs_with(ISOCHRONE_EXAMPLE, R"({"z": "0 m"})"), "SOLVED",
     {{"u", "0.0"}, {"Uz", "1.0"}, {"Tv", "0.22222230768"}}},
    {"excess_pore_pressure_isochrone", inputs_with(ISOCHRONE_EXAMPLE, R"({"z": "6 m"})"), "SOLVED",
     {{"u", "0.0"}, {"Uz", "1.0"}, {"Tv", "0.22222230768"}}},
    // Symmetric about the middle of the layer.
    {"excess_pore_pressure_isochrone", inputs_with(ISOCHRONE_EXAMPLE, R"({"z": "1 m"})"), "SOLVED",
     {{"u", "37097.0804581"}}},
    {"excess_pore_pressure_isochrone", inputs_with(ISOCHRONE_EXAMPLE, R"({"z": "5 m"})"), "SOLVED",
     {{"u", "37097.0804581"}}},
    // Early on the series sums a few ulps above 1 well inside the layer: that
    // residue is no pressure above u0, and Uz stays 0, not a tiny negative.
    {"excess_pore_pressure_isochrone", inputs_with(UNIT_LAYER, R"({"cv": "0.001 m^2/s", "z": "1 m"})"), "SOLVED",
     {{"u", "100000.0"}, {"Uz", "0.0"}, {"Tv", "0.001"}}},
    {"excess_pore_pressure_isochrone",
     R"({"u0": "100 kPa", "cv": "6.33762e-08 m^2/s", "t": "184784.97974222907 s", "Hdr": "3 m", "z": "1.5 m"})",
     "SOLVED", {{"u", "100000.0"}, {"Uz", "0.0"}, {"Tv", "0.00130121887035"}}},
    {"excess_pore_pressure_isochrone", inputs_with(UNIT_LAYER, R"({"cv": "3 m^2/s", "z": "0.3 m"})"), "SOLVED",
     {{"u", "35.255009498"}, {"Uz", "0.999647449905"}, {"Tv", "3.0"}}},
    {"excess_pore_pressure_isochrone", inputs_with(ISOCHRONE_EXAMPLE, R"({"z": "-0.0001 m"})"), "INVALID_INPUT",
     {{"message", "Excess pore pressure at a depth during consolidation: the depth must lie between 0 and 2 Hdr (the "
                  "drainage faces)."}}},
    {"excess_pore_pressure_isochrone", inputs_with(ISOCHRONE_EXAMPLE, R"({"z": "6.0001 m"})"), "INVALID_INPUT",
     {{"message", "Excess pore pressure at a depth during consolidation: the depth must lie between 0 and 2 Hdr (the "
                  "drainage faces)."}}},
    {"excess_pore_pressure_isochrone", inputs_with(UNIT_LAYER, R"({"cv": "0.000999 m^2/s"})"), "INVALID_INPUT",
     {{"message", "Excess pore pressure at a depth during consolidation: the time factor must lie between 0.001 and "
                  "3."}}},
    {"excess_pore_pressure_isochrone", inputs_with(UNIT_LAYER, R"({"cv": "3.0001 m^2/s"})"), "INVALID_INPUT",
     {{"message", "Excess pore pressure at a depth during consolidation: the time factor must lie between 0.001 and "
                  "3."}}},
    {"excess_pore_pressure_isochrone", inputs_with(ISOCHRONE_EXAMPLE, R"({"u0": "0 Pa"})"), "INVALID_INPUT",
     {{"message", "Excess pore pressure at a depth during consolidation: u0 must be positive."}}},
};

// The limits of Tv are tried with the unit layer because cv passes there into Tv without rounding:
// 0.001 and 3 are solved, 0.000999 and 3.0001 refused. In the other example Tv comes from a
// product and a quotient, which could miss a limit by an ulp. The depths 1 m and 5 m lie equally
// far from the middle at 3 m and must agree in all their digits.
TEST(ProceduresSoilMechanics, PorePressureIsochrone) { expect_solves(ISOCHRONE); }

// The series stops by a bound that depends on Tv alone: 62 terms at
// Tv = 0.001, 7 at 0.1, 2 at 3. Each term costs the same counted work, so
// the extra work of 60 terms is 12 times that of 5.
TEST(ProceduresSoilMechanics, IsochroneTermsFollowTheTimeFactor) {
  // Returns the work counted during one direct call of the procedure at the given time factor. Tv
  // must lie between 0.001 and 3, or the call is refused and the count says nothing about the
  // series.
  const auto work_at = [](double Tv) {
    // With t and Hdr equal to 1, cv is the time factor itself. Only cv changes between the calls,
    // so a difference in work comes from the number of terms and not from the depth or the
    // pressure.
    const qv::TypedInputs inputs = {{"u0", qv::CoercedValue::real(1000.0)}, {"cv", qv::CoercedValue::real(Tv)},
                                    {"t", qv::CoercedValue::real(1.0)},     {"Hdr", qv::CoercedValue::real(1.0)},
                                    {"z", qv::CoercedValue::real(0.7)}};
    // Work that was counted before this call, by other tests or by earlier calls of the lambda, is
    // taken off again below.
    const uint64_t before = qv::work_counter_read();
    // An EXPECT lets the lambda go on and return its count; a fatal ASSERT would not compile here,
    // since it needs a function that returns nothing.
    EXPECT_EQ(dispatch_outcome("excess_pore_pressure_isochrone", inputs), "solved") << Tv;
    return qv::work_counter_read() - before;
  };
  // The two-term run serves as the baseline. Subtracting it removes the fixed cost of a call
  // together with two terms, which leaves 62 - 2 = 60 terms at 0.001 and 7 - 2 = 5 at 0.1.
  const uint64_t two = work_at(3.0);
  // With a fixed cost F and a cost k per term, the left side is (F + 62k) - (F + 2k) = 60k and the
  // right side 12 * 5k. The equality is exact, so a change to the stopping bound, or a term whose
  // cost varies, fails here even if the pressures keep their twelve digits.
  EXPECT_EQ(work_at(0.001) - two, 12 * (work_at(0.1) - two));
}

// At early times the summed series passes 1 by rounding at about one depth
// in seven of this grid; u stays within 0 and u0 and Uz within 0 and 1.
TEST(ProceduresSoilMechanics, IsochroneStaysWithinTheInitialPressure) {
  // The grid starts at the smallest accepted Tv and grows by a tenth each time: 0.001 * 1.1^24 =
  // 0.00985 is the last value below 0.01, so 25 time factors are tried. This early range needs the
  // most terms, and the pressure inside the layer is still close to u0.
  for (double Tv = 0.001; Tv < 0.01; Tv *= 1.1) {
    // Counting in whole steps keeps rounding from piling up in z. The last product, 40 * 0.05, is
    // exactly 2.0, whereas a running sum could end just past 2 Hdr, where the depth is refused.
    for (int step = 0; step <= 40; ++step) {
      const double z = step * 0.05;  // both drainage faces of a layer with Hdr = 1
      const qv::TypedInputs inputs = {{"u0", qv::CoercedValue::real(1000.0)}, {"cv", qv::CoercedValue::real(Tv)},
                                      {"t", qv::CoercedValue::real(1.0)},     {"Hdr", qv::CoercedValue::real(1.0)},
                                      {"z", qv::CoercedValue::real(z)}};
      // The results are compared as numbers here. In twelve-digit text an excess of a few ulps
      // over 1000 would be rounded away and the test could not see it.
      const auto outputs = native_outputs("excess_pore_pressure_isochrone", inputs);
      const double u = output_number(outputs, "u");
      const double Uz = output_number(outputs, "Uz");
      // Both ends are allowed: u is 0 at the drainage faces and may equal u0 = 1000 well inside
      // the layer. A NaN fails too, since its comparisons are false.
      EXPECT_TRUE(0.0 <= u && u <= 1000.0) << "Tv " << Tv << " z " << z << " u " << u;
      // Uz is tested on its own as the output a user reads: a u just above u0 would turn 1 - u /
      // u0 into a tiny negative number, while u itself would still look right.
      EXPECT_TRUE(0.0 <= Uz && Uz <= 1.0) << "Tv " << Tv << " z " << z << " Uz " << Uz;
    }
  }
}

// An absent optional input leaves its outputs out of the answer altogether.
TEST(ProceduresSoilMechanics, AbsentOptionalInputsDropTheirOutputs) {
  // The tables above cannot show this, because a row may leave outputs unnamed. Here the complete
  // list of symbols is given for inputs without w, PL or Gs, so a stray LI, CI, PI or rho_zav
  // makes the lists differ.
  const struct {
    const char* key;
    const char* inputs;
    std::vector<std::string> symbols;
  } cases[] = {
      {"plasticity_liquidity_index", R"({"LL": 62, "PL": 28})", {"PI", "A_line_PI"}},
      {"liquid_limit_flow_curve", R"({"blows": [12, 20, 28, 35], "w": [58, 54.6, 52.1, 50.5]})", {"LL", "flow_index"}},
      {"proctor_compaction_optimum", THREE_POINTS, {"w_opt", "rho_dmax"}},
  };
  for (const auto& c : cases) {
    // The request goes through the solve entry, since it is the finished answer that must lack the
    // symbols, not merely the result of the procedure.
    const qv::Json answer = solve_request(c.key, c.inputs);
    std::vector<std::string> symbols;
    // A refused request may carry no values; the list then stays empty and the comparison below
    // fails with the whole answer printed, instead of following a null pointer.
    if (const qv::Json* values = answer.find("values")) {
      // Each entry of values is itself a list with the symbol in first place.
      for (const qv::Json& entry : values->items()) symbols.push_back(entry.items()[0].as_string());
    }
    // The comparison covers the order of the outputs as well as their names, so reordering what a
    // procedure returns also fails here.
    EXPECT_EQ(symbols, c.symbols) << c.key << " " << qv::json_write(answer);
  }
}

// Solve refuses lists below their least length before any procedure runs;
// the procedures' own counts answer only a direct call of the hook.
TEST(ProceduresSoilMechanics, CountsOnlyTheDispatcherChecks) {
  // Builds a typed list straight from doubles, so the call skips the JSON inputs and the length
  // check that solve makes on them.
  const auto vec = [](std::vector<double> v) { return qv::CoercedValue::vector(std::move(v)); };
  // Each case holds one entry fewer than the procedure needs: one cup test, one sieve, two
  // compaction points, one triaxial test. The two lists of a case have equal length, so that the
  // count is the only thing to refuse.
  const struct {
    const char* key;
    qv::TypedInputs inputs;
    const char* message;
  } cases[] = {
      {"liquid_limit_flow_curve", {{"blows", vec({15})}, {"w", vec({42.1})}}, "give at least two cup tests"},
      {"grain_size_coefficients", {{"sizes", vec({0.1})}, {"passing", vec({10})}}, "give at least two sieves"},
      {"proctor_compaction_optimum", {{"w", vec({8, 10})}, {"rho_d", vec({1.7, 1.8})}},
       "give at least three compaction points"},
      {"triaxial_strength_parameters", {{"s3", vec({100})}, {"s1", vec({300})}}, "give at least two tests"},
  };
  // At this level the sentence has no procedure title and no full stop; compare the refusals in
  // the tables, which carry both. The std::string makes the sum a real string, since two character
  // pointers cannot be added.
  for (const auto& c : cases) EXPECT_EQ(dispatch_outcome(c.key, c.inputs), std::string("invalid: ") + c.message);
  // The same single cup test sent through solve meets a different sentence, which names the input
  // blows and the number received. That shows the general length check answered first; w is just
  // as short but is not mentioned.
  const SolveCase THROUGH_SOLVE[] = {
      {"liquid_limit_flow_curve", R"({"blows": [15], "w": [42.1]})", "INVALID_INPUT",
       {{"message", "blows: needs at least 2 entries, got 1."}}},
  };
  expect_solves(THROUGH_SOLVE);
}

// A question's "%" is recorded as the structured example takes the input:
// a fraction for the water content of the phase relations, the percent
// itself for the consistency limits.
TEST(ModelSoilForms, PercentValuesFollowTheStructuredExamples) {
  // Gives the inputs of the first form recorded for a procedure, written out as JSON text. Later
  // forms with the same key are not looked at, so the order of the forms in the model matters to
  // this test.
  const auto first_form_inputs = [](const std::string& key) {
    for (const qv::Json& form : civil::shared_model().forms) {
      const qv::Json* k = form.find("key");
      // The pointer and the type are tested before the text is read, so forms without a key, or
      // with one that is not a string, are passed over.
      if (k != nullptr && k->is_string() && k->as_string() == key) return qv::json_write(*form.find("inputs"));
    }
    // If no form matches, the empty text differs from the expected JSON and the test fails with a
    // clear message.
    return std::string();
  };
  // The water content must be recorded as 0.18. Left as 18 it would give w Gs = 48.6, far above e
  // = 0.65, and the procedure would refuse the soil as more than saturated.
  EXPECT_EQ(first_form_inputs("soil_phase_relations"), R"({"Gs":2.7,"e":0.65,"w":0.18})");
  // Here a wrong scale would do more harm, because no refusal would reveal it: 0.3 lies within the
  // accepted 0 to 2000 percent and would give LI = (0.3 - 22) / 23 = -0.94 instead of 0.348. The
  // comparison is of text, so the order of the keys and the written form 45.0 count too.
  EXPECT_EQ(first_form_inputs("plasticity_liquidity_index"), R"({"LL":45.0,"PL":22.0,"w":30.0})");
}

}  // namespace
