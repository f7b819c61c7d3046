/*
 * Pins down how typed texts become numbers and units: fractions to reduced rationals, unit texts
 * to a dimension, a factor and an offset, and quantities to a number with a unit text. The tests
 * walk tables of literal cases through one reader at a time and mostly compare doubles with exact
 * equality, so even a change in the order of multiplications can fail them. Dimensions are
 * compared as eight rational exponents, and refusals by the full text of their message. The
 * quantity readers return the unit as text only, so a full conversion passes that text to
 * parse_unit and then computes number * factor + offset.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qv/base/number_text.hpp"
#include "qv/solver/dimension.hpp"
#include "qv/solver/units.hpp"

namespace {

using qv::Dimension;
using qv::InputValue;
using qv::SmallRational;

// Dimension from integer exponents: mass, length, time, current,
// temperature, amount, luminous intensity, angle.
Dimension dim(std::vector<std::int64_t> e) {
  // The list may be shorter than the eight exponents but not longer. Exponents left out keep the
  // default, which the tests take as zero: dim({0, 3, -1}) is length cubed per time and dim({}) is
  // a pure number.
  Dimension d;
  for (std::size_t k = 0; k < e.size(); ++k) d.exponents[k] = SmallRational{e[k], 1};
  return d;
}

// A text that parses yields "<ok>", so a case that should have been refused shows up as a plain
// mismatch of messages and error() is never asked of a successful result.
std::string error_of(std::string_view unit) {
  auto parsed = qv::parse_unit(unit);
  return parsed.ok() ? std::string("<ok>") : parsed.error();
}

TEST(SolverRational, ReadsAndReducesFractions) {
  struct Case {
    const char* text;
    std::int64_t num;
    std::int64_t den;
  };
  // Results are in lowest terms with the sign on the numerator: 6/-4 gives -3/2 and -0/5 gives
  // 0/1. A decimal becomes the fraction it stands for, so -1.25 = -125/100 = -5/4. The last case
  // has eighteen decimals, whose denominator 10^18 still fits in 64 bits.
  const Case cases[] = {
      {"2", 2, 1},     {"-1/2", -1, 2},  {"2/4", 1, 2},     {"0.5", 1, 2},       {"-1.25", -5, 4},
      {".5", 1, 2},    {"3.", 3, 1},     {"0", 0, 1},       {" 1 / -2 ", -1, 2}, {"+3", 3, 1},
      {"-0/5", 0, 1},  {"6/-4", -3, 2},  {"0.000000000000000001", 1, 1000000000000000000},
  };
  for (const Case& c : cases) {
    auto r = qv::parse_rational(c.text);
    ASSERT_TRUE(r.has_value()) << c.text;
    EXPECT_EQ(*r, (SmallRational{c.num, c.den})) << c.text;
  }
}

TEST(SolverRational, RefusesWhatIsNotAFraction) {
  // Two of these sit just past the 64-bit range: nineteen decimals would need the denominator
  // 10^19, and 9223372036854775808 is INT64_MAX + 1. A decimal inside a fraction, an exponent and
  // a blank between digits are refused as well.
  for (const char* text : {"1/0", "1.5/2", "a", "1e3", "-", "+", "", " ", ".", "1..2", "1/", "/2",
                           "0.0000000000000000001", "9223372036854775808", "1 2"}) {
    EXPECT_FALSE(qv::parse_rational(text).has_value()) << '"' << text << '"';
  }
  // The negative side reaches one further than the positive: -2^63 fits although 2^63 was refused
  // just above. A reader that took the digits as a signed number and negated afterwards would lose
  // this value.
  auto lowest = qv::parse_rational("-9223372036854775808");
  ASSERT_TRUE(lowest.has_value());
  EXPECT_EQ(lowest->num, INT64_MIN);
}

TEST(SolverUnits, ParsesUnitTextsToDimensionAndFactor) {
  struct Case {
    const char* text;
    Dimension dim;
    double factor;
  };
  // Factors lead to SI base units and are compared exactly, rounding included: ft^3 is
  // 0.028316846592000004 because it carries the rounding of 0.3048 cubed. For kN/m^2 the k gives
  // 1000, and the length exponent is 1 - 2 = -1. Mass counts in kg, so Mg is 1000 and not a
  // million. A whole name wins over a prefix and a shorter name: min is 60 s and cd is the
  // luminous unit.
  const Case cases[] = {
      {"m^3/s", dim({0, 3, -1}), 1},
      {"m\u00B3/s", dim({0, 3, -1}), 1},
      {"m**3/s", dim({0, 3, -1}), 1},
      {"kN/m^2", dim({1, -1, -2}), 1000},
      {"kN\u00B7m", dim({1, 2, -2}), 1000},
      {"kN\u22C5m", dim({1, 2, -2}), 1000},
      {"L/s", dim({0, 3, -1}), 0.001},
      {"mm/h", dim({0, 1, -1}), 2.7777777777777776e-07},
      {"ft^3/s", dim({0, 3, -1}), 0.028316846592000004},
      {"%", dim({}), 0.01},
      {"1", dim({}), 1},
      {"1/s", dim({0, 0, -1}), 1},
      {"deg", dim({0, 0, 0, 0, 0, 0, 0, 1}), 0.017453292519943295},
      {"\u00B0", dim({0, 0, 0, 0, 0, 0, 0, 1}), 0.017453292519943295},
      {"rpm", dim({0, 0, -1, 0, 0, 0, 0, 1}), 0.10471975511965977},
      {"rev/min", dim({0, 0, -1, 0, 0, 0, 0, 1}), 0.10471975511965977},
      {"s^\u22121", dim({0, 0, -1}), 1},
      {"J/(mol*K)", dim({1, 2, -2, 0, -1, -1}), 1},
      {"Pa", dim({1, -1, -2}), 1},
      {"min", dim({0, 0, 1}), 60},
      {"mi", dim({0, 1}), 1609.344},
      {"cd", dim({0, 0, 0, 0, 0, 0, 1}), 1},
      {"mm", dim({0, 1}), 0.001},
      {"ms", dim({0, 0, 1}), 0.001},
      {"\u00B5m", dim({0, 1}), 1e-6},
      {"\u03BCm", dim({0, 1}), 1e-6},
      {"um", dim({0, 1}), 1e-6},
      {"kcal", dim({1, 2, -2}), 4184},
      {"Mg", dim({1}), 1000},
      {"k\u03A9", dim({1, 2, -3, -2}), 1000},
      {"d", dim({0, 0, 1}), 86400},
      {"m^3/d", dim({0, 3, -1}), 1.0 / 86400},
      {"  kg * m / s^2 ", dim({1, 1, -2}), 1},
      {"(m)", dim({0, 1}), 1},
      {"m^( -3 / 2 )", dim({}), 1},
      {"1^2", dim({}), 1},
      // US customary units as engineers write them, each the double nearest
      // its exact definition (python3 fractions): the inch 0.0254 m and the
      // foot 0.3048 m (1959); the US gallon 231 in^3 = 3.785411784 L; the
      // pound-force 0.45359237 kg x 9.80665 m/s^2 = 4.4482216152605 N; the
      // acre 43560 ft^2; the short ton-force 2000 lbf.
  };
  for (const Case& c : cases) {
    auto parsed = qv::parse_unit(c.text);
    ASSERT_TRUE(parsed.ok()) << c.text << ": " << parsed.error();
    // dim() takes only whole exponents, so the table can't state -3/2 and its entry for this text
    // is a placeholder. The exponent is checked in FractionalExponents; factor and offset are
    // still checked here.
    if (std::string(c.text) != "m^( -3 / 2 )") {
      EXPECT_EQ(parsed.value().dim, c.dim) << c.text;
    }
    EXPECT_EQ(parsed.value().factor, c.factor) << c.text;
    EXPECT_EQ(parsed.value().offset, 0.0) << c.text;
  }
}

TEST(SolverUnits, FractionalExponents) {
  // The slash inside the parentheses belongs to the exponent, the one after them divides. All
  // three spellings must reduce to the same 1/2, so 2/4 may not survive unreduced.
  for (const char* text : {"m^0.5/s", "m^(1/2)/s", "m^(2/4)/s"}) {
    auto parsed = qv::parse_unit(text);
    ASSERT_TRUE(parsed.ok()) << text;
    EXPECT_EQ(parsed.value().dim.exponents[1], (SmallRational{1, 2})) << text;
    EXPECT_EQ(parsed.value().dim.exponents[2], (SmallRational{-1, 1})) << text;
  }
  auto mixed = qv::parse_unit("m^( -3 / 2 )");
  ASSERT_TRUE(mixed.ok());
  EXPECT_EQ(mixed.value().dim.exponents[1], (SmallRational{-3, 2}));
  auto ft = qv::parse_unit("ft^(1/2)");
  ASSERT_TRUE(ft.ok());
  // The power applies to the factor as well as to the dimension: the square root of 0.3048 is
  // about 0.5521. The comparison is exact against std::pow, so another way of taking the root
  // could differ in the last bit.
  EXPECT_EQ(ft.value().factor, std::pow(0.3048, 0.5));
}

TEST(SolverUnits, CelsiusKeepsItsOffsetOnlyAlone) {
  // Parentheses and outer blanks still count as the unit standing alone. Products, quotients and
  // powers of it are refused, as the table of messages further down shows.
  for (const char* text : {"\u00B0C", "degC", "(\u00B0C)", " degC "}) {
    auto parsed = qv::parse_unit(text);
    ASSERT_TRUE(parsed.ok()) << text;
    EXPECT_EQ(parsed.value().dim, dim({0, 0, 0, 0, 1})) << text;
    EXPECT_EQ(parsed.value().factor, 1.0);
    EXPECT_EQ(parsed.value().offset, 273.15);
  }
  // The factor is applied before the offset: 20 * 1 + 273.15 = 293.15 K.
  EXPECT_EQ(20 * qv::parse_unit("\u00B0C").value().factor + 273.15, 293.15);
}

// Units the model's own questions write: a catchment in hectares, a rate
// per hour with the 1 left out.
TEST(SolverUnits, HectaresAndBareReciprocals) {
  // A hectare is 10000 m^2, so 20 ha make 200000. It takes no prefix, which is why kha is refused
  // below.
  EXPECT_EQ(20 * qv::parse_unit("ha").value().factor, 200000.0);
  EXPECT_TRUE(qv::parse_unit("ha").value().dim == qv::parse_unit("m^2").value().dim);
  EXPECT_FALSE(qv::parse_unit("kha").ok());
  // A leading slash reads as if a 1 stood before it, with or without blanks around it, so /h has
  // the factor of 1/h. A leading * gets no such reading and is refused.
  for (const char* text : {"/h", " /h", "/ h"}) {
    ASSERT_TRUE(qv::parse_unit(text).ok()) << text;
    EXPECT_EQ(qv::parse_unit(text).value().factor, qv::parse_unit("1/h").value().factor) << text;
    EXPECT_TRUE(qv::parse_unit(text).value().dim == qv::parse_unit("1/s").value().dim) << text;
  }
}

// Digits typed right after a name are its power.
TEST(SolverUnits, DigitsAfterANameAreItsPower) {
  // The power covers the prefix too: cm2 is (0.01 m)^2, a factor of about 0.0001, not a hundredth
  // of a square metre. In kN/m3 it binds to the m alone.
  for (const auto& [typed, written] : {std::pair{"m3/s", "m^3/s"}, {"m2/day", "m^2/day"}, {"kN/m3", "kN/m^3"},
                                       {"cm2", "cm^2"}}) {
    ASSERT_TRUE(qv::parse_unit(typed).ok()) << typed;
    EXPECT_EQ(qv::parse_unit(typed).value().dim, qv::parse_unit(written).value().dim) << typed;
    EXPECT_EQ(qv::parse_unit(typed).value().factor, qv::parse_unit(written).value().factor) << typed;
  }
  // A name takes a single power. The 3 has already used it, so a further ^2 is refused just as in
  // m^2^3.
  EXPECT_FALSE(qv::parse_unit("m3^2").ok());
}

TEST(SolverUnits, LowerCaseNamesInTheirOwnCase) {
  // A name comes back only when exactly one spelling in another case is a unit. For example, mpa
  // fits both mPa and MPa, which differ by a factor of 10^9, so no choice is made.
  const std::pair<std::string_view, std::optional<std::string>> cases[] = {
      {"kpa", "kPa"}, {"kn", "kN"}, {"l", "L"}, {"hz", "Hz"},
      // A unit as typed, several units or none: nothing.
      {"m", std::nullopt}, {"s", std::nullopt}, {"mpa", std::nullopt}, {"ml", std::nullopt}, {"pa", std::nullopt},
      {"gam", std::nullopt}, {"kPa", std::nullopt}, {"", std::nullopt}};
  for (const auto& [lower, named] : cases) EXPECT_EQ(qv::unit_name_in_case(lower), named) << lower;
}

TEST(SolverUnits, RefusalsCarryTheirMessages) {
  struct Case {
    const char* text;
    const char* message;
  };
  // One character over the limit of 60. The string has to outlive the table, which keeps a pointer
  // into it.
  const std::string long_unit(61, 'm');
  // The cases also fix which message wins. Syntax comes before the offset rule: degC^(1/0) is "not
  // a unit", while degC^1 gets the message about powers. A stray character outranks an open
  // parenthesis, as (m, shows. "not a unit" quotes the whole text as typed, blanks included,
  // whereas "unknown unit" names just the part that failed: m/x reports x.
  const Case cases[] = {
      {"10/s", "not a unit: 10/s"},
      {"1m", "not a unit: 1m"},
      {"1.5", "not a unit: 1.5"},
      {"1_m", "not a unit: 1_m"},
      {"kg m/s^2", "not a unit: kg m/s^2"},
      {"m)", "not a unit: m)"},
      {"m^2^3", "not a unit: m^2^3"},
      {"m^(1.5)", "not a unit: m^(1.5)"},
      {"m^(1/0)", "not a unit: m^(1/0)"},
      {"m^", "not a unit: m^"},
      {"m^ 2", "not a unit: m^ 2"},
      {"m/", "not a unit: m/"},
      {"*m", "not a unit: *m"},
      {"m^99999999999999999999", "not a unit: m^99999999999999999999"},
      // Exponents that would leave 64 bits are refused, not wrapped.
      {"(m^9223372036854775807)^2", "not a unit: (m^9223372036854775807)^2"},
      {"m^9223372036854775807*m", "not a unit: m^9223372036854775807*m"},
      {" m+s ", "not a unit:  m+s "},
      {"(m", "unbalanced parenthesis"},
      {"(m/(s)", "unbalanced parenthesis"},
      {"(m,", "not a unit: (m,"},
      {"kNm", "unknown unit: kNm"},
      {"hPa", "unknown unit: hPa"},
      {"lb", "unknown unit: lb"},
      {"gal", "unknown unit: gal"},
      {"md", "unknown unit: md"},
      {"dm", "unknown unit: dm"},
      {"mkg", "unknown unit: mkg"},
      {"\u00B5", "unknown unit: \u00B5"},
      {"kdeg", "unknown unit: kdeg"},
      {"m/x", "unknown unit: x"},
      {"\u00B0C/s", "an offset unit cannot be combined with another unit"},
      {"(\u00B0C)*1", "an offset unit cannot be combined with another unit"},
      {"s*degC", "an offset unit cannot be combined with another unit"},
      {"\u00B0C^2", "an offset unit cannot be raised to a power"},
      {"degC^1", "an offset unit cannot be raised to a power"},
      {"degC^(1/0)", "not a unit: degC^(1/0)"},
      {"", "empty or oversized unit"},
      {"   ", "empty or oversized unit"},
      {long_unit.c_str(), "empty or oversized unit"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.text), c.message) << c.text;
  // 60 characters after normalising are allowed; the limit counts characters,
  // not bytes.
  EXPECT_EQ(error_of(std::string(60, 'm')), "unknown unit: " + std::string(60, 'm'));
  std::string micro;
  for (int i = 0; i < 20; ++i) micro += "\u00B5m*";  // 59 characters, 79 bytes
  // Drops the last *, which would leave the product without a right-hand side and get it refused
  // for its syntax, not its length.
  micro.pop_back();
  EXPECT_TRUE(qv::parse_unit(micro).ok());
}

TEST(SolverUnits, EveryKindUnitOfTheModelIsItsOwnSiUnit) {
  struct Kind {
    const char* name;
    const char* unit;
    // Exponents are texts because not all are whole: chezy_coefficient has length 1/2. Each row is
    // checked against what its unit text works out to. For N*m^2/C^2, N gives mass 1, length 1,
    // time -2; m^2 lifts length to 3; dividing by C^2, with C = A*s, brings time to -4 and current
    // to -2.
    std::array<const char*, 8> dim;
  };
  // The 60 quantity kinds of the model: unit text and dimension as its data
  // writes them.
  const Kind kinds[] = {
      {"acceleration", "m/s^2", {"0", "1", "-2", "0", "0", "0", "0", "0"}},
      {"amount", "mol", {"0", "0", "0", "0", "0", "1", "0", "0"}},
      {"angle", "rad", {"0", "0", "0", "0", "0", "0", "0", "1"}},
      {"angular_acceleration", "rad/s^2", {"0", "0", "-2", "0", "0", "0", "0", "1"}},
      {"angular_frequency", "rad/s", {"0", "0", "-1", "0", "0", "0", "0", "1"}},
      {"angular_momentum", "kg*m^2/s", {"1", "2", "-1", "0", "0", "0", "0", "0"}},
      {"area", "m^2", {"0", "2", "0", "0", "0", "0", "0", "0"}},
      {"capacitance", "F", {"-1", "-2", "4", "2", "0", "0", "0", "0"}},
      {"charge", "C", {"0", "0", "1", "1", "0", "0", "0", "0"}},
      {"chezy_coefficient", "m^0.5/s", {"0", "1/2", "-1", "0", "0", "0", "0", "0"}},
      {"consolidation_coefficient", "m^2/s", {"0", "2", "-1", "0", "0", "0", "0", "0"}},
      {"coulomb_constant", "N*m^2/C^2", {"1", "3", "-4", "-2", "0", "0", "0", "0"}},
      {"current", "A", {"0", "0", "0", "1", "0", "0", "0", "0"}},
      {"density", "kg/m^3", {"1", "-3", "0", "0", "0", "0", "0", "0"}},
      {"distributed_load", "N/m", {"1", "0", "-2", "0", "0", "0", "0", "0"}},
      {"efficiency", "1", {"0", "0", "0", "0", "0", "0", "0", "0"}},
      {"electric_field", "N/C", {"1", "1", "-3", "-1", "0", "0", "0", "0"}},
      {"energy", "J", {"1", "2", "-2", "0", "0", "0", "0", "0"}},
      {"expansion_coefficient", "1/K", {"0", "0", "0", "0", "-1", "0", "0", "0"}},
      {"flow_rate", "m^3/s", {"0", "3", "-1", "0", "0", "0", "0", "0"}},
      {"force", "N", {"1", "1", "-2", "0", "0", "0", "0", "0"}},
      {"frequency", "Hz", {"0", "0", "-1", "0", "0", "0", "0", "0"}},
      {"friction_coefficient", "1", {"0", "0", "0", "0", "0", "0", "0", "0"}},
      {"gas_constant", "J/(mol*K)", {"1", "2", "-2", "0", "-1", "-1", "0", "0"}},
      {"gravitational_constant", "N*m^2/kg^2", {"-1", "3", "-2", "0", "0", "0", "0", "0"}},
      {"hydraulic_conductivity", "m/s", {"0", "1", "-1", "0", "0", "0", "0", "0"}},
      {"impulse", "N*s", {"1", "1", "-1", "0", "0", "0", "0", "0"}},
      {"inductance", "H", {"1", "2", "-2", "-2", "0", "0", "0", "0"}},
      {"intensity", "W/m^2", {"1", "0", "-3", "0", "0", "0", "0", "0"}},
      {"latent_heat", "J/kg", {"0", "2", "-2", "0", "0", "0", "0", "0"}},
      {"length", "m", {"0", "1", "0", "0", "0", "0", "0", "0"}},
      {"magnetic_field", "T", {"1", "0", "-2", "-1", "0", "0", "0", "0"}},
      {"magnetic_flux", "Wb", {"1", "2", "-2", "-1", "0", "0", "0", "0"}},
      {"magnification", "1", {"0", "0", "0", "0", "0", "0", "0", "0"}},
      {"mass", "kg", {"1", "0", "0", "0", "0", "0", "0", "0"}},
      {"moment_of_inertia", "kg*m^2", {"1", "2", "0", "0", "0", "0", "0", "0"}},
      {"momentum", "kg*m/s", {"1", "1", "-1", "0", "0", "0", "0", "0"}},
      {"permeability", "T*m/A", {"1", "1", "-2", "-2", "0", "0", "0", "0"}},
      {"permittivity", "C^2/(N*m^2)", {"-1", "-3", "4", "2", "0", "0", "0", "0"}},
      {"planck_constant", "J*s", {"1", "2", "-1", "0", "0", "0", "0", "0"}},
      {"power", "W", {"1", "2", "-3", "0", "0", "0", "0", "0"}},
      {"pressure", "Pa", {"1", "-1", "-2", "0", "0", "0", "0", "0"}},
      {"rainfall_intensity", "m/s", {"0", "1", "-1", "0", "0", "0", "0", "0"}},
      {"refractive_index", "1", {"0", "0", "0", "0", "0", "0", "0", "0"}},
      {"resistance", "ohm", {"1", "2", "-3", "-2", "0", "0", "0", "0"}},
      {"resistivity", "ohm*m", {"1", "3", "-3", "-2", "0", "0", "0", "0"}},
      {"specific_heat", "J/(kg*K)", {"0", "2", "-2", "0", "-1", "0", "0", "0"}},
      {"speed", "m/s", {"0", "1", "-1", "0", "0", "0", "0", "0"}},
      {"spring_constant", "N/m", {"1", "0", "-2", "0", "0", "0", "0", "0"}},
      {"stress", "Pa", {"1", "-1", "-2", "0", "0", "0", "0", "0"}},
      {"temperature", "K", {"0", "0", "0", "0", "1", "0", "0", "0"}},
      {"temperature_difference", "K", {"0", "0", "0", "0", "1", "0", "0", "0"}},
      {"time", "s", {"0", "0", "1", "0", "0", "0", "0", "0"}},
      {"torque", "N*m", {"1", "2", "-2", "0", "0", "0", "0", "0"}},
      {"transmissivity", "m^2/s", {"0", "2", "-1", "0", "0", "0", "0", "0"}},
      {"turn_density", "1/m", {"0", "-1", "0", "0", "0", "0", "0", "0"}},
      {"unit_weight", "N/m^3", {"1", "-2", "-2", "0", "0", "0", "0", "0"}},
      {"voltage", "V", {"1", "2", "-3", "-1", "0", "0", "0", "0"}},
      {"volume", "m^3", {"0", "3", "0", "0", "0", "0", "0", "0"}},
      {"volume_transport_per_width", "m^2/s", {"0", "2", "-1", "0", "0", "0", "0", "0"}},
  };
  // Catches a row lost or added by accident; a deliberate change to the kinds has to change this
  // number too.
  ASSERT_EQ(std::size(kinds), 60u);
  for (const Kind& k : kinds) {
    Dimension expected;
    // The result is dereferenced without a check, so every exponent text in the table must be a
    // valid fraction.
    for (std::size_t i = 0; i < 8; ++i) expected.exponents[i] = *qv::parse_rational(k.dim[i]);
    auto parsed = qv::parse_unit(k.unit);
    ASSERT_TRUE(parsed.ok()) << k.name << ": " << parsed.error();
    EXPECT_EQ(parsed.value().dim, expected) << k.name;
    // A factor of exactly 1 and an offset of 0 mean that a value given in the kind's own unit is
    // already in SI and needs no conversion.
    EXPECT_EQ(parsed.value().factor, 1.0) << k.name;
    EXPECT_EQ(parsed.value().offset, 0.0) << k.name;
  }
}

TEST(SolverUnits, TableHasItsEntriesAndNoMore) {
  int found = 0;
  for (const char* name : {"%", "A", "C", "F", "H", "J", "K", "L", "N", "S", "T", "V", "W", "g", "h", "m", "s",
                           "t", "d", "kg", "cd", "hr", "Pa", "Hz", "\u03A9", "Wb", "eV", "Wh", "Nm", "ft", "mi",
                           "yd", "hp", "yr", "VA", "mol", "rad", "min", "day", "atm", "bar", "ohm", "mph", "cal",
                           "Cal", "rpm", "var", "VAr", "mho", "mmHg", "ha", "in", "inch", "inches", "foot", "feet",
                           "yard", "yards", "mile", "miles", "acre", "acres", "cfs", "cfm", "gpm", "gpd", "mgd",
                           "lbf", "kip", "kips", "psf", "psi", "ksi", "tsf", "pcf"}) {
    found += qv::unit_lookup(name).has_value();
  }
  // As many as the names listed above, so each one must be found. A name added to the list raises
  // this number.
  EXPECT_EQ(found, 75);
  // Several of these still parse as units, but not through this table: parse_unit accepts deg, rev
  // and degC, and mm is the prefix m on the entry m. The micro sign is only a prefix, and lb is no
  // unit at all.
  for (const char* name : {"deg", "rev", "\u00B0", "\u00B0C", "degC", "\u00B5", "mm", "lb", ""}) {
    EXPECT_FALSE(qv::unit_lookup(name).has_value()) << name;
  }
  // This flag separates mm, which parses, from md, which is refused as unknown although d is an
  // entry.
  EXPECT_TRUE(qv::unit_lookup("m")->takes_prefix);
  EXPECT_FALSE(qv::unit_lookup("d")->takes_prefix);
  // Superscripts turn into a caret and digit and the typographic minus into the plain one, so the
  // parser meets one spelling of each. The micro sign passes through unchanged.
  EXPECT_EQ(qv::normalize_unit_char(U'\u00B2'), "^2");
  EXPECT_EQ(qv::normalize_unit_char(U'\u2212'), "-");
  EXPECT_EQ(qv::normalize_unit_char(U'\u00B5'), "\u00B5");
}

// A text and the number and unit read from it.
struct QuantityCase {
  // When the text names no unit, the expected unit is the default handed to the reader.
  const char* text;
  double number;
  const char* unit;
};

// A template because the readers return the unit in different types; all it needs is a comparison
// with a C string. A failed ASSERT leaves only this helper, so the calling loop goes on to its
// next case.
template <class Unit>
void expect_read(const QuantityCase& c, const std::optional<std::pair<double, Unit>>& read) {
  ASSERT_TRUE(read.has_value()) << c.text;
  EXPECT_EQ(read->first, c.number) << c.text;
  EXPECT_EQ(read->second, c.unit) << c.text;
}

TEST(SolverUnits, QuantityTextSplitsNumberAndUnit) {
  // An e counts as an exponent only when digits follow it: 2e3m is 2000 m, but 2em is 2 with the
  // unit "em" and 2e+m keeps "e+m". The unit is split off without being checked. A bare 12 takes
  // the default m, a no-break space works as a blank, and an overflowing number reads as infinity
  // instead of being refused.
  const QuantityCase cases[] = {
      {"3m", 3, "m"},
      {"2e3m", 2000, "m"},
      {"2em", 2, "em"},
      {"2e+m", 2, "e+m"},
      {"  -3.5e-2 kPa  ", -0.035, "kPa"},
      {"12", 12, "m"},
      {".5 m", 0.5, "m"},
      {"5. m", 5, "m"},
      {"+7\u00A0mm", 7, "mm"},
      {"1500 m^3/d", 1500, "m^3/d"},
      {"1e999 m", INFINITY, "m"},
      {"6 m^3/s", 6, "m^3/s"},
  };
  for (const QuantityCase& c : cases) expect_read(c, qv::read_quantity_text(InputValue::text(c.text), "m"));
  // At least one digit is needed, and a sign must touch the number. Words such as inf don't count
  // as numbers here.
  for (const char* text : {"m", "-", "+", ".", "", "  ", ".e5", "e5", "inf", "- 3"}) {
    EXPECT_FALSE(qv::read_quantity_text(InputValue::text(text), "m").has_value()) << '"' << text << '"';
  }
  // Numeric values carry no text that could name a unit, so they always get the default.
  auto whole = qv::read_quantity_text(InputValue::integer(7), "m^3/s");
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(whole->first, 7.0);
  EXPECT_EQ(whole->second, "m^3/s");
  auto real = qv::read_quantity_text(InputValue::real(0.25), "Pa");
  ASSERT_TRUE(real.has_value());
  EXPECT_EQ(real->first, 0.25);
  // JSON true and null are no quantities. read_plain_number differs on the first and reads true as
  // 1.
  EXPECT_FALSE(qv::read_quantity_text(InputValue::json(qv::Json(true)), "m").has_value());
  EXPECT_FALSE(qv::read_quantity_text(InputValue::json(qv::Json()), "m").has_value());
}

// Stations as surveyors write them, for inputs whose meaning names a station.
TEST(SolverUnits, Stations) {
  // The number of digits after the plus sets the weight of what stands before it. Three digits
  // count in thousands: 12+345.6 = 12 * 1000 + 345.6 = 12345.6. Two count in hundreds: 2+25.5 = 2
  // * 100 + 25.5 = 225.5. One or four digits are refused below, as are blanks around the plus and
  // a leading minus.
  const QuantityCase cases[] = {
      {"1+000", 1000, "m"},  {" 12+345.6 ", 12345.6, "m"}, {"0+050", 50, "m"}, {"10+00 ft", 1000, "ft"},
      {"1+500km", 1500, "km"}, {"2+25.5", 225.5, "m"},
  };
  // The unit read is a view into the value, here a temporary that lives until the end of this
  // statement. Reading and checking therefore have to stay in one expression.
  for (const QuantityCase& c : cases) expect_read(c, qv::read_station_view(InputValue::text(c.text), "m"));
  for (const char* text : {"1000", "1+0", "1+0000", "+000", "1+000.5.3", "1 + 000", "-1+000"})
    EXPECT_FALSE(qv::read_station_view(InputValue::text(text), "m").has_value()) << text;
  // The word station isn't enough by itself: the third text mentions one but describes a level,
  // and must not have its input read as a station.
  EXPECT_TRUE(qv::names_station("station of the intersection point"));
  EXPECT_TRUE(qv::names_station("Chainage of the intersection point (default 0)"));
  EXPECT_FALSE(qv::names_station("reduced level of the first station (benchmark)"));
}

// Short numbers take a quicker path than parse_double: on both sides of its
// limits (digits, exponent, exactness) they read as parse_double reads them.
TEST(SolverUnits, QuantityNumbersReadAsParseDoubleReadsThem) {
  // The pairs straddle the points where simple arithmetic stops being exact. 10^22 is the largest
  // power of ten a double holds exactly, hence 1.5e22 beside 1.5e23 and 3e-22 beside 3e-23.
  // 9007199254740993 is 2^53 + 1, which no double can hold.
  for (const char* number : {"0.1", "0.35", "007.50", "123456789012345", "0.123456789012345", "0.1234567890123456",
                             "999999999999999999", "1234567890123456789", "9007199254740993", "1.5e22", "1.5e23",
                             "3e-22", "3e-23", "2.5E+3", "1e0400"}) {
    // The value is a temporary, so after this statement only the number may be used; the unit view
    // would point into freed text.
    auto read = qv::read_quantity_view(InputValue::text(std::string(number) + " m"), "");
    ASSERT_TRUE(read.has_value()) << number;
    EXPECT_EQ(read->first, qv::parse_double(number).value()) << number;
  }
}

// A text that begins with a digit is read in one pass; a blank in front
// sends the same text the general way, which must split it the same.
TEST(SolverUnits, QuantityTextsFromTheirFirstDigitReadAsTheGeneralWay) {
  // No expected results are listed: the general way is the reference, and odd texts such as 2.5.3
  // m or 0x10 s need only be treated alike by both.
  for (const char* text : {"2 m", "0.35m", "007 m", "43200 s", "3.02778e-06 m/s", "2e3m", "2em", "2e+ m", "2E-3 kPa",
                           "2. m", "2.e4 s", "2.5.3 m", "1e0004 h", "7e0001", "1e1000 m", "0x10 s", "12",
                           "1234567890123456789 s", "999999999999999999 s", "21600.000000000000001 s",
                           "0.1234567890123456 m", "1.5e23 m", "3e-23 m", "5 m ", "5   m^3/s", "5 mm", "0"}) {
    // The views read lie in the values.
    const InputValue plain = InputValue::text(text);
    const InputValue blank_first = InputValue::text(std::string(" ") + text);
    const auto quick = qv::read_quantity_view(plain, "Pa");
    const auto general = qv::read_quantity_view(blank_first, "Pa");
    ASSERT_EQ(quick.has_value(), general.has_value()) << text;
    // Both ways refusing a text counts as agreement, and there is nothing further to compare.
    if (!quick) continue;
    // Comparing bits is stricter than ==, which would let 0.0 pass for -0.0.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(quick->first), std::bit_cast<std::uint64_t>(general->first)) << text;
    EXPECT_EQ(quick->second, general->second) << text;
  }
}

TEST(SolverUnits, DayFlowsConvertAsTheWorkedQuestionsNeed) {
  auto read = qv::read_quantity_text(InputValue::text("1500 m^3/d"), "m^3/s");
  ASSERT_TRUE(read.has_value());
  auto unit = qv::parse_unit(read->second);
  ASSERT_TRUE(unit.ok());
  EXPECT_EQ(unit.value().dim, dim({0, 3, -1}));
  // 1500 / 86400 = 0.0173611..., but computed as a product with the rounded factor of m^3/d. The
  // last digits depend on that, so dividing by 86400 directly might not match.
  EXPECT_EQ(read->first * unit.value().factor + unit.value().offset, 0.017361111111111112);
  EXPECT_EQ(2000 * qv::parse_unit("m^3/d").value().factor, 0.023148148148148147);
  EXPECT_EQ(5 * qv::parse_unit("d").value().factor, 432000.0);
}

// US customary units take no prefix; a message names units of a kind as
// examples, the kind's own first.
TEST(SolverUnits, CustomaryUnitsAndExamplesOfAKind) {
  for (const char* text : {"kin", "mpsi", "kpcf", "cin"}) EXPECT_FALSE(qv::parse_unit(text).ok()) << text;
  // The examples a message gives: the kind's own unit, then common ones.
  EXPECT_EQ(qv::example_units("m", dim({0, 1})), (std::vector<std::string>{"m", "mm", "ft", "in"}));
  EXPECT_EQ(qv::example_units("m^3/s", dim({0, 3, -1})), (std::vector<std::string>{"m^3/s", "L/s", "cfs", "gpm"}));
  EXPECT_EQ(qv::example_units("Pa", dim({1, -1, -2})), (std::vector<std::string>{"Pa", "kPa", "psi", "psf"}));
  // Kinds with fewer common units give shorter lists, down to the kind's own unit alone for A. The
  // kind's own unit is listed once, even when it is a common one.
  EXPECT_EQ(qv::example_units("N/m^3", dim({1, -2, -2})), (std::vector<std::string>{"N/m^3", "kN/m^3", "pcf"}));
  EXPECT_EQ(qv::example_units("A", dim({0, 0, 0, 1})), (std::vector<std::string>{"A"}));
}

TEST(SolverUnits, PlainNumbers) {
  struct Case {
    InputValue value;
    double expected;
  };
  // Blanks are dropped wherever they stand, even between digits, so "12 5" is 125 and "1 e 3" is
  // 1000. inf is accepted as a numerator though refused alone. The integer 2^53 + 1 lies halfway
  // between two doubles and rounds to the even one, 9007199254740992.
  const Case cases[] = {
      {InputValue::text("1/4"), 0.25},
      {InputValue::text("inf/1"), INFINITY},
      {InputValue::text("1 e 3"), 1000},
      {InputValue::text(" -2.5 "), -2.5},
      {InputValue::text("1\u2003/\u20038"), 0.125},
      {InputValue::text("12 5"), 125},
      {InputValue::integer(9007199254740993), 9007199254740992.0},
      {InputValue::real(-0.5), -0.5},
      {InputValue::json(qv::Json(true)), 1.0},
      {InputValue::json(qv::Json(false)), 0.0},
  };
  for (const Case& c : cases) {
    auto read = qv::read_plain_number(c.value);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, c.expected);
  }
  // NaN passes when it arrives as a real value, though the text "nan" is refused. It is checked
  // apart from the table because it never equals itself.
  EXPECT_TRUE(std::isnan(*qv::read_plain_number(InputValue::real(NAN))));
  // A zero divisor is refused with either sign, so no infinity arises from a division. A unit
  // after the number, a second slash, hex digits and underscores are refused too.
  for (const char* text : {"1/0", "1/-0", "inf", "nan", "3 m", "", " ", "1/", "/2", "1/2/3", "0x10", "1_000"}) {
    EXPECT_FALSE(qv::read_plain_number(InputValue::text(text)).has_value()) << '"' << text << '"';
  }
  // Of the JSON values tried, only the booleans have a numeric reading; null and an array give
  // nothing.
  EXPECT_FALSE(qv::read_plain_number(InputValue::json(qv::Json())).has_value());
  EXPECT_FALSE(qv::read_plain_number(InputValue::json(qv::Json::array())).has_value());
}

}  // namespace
