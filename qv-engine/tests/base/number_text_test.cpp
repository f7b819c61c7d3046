/*
 * Checks the conversions between doubles and decimal text in both directions, against tables
 * written here and two golden data files. Golden lines carry each double as the hex of its bits,
 * so the input does not pass through the decimal reader under test. Expected texts are compared as
 * strings, and doubles by bits where the sign of zero or the last bit matters. Reading is tested
 * at two levels: a lenient reader that takes spaces, underscores, infinities and NaN, and a strict
 * one that refuses them.
 */
#include "qv/base/number_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace {

// The text is read in base 16 without needing a prefix: "3ff0000000000000" gives 1.0. std::stoull
// throws on text that does not start as a number, which fails the test.
double from_bits(const std::string& hex) { return std::bit_cast<double>(std::stoull(hex, nullptr, 16)); }
// Equal bits are a stricter test than ==, which takes 0.0 and -0.0 as the same.
std::uint64_t bits_of(double x) { return std::bit_cast<std::uint64_t>(x); }

// Uses EXPECT because an ASSERT macro returns without a value and cannot stand in a function that
// returns one. After a failed open the caller's loop reads nothing, and its count check fails as
// well.
std::ifstream open_data(const char* name) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name);
  EXPECT_TRUE(in) << "cannot open " << name;
  return in;
}

// "%.{n}e" as Python writes it, from rounded digits.
std::string scientific_text(const qv::DecimalDigits& d) {
  std::string out = d.negative ? "-" : "";
  out += d.digits[0];
  if (d.digits.size() > 1) out += "." + d.digits.substr(1);
  out += d.exponent < 0 ? "e-" : "e+";
  const int magnitude = std::abs(d.exponent);
  // Python writes at least two exponent digits: 5 becomes "e+05", while 100 stays "e+100".
  if (magnitude < 10) out += "0";
  out += std::to_string(magnitude);
  return out;
}

TEST(FoundationFloatText, ReadsPythonFloatTexts) {
  struct Case {
    const char* text;
    double expected;
  };
  // Out-of-range texts are read, not refused: "1e400" gives infinity and "1e-400" zero. Unicode
  // spaces around the number are dropped, and underscores may stand in the exponent too: "1_0e1_0"
  // is 10e10, or 1e11.
  const Case cases[] = {
      {" -1.5e3 ", -1500},   {"1_000.5", 1000.5}, {"5.", 5},         {".5", 0.5},
      {"-inf", -INFINITY},   {"INFINITY", INFINITY}, {"+Infinity", INFINITY}, {"1e400", INFINITY},
      {"-1e400", -INFINITY}, {"1e-400", 0.0},     {"\u00A01\u2003", 1}, {"1_0e1_0", 1e11},
      {"0.1", 0.1},          {"1E+2", 100},       {"007", 7},        {"5.e-1", 0.5},
  };
  for (const Case& c : cases) {
    auto read = qv::parse_float_text(c.text);
    ASSERT_TRUE(read.has_value()) << c.text;
    EXPECT_EQ(*read, c.expected) << c.text;
  }
  // The sign needs its own check, since -0.0 == 0.0 would pass in the table above.
  EXPECT_TRUE(std::signbit(*qv::parse_float_text("-0")));
  // NaN is unequal even to itself, so these texts cannot go through the table's EXPECT_EQ.
  for (const char* text : {"nan", "-nan", " NaN "}) {
    auto read = qv::parse_float_text(text);
    ASSERT_TRUE(read.has_value()) << text;
    EXPECT_TRUE(std::isnan(*read)) << text;
  }
  for (const char* text : {".", "e5", "+-5", "0x10", "1__0", "_1", "1_", "", "   ", "-", "1.2.3", "1e", "1e+",
                           "1-2", "inf5", "1 0", "\u0661", "1_.5", "1._5", "-_1", "in f"}) {
    EXPECT_FALSE(qv::parse_float_text(text).has_value()) << '"' << text << '"';
  }
}

}  // namespace

