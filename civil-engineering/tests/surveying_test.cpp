// Surveying procedures: levelling, vertical and horizontal curves, closed
// traverses, areas and volumes. Expected figures come from a CPython
// transcription of each procedure's steps.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "procedure_harness.hpp"
#include "solve_answer.hpp"

namespace {

using qv::CoercedValue;

// num() and vec() build typed inputs for native_outputs() and dispatch_outcome(), which take
// values directly instead of JSON text. That route is used below for lists shorter than the
// declared minimum and for figures that are compared as doubles.
CoercedValue num(double x) { return CoercedValue::real(x); }
CoercedValue vec(std::vector<double> v) { return CoercedValue::vector(std::move(v)); }

// A bare JSON member without braces, so that levelling() can splice it in front of the other
// inputs.
constexpr const char* BOOK = R"("readings": [1.525, 2.105, 1.64, 0.985, 2.32])";

std::string levelling(const std::string& readings, const std::string& sights) {
  return "{" + readings + R"(, "sights": ")" + sights + R"(", "RL0": "100 m"})";
}

TEST(ProceduresSurveying, LevellingReducesTheBook) {
  // The change-point BS adds no station: four levels for five readings. Case,
  // blanks (Unicode ones too), commas and semicolons all read alike.
  for (const char* sights : {"BS, IS, FS, BS, FS", "bs is; fs,bs  fs", " ;BS\\tIS ,, FS;BS FS;", "Bs\\u00a0iS\\u2003fS bS fs"}) {
    // The string is kept in a named local because the case below takes its c_str(), which must
    // stay valid until expect_solves() has run.
    const std::string inputs = levelling(BOOK, sights);
    const SolveCase c[] = {{"levelling_rise_and_fall", inputs.c_str(), "SOLVED",
                            {{"RL", "[100.0,99.42,99.885,98.55]"},
                             {"rise", "0.465"},
                             {"fall", "1.915"},
                             {"last_RL", "98.55"},
                             {"check", "-1.45"}}}};
    expect_solves(c);
  }

  // The arithmetic check: last RL - first RL = rises - falls = sum BS - sum FS.
  const auto two_setups = native_outputs("levelling_rise_and_fall", {{"readings", vec({1.21, 0.86, 1.47, 2.38, 1.65, 1.12})},
                                                                     {"sights", CoercedValue::text("BS IS FS BS IS FS")},
                                                                     {"RL0", num(52.4)}});
  // Six readings with one change point give five levels. The rises are 0.35, 0.73 and 0.53 and the
  // one fall is 0.61, so the line climbs 1.61 - 0.61 = 1.00 m, from 52.4 to 53.4. The sights
  // agree: (1.21 + 2.38) - (1.47 + 1.12) = 1.00.
  const std::vector<double> RL = output_numbers(two_setups, "RL");
  // An ASSERT, since back() and front() below are undefined on an empty vector.
  ASSERT_EQ(RL.size(), 5u);
  // Compared exactly, because last_RL has to be the very figure that ends the RL list, not a
  // separately rounded one.
  EXPECT_EQ(RL.back(), output_number(two_setups, "last_RL"));
  // The two sides add the same readings in a different order, so they may differ in the last bits;
  // a tolerance of 1e-9 absorbs that.
  EXPECT_NEAR(RL.back() - RL.front(), output_number(two_setups, "rise") - output_number(two_setups, "fall"), 1e-9);
  EXPECT_NEAR(RL.back() - RL.front(), output_number(two_setups, "check"), 1e-9);
}

TEST(ProceduresSurveying, LevellingRisesAndFalls) {
  // The check figure is the plain sum of the BS less the sum of the FS. In the last case that is
  // 1.5 - (1.5 + 1.2) = -1.2, while the levels themselves rise by 0.3, so the two figures are
  // pinned separately.
  const SolveCase cases[] = {
      // A difference of zero counts as a rise of nothing.
      {"levelling_rise_and_fall", R"({"readings": [1.5, 1.5, 1.5], "sights": "BS IS FS", "RL0": "10 m"})", "SOLVED",
       {{"RL", "[10.0,10.0,10.0]"}, {"rise", "0.0"}, {"fall", "0.0"}, {"check", "0.0"}}},
      {"levelling_rise_and_fall", R"({"readings": [0, 1.2, 1.3], "sights": "BS IS FS", "RL0": "10 m"})", "SOLVED",
       {{"RL", "[10.0,8.8,8.7]"}, {"rise", "0.0"}, {"fall", "1.3"}, {"check", "-1.3"}}},
      // An IS may follow an FS: it is reduced from the FS reading.
      {"levelling_rise_and_fall", R"({"readings": [1.5, 1.5, 1.5, 1.2], "sights": "BS FS IS FS", "RL0": "10 m"})", "SOLVED",
       {{"RL", "[10.0,10.0,10.0,10.3]"}, {"rise", "0.3"}, {"fall", "0.0"}, {"last_RL", "10.3"}, {"check", "-1.2"}}},
  };
  expect_solves(cases);
}

// Each bad book must be refused with one exact sentence, which also fixes the order of the checks:
// unknown sights first, then the count against the readings, then the first and last sight, then
// the sequence in between. Where a book breaks several rules, the sentence expected tells which
// rule is looked at first.
TEST(ProceduresSurveying, LevellingRefusesBadBooks) {
  // In the second row the brackets are not separators, so they stay attached to the words and make
  // them unknown sights. BS IS BS FS FS breaks two sequence rules, and the misplaced BS, which
  // comes earlier in the book, is the one reported.
  const struct {
    const char* readings;
    const char* sights;
    const char* sentence;
  } books[] = {
      {"[1.5, 1.2]", " ,; ", "sights are BS, IS or FS, in reading order"},
      {"[1.5, 1.2]", "[BS, FS]", "sights are BS, IS or FS, in reading order"},
      {"[1.5, 1.2]", "BS XS", "sights are BS, IS or FS, in reading order"},
      {"[1.5, 1.2, 1.1, 1.3]", "BS IS FS", "give one sight type per reading"},
      {"[1.5, 1.2]", "BS IS", "the first reading is a BS and the last an FS"},
      {"[1.5, 1.2]", "IS FS", "the first reading is a BS and the last an FS"},
      {"[1.5, 1.2, 1.3]", "BS BS FS", "a BS (after the first) must follow an FS at the same change point"},
      {"[1.5, 1.2, 1.3, 1.1, 1.0]", "BS IS BS FS FS", "a BS (after the first) must follow an FS at the same change point"},
      {"[1.5, 1.2, 1.3]", "BS FS FS", "two FS readings in a row"},
      {"[1.5, -1.2, 1.3]", "BS IS FS", "every entry of readings must be zero or positive"},
  };
  for (const auto& book : books) {
    const std::string inputs = std::string(R"({"readings": )") + book.readings + R"(, "sights": ")" + book.sights +
                               R"(", "RL0": "10 m"})";
    // The user sees the procedure's title, a colon, the sentence and a full stop. The table holds
    // just the sentence, so a changed title needs an edit here and not in each row.
    const std::string message = std::string("Reduced levels by the rise-and-fall method: ") + book.sentence + ".";
    const SolveCase c[] = {{"levelling_rise_and_fall", inputs.c_str(), "INVALID_INPUT", {{"message", message.c_str()}}}};
    expect_solves(c);
  }
  // The level of the benchmark is looked at after the book.
  const SolveCase after_the_book[] = {
      {"levelling_rise_and_fall", R"({"readings": [1.5, 1.2, 1.3], "sights": "BS BS", "RL0": "1e999 m"})", "INVALID_INPUT",
       {{"message", "Reduced levels by the rise-and-fall method: give one sight type per reading."}}},
      {"levelling_rise_and_fall", R"({"readings": [1.5, 1.2, 1.3], "sights": "BS IS FS", "RL0": "1e999 m"})", "INVALID_INPUT",
       {{"message", "Reduced levels by the rise-and-fall method: RL0 must be a finite number."}}},
  };
  // 1e999 is beyond the range of a double and is refused as not finite. The first case has both a
  // wrong sight count and that level, and the count is reported; the second has a good book, so
  // the level is reached.
  expect_solves(after_the_book);

  // Below the declared minimum lengths only a direct call reaches the procedure.
  EXPECT_EQ(dispatch_outcome("levelling_rise_and_fall", {{"readings", vec({1.5})},
                                                 {"sights", CoercedValue::text("BS")},
                                                 {"RL0", num(10)}}),
            "invalid: the first reading is a BS and the last an FS");
}

