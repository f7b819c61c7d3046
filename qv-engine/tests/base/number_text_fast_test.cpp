// The stack-buffer writers behind format(x, ".12g"), repr(float) and clean's
// rounding, against Python's own texts (CPython 3.11), both signs of each.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "qv/base/number_text.hpp"
#include "qv/runtime/py_format.hpp"
#include "qv/runtime/py_text.hpp"

namespace {

struct Case {
  double x;
  const char* general12;  // format(x, ".12g")
  const char* repr;
  double rounded12;  // float(format(x, ".12g"))
};

const Case CASES[] = {
    {0.30000000000000004, "0.3", "0.30000000000000004", 0.3},
    {0.3333333333333333, "0.333333333333", "0.3333333333333333", 0.333333333333},
    {6.666666666666665e-08, "6.66666666667e-08", "6.666666666666665e-08", 6.66666666667e-08},
    {123456789012345.6, "1.23456789012e+14", "123456789012345.6", 123456789012000.0},
    {9.9999999999995e-05, "0.0001", "9.9999999999995e-05", 0.0001},
    {0.000123456789012345, "0.000123456789012", "0.000123456789012345", 0.000123456789012},
    {1e+16, "1e+16", "1e+16", 1e+16},
    {1e+22, "1e+22", "1e+22", 1e+22},
    {5e-324, "4.94065645841e-324", "5e-324", 5e-324},
    {2.2250738585072014e-308, "2.22507385851e-308", "2.2250738585072014e-308", 2.22507385851e-308},
    {1.7976931348623157e+308, "1.79769313486e+308", "1.7976931348623157e+308", 1.79769313486e+308},
    {0.5, "0.5", "0.5", 0.5},
    {1.0000000000005, "1", "1.0000000000005", 1.0},
    {2.0000000000005, "2", "2.0000000000005", 2.0},
    {123456789012.5, "123456789012", "123456789012.5", 123456789012.0},
    {999999999999.5, "1e+12", "999999999999.5", 1000000000000.0},
    {1e-05, "1e-05", "1e-05", 1e-05},
};

TEST(FoundationNumberTextFast, WritersMatchPython) {
  for (const Case& c : CASES) {
    for (double sign : {1.0, -1.0}) {
      const double x = sign * c.x;
      const std::string minus = sign < 0 ? "-" : "";
      EXPECT_EQ(qv::format_sig(x, 12), minus + c.general12) << c.repr;
      EXPECT_EQ(*qv::py_format(qv::PyValue::floating(x), ".12g"), minus + c.general12) << c.repr;
      EXPECT_EQ(qv::float_repr(x), minus + c.repr);
      EXPECT_EQ(qv::py_repr(qv::PyValue::floating(x)), minus + c.repr);
      EXPECT_EQ(qv::round_significant(x, 12), sign * c.rounded12) << c.repr;
    }
  }
}

// Rounding the shortest digits must equal rounding the exact value, ties
// included: random doubles of every exponent, and the decimal ties
// x.5 * 10^k that doubles hold exactly, at 1 to 17 digits.
TEST(FoundationNumberTextFast, RoundedDigitsEqualTheExactRounding) {
  std::vector<double> values = {0.5, 2.5, 0.125, 1.5, 1234567.5, 0.0625, 9.5, 99.5, 999999999999.5};
  uint64_t seed = 88172645463325252u;
  for (int i = 0; i < 20000; ++i) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    double x;
    const uint64_t bits = seed & 0x7fefffffffffffffu;
    std::memcpy(&x, &bits, sizeof x);
    values.push_back(x);
    // Short decimals, whose shortest digits end inside the rounding.
    values.push_back(static_cast<double>(seed % 100000000) / 1e4);
  }
  for (double x : values) {
    if (!std::isfinite(x) || x == 0) continue;
    for (int n = 1; n <= 17; ++n) {
      char text[64];
      const auto written = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, n - 1);
      std::string expected(text, written.ptr);
      const qv::DecimalDigits d = qv::rounded_digits(x, n);
      std::string got = d.digits.substr(0, 1) + (n > 1 ? "." + d.digits.substr(1) : "") + "e" +
                        (d.exponent < 0 ? "-" : "+") + (std::abs(d.exponent) < 10 ? "0" : "") +
                        std::to_string(std::abs(d.exponent));
      ASSERT_EQ(got, expected) << qv::float_repr(x) << " at " << n;
      double back = 0;
      // Past the double range (checked elsewhere) from_chars gives no value.
      if (std::from_chars(text, written.ptr, back).ec != std::errc()) continue;
      ASSERT_EQ(qv::round_significant(x, n), back) << qv::float_repr(x) << " at " << n;
    }
  }
}

