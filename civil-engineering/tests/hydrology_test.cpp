// The hydrology procedures: flood frequency and risk, runoff and losses, unit
// hydrographs and routing, infiltration, Thiessen rainfall with its polygon
// geometry, and the goodness-of-fit measures.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "civil/dispatch.hpp"
#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedure_harness.hpp"
#include "procedures/hydrology/hydrology.hpp"
#include "qv/runtime/py_text.hpp"

namespace {

using civil::Pv;
using qv::CoercedValue;
using qv::TypedInputs;

// A failed value is turned into its message, so a comparison that goes wrong prints the error and
// value() is not read on a failure.
std::string repr(const Pv& v) { return v.ok() ? qv::py_repr(v.value()) : "error: " + v.error().message; }

// The base request for the Gumbel rows. inputs_with replaces single inputs in it, so a refusal row
// differs from a solved one only in the input it names.
const char* const GUMBEL = R"({"peaks": [420, 380, 510, 290, 640, 455, 370, 520, 600, 330], "T": 100})";
const char* const LOG_PEARSON = R"({"peaks": [420, 380, 510, 290, 640, 455, 370, 520, 600, 330, 880, 410], "T": 100})";

// Each row gives a capability, its request, the outcome and the outputs to compare as text; a row
// may name only some of the outputs. For the first row T is (n + 1) / rank, so five peaks give 6/1
// = 6 down to 6/5 = 1.2, and P is 1/T. A flood is the mean plus K_T deviations: 451.5 + 3.13667 *
// 115.134 = 812.637. The log-Pearson flood does this on base 10 logarithms: 2.66461 + 2.75391 *
// 0.134473 = 3.03494, and 10 to that power is 1083.77.
const SolveCase FLOOD_FREQUENCY[] = {
    {"weibull_plotting_positions", R"({"peaks": [420, 380, 510, 290, 640]})", "SOLVED",
     {{"ranked", "[640.0,510.0,420.0,380.0,290.0]"},
      {"T", "[6.0,3.0,2.0,1.5,1.2]"},
      {"P", "[0.166666666667,0.333333333333,0.5,0.666666666667,0.833333333333]"}}},
    // Ties keep one rank each; zero and negative values are ranked too.
    {"weibull_plotting_positions", R"({"peaks": [5, 5]})", "SOLVED",
     {{"ranked", "[5.0,5.0]"}, {"T", "[3.0,1.5]"}, {"P", "[0.333333333333,0.666666666667]"}}},
    {"weibull_plotting_positions", R"({"peaks": [0, -3, 2]})", "SOLVED", {{"ranked", "[2.0,0.0,-3.0]"}}},
    {"gumbel_design_flood", GUMBEL, "SOLVED",
     {{"Q_T", "812.637120024"}, {"K_T", "3.13666842977"}, {"mean", "451.5"}, {"std", "115.133979925"}}},
    {"gumbel_design_flood",
     R"({"peaks": [1200, 980, 1450, 1100, 860, 1600, 1320, 1010, 940, 1250, 1380, 1150], "T": 50})", "SOLVED",
     {{"Q_T", "1766.24691075"}, {"K_T", "2.59227588266"}, {"mean", "1186.66666667"}, {"std", "223.579692253"}}},
    // Below T = 2.3276 the flood lies under the mean.
    {"gumbel_design_flood", inputs_with(GUMBEL, R"({"T": 2})"), "SOLVED",
     {{"Q_T", "432.585299796"}, {"K_T", "-0.164284255757"}}},
    {"gumbel_design_flood", inputs_with(GUMBEL, R"({"T": 1})"), "INVALID_INPUT",
     {{"message", "Gumbel (EV1) design flood: the return period must exceed 1 year."}}},
    // T / (T - 1) rounds to 1.0: the outer logarithm is refused.
    {"gumbel_design_flood", inputs_with(GUMBEL, R"({"T": 1e16})"), "INVALID_INPUT",
     {{"message", "Gumbel (EV1) design flood: the return period is too large to compute (T must stay below about "
                  "9e15 years)."}}},
    {"gumbel_design_flood", inputs_with(GUMBEL, R"({"peaks": [300, 300, 300, 300, 300]})"), "INVALID_INPUT",
     {{"message", "Gumbel (EV1) design flood: the annual maxima must not all be equal."}}},
    {"gumbel_design_flood", inputs_with(GUMBEL, R"({"peaks": [420, 380, 0, 290, 640]})"), "INVALID_INPUT",
     {{"message", "Gumbel (EV1) design flood: every entry of peaks must be positive."}}},
    // Through solve a short list is refused by the declared minimum first.
    {"gumbel_design_flood", inputs_with(GUMBEL, R"({"peaks": [420, 380, 510, 290]})"), "INVALID_INPUT",
     {{"message", "peaks: needs at least 5 entries, got 4."}}},
    {"log_pearson_iii_design_flood", LOG_PEARSON, "SOLVED",
     {{"Q_T", "1083.77060547"},
      {"K_T", "2.75390768385"},
      {"mean_log", "2.66461076821"},
      {"std_log", "0.134473134908"},
      {"skew", "0.598210843972"}}},
    {"log_pearson_iii_design_flood",
     R"({"peaks": [1200, 980, 1450, 1100, 860, 1600, 1320, 1010, 940, 1250, 1380, 1150, 2400, 1050], "T": 50})",
     "SOLVED",
     {{"Q_T", "2446.88722986"},
      {"K_T", "2.65404891292"},
      {"mean_log", "3.08633550587"},
      {"std_log", "0.113893322411"},
      {"skew", "1.26855684609"}}},
    // Logarithms 1 to 10 have no skew: K is the normal quantile.
    {"log_pearson_iii_design_flood", R"({"peaks": [10, 100, 1000, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10], "T": 100})",
     "SOLVED",
     {{"Q_T", "3494362568730.0"},
      {"K_T", "2.32634787404"},
      {"mean_log", "5.5"},
      {"std_log", "3.0276503541"},
      {"skew", "0.0"}}},
    // A negative skew reflects the gamma: K falls below the normal quantile.
    {"log_pearson_iii_design_flood", R"({"peaks": [950, 960, 940, 955, 945, 965, 935, 950, 958, 100], "T": 100})",
     "SOLVED", {{"Q_T", "1191.24803662"}, {"K_T", "0.632661531874"}, {"skew", "-3.16118895625"}}},
    {"log_pearson_iii_design_flood", inputs_with(LOG_PEARSON, R"({"T": 1.00005})"), "INVALID_INPUT",
     {{"message", "Log-Pearson type III design flood: the return period must exceed 1.0001 years."}}},
    {"log_pearson_iii_design_flood", inputs_with(LOG_PEARSON, R"({"T": 1e17})"), "INVALID_INPUT",
     {{"message", "Log-Pearson type III design flood: the return period is too large to compute (T must stay below "
                  "about 1.8e16 years)."}}},
};

// The refusal rows hold the whole message, title included, so a reworded rule fails here as well
// as a changed number.
TEST(ProceduresHydrology, FloodFrequency) { expect_solves(FLOOD_FREQUENCY); }

// The Pearson III frequency factor against 40-digit values (mpmath; for
// shapes above 1e6 the uniform expansion at 40 digits), by skew and return
// period, p = 1 - 1/T as the procedure forms it.
const struct {
  // The skew. Each size from 1e-12 to 3 stands in the table with both signs, because a negative
  // skew is worked from the other tail. The gamma shape behind it is 4 / g^2: 1 at a skew of 2,
  // and 4e6 at 0.001, so the small skews are the ones that reach very large shapes.
  double g;
  // The return period in years, 100 or 10000; the test turns it into the yearly chance of
  // exceedance, 0.01 or 0.0001.
  double T;
  // The expected factor. Two entries can be checked by hand: at skew 2 the distribution is
  // exponential, so K = ln(100) - 1 = 3.60517 for T = 100. At skew -2 it is 1 + ln(0.99) =
  // 0.98995, close under the upper bound 2/|g| = 1 that a negative skew sets.
  double K;
} PEARSON3_FACTORS[] = {
    {1e-12, 100.0, 2.3263478740415760834},
    {-1e-12, 100.0, 2.3263478740401054519},
    {1e-05, 100.0, 2.326355227195660226},
    {-1e-05, 100.0, 2.3263405208808900787},
    {1.7e-05, 100.0, 2.3263603744009807102},
    {-1.7e-05, 100.0, 2.3263353736658715687},
    {5e-05, 100.0, 2.3263846397636237212},
    {-5e-05, 100.0, 2.3263111081897770497},
    {0.001, 100.0, 2.3270831641062649109},
    {-0.001, 100.0, 2.3256125326631199685},
    {0.01, 100.0, 2.3336984489194016433},
    {-0.01, 100.0, 2.3189921680226562835},
    {0.1, 100.0, 2.3996063914379085337},
    {-0.1, 100.0, 2.2525771436557364201},
    {0.5, 100.0, 2.6857214795294199431},
    {-0.5, 100.0, 1.9547230565417748204},
    {1, 100.0, 3.0225587574158076876},
    {-1, 100.0, 1.5883756568273073127},
    {2, 100.0, 3.6051701859880904799},
    {-2, 100.0, 0.98994966414649854984},
    {3, 100.0, 4.0513765800423524174},
    {-3, 100.0, 0.66663056501722181758},
    {1e-12, 10000.0, 3.7190164854578469007},
    {-1e-12, 10000.0, 3.7190164854535698728},
    {1e-05, 10000.0, 3.7190378706127157383},
    {-1e-05, 10000.0, 3.718995100333985636},
    {1.7e-05, 10000.0, 3.7190528402436148973},
    {-1.7e-05, 10000.0, 3.7189801307697743725},
    {5e-05, 10000.0, 3.7191234115935790288},
    {-5e-05, 10000.0, 3.7189095601999527656},
    {0.001, 10000.0, 3.7211551757142204509},
    {-0.001, 10000.0, 3.716878148043262302},
    {0.01, 10000.0, 3.7404191663734497966},
    {-0.01, 10000.0, 3.6976490897162285946},
    {0.1, 10000.0, 3.9345339180676518076},
    {-0.1, 10000.0, 3.5070332822152087384},
    {0.5, 10000.0, 4.821405946917857025},
    {-0.5, 10000.0, 2.7083568630695381006},
    {1, 10000.0, 5.9569070003156466539},
    {-1, 10000.0, 1.8841015524135943576},
    {2, 10000.0, 8.2103403719762928702},
    {-2, 10000.0, 0.99989999499966665268},
    {3, 10000.0, 10.354181010713886239},
    {-3, 10000.0, 0.66666666552505129275},
};

TEST(ProceduresHydrology, Pearson3FrequencyFactorAtEverySkew) {
  for (const auto& c : PEARSON3_FACTORS) {
    // The second argument is the chance of exceedance 1/T, not 1 - 1/T. It is divided as a Pv, so
    // the function gets the quotient in the arithmetic it works in itself.
    const Pv K = civil::pearson3_frequency_factor(Pv(c.g), 1 / Pv(c.T));
    // The assertion must come first, since the next line dereferences as_double().
    ASSERT_TRUE(K.ok()) << c.g << " " << c.T;
    // The tolerance is relative, about 2.3e-11 at K = 2.326. It can be scaled by c.K without an
    // absolute value only because every factor in the table is positive; a row with a negative K
    // would need one.
    EXPECT_NEAR(*K.as_double(), c.K, 1e-11 * c.K) << c.g << " " << c.T;
  }
  // A zero skew takes the normal quantile itself.
  EXPECT_EQ(repr(civil::pearson3_frequency_factor(Pv(0.0), 1 / Pv(100.0))),
            repr(-civil::normal_inv_cdf(1 / Pv(100.0))));
}

// One message serves both ends of the range: the rows below reach it with n = 0 and with n = 1001.
const char* const DESIGN_LIFE_RULE =
    "Risk of exceedance over a design life: the design life must be a whole number of years, 1 to 1000.";
// Shared by the rows with R = 0 and R = 1.5. The end point 0 is refused along with values outside
// the range.
const char* const RISK_RULE =
    "Return period for an acceptable risk over a design life: the acceptable risk must be a fraction between 0 and 1.";

const SolveCase RISK[] = {
    {"flood_exceedance_risk", R"({"T": 100, "n": 50})", "SOLVED",
     {{"risk", "0.394993932862"}, {"p_annual", "0.01"}, {"p_none", "0.605006067138"}}},
    {"flood_exceedance_risk", R"({"T": 25, "n": 10})", "SOLVED",
     {{"risk", "0.335167364008"}, {"p_annual", "0.04"}, {"p_none", "0.664832635992"}}},
    // p_none = (1/3)^1000 lies below the smallest double.
    {"flood_exceedance_risk", R"({"T": 1.5, "n": 1000})", "SOLVED", {{"risk", "1.0"}, {"p_none", "0.0"}}},
    // T is refused before the design life is looked at.
    {"flood_exceedance_risk", R"({"T": 0.5, "n": 0})", "INVALID_INPUT",
     {{"message", "Risk of exceedance over a design life: the return period must exceed 1 year."}}},
    {"flood_exceedance_risk", R"({"T": 100, "n": 0})", "INVALID_INPUT", {{"message", DESIGN_LIFE_RULE}}},
    {"flood_exceedance_risk", R"({"T": 100, "n": 1001})", "INVALID_INPUT", {{"message", DESIGN_LIFE_RULE}}},
    {"design_return_period_for_risk", R"({"R": 0.1, "n": 50})", "SOLVED",
     {{"T", "475.061254652"}, {"p_annual", "0.00210499170414"}}},
    {"design_return_period_for_risk", R"({"R": 0.05, "n": 25})", "SOLVED",
     {{"T", "487.893314633"}, {"p_annual", "0.00204962841262"}}},
    {"design_return_period_for_risk", R"({"R": 0.5, "n": 1})", "SOLVED", {{"T", "2.0"}, {"p_annual", "0.5"}}},
    {"design_return_period_for_risk", R"({"R": 0, "n": 10})", "INVALID_INPUT", {{"message", RISK_RULE}}},
    {"design_return_period_for_risk", R"({"R": 1.5, "n": 10})", "INVALID_INPUT", {{"message", RISK_RULE}}},
    // (1 - R)^(1/n) rounds to 1.0: the division by zero gives no answer.
    {"design_return_period_for_risk", R"({"R": 1e-14, "n": 1000})", "INVALID_INPUT",
     {{"message", "Return period for an acceptable risk over a design life: the acceptable risk is too small for this "
                  "design life (R must exceed about 1.2e-16 n)."}}},
};

// The row with both T and n out of range fixes the order of the checks; swapping them in the
// procedure changes the message and fails the test.
TEST(ProceduresHydrology, ExceedanceRisk) { expect_solves(RISK); }

// Worked in metres and seconds: 0.6 * (0.05 / 3600) * 200000 = 1.66667 m^3/s, and Q_Ls is a
// thousand times that. The area rows sit on either side of the limit: 8000000 m^2 is exactly 800
// ha and is solved, 100 m^2 more is refused.
const char* const RATIONAL = R"({"C": 0.6, "i": "50 mm/h", "A": "200000 m^2"})";
// S = 25400 / 80 - 254 = 63.5 mm and Ia = 0.2 * S = 12.7 mm, so Q = (100 - 12.7)^2 / (100 - 12.7 +
// 63.5) = 50.539 mm. The ratio 0.2 applies because lam is left out; a row below sets it to 0.05.
// The output C is Q / P.
const char* const CURVE_NUMBER = R"({"P": "100 mm", "CN": 80})";
// Depths in mm for six intervals of an hour, 47 mm in all. The three largest give a loss of (18 +
// 12 + 9 - 20) / 3 = 6.3333 mm, which lies under 9 and above 4, so exactly these three contribute.
// Taking two or four intervals would break that condition.
const char* const STORM = R"({"rain": [4, 9, 18, 12, 3, 1], "dt": "3600 s", "R": "20 mm"})";
// Both bounds are strict. The runoff of 47 mm equals the whole rainfall of STORM and is refused; a
// storm without rain ends in the same message, since no positive runoff is less than zero.
const char* const STORM_RULE =
    "Phi-index of a storm: the runoff depth must be positive and less than the total rainfall.";

// phi is a rate in mm/h while the rain is a depth per interval, so dt matters. With half-hour
// intervals the loss is (12 + 7.5 - 9) / 2 = 5.25 mm each, reported as 10.5 mm/h; with ten minutes
// a loss of 4 mm becomes 24 mm/h. The excess list stays in mm and keeps the order of the rain,
// zeros included. For the curve number, the row with a negative P and a CN of 120 shows that the
// depth is checked first.
const SolveCase RUNOFF[] = {
    {"rational_method_peak_runoff", RATIONAL, "SOLVED", {{"Q", "1.66666666667"}, {"Q_Ls", "1666.66666667"}}},
    {"rational_method_peak_runoff", inputs_with(RATIONAL, R"({"C": 1, "A": "8000000 m^2"})"), "SOLVED",
     {{"Q", "111.111111111"}}},
    {"rational_method_peak_runoff", inputs_with(RATIONAL, R"({"C": 0})"), "INVALID_INPUT",
     {{"message", "Peak runoff by the rational method: the runoff coefficient must lie in (0, 1]."}}},
    {"rational_method_peak_runoff", inputs_with(RATIONAL, R"({"C": 1.5})"), "INVALID_INPUT",
     {{"message", "Peak runoff by the rational method: the runoff coefficient must lie in (0, 1]."}}},
    {"rational_method_peak_runoff", inputs_with(RATIONAL, R"({"A": "8000100 m^2"})"), "INVALID_INPUT",
     {{"message",
       "Peak runoff by the rational method: the rational method is for small catchments (at most 800 ha here)."}}},
    {"kirpich_time_of_concentration", R"({"L": "1500 m", "S": 0.02})", "SOLVED",
     {{"tc", "1469.76551371"}, {"tc_min", "24.4960918952"}, {"tc_h", "0.408268198253"}}},
    {"kirpich_time_of_concentration", R"({"L": "100000 m", "S": 1})", "SOLVED", {{"tc_min", "137.848829073"}}},
    {"kirpich_time_of_concentration", R"({"L": "1500 m", "S": 1.01})", "INVALID_INPUT",
     {{"message", "Time of concentration by the Kirpich formula: the slope must be at most 1 (m/m)."}}},
    {"kirpich_time_of_concentration", R"({"L": "1500 m", "S": -0.02})", "INVALID_INPUT",
     {{"message", "Time of concentration by the Kirpich formula: S must be positive."}}},
    {"scs_curve_number_runoff", CURVE_NUMBER, "SOLVED",
     {{"Q", "50.5390583554"}, {"S", "63.5"}, {"Ia", "12.7"}, {"C", "0.505390583554"}}},
    {"scs_curve_number_runoff", R"({"P": "60 mm", "CN": 70, "lam": 0.05})", "SOLVED",
     {{"Q", "18.2143306733"}, {"S", "108.857142857"}, {"Ia", "5.44285714286"}, {"C", "0.303572177888"}}},
    {"scs_curve_number_runoff", inputs_with(CURVE_NUMBER, R"({"CN": 100})"), "SOLVED",
     {{"Q", "100.0"}, {"S", "0.0"}, {"Ia", "0.0"}, {"C", "1.0"}}},
    // Below the initial abstraction nothing runs off.
    {"scs_curve_number_runoff", inputs_with(CURVE_NUMBER, R"({"P": "10 mm"})"), "SOLVED",
     {{"Q", "0.0"}, {"S", "63.5"}, {"Ia", "12.7"}, {"C", "0.0"}}},
    {"scs_curve_number_runoff", inputs_with(CURVE_NUMBER, R"({"P": "0 m"})"), "SOLVED", {{"Q", "0.0"}, {"C", "0.0"}}},
    {"scs_curve_number_runoff", inputs_with(CURVE_NUMBER, R"({"CN": 120})"), "INVALID_INPUT",
     {{"message", "SCS curve-number runoff depth: the curve number must lie between 30 and 100."}}},
    {"scs_curve_number_runoff", inputs_with(CURVE_NUMBER, R"({"lam": 0.31})"), "INVALID_INPUT",
     {{"message", "SCS curve-number runoff depth: the initial-abstraction ratio must lie between 0 and 0.3."}}},
    {"scs_curve_number_runoff", inputs_with(CURVE_NUMBER, R"({"P": "-1 mm", "CN": 120})"), "INVALID_INPUT",
     {{"message", "SCS curve-number runoff depth: the rainfall depth must be zero or positive."}}},
    {"phi_index", STORM, "SOLVED",
     {{"phi", "6.33333333333"},
      {"excess", "[0.0,2.66666666667,11.6666666667,5.66666666667,0.0,0.0]"},
      {"contributing", "3"}}},
    {"phi_index", inputs_with(STORM, R"({"R": "0.02 mm"})"), "SOLVED",
     {{"phi", "17.98"}, {"excess", "[0.0,0.0,0.02,0.0,0.0,0.0]"}, {"contributing", "1"}}},
    {"phi_index", R"({"rain": [2.5, 7.5, 12, 5, 1.5], "dt": "1800 s", "R": "9 mm"})", "SOLVED",
     {{"phi", "10.5"}, {"excess", "[0.0,2.25,6.75,0.0,0.0]"}, {"contributing", "2"}}},
    // Equal depths: only k = 3 is consistent.
    {"phi_index", R"({"rain": [10, 10, 10], "dt": "3600 s", "R": "15 mm"})", "SOLVED",
     {{"phi", "5.0"}, {"excess", "[5.0,5.0,5.0]"}, {"contributing", "3"}}},
    // The loss equals the third depth, whose excess is exactly zero.
    {"phi_index", R"({"rain": [6, 6, 2], "dt": "3600 s", "R": "8 mm"})", "SOLVED",
     {{"phi", "2.0"}, {"excess", "[4.0,4.0,0.0]"}, {"contributing", "2"}}},
    {"phi_index", R"({"rain": [0, 0, 7, 0], "dt": "600 s", "R": "3 mm"})", "SOLVED",
     {{"phi", "24.0"}, {"excess", "[0.0,0.0,3.0,0.0]"}, {"contributing", "1"}}},
    // An excess under the chop threshold would leave no interval carrying
    // the runoff: refused, as at R = 20 mm beside depths of 1e308.
    {"phi_index", R"({"rain": [10], "dt": "3600 s", "R": "1e-12 mm"})", "INVALID_INPUT",
     {{"message", "Phi-index of a storm: the runoff depth is too small against the rainfall depths to resolve (keep "
                  "it above about 1e-12 of the largest depth)."}}},
    {"phi_index", inputs_with(STORM, R"({"R": "47 mm"})"), "INVALID_INPUT", {{"message", STORM_RULE}}},
    {"phi_index", inputs_with(STORM, R"({"rain": [0, 0], "R": "1 mm"})"), "INVALID_INPUT", {{"message", STORM_RULE}}},
    {"phi_index", inputs_with(STORM, R"({"rain": [4, -9]})"), "INVALID_INPUT",
     {{"message", "Phi-index of a storm: every entry of rainfall must be zero or positive."}}},
    {"phi_index", inputs_with(STORM, R"({"dt": "0 s"})"), "INVALID_INPUT",
     {{"message", "Phi-index of a storm: dt must be positive."}}},
};

// The Kirpich rows tie the three outputs together: 24.4961 minutes are 1469.77 seconds and
// 0.408268 hours. A slope of exactly 1 is still solved and 1.01 is refused.
TEST(ProceduresHydrology, RunoffAndLosses) { expect_solves(RUNOFF); }

// Depths of kind length arrive in metres and are worked in millimetres:
// every unit of a depth gives the textbook answer.
const SolveCase DEPTHS_IN_ANY_UNIT[] = {
    {"scs_curve_number_runoff", R"({"P": "100 mm", "CN": 80})", "SOLVED",
     {{"Q", "50.5390583554"}, {"S", "63.5"}, {"Ia", "12.7"}, {"C", "0.505390583554"}}},
    {"scs_curve_number_runoff", R"({"P": "0.1 m", "CN": 80})", "SOLVED", {{"Q", "50.5390583554"}}},
    {"scs_curve_number_runoff", R"({"P": "10 cm", "CN": 80})", "SOLVED", {{"Q", "50.5390583554"}}},
    {"scs_curve_number_runoff", R"({"P": 0.1, "CN": 80})", "SOLVED", {{"Q", "50.5390583554"}}},
    {"phi_index", R"({"rain": [4, 9, 18, 12, 3, 1], "dt": "1 h", "R": "20 mm"})", "SOLVED",
     {{"phi", "6.33333333333"}, {"contributing", "3"}}},
    {"phi_index", R"({"rain": [4, 9, 18, 12, 3, 1], "dt": "1 h", "R": "0.02 m"})", "SOLVED",
     {{"phi", "6.33333333333"}, {"contributing", "3"}}},
    {"phi_index", R"({"rain": [4, 9, 18, 12, 3, 1], "dt": "1 h", "R": "2 cm"})", "SOLVED",
     {{"phi", "6.33333333333"}, {"contributing", "3"}}},
};

// A depth without a unit is taken in metres, so the bare 0.1 must match 100 mm. Read as 0.1 mm it
// would lie below the initial abstraction of 12.7 mm and give no runoff at all.
TEST(ProceduresHydrology, DepthsInAnyUnit) { expect_solves(DEPTHS_IN_ANY_UNIT); }

// Here 2 K X = 17280 s, 2 K (1 - X) = 69120 s and the common divisor is 69120 + 21600 = 90720 s.
// That gives C0 = 4320 / 90720 = 0.047619, C1 = 38880 / 90720 = 0.428571 and C2 = 47520 / 90720 =
// 0.523810, which add up to 1. The row that sets dt to 108000 s passes 69120 s and turns C2
// negative.
const char* const ROUTING =
    R"({"inflow": [10, 30, 68, 50, 40, 31, 23, 15, 10], "K": "43200 s", "X": 0.2, "dt": "21600 s"})";

// A convolution of n excess periods with m ordinates has n + m - 1 ordinates: 3 and 7 give 9. Its
// third is 1.5 * 30 + 2.5 * 10 + 1 * 0 = 70. The base flow is added to total but not to DRO, and
// peak_period counts from 1. The derivation turns this round, so 9 runoff ordinates and 3 periods
// give back 7. Its rms divides by the number of runoff ordinates: for [1, 2, 3] the squared
// misfits sum to 0.428571, and the root of a third of that is 0.377964.
const SolveCase HYDROGRAPHS[] = {
    {"unit_hydrograph_convolution", R"({"excess": [1.5, 2.5, 1.0], "uh": [0, 10, 30, 22, 12, 5, 0]})", "SOLVED",
     {{"DRO", "[0.0,15.0,70.0,118.0,103.0,59.5,24.5,5.0,0.0]"},
      {"total", "[0.0,15.0,70.0,118.0,103.0,59.5,24.5,5.0,0.0]"},
      {"peak", "118.0"},
      {"peak_period", "4"}}},
    {"unit_hydrograph_convolution", R"({"excess": [2, 0.8], "uh": [5, 25, 40, 28, 15, 6], "baseflow": "10 m^3/s"})",
     "SOLVED",
     {{"DRO", "[10.0,54.0,100.0,88.0,52.4,24.0,4.8]"},
      {"total", "[20.0,64.0,110.0,98.0,62.4,34.0,14.8]"},
      {"peak", "110.0"},
      {"peak_period", "3"}}},
    // Of equal largest ordinates the first is the peak.
    {"unit_hydrograph_convolution", R"({"excess": [1], "uh": [5, 5]})", "SOLVED", {{"peak_period", "1"}}},
    {"unit_hydrograph_convolution", R"({"excess": [2], "uh": [0, 0, 0], "baseflow": "3 m^3/s"})", "SOLVED",
     {{"DRO", "[0.0,0.0,0.0]"}, {"total", "[3.0,3.0,3.0]"}, {"peak", "3.0"}, {"peak_period", "1"}}},
    {"unit_hydrograph_convolution", R"({"excess": [1], "uh": [5, -5]})", "INVALID_INPUT",
     {{"message",
       "Direct runoff hydrograph by unit-hydrograph convolution: every entry of uh must be zero or positive."}}},
    // A convolved runoff is inverted exactly; the residues are chopped.
    {"unit_hydrograph_derivation", R"({"dro": [0, 15, 70, 118, 103, 59.5, 24.5, 5, 0], "excess": [1.5, 2.5, 1]})",
     "SOLVED", {{"uh", "[0.0,10.0,30.0,22.0,12.0,5.0,0.0]"}, {"rms_residual", "0.0"}, {"peak", "30.0"}}},
    // The first ordinate stays negative: no clipping.
    {"unit_hydrograph_derivation", R"({"dro": [0, 15, 61, 77, 52, 29, 11, 3], "excess": [1.5, 2.0]})", "SOLVED",
     {{"uh", "[-0.502834815065,11.0475725314,25.6537253747,17.3404996047,11.3869004489,4.27012446017,1.55034025912]"},
      {"rms_residual", "0.4011393048"},
      {"peak", "25.6537253747"}}},
    {"unit_hydrograph_derivation", R"({"dro": [2, 20, 70, 105, 85, 50, 25, 9, 2], "excess": [1, 2.5, 0.8]})",
     "SOLVED",
     {{"uh", "[1.69772696982,15.8984865275,28.8271810427,20.2485690516,11.2920123639,5.60453828918,1.88161822656]"},
      {"rms_residual", "0.212071972897"},
      {"peak", "28.8271810427"}}},
    {"unit_hydrograph_derivation", R"({"dro": [1, 2, 3], "excess": [1, 2]})", "SOLVED",
     {{"uh", "[0.428571428571,1.42857142857]"}, {"rms_residual", "0.377964473009"}}},
    {"unit_hydrograph_derivation", R"({"dro": [0, 0, 0], "excess": [1, 2]})", "SOLVED",
     {{"uh", "[0.0,0.0]"}, {"rms_residual", "0.0"}, {"peak", "0.0"}}},
    {"unit_hydrograph_derivation", R"({"dro": [1, 2], "excess": [1, 2]})", "INVALID_INPUT",
     {{"message", "Unit hydrograph from a storm by least-squares deconvolution: the runoff hydrograph must have at "
                  "least n + 1 ordinates for n excess periods."}}},
    {"unit_hydrograph_derivation", R"({"dro": [1, 2, 3], "excess": [0, 0]})", "INVALID_INPUT",
     {{"message",
       "Unit hydrograph from a storm by least-squares deconvolution: the excess rainfall must not be all zero."}}},
    {"muskingum_routing", ROUTING, "SOLVED",
     {{"outflow", "[10.0,10.9523809524,21.8321995465,42.959723572,45.8360456806,42.6284048803,36.7101168421,"
                  "29.8005373935,22.5145672061]"},
      {"C0", "0.047619047619"},
      {"C1", "0.428571428571"},
      {"C2", "0.52380952381"},
      {"peak_outflow", "45.8360456806"},
      {"attenuation", "22.1639543194"}}},
    // dt = 2 K X: C0 is exactly zero.
    {"muskingum_routing",
     R"({"inflow": [20, 80, 210, 240, 190, 130, 80, 45, 30, 22], "K": "28800 s", "X": 0.25, "dt": "14400 s"})",
     "SOLVED",
     {{"outflow", "[20.0,20.0,50.0,130.0,185.0,187.5,158.75,119.375,82.1875,56.09375]"},
      {"C0", "0.0"},
      {"peak_outflow", "187.5"},
      {"attenuation", "52.5"}}},
    // A given first outflow above the inflow peak: the attenuation goes negative.
    {"muskingum_routing", R"({"inflow": [10, 30, 68, 50], "K": "3600 s", "X": 0.5, "dt": "3600 s", "O1": "100 m^3/s"})",
     "SOLVED",
     {{"outflow", "[100.0,10.0,30.0,68.0]"}, {"C1", "1.0"}, {"peak_outflow", "100.0"}, {"attenuation", "-32.0"}}},
    {"muskingum_routing", inputs_with(ROUTING, R"({"dt": "108000 s"})"), "INVALID_INPUT",
     {{"message", "Muskingum flood routing: a routing coefficient is negative: choose 2 K X <= dt <= 2 K (1 - X)."}}},
    {"muskingum_routing", inputs_with(ROUTING, R"({"X": 0.5000001})"), "INVALID_INPUT",
     {{"message", "Muskingum flood routing: the weighting factor X must lie between 0 and 0.5."}}},
    {"muskingum_routing", inputs_with(ROUTING, R"({"K": "0 s", "dt": "0 s"})"), "INVALID_INPUT",
     {{"message", "Muskingum flood routing: K must be positive."}}},
};

// The routing starts from the first inflow unless O1 is given, then steps: 0.047619 * 30 +
// 0.428571 * 10 + 0.523810 * 10 = 10.9524. The attenuation is the inflow peak less the outflow
// peak, 68 - 45.836 = 22.164. In the row with X = 0.5 and dt = K, C0 and C2 are zero and C1 is 1,
// so after the given 100 the outflow is the inflow one step late.
TEST(ProceduresHydrology, HydrographsAndRouting) { expect_solves(HYDROGRAPHS); }

// The normal equations grow with the cube of the ordinates: 100 is the bound.
TEST(ProceduresHydrology, DerivationTakesAtMostAHundredOrdinates) {
  // Writes a JSON array of the asked length. The values cycle through 0 to 6, so they stay small
  // and are not all zero however long the list is.
  auto ordinates = [](int count) {
    std::string list = "[";
    // The separator goes before every entry but the first, because JSON allows no trailing comma.
    for (int i = 0; i < count; ++i) list += (i > 0 ? ", " : "") + std::to_string(i % 7);
    return list + "]";
  };
  // The largest list allowed: 100 runoff ordinates and two excess periods leave 99 unknowns to
  // solve for.
  const qv::Json largest = solve_request("unit_hydrograph_derivation", R"({"dro": )" + ordinates(100) + R"(, "excess": [1, 2]})");
  EXPECT_EQ(largest.find("outcome")->as_string(), "SOLVED");
  const qv::Json beyond = solve_request("unit_hydrograph_derivation", R"({"dro": )" + ordinates(101) + R"(, "excess": [1, 2]})");
  // The message starts with the name of the input and not with the title of the capability: the
  // declared maximum refuses the list, as the declared minimum does for the short list of peaks.
  EXPECT_EQ(beyond.find("message")->as_string(), "dro: allows at most 100 entries, got 101.");
}

// The decay constant is 4 per hour written per second. After one hour the rate is 10 + 65 * e^-4 =
// 11.1905 mm/h, and the depth is 10 * 1 + (65 / 4) * (1 - e^-4) = 25.9524 mm. The rows that give k
// as 4 1/h or 4 /h must therefore repeat this answer.
const char* const HORTON = R"({"f0": "75 mm/h", "fc": "10 mm/h", "k": 0.0011111111111111111, "t": "3600 s"})";
// The upper bound is strict and the lower one is not: fc equal to f0 is refused, while fc = 0 is
// solved and leaves only the decaying part, 75 * e^-4 = 1.37367 mm/h.
const char* const HORTON_RULE = "Horton infiltration rate and cumulative infiltration: need 0 <= fc < f0.";
// The depth stands on both sides of its equation, F = K t + s ln(1 + F / s) with s = psi * dtheta
// = 56.712 mm. The expected 32.4786 mm satisfies it: 6.8 + 56.712 * ln(1.57269) = 32.479. The rate
// then follows as 3.4 * (1 + 56.712 / 32.4786) = 9.3368 mm/h.
const char* const GREEN_AMPT = R"({"K": "3.4 mm/h", "psi": "166.8 mm", "dtheta": 0.34, "t": "7200 s"})";

// F and f come out in metres and seconds, with the same results in mm and mm/h beside them. The
// first Horton row gives its rates in m/s rounded to six digits, so its answers part from those of
// HORTON in the seventh digit; the two sets of expected values are not interchangeable. At t = 0
// the rate is f0 and the depth is zero, whereas Green-Ampt refuses a zero time.
const SolveCase INFILTRATION[] = {
    {"horton_infiltration", R"({"f0": "2.08333e-05 m/s", "fc": "2.77778e-06 m/s", "k": 0.00111111, "t": "3600 s"})",
     "SOLVED",
     {{"f", "3.10847970706e-6"}, {"F", "0.025952362216"}, {"f_mm_h", "11.1905269454"}, {"F_mm", "25.952362216"}}},
    {"horton_infiltration", HORTON, "SOLVED",
     {{"f", "3.10847681327e-6"}, {"F", "0.0259523708681"}, {"f_mm_h", "11.1905165278"}, {"F_mm", "25.9523708681"}}},
    {"horton_infiltration", inputs_with(HORTON, R"({"t": "0 s"})"), "SOLVED", {{"f_mm_h", "75.0"}, {"F", "0.0"}}},
    {"horton_infiltration", inputs_with(HORTON, R"({"fc": "0 mm/h"})"), "SOLVED",
     {{"f_mm_h", "1.37367291666"}, {"F_mm", "18.4065817708"}}},
    {"horton_infiltration", inputs_with(HORTON, R"({"f0": "10 mm/h", "fc": "75 mm/h"})"), "INVALID_INPUT",
     {{"message", HORTON_RULE}}},
    {"horton_infiltration", inputs_with(HORTON, R"({"fc": "75 mm/h"})"), "INVALID_INPUT", {{"message", HORTON_RULE}}},
    {"horton_infiltration", inputs_with(HORTON, R"({"fc": "-1 mm/h"})"), "INVALID_INPUT", {{"message", HORTON_RULE}}},
    {"horton_infiltration", inputs_with(HORTON, R"({"t": "-1 s"})"), "INVALID_INPUT",
     {{"message", "Horton infiltration rate and cumulative infiltration: the time must be zero or positive."}}},
    // k is a rate per time: per hour as readily as per second.
    {"horton_infiltration", inputs_with(HORTON, R"({"k": "4 1/h"})"), "SOLVED",
     {{"f_mm_h", "11.1905165278"}, {"F_mm", "25.9523708681"}}},
    {"horton_infiltration", inputs_with(HORTON, R"({"k": "4 /h"})"), "SOLVED",
     {{"f_mm_h", "11.1905165278"}, {"F_mm", "25.9523708681"}}},
    {"horton_infiltration", inputs_with(HORTON, R"({"k": "0.0011111111111111111 1/s"})"), "SOLVED",
     {{"f_mm_h", "11.1905165278"}, {"F_mm", "25.9523708681"}}},
    {"horton_infiltration", inputs_with(HORTON, R"({"k": "4 m"})"), "INVALID_INPUT",
     {{"message", "k is a first order rate constant: its unit must be like 1/s, not 'm'."}}},
    {"green_ampt_infiltration", R"({"K": "3.02778e-06 m/s", "psi": "0.1101 m", "dtheta": 0.247, "t": "3600 s"})",
     "SOLVED",
     {{"F", "0.0320967072936"}, {"f", "5.59313874577e-6"}, {"F_mm", "32.0967072936"}, {"f_mm_h", "20.1352994848"}}},
    {"green_ampt_infiltration", GREEN_AMPT, "SOLVED", {{"F_mm", "32.4786453565"}, {"f_mm_h", "9.33684859338"}}},
    {"green_ampt_infiltration", inputs_with(GREEN_AMPT, R"({"dtheta": 1})"), "INVALID_INPUT",
     {{"message", "Green-Ampt cumulative infiltration under ponding: the moisture deficit is a fraction below 1."}}},
    {"green_ampt_infiltration", inputs_with(GREEN_AMPT, R"({"dtheta": 0})"), "INVALID_INPUT",
     {{"message", "Green-Ampt cumulative infiltration under ponding: dtheta must be positive."}}},
    {"green_ampt_infiltration", inputs_with(GREEN_AMPT, R"({"t": "0 s"})"), "INVALID_INPUT",
     {{"message", "Green-Ampt cumulative infiltration under ponding: t must be positive."}}},
};

// The rows with fc above f0, equal to it and below zero share one message, so a split of that rule
// into separate messages has to be followed in all three.
TEST(ProceduresHydrology, Infiltration) { expect_solves(INFILTRATION); }

// Three gauges in a square of side 10, listed anticlockwise. The cell areas add up to the 100 of
// the square, and the mean weighs each gauge by its share: 0.296651 * 45 + 0.325609 * 60 +
// 0.377740 * 38 = 47.240, a little under the plain mean of 47.667.
const char* const SQUARE_CATCHMENT =
    R"({"gx": [2, 8, 5], "gy": [2, 3, 9], "rain": [45, 60, 38], "bx": [0, 10, 10, 0], "by": [0, 0, 10, 10]})";

// The gauge at x = -5 faces one at x = 5, so their bisector is x = 0, the left side of the square:
// its cell shrinks to that side and has area 0, and its weight is 0 rather than an error. The
// number of gauges is taken from gx, so a short gy is the list named in the message. The boundary
// must not repeat its first corner at the end; the closing edge is implied.
const SolveCase THIESSEN[] = {
    {"thiessen_polygon_rainfall", SQUARE_CATCHMENT, "SOLVED",
     {{"mean", "47.2399519231"},
      {"areas", "[29.6650641026,32.5608974359,37.7740384615]"},
      {"weights", "[0.296650641026,0.325608974359,0.377740384615]"},
      {"arithmetic_mean", "47.6666666667"},
      {"catchment_area", "100.0"}}},
    // Listed clockwise: the same answer.
    {"thiessen_polygon_rainfall", inputs_with(SQUARE_CATCHMENT, R"({"bx": [0, 0, 10, 10], "by": [0, 10, 10, 0]})"),
     "SOLVED",
     {{"mean", "47.2399519231"},
      {"areas", "[29.6650641026,32.5608974359,37.7740384615]"},
      {"catchment_area", "100.0"}}},
    {"thiessen_polygon_rainfall",
     R"({"gx": [1, 6, 9, 4], "gy": [1, 2, 7, 8], "rain": [80, 95, 70, 110], )"
     R"("bx": [0, 12, 10, 2], "by": [0, 0, 10, 9]})",
     "SOLVED",
     {{"mean", "89.608935701"},
      {"areas", "[13.2277173913,34.1398538961,25.7055444555,21.926884257]"},
      {"arithmetic_mean", "88.75"},
      {"catchment_area", "95.0"}}},
    // A gauge outside keeps only a degenerate cell on the boundary.
    {"thiessen_polygon_rainfall", inputs_with(SQUARE_CATCHMENT, R"({"gx": [-5, 5], "gy": [5, 5], "rain": [10, 20]})"),
     "SOLVED", {{"mean", "20.0"}, {"areas", "[0.0,100.0]"}, {"weights", "[0.0,1.0]"}}},
    {"thiessen_polygon_rainfall", inputs_with(SQUARE_CATCHMENT, R"({"gx": [2, 2, 5], "gy": [2, 2, 9]})"),
     "INVALID_INPUT", {{"message", "Areal rainfall by Thiessen polygons: two gauges share a location."}}},
    {"thiessen_polygon_rainfall", inputs_with(SQUARE_CATCHMENT, R"({"gy": [2, 3]})"), "INVALID_INPUT",
     {{"message", "Areal rainfall by Thiessen polygons: gauge y must have 3 entries."}}},
    {"thiessen_polygon_rainfall", inputs_with(SQUARE_CATCHMENT, R"({"rain": [45, -60, 38]})"), "INVALID_INPUT",
     {{"message", "Areal rainfall by Thiessen polygons: every entry of rainfall must be zero or positive."}}},
    {"thiessen_polygon_rainfall", inputs_with(SQUARE_CATCHMENT, R"({"gx": [2], "gy": [2], "rain": [45]})"),
     "INVALID_INPUT", {{"message", "Areal rainfall by Thiessen polygons: give at least two gauges."}}},
    {"thiessen_polygon_rainfall",
     inputs_with(SQUARE_CATCHMENT, R"({"bx": [0, 10, 10, 0, 0], "by": [0, 0, 10, 10, 0]})"), "INVALID_INPUT",
     {{"message", "Areal rainfall by Thiessen polygons: the catchment boundary must be a simple polygon (no crossing "
                  "or repeated vertices)."}}},
    // Collinear vertices pass the simple-polygon test and enclose nothing.
    {"thiessen_polygon_rainfall", inputs_with(SQUARE_CATCHMENT, R"({"bx": [0, 5, 10], "by": [0, 5, 10]})"),
     "INVALID_INPUT", {{"message", "Areal rainfall by Thiessen polygons: the boundary encloses no area."}}},
};

TEST(ProceduresHydrology, ThiessenRainfall) { expect_solves(THIESSEN); }

// Both series add up to 175, so PBIAS is 0 and beta is 1 although single values differ. The
// squared errors sum to 62: RMSE = sqrt(62 / 6) = 3.21455, and NSE = 1 - 62 / 1354.83 = 0.954238,
// where 1354.83 is the squared spread of obs about its mean.
const char* const SERIES = R"({"obs": [12, 30, 55, 41, 22, 15], "sim": [10, 34, 50, 44, 20, 17]})";
// The totals differ here, 50.1 observed and 48.9 simulated. PBIAS = 100 * 1.2 / 50.1 = 2.3952,
// positive when the simulation falls short, and beta = 48.9 / 50.1 = 0.976048.
const char* const SECOND_SERIES =
    R"({"obs": [3.2, 4.1, 8.7, 15.2, 9.4, 5.5, 4], "sim": [3, 4.5, 7.9, 13.8, 10.1, 6, 3.6]})";

// Two rows can be checked by hand. A reversed series gives NSE = 1 - 8 / 2 = -3, so the efficiency
// has no floor at zero. A simulation of twice the observed values has r = 1, alpha = 2 and beta =
// 2, so KGE = 1 - sqrt(0 + 1 + 1) = -0.414214: perfect correlation alone does not give a good
// score. An observed total of zero is refused because PBIAS and beta divide by it.
const SolveCase MODEL_FIT[] = {
    {"nash_sutcliffe_efficiency", SERIES, "SOLVED",
     {{"NSE", "0.954237913643"}, {"RMSE", "3.21455025366"}, {"PBIAS", "0.0"}}},
    {"nash_sutcliffe_efficiency", SECOND_SERIES, "SOLVED",
     {{"NSE", "0.966307628265"}, {"RMSE", "0.72702918"}, {"PBIAS", "2.39520958084"}}},
    {"nash_sutcliffe_efficiency", R"({"obs": [1, 2, 3], "sim": [3, 2, 1]})", "SOLVED",
     {{"NSE", "-3.0"}, {"RMSE", "1.63299316186"}, {"PBIAS", "0.0"}}},
    // The float mean of three 0.1 leaves a spread of a few ulps: no variation.
    {"nash_sutcliffe_efficiency", R"({"obs": [0.1, 0.1, 0.1], "sim": [0.1, 0.1, 0.2]})", "INVALID_INPUT",
     {{"message", "Nash-Sutcliffe efficiency, RMSE and percent bias: the observed series must vary."}}},
    {"nash_sutcliffe_efficiency", R"({"obs": [5, 5, 5], "sim": [5, 6, 5]})", "INVALID_INPUT",
     {{"message", "Nash-Sutcliffe efficiency, RMSE and percent bias: the observed series must vary."}}},
    {"nash_sutcliffe_efficiency", R"({"obs": [-1, 0, 1], "sim": [1, 2, 3]})", "INVALID_INPUT",
     {{"message", "Nash-Sutcliffe efficiency, RMSE and percent bias: the observed total must not be zero."}}},
    {"nash_sutcliffe_efficiency", R"({"obs": [1, 2, 3], "sim": [1, 2, 3, 4]})", "INVALID_INPUT",
     {{"message", "Nash-Sutcliffe efficiency, RMSE and percent bias: simulated must have 3 entries."}}},
    {"kling_gupta_efficiency", SERIES, "SOLVED",
     {{"KGE", "0.962739163589"}, {"r", "0.976869955561"}, {"alpha", "0.970787485998"}, {"beta", "1.0"}}},
    {"kling_gupta_efficiency", SECOND_SERIES, "SOLVED",
     {{"KGE", "0.908454547122"}, {"r", "0.986748450849"}, {"alpha", "0.912642896716"}, {"beta", "0.976047904192"}}},
    {"kling_gupta_efficiency", R"({"obs": [1, 2, 3], "sim": [2, 4, 6]})", "SOLVED",
     {{"KGE", "-0.414213562373"}, {"r", "1.0"}, {"alpha", "2.0"}, {"beta", "2.0"}}},
    // A constant series whose float mean is inexact does not vary.
    {"kling_gupta_efficiency", R"({"obs": [0.3, 0.3, 0.3], "sim": [1, 2, 3]})", "INVALID_INPUT",
     {{"message", "Kling-Gupta efficiency: both series must vary."}}},
    {"kling_gupta_efficiency", R"({"obs": [1, 2, 3], "sim": [4, 4, 4]})", "INVALID_INPUT",
     {{"message", "Kling-Gupta efficiency: both series must vary."}}},
    {"kling_gupta_efficiency", R"({"obs": [-1, 0, 1], "sim": [1, 2, 3]})", "INVALID_INPUT",
     {{"message", "Kling-Gupta efficiency: the observed total must not be zero."}}},
};

TEST(ProceduresHydrology, ModelFit) { expect_solves(MODEL_FIT); }

// A constant series whose mean is not exact in binary keeps a spread of a
// few ulps: it does not vary, whichever capability reads it.
const SolveCase CONSTANT_SERIES[] = {
    {"nash_sutcliffe_efficiency", R"({"obs": [0.7, 0.7, 0.7], "sim": [1, 2, 3]})", "INVALID_INPUT",
     {{"message", "Nash-Sutcliffe efficiency, RMSE and percent bias: the observed series must vary."}}},
    {"kling_gupta_efficiency", R"({"obs": [0.1, 0.1, 0.1], "sim": [1, 2, 3]})", "INVALID_INPUT",
     {{"message", "Kling-Gupta efficiency: both series must vary."}}},
    {"kling_gupta_efficiency", R"({"obs": [1, 2, 3], "sim": [0.1, 0.1, 0.1]})", "INVALID_INPUT",
     {{"message", "Kling-Gupta efficiency: both series must vary."}}},
    {"gumbel_design_flood", R"({"peaks": [0.7, 0.7, 0.7, 0.7, 0.7, 0.7], "T": 100})", "INVALID_INPUT",
     {{"message", "Gumbel (EV1) design flood: the annual maxima must not all be equal."}}},
    {"log_pearson_iii_design_flood", R"({"peaks": [7, 7, 7, 7, 7, 7, 7, 7, 7, 7], "T": 100})", "INVALID_INPUT",
     {{"message", "Log-Pearson type III design flood: the annual maxima must not all be equal."}}},
    // A spread in the ninth digit still counts.
    {"nash_sutcliffe_efficiency", R"({"obs": [1, 1, 1.00000001], "sim": [1, 1, 1]})", "SOLVED", {}},
};

// The last row names no outputs, so only its outcome counts. It also shows that for the
// Nash-Sutcliffe efficiency the simulated series may be constant; only the observed one has to
// vary.
TEST(ProceduresHydrology, ConstantSeriesDoNotVary) { expect_solves(CONSTANT_SERIES); }

// Through solve the declared minimum length refuses a short list first; the
// procedures count for themselves too.
TEST(ProceduresHydrology, CountRulesOfTheProcedures) {
  // These helpers build inputs that are already coerced, which is what lets a short list get past
  // the declared minimum and reach the procedure.
  const auto vec = [](std::vector<double> v) { return CoercedValue::vector(std::move(v)); };
  // A whole number such as 100 becomes a real here, so each scalar reaches the procedure as a
  // real.
  const auto num = [](double x) { return CoercedValue::real(x); };
  struct Case {
    const char* key;
    TypedInputs inputs;
    // The bare rule. Messages that come back through solve carry the title of the capability in
    // front; straight from the dispatch they do not.
    const char* message;
  };
  // Each list is one entry short of what its procedure asks for: 1 of 2, 4 of 5, 9 of 10 or 2 of
  // 3. Where T is 1 the return period would be refused too, so the expected text shows which check
  // runs first.
  const Case cases[] = {
      {"weibull_plotting_positions", {{"peaks", vec({420})}}, "give at least two values"},
      {"gumbel_design_flood", {{"peaks", vec({1, 2, 3, 4})}, {"T", num(100)}}, "give at least five annual maxima"},
      // The count comes before T.
      {"gumbel_design_flood", {{"peaks", vec({1, 2, 3, 4})}, {"T", num(1)}}, "give at least five annual maxima"},
      {"log_pearson_iii_design_flood",
       {{"peaks", vec({1, 2, 3, 4, 5, 6, 7, 8, 9})}, {"T", num(1)}},
       "give at least ten annual maxima"},
      {"muskingum_routing",
       {{"inflow", vec({10})}, {"K", num(43200)}, {"X", num(0.2)}, {"dt", num(21600)}},
       "give at least two inflow ordinates"},
      {"nash_sutcliffe_efficiency", {{"obs", vec({1, 2})}, {"sim", vec({1, 2})}}, "give at least three pairs"},
      {"kling_gupta_efficiency", {{"obs", vec({1, 2})}, {"sim", vec({1, 2})}}, "give at least three pairs"},
  };
  for (const Case& c : cases) {
    qv::NativeResult out;
    civil::dispatch_native(out, c.key, c.inputs);
    // as_invalid() is read just below, so any other kind of result has to stop the test here. The
    // key is printed because the loop runs through several procedures.
    ASSERT_TRUE(out.is_invalid()) << c.key << ": " << c.message;
    EXPECT_EQ(out.as_invalid().message, c.message);
  }
}

// Newton from the Wilson-Hilferty start, and for a small shape deep in the
// lower tail the bisection after 60 unsettled rounds.
TEST(ProceduresHydrology, GammaQuantile) {
  struct Case {
    // The shape and the probability below the quantile. For shape 2 that probability is 1 - (1 +
    // w) * e^-w, which is 0.5 at w = 1.67835.
    double k, p;
    // The quantile as printed text. The smallest one follows from the leading term of the series,
    // w = (p * Gamma(k + 1))^(1/k) = (1e-6 * 0.897471)^(1/0.3) = 6.9727e-21.
    const char* w;
  };
  const Case cases[] = {
      {2.0, 0.5, "1.67834699002"},
      {5.0, 0.99, "11.6046255795"},
      {0.5, 0.01, "7.85439289549e-05"},
      {0.3, 1e-6, "6.97269909641e-21"},
  };
  // The result goes through clean before it is printed, so the texts hold rounded digits. The
  // value near 7e-21 must survive that step and not be cut to zero.
  for (const Case& c : cases) EXPECT_EQ(repr(civil::clean(civil::gamma_quantile(c.k, c.p))), c.w) << c.k << " " << c.p;
}

// The coordinates keep the kind they are given: pt(0, 0) holds Ints and pt(0.0, 0.0) Floats. The
// clipping checks below depend on this, because repr prints the two differently.
Pv pt(Pv x, Pv y) { return civil::tuple({x, y}); }

TEST(ProceduresHydrology, CatchmentGeometry) {
  // The sign of the cross product of the steps from the first point to the other two: (1, 0) and
  // (0, 1) give 1, a left turn. Swapping the last two points gives -1, and points on one line give
  // 0.
  EXPECT_EQ(repr(civil::orientation(pt(0, 0), pt(1, 0), pt(0, 1))), "1");
  EXPECT_EQ(repr(civil::orientation(pt(0, 0), pt(0, 1), pt(1, 0))), "-1");
  EXPECT_EQ(repr(civil::orientation(pt(0, 0), pt(1, 1), pt(3, 3))), "0");

  // One segment runs from p1 to p2, the other from p3 to p4.
  struct Crossing {
    Pv p1, p2, p3, p4;
    // The printed form of the answer, in Python's spelling with a capital letter.
    const char* meet;
  };
  // Any shared point counts as a crossing, even a single end point. The polygon test has to leave
  // out neighbouring edges for that reason, since they always share a corner.
  const Crossing crossings[] = {
      {pt(0, 0), pt(2, 2), pt(0, 2), pt(2, 0), "True"},  // the diagonals of a square
      {pt(0, 0), pt(2, 0), pt(1, 0), pt(1, 5), "True"},  // a T-shaped touch
      {pt(0, 0), pt(2, 0), pt(2, 0), pt(3, 4), "True"},  // a shared endpoint
      {pt(0, 0), pt(2, 0), pt(1, 0), pt(3, 0), "True"},  // collinear, overlapping
      {pt(0, 0), pt(1, 0), pt(2, 0), pt(3, 0), "False"},  // collinear with a gap
      {pt(0, 0), pt(2, 0), pt(0, 1), pt(2, 1), "False"},  // parallel
  };
  for (const Crossing& c : crossings) {
    EXPECT_EQ(repr(civil::segments_cross(c.p1, c.p2, c.p3, c.p4)), c.meet)
        << repr(c.p1) << repr(c.p2) << repr(c.p3) << repr(c.p4);
  }

  // Int corners, anticlockwise. The clipping checks use the same square, and there the Ints mark
  // which corners were carried over.
  const Pv square = civil::list({pt(0, 0), pt(10, 0), pt(10, 10), pt(0, 10)});
  struct Polygon {
    Pv points;
    const char* simple;
  };
  // With a repeated first corner, the edge down the left side and the bottom edge are no longer
  // neighbours yet still meet at (0, 0), so the polygon fails; the Float copy counts as the same
  // point. In the bow-tie the second and fourth edges cross at (5, 5). A triangle has only
  // neighbouring edges, so even three points on a line pass, and the zero area has to be caught
  // separately.
  const Polygon polygons[] = {
      {square, "True"},
      {civil::list({pt(0, 0), pt(10, 0), pt(0, 10), pt(10, 10)}), "False"},  // a bow-tie
      {civil::list({pt(0, 0), pt(10, 0), pt(10, 10), pt(0, 10), pt(0.0, 0.0)}), "False"},  // closed by a repeat
      {civil::list({pt(0, 0), pt(10, 0), pt(5, 0), pt(5, 5)}), "False"},  // a vertex on the first edge
      {civil::list({pt(0, 0), pt(5, 5), pt(10, 10)}), "True"},  // no pair to test
  };
  for (const Polygon& p : polygons) EXPECT_EQ(repr(civil::is_simple_polygon(p.points)), p.simple) << repr(p.points);

  // Kept corners are the given values; crossing points are new Floats.
  EXPECT_EQ(repr(civil::clip_half_plane(square, 1, 0, 5)), "[(0, 0), (5.0, 0.0), (5.0, 10.0), (0, 10)]");
  // Corners on the line stay and add no crossing point.
  EXPECT_EQ(repr(civil::clip_half_plane(square, 1, 1, 10)), "[(0, 0), (10, 0), (0, 10)]");
  // The arguments a, b, c keep the side where a x + b y <= c. No corner has x <= -1, so the
  // polygon comes back as an empty list and not as an error.
  EXPECT_EQ(repr(civil::clip_half_plane(square, 1, 0, -1)), "[]");
  // Every corner has x <= 20, so the square returns with its order and its Int coordinates
  // unchanged.
  EXPECT_EQ(repr(civil::clip_half_plane(square, 1, 0, 20)), repr(square));
  // An empty polygon stays empty, so a cell that has already been clipped away can be clipped
  // again.
  EXPECT_EQ(repr(civil::clip_half_plane(civil::list(std::vector<qv::PyValue>{}), 1, 0, 20)), "[]");
}

}  // namespace
