// Requests at the edges of what a user types: the units and notations the
// model's own questions use, and inputs so extreme that an output leaves the
// range of numbers.

#include <gtest/gtest.h>

#include <string>

#include "procedure_harness.hpp"
#include "qv/base/json.hpp"

namespace {

// Every unit or notation a worked question writes reads in a request too,
// and gives the answer of the plain SI number.
const SolveCase UNITS_OF_THE_QUESTIONS[] = {
    {"rational_method_peak_runoff", R"({"C": 0.6, "i": "50 mm/h", "A": "20 ha"})", "SOLVED",
     {{"Q", "1.66666666667"}, {"Q_Ls", "1666.66666667"}}},
    {"rational_method_peak_runoff", R"({"C": 0.6, "i": "50 mm/h", "A": "200000 m^2"})", "SOLVED",
     {{"Q", "1.66666666667"}, {"Q_Ls", "1666.66666667"}}},
    // An angle whose meaning says degrees: the degree sign, "deg", or any
    // angle unit, converted.
    {"infinite_slope_factor_of_safety",
     R"({"c": "5000 Pa", "phi": 30, "gam": "18000 N/m^3", "z": "3 m", "beta": 25})", "SOLVED",
     {{"FS", "1.47987373845"}}},
    {"infinite_slope_factor_of_safety",
     R"({"c": "5000 Pa", "phi": "30 deg", "gam": "18000 N/m^3", "z": "3 m", "beta": "25°"})", "SOLVED",
     {{"FS", "1.47987373845"}}},
    {"infinite_slope_factor_of_safety",
     R"({"c": "5000 Pa", "phi": "30 degrees", "gam": "18000 N/m^3", "z": "3 m", "beta": "25 °"})", "SOLVED",
     {{"FS", "1.47987373845"}}},
    {"infinite_slope_factor_of_safety",
     R"({"c": "5000 Pa", "phi": "0.5235987755982988 rad", "gam": "18000 N/m^3", "z": "3 m", "beta": 25})", "SOLVED",
     {{"FS", "1.47987373845"}}},
    // A percent input keeps the number; a fraction that a question may give
    // in percent is divided by 100.
    {"plasticity_liquidity_index", R"({"LL": "45 %", "PL": 22, "w": "30 %"})", "SOLVED",
     {{"PI", "23.0"}, {"LI", "0.347826086957"}}},
    {"design_return_period_for_risk", R"({"R": "10 %", "n": 50})", "SOLVED", {{"T", "475.061254652"}}},
    {"vertical_parabolic_curve",
     R"({"g1": "3 %", "g2": "-2 %", "L": "200 m", "PVI": "1500 m", "elev_PVI": "120 m", "x": "1450 m"})", "SOLVED",
     {{"elev", "118.1875"}}},
    // US customary units give the answer of the SI values: 500 gpm is 500 x
    // 0.003785411784/60 m^3/s, 12 in 0.3048 m, 1000 feet 304.8 m, 2 cfs 2 x
    // 0.3048^3 m^3/s, 100 psf 100 x 4.4482216152605/0.3048^2 Pa, 120 pcf
    // 120 x 4.4482216152605/0.3048^3 N/m^3, 80 acres 80 x 43560 x 0.3048^2 m^2.
    {"hazen_williams_head_loss", R"({"Q": "500 gpm", "D": "12 in", "L": "1000 feet", "C": 120})", "SOLVED",
     {{"hf", "0.248194191679"}}},
    {"hazen_williams_head_loss", R"({"Q": "0.0315450982 m^3/s", "D": "0.3048 m", "L": "304.8 m", "C": 120})",
     "SOLVED", {{"hf", "0.248194191679"}}},
    {"critical_depth_rectangular", R"({"Q": "2 cfs", "b": "3 ft"})", "SOLVED", {{"yc", "0.0731255998668"}}},
    {"critical_depth_rectangular", R"({"Q": "0.056633693184 m^3/s", "b": "0.9144 m"})", "SOLVED",
     {{"yc", "0.0731255998668"}}},
    {"infinite_slope_factor_of_safety",
     R"({"c": "100 psf", "phi": 30, "gam": "120 pcf", "z": "10 ft", "beta": 25})", "SOLVED", {{"FS", "1.45569952939"}}},
    {"infinite_slope_factor_of_safety",
     R"({"c": "4788.025898033585 Pa", "phi": 30, "gam": "18850.495661549547 N/m^3", "z": "3.048 m", "beta": 25})",
     "SOLVED", {{"FS", "1.45569952939"}}},
    {"rational_method_peak_runoff", R"({"C": 0.6, "i": "50 mm/h", "A": "80 acres"})", "SOLVED",
     {{"Q", "2.6979042816"}}},
    // A unit the table lacks is named, with units of the kind the input takes.
    {"critical_depth_rectangular", R"({"Q": "2 furlong", "b": "3 ft"})", "INVALID_INPUT",
     {{"message", "cannot read Q='2 furlong': 'furlong' is not a unit of flow rate here; e.g. m^3/s, L/s, cfs, gpm."}}},
    // Units stay refused where the meaning names none.
    {"infinite_slope_factor_of_safety",
     R"({"c": "5000 Pa", "phi": "30 %", "gam": "18000 N/m^3", "z": "3 m", "beta": 25})", "INVALID_INPUT",
     {{"message", "phi='30 %' is not a number."}}},
    {"plasticity_liquidity_index", R"({"LL": "45 deg", "PL": 22})", "INVALID_INPUT",
     {{"message", "LL='45 deg' is not a number."}}},
};

TEST(ProceduresInputsAndRanges, UnitsOfTheQuestions) { expect_solves(UNITS_OF_THE_QUESTIONS); }

#define BEYOND " comes out beyond the largest number this program can hold with these inputs; check that they lie in a sensible range."

// An output that overflows is refused with its name instead of coming back
// as null in a solved answer.
const SolveCase OUTPUTS_BEYOND_THE_RANGE[] = {
    {"rational_method_peak_runoff", R"({"C": 0.6, "i": "1e300 m/s", "A": "8000000 m^2"})", "INVALID_INPUT",
     {{"message", "Peak runoff by the rational method: Q_Ls" BEYOND}}},
    {"horizontal_circular_curve", R"({"R": "1e308 m", "Delta": 40, "PI": "1250 m"})", "INVALID_INPUT",
     {{"message", "Elements of a simple horizontal circular curve: LC" BEYOND}}},
    {"unit_hydrograph_convolution", R"({"excess": [1e200, 2], "uh": [0, 1e200, 3]})", "INVALID_INPUT",
     {{"message", "Direct runoff hydrograph by unit-hydrograph convolution: DRO" BEYOND}}},
    {"area_from_offsets", R"({"offsets": [1e308, 1e308, 1e308], "d": "10 m"})", "INVALID_INPUT",
     {{"message", "Area between a survey line and a boundary from offsets: A_trapezoidal" BEYOND}}},
};

TEST(ProceduresInputsAndRanges, OutputsBeyondTheRange) { expect_solves(OUTPUTS_BEYOND_THE_RANGE); }

// An overflow or a division by zero that the inputs cause is refused with a
// sentence about them, not reported as a defect of the engine (the tables
// of the topics hold more).
const SolveCase INPUTS_BEYOND_THE_RANGE[] = {
    {"green_ampt_infiltration", R"({"K": "1e-200 m/s", "psi": "1e-200 m", "dtheta": 0.247, "t": "1e-200 s"})",
     "INVALID_INPUT",
     {{"message", "Green-Ampt cumulative infiltration under ponding: K t is too small: the cumulative infiltration "
                  "comes out as zero."}}},
    {"gumbel_design_flood", R"({"peaks": [1e300, 2e300, 3e300, 4e300, 5e300], "T": 100})", "INVALID_INPUT",
     {{"message", "Gumbel (EV1) design flood: the annual maxima are too large: their spread overflows (keep them "
                  "below about 1e150)."}}},
};

TEST(ProceduresInputsAndRanges, InputsBeyondTheRange) { expect_solves(INPUTS_BEYOND_THE_RANGE); }

// Near phi + delta + beta = 90 degrees the passive coefficient runs to
// millions: the answer stands, and its assumptions say why.
TEST(ProceduresInputsAndRanges, CoulombNearItsLimitSaysWhy) {
  const qv::Json answer = solve_request(
      "coulomb_passive_thrust", R"({"phi": 44.95, "delta": 30, "beta": 15, "gam": "18000 N/m^3", "H": "2 m"})");
  EXPECT_EQ(answer.find("outcome")->as_string(), "SOLVED");
  const qv::Json* assumptions = answer.find("assumptions");
  ASSERT_NE(assumptions, nullptr);
  bool says_why = false;
  for (const qv::Json& a : assumptions->items()) {
    says_why = says_why || a.as_string().find("Kp grows without bound") != std::string::npos;
  }
  EXPECT_TRUE(says_why);
}

}  // namespace