TEST(FoundationNumberText, PlainDecimalNeverUsesAnExponent) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {2.5e-9, "0.0000000025"}, {1.0, "1"}, {0.0, "0"}, {-0.0, "-0"}, {123.5, "123.5"}, {-0.25, "-0.25"},
      {1e20, "100000000000000000000"}, {6.073364033909456e-13, "0.0000000000006073364033909456"},
      {inf, "inf"}, {-inf, "-inf"}, {std::numeric_limits<double>::quiet_NaN(), "nan"},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::plain_decimal(c.value), c.text);
  // The second argument replaces the text written for NaN.
  EXPECT_EQ(qv::plain_decimal(std::numeric_limits<double>::quiet_NaN(), "NaN"), "NaN");
}

// Golden values: CPython 3.11 repr() of random bit patterns, random decimal
// magnitudes, subnormals and values around the positional/scientific limits.
TEST(FoundationNumberText, FloatReprMatchesPythonAndReadsBack) {
  std::ifstream in = open_data("float_repr_golden.txt");
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string hex, expected;
    fields >> hex >> expected;
    const double x = from_bits(hex);
    ASSERT_EQ(qv::float_repr(x), expected) << hex;
    // The shortest text must still identify the double, so reading it back has to restore every
    // bit.
    const auto back = qv::parse_double(expected);
    ASSERT_TRUE(back.has_value()) << expected;
    ASSERT_EQ(bits_of(*back), bits_of(x)) << expected;
    ++count;
  }
  // Guards against a missing or truncated data file, with which the loop would pass after checking
  // little or nothing.
  EXPECT_GE(count, 10000);
}

// Pins where the positional form ends: 9999999999999998.0 and 0.0001 are written out, 1e16 and
// 1e-05 take an exponent.
TEST(FoundationNumberText, FloatReprSpecialValues) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-0.0, "-0.0"},
      {1.0, "1.0"},
      {1e16, "1e+16"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e-05, "1e-05"},
      {0.0001, "0.0001"},
      {123456789012345.6, "123456789012345.6"},
      {5e-324, "5e-324"},
      {1e100, "1e+100"},
  };
  for (const auto& c : cases) EXPECT_EQ(qv::float_repr(c.value), c.text);
}

// Golden values: CPython 3.11 '%.{n}e' and '%.{n}f', ties on exact binary
// values included (0.125, 2.5, 2.675, 1e23).
TEST(FoundationNumberText, RoundedAndFixedFormsMatchPython) {
  std::ifstream in = open_data("number_format_golden.txt");
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string kind, hex, expected;
    int n = 0;
    fields >> kind >> hex >> n >> expected;
    const double x = from_bits(hex);
    if (kind == "e") {
      // The file's n counts digits after the point, while rounded_digits counts all significant
      // digits, hence one more.
      const qv::DecimalDigits d = qv::rounded_digits(x, n + 1);
      // Trailing zeros must be kept, so the digit count is exactly what was asked for.
      ASSERT_EQ(d.digits.size(), static_cast<std::size_t>(n + 1)) << line;
      ASSERT_EQ(scientific_text(d), expected) << line;
    } else {
      ASSERT_EQ(qv::fixed_digits(x, n), expected) << line;
    }
    ++count;
  }
  EXPECT_GE(count, 3000);
}

