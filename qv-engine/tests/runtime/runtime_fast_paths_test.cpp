// The inline paths of the counted operators and the sort of Floats, where
// they could part from the general ladder.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "qv/numeric/mp_context.hpp"
#include "qv/numeric/mpf.hpp"
#include "qv/numeric/mpf_value.hpp"
#include "qv/runtime/py_arith.hpp"
#include "qv/runtime/py_compare.hpp"
#include "qv/runtime/py_text.hpp"
#include "qv/runtime/work_limit.hpp"

namespace {

using qv::PyValue;

// Puts the kind's name in front of the repr, so that results with a similar text but another kind,
// such as int 7 and float 7.0, do not compare equal. A failed result is reduced to the number of
// its error kind; its message plays no part in the comparison.
std::string show(const qv::PyResult& r) {
  if (!r.ok()) return "error " + std::to_string(static_cast<int>(r.error().kind));
  std::string out = std::string(r.value().type_name()) + " " + qv::py_repr(r.value());
  return out;
}

TEST(RuntimeFastPaths, ArithmeticAtTheEdges) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto I = PyValue::integer;
  const auto F = PyValue::floating;
  struct Case {
    qv::PyResult (*op)(const PyValue&, const PyValue&);
    PyValue a, b;
    const char* expected;
  };
  const std::string zero_division = "error " + std::to_string(static_cast<int>(qv::PyErrorKind::ZeroDivision));
  // The first three rows leave the 64-bit range by one step or more and must come back as exact
  // integers, not wrapped ones. A bool operand counts as a number, so True * 7 is int 7. The sign
  // of zero follows IEEE addition: -0.0 + -0.0 stays -0.0, while the int 0 enters as +0.0 and 0 +
  // -0.0 gives 0.0.
  const Case cases[] = {
      {qv::py_add, I(INT64_MAX), I(1), "int 9223372036854775808"},
      {qv::py_sub, I(INT64_MIN), I(1), "int -9223372036854775809"},
      {qv::py_mul, I(INT64_MAX), I(2), "int 18446744073709551614"},
      {qv::py_add, PyValue::boolean(true), F(1.5), "float 2.5"},
      {qv::py_mul, PyValue::boolean(true), I(7), "int 7"},
      {qv::py_add, F(-0.0), F(-0.0), "float -0.0"},
      {qv::py_add, I(0), F(-0.0), "float 0.0"},
      {qv::py_mul, I(7), F(2.5), "float 17.5"},
      {qv::py_sub, F(nan), I(1), "float nan"},
      {qv::py_truediv, I(1), I(3), "float 0.3333333333333333"},
      {qv::py_truediv, F(1.0), F(nan), "float nan"},
  };
  for (const Case& c : cases) {
    // The counter must rise by exactly one for each operator, including the rows that overflow 64
    // bits. The span between the two reads also holds the rendering in show, so making the repr
    // must add nothing to the count. The operands in the failure message are rendered only if the
    // comparison fails.
    const uint64_t before = qv::work_counter_read();
    EXPECT_EQ(show(c.op(c.a, c.b)), c.expected) << qv::py_repr(c.a) << ", " << qv::py_repr(c.b);
    EXPECT_EQ(qv::work_counter_read() - before, 1u);
  }
  // Each spelling of zero is refused for a float and for an int numerator: -0.0 and False divide
  // no better than 0, and no infinity comes back.
  for (const PyValue& divisor : {I(0), F(0.0), F(-0.0), PyValue::boolean(false)}) {
    EXPECT_EQ(show(qv::py_truediv(F(3.0), divisor)), zero_division) << qv::py_repr(divisor);
    EXPECT_EQ(show(qv::py_truediv(I(3), divisor)), zero_division) << qv::py_repr(divisor);
  }
}

