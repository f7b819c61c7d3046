/*
 * Checks the exact numbers under the runtime and their way to doubles and back. Big integers and
 * fractions are built from powers with small GMP helpers, placed on or next to a rounding
 * boundary, and converted; doubles are then compared bit by bit, so the sign of a zero counts.
 * Later tests cover the conversions of runtime values, the normal form that keeps small integers
 * in 64 bits, the cap on the size of integers, and the hypot kernel.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "qv/runtime/py_numeric.hpp"
#include "qv/symbolic/sym_runtime.hpp"

namespace qv {
namespace {

BigInt pow_of(unsigned long base, unsigned long exp) {
  BigInt out;
  mpz_ui_pow_ui(out.get(), base, exp);
  return out;
}

// The first operand is taken by value, so the sum is written into a copy and the caller's number
// stays as it was. GMP allows the result to be one of the operands.
BigInt plus(BigInt a, const BigInt& b) {
  mpz_add(a.get(), a.get(), b.get());
  return a;
}

BigInt neg(BigInt a) {
  mpz_neg(a.get(), a.get());
  return a;
}

BigInt big(int64_t n) { return BigInt(n); }

// Bit patterns: 0.0 and -0.0 differ, NaN equals NaN.
void expect_same_double(double got, double want) {
  EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(want)) << got << " vs " << want;
}

// The value passes through the normal form, so a number that fits in 64 bits comes out as an Int
// and not as a BigInt.
PyValue bigint_value(BigInt n) { return py_from_bigint(std::move(n)); }
PyValue fraction(BigInt n, BigInt d) { return py_new_fraction(Rational(n, d)); }

TEST(RuntimeBigInt, NearestDoubleTiesToEven) {
  // Expected values: Python's float(int).
  const double DBL_MAX_ = std::numeric_limits<double>::max();
  struct Case {
    BigInt n;
    double want;
  };
  // From 2^53 upward the doubles are 2 apart, so 2^53 + 1 is a tie and goes to the even 2^53,
  // while 2^53 + 3 goes up to 2^53 + 4. Near 2^100 they are 2^48 apart: adding 2^47 is a tie that
  // falls back to 2^100, but one unit more must round up, so even the lowest bit has to be taken
  // into account. At the top, one unit below the halfway point still gives the largest double.
  const Case cases[] = {
      {plus(pow_of(2, 53), big(1)), 9007199254740992.0},
      {plus(pow_of(2, 53), big(3)), 9007199254740996.0},
      {neg(plus(pow_of(2, 53), big(3))), -9007199254740996.0},
      {plus(pow_of(2, 54), big(2)), 1.8014398509481984e+16},
      {plus(pow_of(2, 54), big(6)), 1.801439850948199e+16},
      {plus(plus(pow_of(2, 100), pow_of(2, 47)), big(1)), 1.2676506002282297e+30},
      {plus(pow_of(2, 100), pow_of(2, 47)), 1.2676506002282294e+30},
      {plus(pow_of(2, 100), plus(pow_of(2, 48), pow_of(2, 47))), 1.26765060022823e+30},
      {plus(plus(pow_of(2, 1024), neg(pow_of(2, 970))), big(-1)), DBL_MAX_},
      {neg(plus(plus(pow_of(2, 1024), neg(pow_of(2, 970))), big(-1))), -DBL_MAX_},
      // Halfway between the largest double and 2^1024: rounds up, out of range.
      {plus(pow_of(2, 1024), neg(pow_of(2, 970))), HUGE_VAL},
      {neg(pow_of(2, 1024)), -HUGE_VAL},
      {pow_of(10, 400), HUGE_VAL},
      {big(INT64_MAX), 9.223372036854776e+18},
      {big(INT64_MIN), -9.223372036854776e+18},
      {*BigInt::from_decimal("12345678901234567890123"), 1.2345678901234568e+22},
      {big(0), 0.0},
  };
  for (const Case& c : cases) expect_same_double(c.n.to_double(), c.want);
}

TEST(RuntimeBigInt, RationalNearestDoubleWithSubnormals) {
  // Expected values: Python's float(Fraction).
  struct Case {
    Rational q;
    double want;
  };
  // Below 2^-1022 the spacing of doubles stays at 2^-1074, so fewer than 53 bits are left and
  // rounding has to happen at that coarser step. 3 / 2^1075 is 1.5 steps, a tie that goes to 2
  // steps, printed as 1e-323. A negative value that rounds to zero keeps its sign. 10^310 / 10^2
  // is in range although its numerator is not, so dividing two converted doubles would give
  // infinity.
  const Case cases[] = {
      {Rational(big(1), big(3)), 0.3333333333333333},
      {Rational(big(-1), big(3)), -0.3333333333333333},
      {Rational(big(1), big(10)), 0.1},
      {Rational(big(-22), big(7)), -3.142857142857143},
      // 1 + 2^-53 is halfway: ties to 1.0; 1 + 3 * 2^-53 rounds up.
      {Rational(plus(pow_of(2, 53), big(1)), pow_of(2, 53)), 1.0},
      {Rational(plus(pow_of(2, 53), big(3)), pow_of(2, 53)), 1.0000000000000004},
      // Subnormals: 0.75 * 2^-1074 rounds to the smallest, 2^-1075 is a tie to 0.
      {Rational(big(3), pow_of(2, 1076)), 5e-324},
      {Rational(big(1), pow_of(2, 1075)), 0.0},
      {Rational(big(-1), pow_of(2, 1075)), -0.0},
      {Rational(big(3), pow_of(2, 1075)), 1e-323},
      {Rational(big(7), pow_of(10, 320)), 7e-320},
      // Just below the normal range, a tie that rounds up into it.
      {Rational(plus(pow_of(2, 53), big(-1)), pow_of(2, 1075)), 2.2250738585072014e-308},
      {Rational(big(1), pow_of(10, 400)), 0.0},
      {Rational(big(-1), pow_of(10, 400)), -0.0},
      {Rational(pow_of(10, 400), big(1)), HUGE_VAL},
      {Rational(neg(pow_of(10, 400)), big(1)), -HUGE_VAL},
      {Rational(plus(pow_of(2, 1024), neg(pow_of(2, 970))), big(1)), HUGE_VAL},
      {Rational(plus(plus(pow_of(2, 1024), neg(pow_of(2, 970))), big(-1)), big(1)),
       1.7976931348623157e+308},
      {Rational(pow_of(10, 310), pow_of(10, 2)), 1e+308},
      {Rational(plus(pow_of(10, 300), big(1)), pow_of(3, 200)), 3.7648619495990266e+204},
  };
  for (const Case& c : cases) expect_same_double(c.q.to_double(), c.want);
}

TEST(RuntimeBigInt, DecimalTextAndSixtyFourBitForm) {
  EXPECT_EQ(BigInt::from_decimal("-123")->to_decimal(), "-123");
  // The parser takes an optional minus and then at least one digit. Spaces, a plus sign and the
  // underscores of Python literals are refused.
  EXPECT_FALSE(BigInt::from_decimal(""));
  EXPECT_FALSE(BigInt::from_decimal("-"));
  EXPECT_FALSE(BigInt::from_decimal(" 1"));
  EXPECT_FALSE(BigInt::from_decimal("+1"));
  EXPECT_FALSE(BigInt::from_decimal("1_0"));
  EXPECT_EQ(big(INT64_MIN).to_decimal(), "-9223372036854775808");
  // The 64-bit range is lopsided: -2^63 fits, while 2^63 and -2^63 - 1 do not. The bit length
  // ignores the sign bit, so 2^63 counts 64 bits and zero counts none.
  EXPECT_TRUE(big(INT64_MIN).fits_i64());
  EXPECT_EQ(big(INT64_MIN).to_i64(), INT64_MIN);
  EXPECT_FALSE(neg(plus(pow_of(2, 63), big(1))).fits_i64());
  EXPECT_FALSE(pow_of(2, 63).fits_i64());
  EXPECT_EQ(pow_of(2, 63).bit_length(), 64u);
  EXPECT_EQ(big(0).bit_length(), 0u);
}

TEST(RuntimeNumeric, PyToFloat) {
  expect_same_double(*py_to_float(PyValue::boolean(true)), 1.0);
  expect_same_double(*py_to_float(bigint_value(plus(pow_of(2, 53), big(1)))), 9007199254740992.0);
  expect_same_double(*py_to_float(PyValue::integer((int64_t{1} << 53) + 1)), 9007199254740992.0);
  // The same size is treated in two ways: the integer 10^400 is an overflow error, while the
  // fraction 10^400 / 1 becomes infinity.
  EXPECT_EQ(py_to_float(bigint_value(pow_of(10, 400))).error(), PyError::overflow());
  expect_same_double(*py_to_float(fraction(pow_of(10, 400), big(1))), HUGE_VAL);
  expect_same_double(*py_to_float(fraction(big(1), pow_of(10, 400))), 0.0);
  // A symbolic expression converts if it has a numeric value, as 2 * pi does; one with a free
  // symbol gets an error of its own.
  expect_same_double(*py_to_float(py_from_expr(expr_mul2(expr_integer(2), expr_pi()))), 6.283185307179586);
  EXPECT_EQ(py_to_float(py_from_expr(expr_symbol("x"))).error(),
            PyError::type("Cannot convert expression to float"));
  for (const PyValue& v : {PyValue::none(), py_new_str("1"), py_new_list({}), PyValue::complex(1, 0)})
    EXPECT_EQ(py_to_float(v).error(), PyError::type("a number is required"));
}

TEST(RuntimeNumeric, ComplexAndExactViews) {
  using Pair = qv::ComplexPair;
  EXPECT_EQ(py_complex_opt(PyValue::integer(3)), (Pair{3.0, 0.0}));
  EXPECT_EQ(py_complex_opt(PyValue::complex(1, 2)), (Pair{1.0, 2.0}));
  EXPECT_EQ(py_complex_opt(py_new_str("1")), std::nullopt);
  // An integer too large for a double gives no value here, just like a string, where py_to_float
  // reports an overflow.
  EXPECT_EQ(py_complex_opt(bigint_value(pow_of(10, 400))), std::nullopt);

  // The exact view refuses floats altogether, even 2.5, which a fraction could hold exactly.
  // Fractions compare in lowest terms, so 6/4 equals 3/2.
  EXPECT_FALSE(py_to_rational(PyValue::floating(2.5)));
  EXPECT_EQ(*py_to_rational(PyValue::boolean(true)), Rational(big(1)));
  EXPECT_EQ(*py_to_rational(fraction(big(6), big(4))), Rational(big(3), big(2)));
  EXPECT_EQ(*py_to_rational(bigint_value(pow_of(2, 70))), Rational(pow_of(2, 70)));
}

TEST(RuntimeNumeric, FloatAsIntegerRatio) {
  // Expected values: Python's float.as_integer_ratio.
  struct Case {
    double x;
    Rational want;
  };
  // A finite double is an integer over a power of two, so the ratio is exact: 0.1 is
  // 3602879701896397 / 2^55, not 1/10. The sign of -0.0 is lost, since a fraction has one zero.
  // The pieces of the long literal join into the single integer that 1e300 stands for.
  const Case cases[] = {
      {0.75, Rational(big(3), big(4))},
      {-0.0, Rational(big(0), big(1))},
      {-2.5, Rational(big(-5), big(2))},
      {0.1, Rational(big(3602879701896397), big(36028797018963968))},
      {5e-324, Rational(big(1), pow_of(2, 1074))},
      {2.2250738585072014e-308, Rational(big(1), pow_of(2, 1022))},
      {1e300, Rational(*BigInt::from_decimal(
                  "100000000000000005250476025520442024870446858110815915491585411551180245798890819578637137508044"
                  "786404370444383288387817694252323536043057564479218478670698284838720092657580373783023379478809"
                  "005936895323497079994508111903896764088007465274278014249457925878882005684283811566947219638686"
                  "5459400540160"))},
      {std::numeric_limits<double>::max(), Rational(plus(pow_of(2, 1024), neg(pow_of(2, 971))))},
  };
  for (const Case& c : cases) EXPECT_EQ(*float_as_integer_ratio(c.x), c.want) << c.x;
  EXPECT_EQ(float_as_integer_ratio(NAN).error(), PyError::value("cannot convert NaN to integer ratio"));
  EXPECT_EQ(float_as_integer_ratio(-HUGE_VAL).error(), PyError::overflow());
}

TEST(RuntimeNumeric, IntegerNormalForm) {
  // -2^63 is the lowest number that becomes an Int, and 2^63 is the first positive one that stays
  // a BigInt.
  PyValue min = py_from_bigint(neg(pow_of(2, 63)));
  ASSERT_TRUE(min.is(PyValueKind::Int));
  EXPECT_EQ(min.as_int(), INT64_MIN);
  EXPECT_TRUE(py_from_bigint(pow_of(2, 63)).is(PyValueKind::BigInt));
  EXPECT_TRUE(py_from_bigint(big(0)).is(PyValueKind::Int));

  // 2^BIGINT_MAX_BITS - 1 uses exactly the permitted number of bits and passes. The next power
  // needs one bit more and is refused, with a minus sign as well.
  PyResult at_cap = bigint_result(plus(pow_of(2, BIGINT_MAX_BITS), big(-1)));
  ASSERT_TRUE(at_cap.ok());
  EXPECT_TRUE(at_cap->is(PyValueKind::BigInt));
  EXPECT_EQ(bigint_result(neg(pow_of(2, BIGINT_MAX_BITS))).error(),
            PyError::unsupported("an integer beyond 64 bits"));
}

TEST(RuntimeNumeric, HypotKernel) {
  // Expected values: Python's math.hypot, which uses the same kernel.
  auto hypot = [](std::vector<double> v) {
    double max = 0;
    bool nan = false;
    for (double x : v) {
      nan = nan || std::isnan(x);
      if (!std::isnan(x)) max = std::max(max, x);
    }
    return hypot_kernel(v, max, nan);
  };
  expect_same_double(hypot({3, 4}), 5.0);
  expect_same_double(hypot({1, 2, 2}), 3.0);
  expect_same_double(hypot({0.1, 0.2, 0.3}), 0.3741657386773941);
  // The squares of 1e300 overflow and those of 3e-310 vanish to zero, so these rows pass only if
  // the values are scaled before squaring. An infinity wins over a NaN, and without one the NaN
  // comes through.
  expect_same_double(hypot({1e300, 1e300}), 1.4142135623730952e+300);
  expect_same_double(hypot({3e-310, 4e-310}), 5e-310);
  expect_same_double(hypot({1e-320, 1e-320}), 1.414e-320);
  expect_same_double(hypot({1e-310, 2.5e-308}), 2.5000199999200004e-308);
  expect_same_double(hypot({HUGE_VAL, NAN}), HUGE_VAL);
  EXPECT_TRUE(std::isnan(hypot({NAN, 1})));
  expect_same_double(hypot({2.5}), 2.5);
  expect_same_double(hypot({0, 0}), 0.0);
}

}  // namespace
}  // namespace qv
