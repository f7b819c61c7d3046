/*
 * Tests the mpf number layer from end to end: conversion to and from doubles, integers, fractions
 * and text, rounding to a precision, arithmetic, and comparison. Results are written by exact_text
 * as an odd integer times a power of two, which leaves no room for a decimal rounding to hide an
 * error. Arithmetic follows two steps, as arith computes at a wider operator precision and
 * outcome_text then rounds to the working one. A fault such as a division by zero travels in the
 * same result type and becomes a word in the same text.
 */
#include "qv/numeric/mpf.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// "m*2^e" with m odd: the exact value, for comparison with mpmath's
// (man, exp) pairs.
std::string exact_text(const qv::Mpf& x) {
  // Special values must be handled first: an infinity or NaN has no integer form, and a zero has
  // no set bit to count up to. Signs of zeros and infinities are kept in the text, while a NaN's
  // sign is not.
  if (x.is_nan()) return "nan";
  if (x.is_inf()) return x.sign_bit() ? "-inf" : "inf";
  if (x.is_zero()) return x.sign_bit() ? "-0" : "0";
  qv::BigInt m;
  long e = mpfr_get_z_2exp(m.get(), x.get());
  // Counts the zero bits at the low end, which then move into the exponent. 0.75 at 4 bits is 12 *
  // 2^-4; two zeros are dropped, giving 3*2^-2.
  const auto zeros = mpz_scan1(m.get(), 0);
  mpz_fdiv_q_2exp(m.get(), m.get(), zeros);
  e += static_cast<long>(zeros);
  char* digits = mpz_get_str(nullptr, 10, m.get());
  std::string text = std::string(digits) + "*2^" + std::to_string(e);
  void (*free_fn)(void*, size_t);
  // mpz_get_str allocated the digits with GMP's current allocator, so they are released through
  // the matching function. It wants the block size, which is the length plus the terminator.
  mp_get_memory_functions(nullptr, nullptr, &free_fn);
  free_fn(digits, std::strlen(digits) + 1);
  return text;
}

// x * 2^shift, built exactly at the given precision.
qv::Mpf scaled(const char* text, uint64_t prec, long shift) {
  qv::Mpf x = qv::mpf_parse(text, prec);
  // Changes the exponent alone, so the rounding mode has nothing to do. This reaches values such
  // as 3 * 2^-1075, which a double could not hold.
  mpfr_mul_2si(x.get(), x.get(), shift, MPFR_RNDN);
  return x;
}

// The default width is far above 53 bits, so the rounding to a double happens in the call under
// test and not while parsing.
qv::Mpf value(const char* text, uint64_t prec = 200) { return qv::mpf_parse(text, prec); }

TEST(NumericMpf, ToF64RoundsAsTheValueModelSays) {
  struct Case {
    qv::Mpf x;
    double expected;
  };
  // Above 2^53 doubles are 2 apart. 18014398509481987 / 2 is 9007199254740993.5, past the
  // midpoint, so it goes up to ...994, whereas ...993 is a tie and goes down to the even ...992. 3
  // * 2^-1075 is one and a half times the least subnormal, a tie that goes to twice that value.
  const Case cases[] = {
      {value("0.1", 300), 0.1},
      {value("-2.5"), -2.5},
      {value("-0"), 0.0},
      {value("-inf"), -INF},
      {scaled("1.00000000000000000000000000001", 200, 0), 1.0},
      // 1 - 2^-60 rounds up to 1 with a carry.
      {[] {
         qv::Mpf x = value("1", 200);
         // 200 bits hold the difference exactly, as 1 - 2^-60 needs 60 bits.
         mpfr_sub(x.get(), x.get(), scaled("1", 200, -60).get(), MPFR_RNDN);
         return x;
       }(),
       1.0},
      // Halfway between two doubles: ties to even, with and without
      // lower bits.
      {scaled("9007199254740993", 200, 0), 9007199254740992.0},
      {scaled("9007199254740995", 200, 0), 9007199254740996.0},
      {scaled("18014398509481987", 200, -1), 9007199254740994.0},
      // Beyond the largest double after rounding to 53 bits.
      {scaled("1", 200, 1024), INF},
      {scaled("-1", 200, 1024), -INF},
      // (1 + 2^-59) * 2^-1075 is first rounded to 2^-1075, a tie that the
      // second rounding below the normal range takes to the even 0;
      // correct rounding would give the least subnormal.
      {[] {
         qv::Mpf x = value("1", 200);
         mpfr_add(x.get(), x.get(), scaled("1", 200, -59).get(), MPFR_RNDN);
         mpfr_mul_2si(x.get(), x.get(), -1075, MPFR_RNDN);
         return x;
       }(),
       0.0},
      {scaled("3", 200, -1075), 1e-323},
      {scaled("1", 200, -1100), 0.0},
      {scaled("1", 200, -1022), 2.2250738585072014e-308},
  };
  for (const Case& c : cases) {
    const double got = qv::mpf_to_f64(c.x);
    EXPECT_EQ(got, c.expected) << exact_text(c.x);
    // 0.0 and -0.0 compare equal, so the sign needs its own check; an mpf -0 must come out as
    // +0.0.
    EXPECT_EQ(std::signbit(got), std::signbit(c.expected)) << exact_text(c.x);
  }
  // Kept out of the table because a NaN never equals its expected value.
  EXPECT_TRUE(std::isnan(qv::mpf_to_f64(value("nan"))));
}