// Values at and beside the decimal halfway points, where the scaled
// rounding must give way to the digits, across the exact powers of ten.
TEST(FoundationNumberTextFast, RoundingNearDecimalHalves) {
  uint64_t seed = 1442695040888963407u;
  for (int i = 0; i < 20000; ++i) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    const int n = 1 + static_cast<int>((seed >> 33) % 15);
    const int shift = static_cast<int>((seed >> 40) % 45) - 22;
    const double digits = std::floor(std::pow(10.0, n - 1) + static_cast<double>(seed >> 12) * std::pow(10.0, n - 1) * 0x1p-52 * 9);
    const double half = (digits + 0.5) * std::pow(10.0, shift);
    for (double x : {half, std::nextafter(half, 0.0), std::nextafter(half, INFINITY), -half}) {
      char text[64];
      const auto written = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, n - 1);
      double back = 0;
      ASSERT_EQ(std::from_chars(text, written.ptr, back).ec, std::errc());
      ASSERT_EQ(qv::round_significant(x, n), back) << qv::float_repr(x) << " at " << n;
    }
  }
}

// The short path must give the shortest digits exactly when it answers, and
// answer for every decimal of up to 15 digits from 1e-4 to 1e18.
TEST(FoundationNumberTextFast, ShortDecimalsHaveTheirShortestDigits) {
  uint64_t seed = 88172645463325252u;
  for (int i = 0; i < 50000; ++i) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    const int digits = 1 + static_cast<int>(seed % 17);
    const int shift = static_cast<int>((seed >> 8) % 40) - 20;
    const uint64_t mantissa = (seed >> 20) % 100000000000000000u;
    char text[64];
    std::snprintf(text, sizeof text, "%.*se%d", digits, std::to_string(mantissa).c_str(), shift);
    const double x = std::strtod(text, nullptr);
    for (double v : {x, std::nextafter(x, 0.0), std::nextafter(x, INFINITY), -x}) {
      if (v == 0 || !std::isfinite(v)) continue;
      qv::DigitBuffer fast;
      qv::DigitBuffer general;
      qv::digits_into(v, 0, general);
      const bool answered = qv::short_digits_into(v, fast);
      if (general.count <= 15 && std::fabs(v) >= 1e-4 && std::fabs(v) < 1e18) {
        ASSERT_TRUE(answered) << qv::float_repr(v);
      }
      if (!answered) continue;
      ASSERT_EQ(std::string(fast.digits, fast.count), std::string(general.digits, general.count)) << qv::float_repr(v);
      ASSERT_EQ(fast.exponent, general.exponent) << qv::float_repr(v);
    }
  }
}

struct TrickyDouble {
  double x;
  const char* repr;
  double rounded12;
};

const TrickyDouble TRICKY_DOUBLES[] = {
#include "number_text_tricky_doubles.inc"
};

// The digits and decimal exponent of a positive repr text: "0.00125" gives
// "125" and -3, "1.5e+18" "15" and 18, "43200.0" "432" and 4.
std::pair<std::string, int> repr_digits(const std::string& repr) {
  const std::size_t e = repr.find('e');
  const std::string mantissa = repr.substr(0, e);
  int exponent = e == std::string::npos ? 0 : std::stoi(repr.substr(e + 1));
  const std::size_t point = mantissa.find('.');
  std::string digits = mantissa.substr(0, point) + (point == std::string::npos ? "" : mantissa.substr(point + 1));
  exponent += static_cast<int>(point == std::string::npos ? mantissa.size() : point) - 1;
  const std::size_t first = digits.find_first_not_of('0');
  exponent -= static_cast<int>(first);
  digits = digits.substr(first);
  digits = digits.substr(0, digits.find_last_not_of('0') + 1);
  return {digits, exponent};
}

