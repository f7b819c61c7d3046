/*
 * Checks that doubles and decimal literals turn into exact reduced fractions. A double is read
 * through its shortest decimal text, not its binary value, so 0.1 gives 1/10. The helper text
 * writes a missing result as "nothing", which lets refused and accepted inputs share one table.
 */
#include "numeric/fraction_from_float.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

std::string text(const std::optional<qv::Rational>& q) {
  if (!q) return "nothing";
  // The three extra characters are for a sign, the slash and the terminating zero. The string is
  // then cut to its real length, since GMP leaves out a denominator of 1.
  std::string out(mpz_sizeinbase(mpq_numref(q->get()), 10) + mpz_sizeinbase(mpq_denref(q->get()), 10) + 3, '\0');
  mpq_get_str(out.data(), 10, q->get());
  out.resize(std::strlen(out.c_str()));
  return out;
}

// Spells out long powers of ten: 5e-324 is 5 / 10^324, which reduces to 1 over 2 followed by 323
// zeros.
std::string ones_and_zeros(const char* head, int zeros) { return head + std::string(zeros, '0'); }

TEST(NumericFractionFromFloat, ExactFractionOfTheShortestText) {
  struct Case {
    double x;
    std::string expected;
  };
  const Case cases[] = {
      {0.1, "1/10"},
      {0.5, "1/2"},
      {123.0, "123"},
      {1e16, "10000000000000000"},
      {1e22, "10000000000000000000000"},
      {1.5e-07, "3/20000000"},
      {2.5e-05, "1/40000"},
      {-2.75, "-11/4"},
      {-0.0, "0"},
      {0.0, "0"},
      {0.30000000000000004, "7500000000000001/25000000000000000"},
      {1.7976931348623157e308, ones_and_zeros("17976931348623157", 292)},
      {5e-324, ones_and_zeros("1/2", 323)},
  };
  for (const Case& c : cases) EXPECT_EQ(text(qv::fraction_from_float(c.x)), c.expected) << c.x;
  EXPECT_EQ(text(qv::fraction_from_float(std::numeric_limits<double>::quiet_NaN())), "nothing");
  EXPECT_EQ(text(qv::fraction_from_float(-std::numeric_limits<double>::infinity())), "nothing");
}

TEST(NumericFractionFromFloat, DecimalLiteralShapes) {
  struct Case {
    const char* literal;
    const char* expected;
  };
  // A lone point counts as 0, while an exponent without digits is refused.
  const Case cases[] = {
      {" +1.25e2 ", "125"}, {"-.5", "-1/2"},     {"7.", "7"},           {".", "0"},
      {"1e-100001", "nothing"},                  {"1e100001", "nothing"}, {"1e+5", "100000"}, {"10e-100001", "nothing"},
      {"1e+-5", "nothing"}, {"1.2.3", "nothing"}, {"1x", "nothing"},     {"1e", "nothing"},
      {"1e99999999999999999999", "nothing"},      {"0.001e3", "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(qv::decimal_literal_fraction(c.literal)), c.expected) << c.literal;
  // The bound is on the power of ten before reduction, both ends included.
  EXPECT_TRUE(qv::decimal_literal_fraction("0.1e-99999").has_value());
  // 0.1e-99999 is 1 * 10^-100000, exactly on the lower bound, and this literal is on the upper
  // one.
  EXPECT_TRUE(qv::decimal_literal_fraction("1e100000").has_value());
}

}  // namespace