// The curve is the parabola elev = elev_BVC + g1 s + (g2 - g1) s^2 / (2 L), with s measured from
// the BVC, which lies L/2 before the PVI. First case: BVC = 1500 - 100 = 1400 and elev_BVC = 120 -
// 0.03 * 100 = 117. At x = 1450, s = 50 and the level is 117 + 1.5 - 0.3125 = 118.1875.
TEST(ProceduresSurveying, VerticalParabolicCurve) {
  // The turning point is where the grade reaches zero: s = 0.03 * 200 / 0.05 = 120, so x_turn =
  // 1520 and elev_turn = 117 + 3.6 - 1.8 = 118.8. The output r equals 100 (g2 - g1) / L, here 100
  // * -0.05 / 200 = -0.025, so it is a hundred times the rate used in the elevation formula.
  const SolveCase cases[] = {
      {"vertical_parabolic_curve", R"({"g1": 0.03, "g2": -0.02, "L": "200 m", "PVI": "1500 m", "elev_PVI": "120 m", "x": "1450 m"})",
       "SOLVED",
       {{"elev", "118.1875"}, {"x_turn", "1520.0"}, {"elev_turn", "118.8"}, {"r", "-0.025"}, {"BVC", "1400.0"}, {"elev_BVC", "117.0"}}},
      // At the BVC the curve starts at elev_BVC; 1e-9 m beyond either end
      // still counts as on the curve.
      {"vertical_parabolic_curve", R"({"g1": 0.03, "g2": -0.02, "L": "200 m", "PVI": "1500 m", "elev_PVI": "120 m", "x": "1400 m"})",
       "SOLVED", {{"elev", "117.0"}, {"elev_BVC", "117.0"}}},
      {"vertical_parabolic_curve",
       R"({"g1": 0.03, "g2": -0.02, "L": "200 m", "PVI": "1500 m", "elev_PVI": "120 m", "x": "1399.999999999 m"})", "SOLVED",
       {{"elev", "117.0"}}},
      {"vertical_parabolic_curve",
       R"({"g1": 0.03, "g2": -0.02, "L": "200 m", "PVI": "1500 m", "elev_PVI": "120 m", "x": "1600.000000001 m"})", "SOLVED",
       {{"elev", "118.0"}}},
      // Symmetric grades put the vertex at the PVI, crest or sag.
      {"vertical_parabolic_curve", R"({"g1": 0.025, "g2": -0.025, "L": "200 m", "PVI": "1500 m", "elev_PVI": "120 m", "x": "1450 m"})",
       "SOLVED", {{"x_turn", "1500.0"}, {"elev_turn", "118.75"}, {"r", "-0.025"}}},
      {"vertical_parabolic_curve", R"({"g1": -0.02, "g2": 0.02, "L": "200 m", "PVI": "1500 m", "elev_PVI": "120 m", "x": "1450 m"})",
       "SOLVED", {{"x_turn", "1500.0"}, {"elev_turn", "121.0"}, {"r", "0.02"}}},
      // A vertex exactly at the BVC counts as outside; the BVC is then the
      // higher end of the crest and the lower end of the sag.
      {"vertical_parabolic_curve", R"({"g1": 0, "g2": -0.02, "L": "200 m", "PVI": "1500 m", "elev_PVI": "120 m", "x": "1450 m"})",
       "SOLVED", {{"x_turn", "1400.0"}, {"elev_turn", "120.0"}, {"elev_BVC", "120.0"}}},
      {"vertical_parabolic_curve", R"({"g1": 0, "g2": 0.02, "L": "200 m", "PVI": "1500 m", "elev_PVI": "120 m", "x": "1450 m"})",
       "SOLVED", {{"x_turn", "1400.0"}, {"elev_turn", "120.0"}, {"elev_BVC", "120.0"}}},
      // Vertices beyond the EVC: the higher end of a crest, the lower of a sag.
      {"vertical_parabolic_curve", R"({"g1": 0.04, "g2": 0.01, "L": "200 m", "PVI": "1500 m", "elev_PVI": "120 m", "x": "1450 m"})",
       "SOLVED", {{"x_turn", "1600.0"}, {"elev_turn", "121.0"}}},
      {"vertical_parabolic_curve", R"({"g1": -0.04, "g2": -0.01, "L": "200 m", "PVI": "1500 m", "elev_PVI": "120 m", "x": "1450 m"})",
       "SOLVED", {{"x_turn", "1600.0"}, {"elev_turn", "119.0"}}},
  };
  // The crest with grades 0.04 and 0.01 would turn at s = 0.04 * 200 / 0.03 = 267, past the 200 m
  // of curve. The EVC is reported in its place: 116 + 8 - 3 = 121.
  expect_solves(cases);

  // These rows fix the limits from the refused side. A grade of exactly 0.3 is already too steep,
  // and a station 1e-6 m off either end is outside although 1e-9 m is tolerated above. A row with
  // L = 0 and an infinite x reports x, so every finiteness check runs before L is tested for being
  // positive.
  const struct {
    const char* inputs;
    const char* sentence;
  } refused[] = {
      {R"("g1": 0.3, "g2": -0.02, "L": "200 m", "x": "1450 m")", "grades are fractions (or %) below 30%"},
      {R"("g1": 3, "g2": -2, "L": "200 m", "x": "1450 m")", "grades are fractions (or %) below 30%"},
      {R"("g1": 0.02, "g2": -0.3, "L": "200 m", "x": "1450 m")", "grades are fractions (or %) below 30%"},
      {R"("g1": 0.02, "g2": 0.02, "L": "200 m", "x": "1450 m")", "the grades must differ"},
      {R"("g1": 0, "g2": 0, "L": "200 m", "x": "1450 m")", "the grades must differ"},
      {R"("g1": 0.03, "g2": -0.02, "L": "200 m", "x": "1399.999999 m")", "the station must lie on the curve (between BVC and EVC)"},
      {R"("g1": 0.03, "g2": -0.02, "L": "200 m", "x": "1600.000001 m")", "the station must lie on the curve (between BVC and EVC)"},
      {R"("g1": 0.03, "g2": -0.02, "L": "0 m", "x": "1e999 m")", "x must be a finite number"},
      {R"("g1": 0.03, "g2": -0.02, "L": "1e999 m", "x": "1450 m")", "L must be a finite number"},
      {R"("g1": 0.03, "g2": -0.02, "L": "0 m", "x": "1450 m")", "L must be positive"},
  };
  for (const auto& r : refused) {
    // PVI and elev_PVI are the same for all rows and are added here, which leaves the curve
    // running from 1400 to 1600 whenever L is 200 m.
    const std::string inputs = std::string("{") + r.inputs + R"(, "PVI": "1500 m", "elev_PVI": "120 m"})";
    const std::string message = std::string("Elevations on a vertical parabolic curve: ") + r.sentence + ".";
    const SolveCase c[] = {{"vertical_parabolic_curve", inputs.c_str(), "INVALID_INPUT", {{"message", message.c_str()}}}};
    expect_solves(c);
  }
  // Grades a hair apart on an immense curve: the rate underflows to 0.
  const SolveCase underflow[] = {{"vertical_parabolic_curve",
                                  R"({"g1": 0.03, "g2": 0.0300000000001, "L": "1e300 m", "PVI": "0 m", "elev_PVI": "120 m", "x": "0 m"})",
                                  "INVALID_INPUT",
                                  {{"message", "Elevations on a vertical parabolic curve: L is out of the range this calculation can handle: a value overflowed or came out as zero."}}}};
  expect_solves(underflow);
}