TEST(RuntimeFastPaths, SortedFloatsKeepTheMergeOrder) {
  // The four zeros compare equal, so a stable sort leaves them in input order, 0.0, -0.0, -0.0,
  // 0.0, and does not gather them by sign.
  const std::vector<double> values = {0.0, -0.0, 2.5, -0.0, 1e-300, -1.5, 0.0, 2.5};
  const qv::PyResult sorted = qv::py_sorted(qv::py_new_float_list(values), false);
  ASSERT_TRUE(sorted.ok());
  EXPECT_EQ(qv::py_repr(sorted.value()), "[-1.5, 0.0, -0.0, -0.0, 0.0, 1e-300, 2.5, 2.5]");
  const qv::PyResult reversed = qv::py_sorted(qv::py_new_float_list(values), true);
  EXPECT_EQ(qv::py_repr(reversed.value()), "[2.5, 2.5, 1e-300, 0.0, -0.0, -0.0, 0.0, -1.5]");
  // A NaN takes the general path, which refuses it.
  EXPECT_FALSE(qv::py_sorted(qv::py_new_float_list(std::vector<double>{1.0, std::nan("")}), false).ok());
}

// mpf + - * through the runtime against the two roundings spelled out: to
// the operator precision, then to the working precision.
TEST(RuntimeFastPaths, MpfOperatorsRoundTwice) {
  for (uint64_t wp : {53u, 113u, 200u}) {
    // Takes the precision in force before the next line changes it, so these two lines must keep
    // their order.
    qv::MpPrecisionRestore restore(qv::working_precision());
    qv::set_working_precision(wp);
    // Both operands are parsed at 300 bits, more than the largest precision tried, so the results
    // have bits to lose and the rounding is really exercised. The square of big lies near
    // 1e600000000, far outside the range of a double.
    const qv::Mpf a = qv::mpf_parse("1.2345678901234567890123456789e3", 300);
    const qv::Mpf b = qv::mpf_parse("-9.8765432109876543210987654321e-2", 300);
    const qv::Mpf big = qv::mpf_parse("1e300000000", 64);
    struct Case {
      qv::PyResult (*op)(const PyValue&, const PyValue&);
      qv::BinaryOp mp;
      // The operands are held by reference, so a, b and big must outlive the table; they do, being
      // declared earlier in the same pass of the loop.
      const qv::Mpf& x;
      const qv::Mpf& y;
    };
    const Case cases[] = {{qv::py_add, qv::BinaryOp::Add, a, b}, {qv::py_sub, qv::BinaryOp::Sub, a, a},
                          {qv::py_mul, qv::BinaryOp::Mul, a, b}, {qv::py_mul, qv::BinaryOp::Mul, big, big}};
    for (const Case& c : cases) {
      const qv::PyResult r = c.op(qv::py_new_mpf(c.x), qv::py_new_mpf(c.y));
      ASSERT_TRUE(r.ok());
      // This is the first rounding, to the operator precision. py_from_mpf on the next line does
      // the second, to the working precision set above.
      const qv::MpfResult exact = qv::mpf_arith(c.mp, c.x, c.y, qv::mpf_operator_precision(wp));
      const PyValue expected = qv::py_from_mpf(std::get<qv::Mpf>(exact));
      ASSERT_EQ(r.value().kind(), expected.kind()) << wp;
      // The conversion can give a plain Float, which has no MpfObject payload to read. The kinds
      // were already found equal, so as_float fits both sides.
      if (expected.is(qv::PyValueKind::Float)) {
        EXPECT_EQ(r.value().as_float(), expected.as_float()) << wp;
        continue;
      }
      const qv::Mpf& got = r.value().payload<qv::MpfObject>().value;
      const qv::Mpf& want = expected.payload<qv::MpfObject>().value;
      EXPECT_EQ(got.prec(), want.prec()) << wp;
      // mpfr_equal_p is false as soon as one side is NaN, so a pair of NaNs is accepted
      // separately. It compares values whatever their precisions, which is why the precisions are
      // checked on their own.
      EXPECT_TRUE(mpfr_equal_p(got.get(), want.get()) || (got.is_nan() && want.is_nan())) << wp;
    }
  }
}

}  // namespace