// The exponent belongs to the first digit: 1234.5 is 1.2345e3, so "12345" goes with 3.
TEST(FoundationNumberText, DigitDecompositions) {
  using D = qv::DecimalDigits;
  EXPECT_EQ(qv::shortest_digits(0.0), (D{false, "0", 0}));
  EXPECT_EQ(qv::shortest_digits(-0.0), (D{true, "0", 0}));
  EXPECT_EQ(qv::shortest_digits(1234.5), (D{false, "12345", 3}));
  EXPECT_EQ(qv::shortest_digits(-0.1), (D{true, "1", -1}));
  EXPECT_EQ(qv::shortest_digits(5e-324), (D{false, "5", -324}));
  // One digit is enough to identify this double, though its exact value lies just below 1e23, as
  // the 17-digit rounding further down shows.
  EXPECT_EQ(qv::shortest_digits(1e23), (D{false, "1", 23}));

  // Zero yields as many zeros as digits requested, with exponent 0.
  EXPECT_EQ(qv::rounded_digits(0.0, 3), (D{false, "000", 0}));
  EXPECT_EQ(qv::rounded_digits(9.99, 2), (D{false, "10", 1}));     // the carry moves the exponent
  EXPECT_EQ(qv::rounded_digits(0.125, 2), (D{false, "12", -1}));   // exact tie: half-even
  // Also an exact tie, between 0.37 and 0.38, but here the even digit lies upward. Together with
  // 0.125 it rules out always rounding ties one way.
  EXPECT_EQ(qv::rounded_digits(0.375, 2), (D{false, "38", -1}));
  EXPECT_EQ(qv::rounded_digits(2.675, 3), (D{false, "267", 0}));   // 2.67499999... in binary
  EXPECT_EQ(qv::rounded_digits(1e23, 17), (D{false, "99999999999999992", 22}));
  EXPECT_EQ(qv::rounded_digits(-5e-324, 3), (D{true, "494", -324}));

  // The minus sign stays even when every digit rounds away.
  EXPECT_EQ(qv::fixed_digits(-0.001, 2), "-0.00");
  EXPECT_EQ(qv::fixed_digits(2.5, 0), "2");
  EXPECT_EQ(qv::fixed_digits(1e22, 1), "10000000000000000000000.0");
}

TEST(FoundationNumberText, ParseDoubleAcceptsTheDecimalGrammar) {
  const double inf = std::numeric_limits<double>::infinity();
  const double min_subnormal = std::numeric_limits<double>::denorm_min();
  // Exponents too long for 64 bits must still saturate to infinity or zero, and a zero mantissa
  // stays zero whatever its exponent. 9007199254740993 is 2^53 + 1, halfway between two doubles,
  // and goes to the even one, 9007199254740992.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"0", 0.0},
      {"-0", -0.0},
      {"+1", 1.0},
      {"1.", 1.0},
      {".5", 0.5},
      {"000001", 1.0},
      {"1E5", 1e5},
      {"2.5e-3", 0.0025},
      {"1e999", inf},
      {"-1e999", -inf},
      {"-1e-999", -0.0},
      {"1e99999999999999999999", inf},
      {"1e-99999999999999999999", 0.0},
      {"0e99999999999", 0.0},
      {"4.9e-324", min_subnormal},
      {"2.4703282292062328e-324", min_subnormal},  // just above half: rounds up
      {"2.4703282292062327e-324", 0.0},            // just below half: underflows
      {"1.7976931348623158e308", std::numeric_limits<double>::max()},
      {"1.7976931348623159e308", inf},
      {"2.2250738585072011e-308", 2.225073858507201e-308},
      {"0.1000000000000000055511151231257827021181583404541015625", 0.1},
      // Short texts around the limits of the one-pass reading.
      {"5.", 5.0},
      {".5", 0.5},
      {"-.25", -0.25},
      {"+7", 7.0},
      {"-0", -0.0},
      {"123456789012345", 123456789012345.0},
      {"0.00000000000001", 1e-14},
      {"99999999999999.99", 99999999999999.99},
      {"9007199254740993", 9007199254740992.0},
      {"1234567890123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890",
       1.2345678901234567e99},
  };
  for (const auto& c : cases) {
    const auto got = qv::parse_double(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    // Comparing bits makes "-0" and "-1e-999" prove that the sign survives.
    EXPECT_EQ(bits_of(*got), bits_of(c.value)) << c.text;
  }
}

TEST(FoundationNumberText, ParseDoubleRejectsEverythingElse) {
  // Spaces, underscores, "inf" and "nan" are refused here although parse_float_text takes them.
  // The whole text must be a number, so "1e5.5" fails rather than yielding its valid start.
  for (const char* text : {"", "+", "-", ".", "1e", "1e+", "e5", " 1", "1 ", "1_000", "inf", "nan", "Infinity",
                           "0x10", "1e5.5", "--1", "+-1", "1..2", "1.2.3", "1e+-5", "\xD9\xA3", "1,5", "1d5"}) {
    EXPECT_FALSE(qv::parse_double(text).has_value()) << '"' << text << '"';
  }
}