// With R = 300 and Delta = 40 degrees: T = R tan 20 = 109.19, L = R times Delta in radians =
// 209.44, LC = 2 R sin 20 = 205.21, E = R (1 / cos 20 - 1) = 19.25 and M = R (1 - cos 20) = 18.09.
// PC is PI - T, while PT is PC + L, measured along the arc, and not PI + T.
TEST(ProceduresSurveying, HorizontalCircularCurve) {
  const SolveCase cases[] = {
      {"horizontal_circular_curve", R"({"R": "300 m", "Delta": 40, "PI": "1250 m"})", "SOLVED",
       {{"T", "109.19107028"}, {"L", "209.439510239"}, {"LC", "205.212085995"}, {"E", "19.2533317428"}, {"M", "18.0922137642"},
        {"PC", "1140.80892972"}, {"PT", "1350.24843996"}}},
      // Without PI the chainages start from 0: PC = -T, PT = L - T.
      {"horizontal_circular_curve", R"({"R": "300 m", "Delta": 40})", "SOLVED",
       {{"T", "109.19107028"}, {"L", "209.439510239"}, {"LC", "205.212085995"}, {"E", "19.2533317428"}, {"M", "18.0922137642"},
        {"PC", "-109.19107028"}, {"PT", "100.248439959"}}},
      {"horizontal_circular_curve", R"({"R": "300 m", "Delta": 179.9999})", "SOLVED",
       {{"T", "343774677.095"}, {"E", "343774377.095"}}},
      // cos(D/2) rounds to 1: no external distance, no middle ordinate.
      {"horizontal_circular_curve", R"({"R": "300 m", "Delta": 1e-9})", "SOLVED", {{"E", "0.0"}, {"M", "0.0"}}},
      {"horizontal_circular_curve", R"({"R": "300 m", "Delta": 0})", "INVALID_INPUT",
       {{"message", "Elements of a simple horizontal circular curve: the deflection angle must lie between 0 and 180 degrees."}}},
      {"horizontal_circular_curve", R"({"R": "300 m", "Delta": 180})", "INVALID_INPUT",
       {{"message", "Elements of a simple horizontal circular curve: the deflection angle must lie between 0 and 180 degrees."}}},
      {"horizontal_circular_curve", R"({"R": "300 m", "Delta": -5})", "INVALID_INPUT",
       {{"message", "Elements of a simple horizontal circular curve: the deflection angle must lie between 0 and 180 degrees."}}},
      {"horizontal_circular_curve", R"({"R": "0 m", "Delta": 40})", "INVALID_INPUT",
       {{"message", "Elements of a simple horizontal circular curve: R must be positive."}}},
      {"horizontal_circular_curve", R"({"R": "1e999 m", "Delta": 400})", "INVALID_INPUT",
       {{"message", "Elements of a simple horizontal circular curve: R must be a finite number."}}},
      {"horizontal_circular_curve", R"({"R": "300 m", "Delta": 400, "PI": "1e999 m"})", "INVALID_INPUT",
       {{"message", "Elements of a simple horizontal circular curve: PI must be a finite number."}}},
  };
  // The two cases with Delta = 400 also hold an infinite R or PI, and that input is the one
  // reported: finiteness comes before the range of the angle. Both ends of the range, 0 and 180,
  // are refused themselves, since the curve vanishes at one and the tangents are parallel at the
  // other.
  expect_solves(cases);

  // Three ordinary shapes, a moderate, a sharp and a nearly flat curve, checked by relations
  // between outputs instead of by stored figures.
  const struct {
    double R, Delta;
  } curves[] = {{300, 40}, {85, 112.5}, {2000, 3}};
  for (const auto& c : curves) {
    SCOPED_TRACE(c.Delta);
    const auto curve = native_outputs("horizontal_circular_curve", {{"R", num(c.R)}, {"Delta", num(c.Delta)}});
    // Delta is passed to the procedure in degrees, but std::cos takes radians.
    const double delta = c.Delta * M_PI / 180;
    // E cos(Delta/2) = R (1 - cos(Delta/2)) = M, so the two outputs must agree for any curve. The
    // tolerance scales with M because the flat curve's M is under 1 m while that of the others is
    // larger.
    EXPECT_NEAR(output_number(curve, "M"), output_number(curve, "E") * std::cos(delta / 2), 1e-9 * output_number(curve, "M"));
    // A chord is shorter than the arc it spans; outputs swapped by mistake would fail here.
    EXPECT_LT(output_number(curve, "LC"), output_number(curve, "L"));
  }
}