// The short path against Python's texts: it gives the shortest digits when
// it answers, and answers for every decimal of up to 15 digits from 1e-4 to
// 1e18; the writers and the 12-digit rounding agree too.
TEST(FoundationNumberTextFast, TrickyDoublesMatchPython) {
  for (const TrickyDouble& c : TRICKY_DOUBLES) {
    const auto [digits, exponent] = repr_digits(c.repr);
    for (double sign : {1.0, -1.0}) {
      const double x = sign * c.x;
      EXPECT_EQ(qv::float_repr(x), (sign < 0 ? "-" : "") + std::string(c.repr));
      EXPECT_EQ(qv::round_significant(x, 12), sign * c.rounded12) << c.repr;
      qv::DigitBuffer fast;
      const bool answered = qv::short_digits_into(x, fast);
      if (digits.size() <= 15 && c.x >= 1e-4 && c.x < 1e18) {
        EXPECT_TRUE(answered) << c.repr;
      }
      if (!answered) continue;
      EXPECT_EQ(std::string(fast.digits, static_cast<std::size_t>(fast.count)), digits) << c.repr;
      EXPECT_EQ(fast.exponent, exponent) << c.repr;
    }
  }
}

// Short decimals are read with one exact operation; the value must be the
// correctly rounded one strtod gives, around the edges of that path too.
TEST(FoundationNumberTextFast, ShortDecimalsReadAsStrtodReadsThem) {
  const char* const edges[] = {"9007199254740992", "9007199254740993", "90071992547409.93", "0.62", "-0.0",
                               "0.000", "1e22", "1e23", "4.5e-22", "4.5e-23", "123456789012345678e-5",
                               "0.1e-21", "8.98846567431158e307", "1e-5", "12.34e+10", "00000000000000000000001.5"};
  auto check = [](const std::string& text) {
    const auto read = qv::parse_double(text);
    ASSERT_TRUE(read.has_value()) << text;
    const double expected = std::strtod(text.c_str(), nullptr);
    ASSERT_EQ(std::memcmp(&*read, &expected, sizeof expected), 0) << text;
  };
  for (const char* text : edges) check(text);
  uint64_t seed = 2463534242u;
  for (int i = 0; i < 50000; ++i) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    const std::string digits = std::to_string(seed % 100000000000000000u);
    const std::size_t point = (seed >> 40) % (digits.size() + 1);
    std::string text = digits.substr(0, point) + "." + digits.substr(point) + "0";
    if (seed & (1u << 20)) text += "e" + std::to_string(static_cast<int>((seed >> 24) % 50) - 25);
    check(text);
  }
}

TEST(FoundationNumberTextFast, ZerosAndSpecialValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(qv::format_sig(0.0, 12), "0");
  EXPECT_EQ(qv::format_sig(-0.0, 12), "-0");
  EXPECT_EQ(qv::float_repr(-0.0), "-0.0");
  EXPECT_EQ(qv::format_sig(inf, 12), "inf");
  EXPECT_EQ(qv::format_sig(-inf, 12), "-inf");
  EXPECT_EQ(qv::format_sig(nan, 12), "nan");
  EXPECT_EQ(qv::float_repr(-inf), "-inf");
  EXPECT_EQ(qv::float_repr(nan), "nan");
  EXPECT_TRUE(std::signbit(qv::round_significant(-0.0, 12)));
  // Rounding to one digit passes the double range: read back as float() does.
  EXPECT_EQ(qv::round_significant(1.7976931348623157e308, 1), inf);
  // One digit more than the fixed buffers: the allocating path.
  EXPECT_EQ(qv::format_sig(0.1, 41), "0.10000000000000000555111512312578270211816");
}

}  // namespace