TEST(NumericMpf, RoundToPrecision) {
  // 255/256 = 0.11111111b to 4 bits carries into the exponent.
  EXPECT_EQ(exact_text(qv::mpf_round_to_prec(value("0.99609375"), 4)), "1*2^0");
  EXPECT_EQ(exact_text(qv::mpf_round_to_prec(value("9.5"), 4)), "5*2^1");   // tie, to even 10
  EXPECT_EQ(exact_text(qv::mpf_round_to_prec(value("10.5"), 4)), "5*2^1");  // tie, to even 10
  // Just above the midpoint 10.5, so the low bits break the tie upwards.
  EXPECT_EQ(exact_text(qv::mpf_round_to_prec(value("10.53125"), 4)), "11*2^0");
  // Nothing to round: the value keeps its precision.
  EXPECT_EQ(qv::mpf_round_to_prec(value("0.1", 300), 0).prec(), 300u);
  // A target wider than the value adds no bits either.
  EXPECT_EQ(qv::mpf_round_to_prec(value("0.1", 100), 200).prec(), 100u);
  // A carry at the largest exponent overflows to an infinity.
  qv::Mpf top = value("-0.99609375", 64);
  // Moves the eight one bits to the top exponent without changing them. Rounding to 4 bits
  // carries, and the result would need an exponent one higher than the range allows.
  mpfr_set_exp(top.get(), INT32_MAX);
  EXPECT_EQ(exact_text(qv::mpf_round_to_prec(top, 4)), "-inf");
}

TEST(NumericMpf, ParseReadsTheLongestNumberPrefix) {
  struct Case {
    const char* text;
    const char* exact;
  };
  // Reading stops at the first character that cannot continue the number: "12e+1.5" is 12e1 = 120,
  // or 15*2^3, and "1e" is plain 1. Text that does not start with a number gives nan, and so does
  // a leading space. A zero mantissa stays zero whatever its exponent, so the last row is 0 and
  // not inf.
  const Case cases[] = {
      {"1.5e3", "375*2^2"},
      {"1.5abc", "3*2^-1"},
      {"+.5", "1*2^-1"},
      {"-7.", "-7*2^0"},
      {"2E-1x", "13107*2^-16"},  // 0.2 rounded to 14 bits
      {"1e", "1*2^0"},
      {"1e+", "1*2^0"},
      {"12e+1.5", "15*2^3"},
      {"InFinity", "inf"},
      {"-inf", "-inf"},
      {"nan", "nan"},
      {"-NaN", "nan"},
      {"", "nan"},
      {".", "nan"},
      {"e5", "nan"},
      {"abc", "nan"},
      {" 1", "nan"},
      {"-0.000", "-0"},
      {"1e2147483648", "inf"},
      {"-1e99999999999999999999", "-inf"},
      {"1e-2147483649", "0"},
      {"1e2147483647", "inf"},
      {"1e-2147483648", "0"},
      {"0e99999999999", "0"},
  };
  // At 14 bits the mantissas are short enough to check by hand.
  for (const Case& c : cases) EXPECT_EQ(exact_text(qv::mpf_parse(c.text, 14)), c.exact) << c.text;

  // Correctly rounded, as mpmath reads them.
  EXPECT_EQ(exact_text(qv::mpf_parse("0.1", 103)), "4056481920730334084789450257203*2^-105");
  EXPECT_EQ(exact_text(qv::mpf_parse("-123.456e-7", 200)),
            "-650071714011669802048908401285760844618075644888509553950611*2^-215");
  // The value is past the range of a double, so the parser cannot go through one.
  EXPECT_EQ(exact_text(qv::mpf_parse("1e400", 64)), "7870919839581207795*2^1266");
}