// Each leg contributes d sin(az) to E and d cos(az) to N, and the sums over the loop are the
// misclosures. Every leg is then corrected by minus the misclosure times its share d / P of the
// perimeter. In the first case, leg 1 runs 70.71068 east and takes -0.01594 * 100 / 400 =
// -0.00398, which puts the second station at 70.70669.
TEST(ProceduresSurveying, TraverseBowditchAdjustment) {
  // The precision is the perimeter over the linear misclosure: 400 / 0.0201595 = 19841.7 in the
  // first case and 150.01 / 0.01 = 15001 for the triangle. A loop that closes to rounding reports
  // 0 instead, as the quotient would be a huge figure made of noise.
  const SolveCase cases[] = {
      {"traverse_bowditch_adjustment", R"({"az": [45, 135.01, 225, 315], "d": [100, 100.02, 99.98, 100]})", "SOLVED",
       {{"misclosure_E", "0.0159393843463"}, {"misclosure_N", "-0.0123427324999"}, {"linear_misclosure", "0.0201595391541"},
        {"precision", "19841.7234116"}, {"E", "[0.0,70.7066932726,141.415182997,70.7146629647]"},
        {"N", "[0.0,70.7137638018,-0.020312884737,-70.7137638018]"}, {"area", "9999.99976748"}}},
      // The start shifts every station and leaves the area.
      {"traverse_bowditch_adjustment", R"({"az": [45, 135.01, 225, 315], "d": [100, 100.02, 99.98, 100], "E0": "1000 m", "N0": "2000 m"})",
       "SOLVED",
       {{"E", "[1000.0,1070.70669327,1141.415183,1070.71466296]"}, {"N", "[2000.0,2070.7137638,1999.97968712,1929.2862362]"},
        {"area", "9999.99976748"}}},
      // The same loop run the other way round: the same stations in reverse
      // and the same positive area.
      {"traverse_bowditch_adjustment", R"({"az": [135, 45, 315.01, 225], "d": [100, 99.98, 100.02, 100]})", "SOLVED",
       {{"misclosure_E", "-0.0159393843463"}, {"E", "[0.0,70.7146629647,141.415182997,70.7066932726]"},
        {"N", "[0.0,-70.7137638018,-0.020312884737,70.7137638018]"}, {"area", "9999.99976748"}}},
      // A loop that closes to rounding: no misclosure, no precision.
      {"traverse_bowditch_adjustment", R"({"az": [0, 90, 180, 270], "d": [100, 100, 100, 100]})", "SOLVED",
       {{"misclosure_E", "0.0"}, {"misclosure_N", "0.0"}, {"linear_misclosure", "0.0"}, {"precision", "0.0"}, {"area", "10000.0"}}},
      {"traverse_bowditch_adjustment", R"({"az": [0, 120, 240], "d": [50, 50, 50.01]})", "SOLVED",
       {{"precision", "15001.0"}, {"area", "1082.67608268"}}},
      {"traverse_bowditch_adjustment", R"({"az": [360, 90, 180], "d": [50, 50, 50]})", "INVALID_INPUT",
       {{"message", "Closed traverse: misclosure and Bowditch (compass rule) adjustment: azimuths are whole-circle bearings from 0 "
                    "to 360 degrees."}}},
      {"traverse_bowditch_adjustment", R"({"az": [-0.5, 90, 180], "d": [50, 50, 50]})", "INVALID_INPUT",
       {{"message", "Closed traverse: misclosure and Bowditch (compass rule) adjustment: azimuths are whole-circle bearings from 0 "
                    "to 360 degrees."}}},
      {"traverse_bowditch_adjustment", R"({"az": [0, 90, 180, 270], "d": [100, 100, 100]})", "INVALID_INPUT",
       {{"message", "Closed traverse: misclosure and Bowditch (compass rule) adjustment: distances must have 4 entries."}}},
      {"traverse_bowditch_adjustment", R"({"az": [0, 90, 180, 270], "d": [100, 0, 100]})", "INVALID_INPUT",
       {{"message", "Closed traverse: misclosure and Bowditch (compass rule) adjustment: every entry of distances must be positive."}}},
      {"traverse_bowditch_adjustment", R"({"az": [0, 90, 400], "d": [100, 100, 100], "E0": "1e999 m"})", "INVALID_INPUT",
       {{"message", "Closed traverse: misclosure and Bowditch (compass rule) adjustment: E0 must be a finite number."}}},
  };
  // The refusals also fix the order of the checks. An infinite E0 is reported before the bearing
  // of 400, and a zero distance before the wrong number of distances. Bearings run from 0 up to
  // but not including 360.
  expect_solves(cases);

  // The adjusted closing leg ends on the first station.
  const double az[] = {45, 135.01, 225, 315}, d[] = {100, 100.02, 99.98, 100};
  // The procedure lists the four stations but not the return to the first one, so the closing leg
  // has to be recomputed here from its raw length and bearing.
  const auto loop = native_outputs("traverse_bowditch_adjustment", {{"az", vec({45, 135.01, 225, 315})},
                                                                    {"d", vec({100, 100.02, 99.98, 100})}});
  // The perimeter is taken from the measured lengths, as are the shares d / P; the corrected
  // lengths play no part.
  const double P = d[0] + d[1] + d[2] + d[3];
  const double last = az[3] * M_PI / 180;
  const std::vector<double> E = output_numbers(loop, "E"), N = output_numbers(loop, "N");
  // Station 4 plus the raw fourth leg less its quarter share of the misclosure must land on
  // station 1. This holds only if the shares add up to the whole misclosure, so it would catch a
  // correction with the wrong sign or the wrong weight.
  EXPECT_NEAR(E[3] + d[3] * std::sin(last) - output_number(loop, "misclosure_E") * d[3] / P, E[0], 1e-9);
  EXPECT_NEAR(N[3] + d[3] * std::cos(last) - output_number(loop, "misclosure_N") * d[3] / P, N[0], 1e-9);

  // Two legs can only run out and back and enclose nothing. The procedure refuses them itself,
  // whatever lengths a caller lets through.
  EXPECT_EQ(dispatch_outcome("traverse_bowditch_adjustment", {{"az", vec({0, 180})},
                                                      {"d", vec({100, 100})}}),
            "invalid: a closed traverse needs at least three legs");
}