TEST(NumericMpf, ConversionsFromOtherNumbers) {
  // The magnitude 2^63 does not fit an int64_t, so negating the input in that type would overflow.
  EXPECT_EQ(exact_text(qv::mpf_from_i64(INT64_MIN, 64)), "-1*2^63");
  EXPECT_EQ(exact_text(qv::mpf_from_f64(-0.0, 64)), "-0");
  // The double nearest to 0.1 is taken exactly, not the decimal 0.1, although 64 bits could come
  // closer to it.
  EXPECT_EQ(exact_text(qv::mpf_from_f64(0.1, 64)), "3602879701896397*2^-55");
  qv::BigInt big;
  // 10^30 is 5^30 * 2^30, and 5^30 needs 70 bits, so the conversion to 64 bits has to round.
  mpz_ui_pow_ui(big.get(), 10, 30);
  EXPECT_EQ(exact_text(qv::mpf_from_bigint(big, 64)), "14551915228366851807*2^36");
  // 1/3 as a fraction: 1 and 3 are exact at 64 bits, the quotient rounds.
  qv::Rational third;
  // mpq_set_ui does not reduce a fraction; 1 over 3 is already in lowest terms.
  mpq_set_ui(third.get(), 1, 3);
  EXPECT_EQ(exact_text(qv::mpf_from_rational(third, 64)), "12297829382473034411*2^-65");
}

qv::MpfResult arith(qv::BinaryOp op, const qv::Mpf& a, const qv::Mpf& b, uint64_t working) {
  // The result is left at the operator precision, so a caller that wants the working precision has
  // to round it, as outcome_text does.
  return qv::mpf_arith(op, a, b, qv::mpf_operator_precision(working));
}

std::string outcome_text(const qv::MpfResult& r, uint64_t working) {
  if (const auto* fault = std::get_if<qv::MpFault>(&r)) {
    return *fault == qv::MpFault::ZeroDivision ? "ZeroDivision" : "ComplexPower";
  }
  return exact_text(qv::mpf_round_to_prec(std::get<qv::Mpf>(r), working));
}

TEST(NumericMpf, OneThirdAt103BitsEqualsMpmath) {
  EXPECT_EQ(qv::mpf_operator_precision(103), 167u);
  // Both checks fit 64 bits on top of the working precision, with 53 as the least base: 103 + 64 =
  // 167, but 20 gives 53 + 64 = 117.
  EXPECT_EQ(qv::mpf_operator_precision(20), 117u);
  const auto r = arith(qv::BinaryOp::Div, qv::mpf_from_i64(1, 103), qv::mpf_from_i64(3, 103), 103);
  // mpmath at mp.prec = 103: (mpf(1)/3).man_exp.
  EXPECT_EQ(outcome_text(r, 103), "6760803201217223474649083762005*2^-104");
  // The raw quotient still has its extra bits; the 103-bit value above exists just in the text.
  EXPECT_EQ(std::get<qv::Mpf>(r).prec(), 167u);
}