// Both rules are checked on the same ordinates. First case, trapezoidal: 10 * (0/2 + 18.8 + 0/2) =
// 188. Simpson weights the inner ordinates 4, 2, 4, 2, 4: 10/3 * (4 * 10.7 + 2 * 8.1) = 196.667.
// The volumes use the same sums with areas as ordinates: 20 * 78.05 = 1561 and 20/3 * 232.7 =
// 1551.33.
TEST(ProceduresSurveying, AreasAndVolumesFromOrdinates) {
  const SolveCase cases[] = {
      {"area_from_offsets", R"({"offsets": [0, 2.5, 3.5, 5.0, 4.6, 3.2, 0], "d": "10 m"})", "SOLVED",
       {{"A_trapezoidal", "188.0"}, {"A_simpson", "196.666666667"}}},
      {"area_from_offsets", R"({"offsets": [2, 3, 5], "d": "10 m"})", "SOLVED", {{"A_trapezoidal", "65.0"}, {"A_simpson", "63.3333333333"}}},
      // y = x^2 over [0, 4]: Simpson gives 64/3 exactly.
      {"area_from_offsets", R"({"offsets": [0, 1, 4, 9, 16], "d": "1 m"})", "SOLVED",
       {{"A_trapezoidal", "22.0"}, {"A_simpson", "21.3333333333"}}},
      {"area_from_offsets", R"({"offsets": [0, 0, 0], "d": "2 m"})", "SOLVED", {{"A_trapezoidal", "0.0"}, {"A_simpson", "0.0"}}},
      {"area_from_offsets", R"({"offsets": [1, -3, 5], "d": "2 m"})", "INVALID_INPUT",
       {{"message", "Area between a survey line and a boundary from offsets: every entry of offsets must be zero or positive."}}},
      {"area_from_offsets", R"({"offsets": [1, 3, 5], "d": "0 m"})", "INVALID_INPUT",
       {{"message", "Area between a survey line and a boundary from offsets: d must be positive."}}},
      {"area_from_offsets", R"({"offsets": [1, -3, 5], "d": "0 m"})", "INVALID_INPUT",
       {{"message", "Area between a survey line and a boundary from offsets: every entry of offsets must be zero or positive."}}},
      {"earthwork_volume_end_areas", R"({"areas": [12.5, 18.2, 25.6, 20.1, 15.8], "d": "20 m"})", "SOLVED",
       {{"V_end_area", "1561.0"}, {"V_prismoidal", "1551.33333333"}}},
      {"earthwork_volume_end_areas", R"({"areas": [12.5, -18.2], "d": "20 m"})", "INVALID_INPUT",
       {{"message", "Earthwork volume from cross-section areas: every entry of areas must be zero or positive."}}},
  };
  // The case with both a negative offset and d = 0 reports the offset, so the list is checked
  // before the spacing.
  expect_solves(cases);

  // An even count of ordinates gives the trapezoidal rule alone.
  const struct {
    const char* key;
    const char* list;
    std::vector<double> ordinates;
    double d;
    std::vector<std::string> outputs;
    // The value expected for outputs[0], for example 10 * (2/2 + 3 + 5 + 4 + 1 + 6/2) = 170 in the
    // second row.
    double first;
  } even[] = {
      {"area_from_offsets", "offsets", {2, 3}, 10, {"A_trapezoidal"}, 25.0},
      {"area_from_offsets", "offsets", {2, 3, 5, 4, 1, 6}, 10, {"A_trapezoidal"}, 170.0},
      // On a line the trapezoids are exact: y = 1 + x over [0, 6].
      {"area_from_offsets", "offsets", {1, 3, 5, 7}, 2, {"A_trapezoidal"}, 24.0},
      {"earthwork_volume_end_areas", "areas", {12.5, 18.2, 25.6, 20.1}, 20, {"V_end_area"}, 1202.0},
  };
  for (const auto& e : even) {
    SCOPED_TRACE(e.first);
    const auto answer = native_outputs(e.key, {{e.list, vec(e.ordinates)}, {"d", num(e.d)}});
    // The whole list of names is compared, so a Simpson or prismoidal figure that slipped into the
    // answer would fail even with the first value right.
    EXPECT_EQ(output_symbols(answer), e.outputs);
    EXPECT_EQ(output_number(answer, e.outputs[0]), e.first);
  }

  // A single ordinate bounds no interval. As with the two-leg traverse, the lists here go straight
  // to the procedure, which has to hold its own minimum.
  EXPECT_EQ(dispatch_outcome("area_from_offsets", {{"offsets", vec({3})}, {"d", num(10)}}),
            "invalid: give at least two offsets");
  EXPECT_EQ(dispatch_outcome("earthwork_volume_end_areas", {{"areas", vec({3})}, {"d", num(10)}}),
            "invalid: give at least two cross-section areas");
}

}  // namespace