TEST(NumericMpf, OperatorsAndPowerRules) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    qv::BinaryOp op;
    double a;
    double b;
    const char* expected;  // at a working precision of 103 bits
  };
  using qv::BinaryOp;
  // For a zero base the exponent's sign decides: negative is a ZeroDivision, zero gives 1, and the
  // positive and NaN rows give 0. A negative base takes a small whole exponent, so -8 to the
  // 2000000000 is ComplexPower although it is whole. The sign of a zero divisor makes no
  // difference.
  const Case cases[] = {
      {BinaryOp::Add, 0.5, 0.25, "3*2^-2"},
      {BinaryOp::Sub, 0.5, 0.25, "1*2^-2"},
      {BinaryOp::Mul, -1.5, 4, "-3*2^1"},
      {BinaryOp::Div, 1, 0, "ZeroDivision"},
      {BinaryOp::Div, 1, -0.0, "ZeroDivision"},
      {BinaryOp::Div, 1, INF, "0"},
      {BinaryOp::Pow, -8, 3, "-1*2^9"},
      {BinaryOp::Pow, -8, -1, "-1*2^-3"},
      {BinaryOp::Pow, -8, 0.5, "ComplexPower"},
      {BinaryOp::Pow, -8, 2000000000, "ComplexPower"},
      {BinaryOp::Pow, -INF, 0.5, "ComplexPower"},
      {BinaryOp::Pow, 0, -2, "ZeroDivision"},
      {BinaryOp::Pow, 0, -0.5, "ZeroDivision"},
      {BinaryOp::Pow, 0, -INF, "ZeroDivision"},
      {BinaryOp::Pow, 0, 0.5, "0"},
      {BinaryOp::Pow, 0, INF, "0"},
      {BinaryOp::Pow, 0, NaN, "0"},
      {BinaryOp::Pow, 0, 0, "1*2^0"},
      {BinaryOp::Pow, -0.0, 0.5, "0"},  // a zero is not a negative base
      {BinaryOp::Pow, NaN, 0, "1*2^0"},
      {BinaryOp::Pow, INF, -1, "0"},
      {BinaryOp::Pow, 2, 1e9, "1*2^1000000000"},  // not small: the general power
      {BinaryOp::Pow, 2, 3e9, "inf"},  // past the 32-bit exponent
      {BinaryOp::Pow, 0.5, INF, "0"},
      {BinaryOp::Pow, 4, 0.5, "1*2^1"},
  };
  for (const Case& c : cases) {
    // 64 bits hold a double exactly, so the operands enter without rounding.
    const auto r = arith(c.op, qv::mpf_from_f64(c.a, 64), qv::mpf_from_f64(c.b, 64), 103);
    EXPECT_EQ(outcome_text(r, 103), c.expected) << int(c.op) << " " << c.a << " " << c.b;
  }

  // The general and the whole powers against mpmath at 167 bits.
  const auto root2 = qv::mpf_arith(BinaryOp::Pow, qv::mpf_from_i64(2, 64), qv::mpf_from_f64(0.5, 64), 167);
  // 167 is passed to mpf_arith as it stands and not widened first, so the rounding in outcome_text
  // has nothing left to remove and the operation's own last bit is checked.
  EXPECT_EQ(outcome_text(root2, 167),
            "132280027964406234453295933952883777440268428533061*2^-166");
  const auto inv = qv::mpf_arith(BinaryOp::Pow, qv::mpf_from_i64(3, 64), qv::mpf_from_i64(-5, 64), 167);
  EXPECT_EQ(outcome_text(inv, 167), "98540093934277832970572725511208152238859254255633*2^-174");
  const auto general =
      qv::mpf_arith(BinaryOp::Pow, qv::mpf_parse("1.1", 167), qv::mpf_parse("2.5", 167), 167);
  EXPECT_EQ(outcome_text(general, 167),
            "118702808134774781903728816634157184525991054303799*2^-166");
}

TEST(NumericMpf, OperandsAreUsedUnrounded) {
  // A 200-bit operand is not rounded to the working precision first.
  qv::Mpf third = qv::mpf_parse("0.333333333333333333333333333333333333333333333333", 200);
  const auto r = qv::mpf_arith(qv::BinaryOp::Mul, third, qv::mpf_from_i64(3, 64), 200);
  // A finite run of 3s is a little less than 1/3, so three times it falls short of 1. 200 bits,
  // about 60 decimal digits, keep that gap.
  EXPECT_EQ(qv::mpf_compare(std::get<qv::Mpf>(r), qv::mpf_from_i64(1, 64)), -1);
  EXPECT_EQ(third.prec(), 200u);
}

TEST(NumericMpf, NegAbsCompare) {
  EXPECT_EQ(exact_text(qv::mpf_neg(value("0"))), "-0");
  EXPECT_EQ(exact_text(qv::mpf_abs(value("-inf"))), "inf");
  EXPECT_EQ(qv::mpf_abs(value("-0.5", 300)).prec(), 300u);
  EXPECT_EQ(qv::mpf_compare(value("-inf"), value("-1e100")), -1);
  EXPECT_EQ(qv::mpf_compare(value("0"), value("-0")), 0);
  // A NaN has no order, so the comparison returns no value, where two zeros of different sign
  // compare equal.
  EXPECT_EQ(qv::mpf_compare(value("nan"), value("1")), std::nullopt);
}

}  // namespace
