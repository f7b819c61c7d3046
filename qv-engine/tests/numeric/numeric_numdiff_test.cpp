/*
 * Exercises numerical derivatives, root finding and power series on function values of two kinds.
 * Some wrap a C++ callback and can only be evaluated; others are built from a symbolic expression,
 * which diff and taylor can use. The tests pin which kind is accepted where: a callback gets a
 * first derivative by differences and is refused higher orders and series, while an expression
 * function gets these too. Results are compared as text with the type in front, which shows
 * whether doubles or Mpf values came back. Several tests raise the shared working precision, and
 * the fixture resets it afterwards.
 */
#include "numeric/numdiff.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "qv/numeric/mp_context.hpp"
#include "qv/numeric/mpmath_module.hpp"
#include "qv/runtime/py_arith.hpp"
#include "qv/runtime/py_services.hpp"
#include "qv/runtime/py_text.hpp"
#include "qv/symbolic/numdiff_expr.hpp"
#include "qv/symbolic/sym_reader.hpp"
#include "qv/symbolic/sym_runtime.hpp"
#include "runtime_test_values.hpp"

namespace {

using namespace qv::test_values;
using qv::Expr;
using qv::PyResult;
using qv::PyValue;
using Keywords = std::vector<std::pair<std::string, PyValue>>;

// TearDown also runs after an ASSERT has left the test body early, so a raised precision cannot
// leak into the next test.
class NumericDiff : public ::testing::Test {
 protected:
  void TearDown() override { qv::set_working_precision(53); }
};

// Makes a function value with no expression behind it. It reads args[0] without checking the
// count, so it must be called with at least one argument.
PyValue native(std::function<PyResult(const PyValue&)> f) {
  return qv::py_new_function(new Fn([f](std::span<const PyValue> args) { return f(args[0]); }));
}

// Brings the argument down to a double and returns a float. Tests that need Mpf arithmetic inside
// the function use native instead.
PyValue of_double(std::function<double(double)> f) {
  return native([f](const PyValue& x) -> PyResult { return PyValue::floating(f(x.as_float())); });
}

// The order of names is the order of the arguments, and so of the coordinates of a point. The
// conversion result is dereferenced unchecked: e must be convertible.
PyValue closure(Expr e, std::vector<std::string> names) { return *qv::expr_to_function(e, names); }

std::string show(const PyResult& r) {
  if (!r.ok()) return "error " + std::to_string(static_cast<int>(r.error().kind)) + " " + r.error().message;
  return std::string(r->type_name()) + " " + qv::py_repr(*r);
}

std::string mp(const char* name, std::vector<PyValue> args, const Keywords& kw = {}) {
  return show(qv::mpmath_call(name, args, kw));
}

Expr x() { return qv::expr_symbol("x"); }
Expr y() { return qv::expr_symbol("y"); }

TEST_F(NumericDiff, Ridders) {
  // Records where the function is sampled, so the test can check the step sizes and not just the
  // result.
  std::vector<double> points;
  auto cube = [&](double t) -> qv::Result<double, qv::PyError> {
    points.push_back(t);
    return std::pow(t, 3.0);
  };
  auto r = qv::ridders_derivative(cube, 2.0);
  ASSERT_TRUE(r.ok());
  // The exact digits pin the whole extrapolation, not just its accuracy; another step sequence
  // would likely end on a neighbouring double.
  EXPECT_EQ(*r, 11.999999999999986);
  // Each step size costs two samples, one on either side of the point.
  EXPECT_EQ(points.size(), 8u);  // stopped after the fourth step size
  // The first step is a tenth of the point: 2 + 0.2.
  EXPECT_EQ(points[0], 2.2);

  points.clear();
  (void)qv::ridders_derivative(cube, 0.0);
  // At 0 a step relative to the point would be 0, so an absolute 0.1 is expected.
  EXPECT_EQ(points[0], 0.1);

  int calls = 0;
  auto failing = [&](double) -> qv::Result<double, qv::PyError> {
    // The third call falls in the second step size. The error must come back unchanged, and the
    // count below shows that sampling stops at once.
    if (++calls == 3) return qv::PyError::value("boom");
    return 1.0;
  };
  EXPECT_EQ(qv::ridders_derivative(failing, 1.0).error(), qv::PyError::value("boom"));
  EXPECT_EQ(calls, 3);

  // through a runtime function
  qv::PyValue f = closure(qv::parse_expr_text("x**3").value(), {"x"});
  EXPECT_NEAR(*qv::ridders_derivative(f, 2.0), 12.0, 1e-13);
}

TEST_F(NumericDiff, DerivativeOrders) {
  std::vector<qv::PyValue> items = {qv::PyValue::integer(1), qv::PyValue::floating(2.7), qv::PyValue::integer(-3),
                                    qv::PyValue::floating(NAN)};
  // Orders are cut toward zero, so 2.7 becomes 2; a negative number or a NaN becomes 0.
  EXPECT_EQ(*qv::collect_derivative_orders(items), (std::vector<uint64_t>{1, 2, 0, 0}));
  items.push_back(qv::py_new_str("2"));
  // One text item makes the whole list fail, even though it spells a number.
  EXPECT_FALSE(qv::collect_derivative_orders(items).ok());
}

TEST_F(NumericDiff, FindRoot) {
  const PyValue f = of_double([](double t) { return t * t - 2; });
  // Negative at 1 and NaN at 2, so one end of the bracket has no usable sign.
  const PyValue nan_at_end = of_double([](double t) { return t > 1.5 ? NAN : t - 3; });
  // Has a true root at 1.7, but is NaN at 1.5, the midpoint of the bracket [1, 2].
  const PyValue nan_inside = of_double([](double t) { return t == 1.5 ? NAN : t - 1.7; });
  // The result is the double just below the one nearest to the square root of 2. The next line
  // expects the same digits with the ends swapped.
  EXPECT_EQ(mp("findroot", {f, L({I(1), I(2)})}), "float 1.414213562373095");
  EXPECT_EQ(mp("findroot", {f, T({I(2), I(1)})}), "float 1.414213562373095");
  // The function is -2 at 0 and -1 at 1. Three points, as in the next line, do not count as a
  // bracket and get a different message.
  EXPECT_EQ(mp("findroot", {f, L({I(0), I(1)})}), "error 6 mpmath.findroot: no sign change in the bracket");
  EXPECT_EQ(mp("findroot", {f, L({I(0), I(1), I(2)})}), "error 6 mpmath.findroot without a bracket");
  // The root lies on the left end itself; a zero there is an answer, not a missing sign change.
  EXPECT_EQ(mp("findroot", {of_double([](double t) { return t - 1; }), L({I(1), I(5)})}), "float 1.0");
  // A NaN has no sign: it is no sign change, at an end or in the middle.
  EXPECT_EQ(mp("findroot", {nan_at_end, L({I(1), I(2)})}), "error 6 mpmath.findroot: no sign change in the bracket");
  EXPECT_EQ(mp("findroot", {nan_inside, L({I(1), I(2)})}), "error 6 mpmath.findroot: no sign change in the bracket");
  EXPECT_EQ(mp("findroot", {I(3), L({I(1), I(2)})}), "error 3 object is not callable");
  EXPECT_EQ(mp("findroot", {native([](const PyValue&) -> PyResult { return S("a"); }), L({I(1), I(2)})}),
            "error 3 a number is required");
}

TEST_F(NumericDiff, FunctionsWithoutExpression) {
  const PyValue cube = of_double([](double t) { return std::pow(t, 3.0); });
  // The same digits as the direct Ridders call above, so diff takes that route at 53 bits.
  EXPECT_EQ(mp("diff", {cube, I(2)}), "float 11.999999999999986");
  // Order 0 is the function value itself, whether given by position or as the keyword n.
  EXPECT_EQ(mp("diff", {cube, I(1), I(0)}), "float 1.0");
  EXPECT_EQ(mp("diff", {cube, I(1)}, {{"n", I(0)}}), "float 1.0");
  EXPECT_EQ(mp("diff", {cube, I(1), I(2)}), "error 6 mpmath.diff of higher order of a function with no expression");
  EXPECT_EQ(mp("diff", {cube, L({I(1), I(2)}), L({I(1), I(1)})}),
            "error 6 mpmath.diff of higher order of a function with no expression");
  // The lengths are compared before the total order is judged: two orders of 1 for two coordinates
  // reach the higher-order refusal, a single one stops here.
  EXPECT_EQ(mp("diff", {cube, L({I(1), I(2)}), L({I(1)})}), "error 3 diff(): the orders do not match the point");
  EXPECT_EQ(mp("diff", {cube, S("a")}), "error 3 a number is required");
}

TEST_F(NumericDiff, CentralDifferenceInMpf) {
  qv::set_working_precision(103);
  // py_mul keeps the arithmetic in the argument's own type, so the extra bits are not lost inside
  // the function.
  const PyValue square = native([](const PyValue& t) { return qv::py_mul(t, t); });
  PyResult d = qv::mpmath_call("diff", std::vector<PyValue>{square, I(3)});
  ASSERT_TRUE(d.ok());
  EXPECT_TRUE(d->is(qv::PyValueKind::Mpf));
  // The result is exact. With step h = 2^-113 the square 9 + 6h + h^2 spans bits from 2^3 down to
  // 2^-226, 230 in all, which fit the 246 bits used inside, and the difference over 2h is exactly
  // 6.
  EXPECT_EQ(qv::py_repr(*d), "mpf('6.0')");
  EXPECT_EQ(qv::working_precision(), 103u);

  uint64_t seen = 0;
  const PyValue failing = native([&seen](const PyValue&) -> PyResult {
    // Captures the precision in force while diff evaluates the function, which differs from the
    // one set by the caller.
    seen = qv::working_precision();
    return qv::PyError::value("no");
  });
  EXPECT_EQ(mp("diff", {failing, I(3)}), "error 0 no");
  EXPECT_EQ(seen, 2 * 103u + 40);
  // The precision is back at the caller's value even though the function failed.
  EXPECT_EQ(qv::working_precision(), 103u);

  // The step 2^(-10-p) stays exact where a double would underflow.
  qv::set_working_precision(2000);
  // Here the step is 2^-2010, while the smallest double is 2^-1074. The square takes 4024 bits,
  // within the 2 * 2000 + 40 = 4040 available.
  EXPECT_EQ(mp("diff", {square, I(3)}), "mpf mpf('6.0')");
}

TEST_F(NumericDiff, ExpressionFunctionsAboveDoublePrecision) {
  qv::set_working_precision(103);
  const PyValue cube = closure(qv::expr_pow(x(), qv::expr_integer(3)), {"x"});
  const PyValue product = closure(qv::expr_mul2(x(), y()), {"x", "y"});
  // Derivatives of x^3 at 2: the first, 3x^2, and the second, 6x, both happen to be 12, and order
  // 0 gives 8.
  EXPECT_EQ(mp("diff", {cube, I(2)}), "mpf mpf('12.0')");
  EXPECT_EQ(mp("diff", {cube, I(2), I(2)}), "mpf mpf('12.0')");
  EXPECT_EQ(mp("diff", {cube, I(2), I(0)}), "mpf mpf('8.0')");
  EXPECT_EQ(mp("diff", {product, L({I(1), I(2)}), L({I(1), I(1)})}), "mpf mpf('1.0')");
  EXPECT_EQ(mp("diff", {product, L({I(1), I(2)}), L({I(1)})}), "error 3 diff(): the orders do not match the point");
  // The limit applies to the order asked for, although the derivatives of a cube are zero from the
  // fourth on.
  EXPECT_EQ(mp("diff", {cube, I(2), I(5000)}), "error 6 mpmath.diff of an order above 1000");
}

TEST_F(NumericDiff, GrowingDerivativesAreRefused) {
  // Each derivative of this quotient is a larger tree than the one before:
  // a high order is refused once the trees walked pass the bound.
  const Expr quotient = *qv::parse_expr_text("sin(x)*exp(x)/(1 + x**2)");
  qv::set_working_precision(103);
  const PyValue f = closure(quotient, {"x"});
  // Order 200 is under the limit of 1000, so this refusal comes from the size of the trees. Order
  // 4 of the same function still has to work.
  EXPECT_EQ(mp("diff", {f, F(0.5), I(200)}), "error 6 mpmath.diff of a derivative too large");
  EXPECT_EQ(mp("diff", {f, F(0.5), I(4)}).substr(0, 4), "mpf ");
  // The symbolic diff has its own bound and message, and must also refuse instead of growing the
  // tree without end.
  const PyValue symbolic[] = {qv::py_from_expr(quotient), qv::py_from_expr(x()), I(200)};
  const PyResult refused = qv::sym_call("diff", symbolic);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), qv::PyError::value("the expression is too complex"));
}

TEST_F(NumericDiff, EmptyPointIsRefused) {
  const PyValue cube = of_double([](double t) { return std::pow(t, 3.0); });
  const PyValue square = closure(qv::expr_pow(x(), qv::expr_integer(2)), {"x"});
  const PyValue product = closure(qv::expr_mul2(x(), y()), {"x", "y"});
  // Empty orders match an empty point in length, so the length check alone would let this through.
  // The message is expected for both kinds of function, with and without orders.
  const std::string refused = "error 0 diff(): the point needs at least one coordinate";
  const struct {
    PyValue f;
    PyValue point;
  } cases[] = {{cube, L({})}, {cube, T({})}, {square, L({})}, {product, T({})}};
  for (const auto& c : cases) {
    EXPECT_EQ(mp("diff", {c.f, c.point}), refused);
    EXPECT_EQ(mp("diff", {c.f, c.point, L({})}), refused);
  }
}

TEST_F(NumericDiff, TaylorNeedsAnExpressionOfOneVariable) {
  const PyValue product = closure(qv::expr_mul2(x(), y()), {"x", "y"});
  const PyValue native_exp = of_double([](double t) { return std::exp(t); });
  EXPECT_EQ(mp("taylor", {native_exp, I(0), I(3)}), "error 6 mpmath.taylor of a function with no expression");
  EXPECT_EQ(mp("taylor", {product, I(0), I(3)}), "error 6 mpmath.taylor of several variables");
  // This line and the next pin the order of the checks: a point that is not a number is reported
  // before the missing order, and the missing order before the number of variables.
  EXPECT_EQ(mp("taylor", {product, I(0)}), "error 3 taylor() needs an order");
  EXPECT_EQ(mp("taylor", {product, S("a")}), "error 3 a number is required");
  EXPECT_EQ(mp("taylor", {product}), "error 3 taylor() missing an argument");
}

TEST_F(NumericDiff, PowerSeriesOfExpressionFunctions) {
  const PyValue exp = closure(qv::expr_func(qv::FuncKind::Exp, x()), {"x"});
  const PyValue cube = closure(qv::expr_pow(x(), qv::expr_integer(3)), {"x"});
  const PyValue product = closure(qv::expr_mul2(x(), y()), {"x", "y"});
  // Order 3 gives four coefficients, the k-th derivative at 0 divided by k!, lowest power first;
  // the last is 1/6.
  EXPECT_EQ(mp("taylor", {exp, I(0), I(3)}), "list [1.0, 1.0, 0.5, 0.16666666666666666]");
  // Exactly 12.0, where the same cube without an expression gives 11.999999999999986: the
  // expression is used even at 53 bits.
  EXPECT_EQ(mp("diff", {cube, I(2)}), "float 12.0");
  EXPECT_EQ(mp("diff", {cube, I(2), I(2)}), "float 12.0");
  EXPECT_EQ(mp("diff", {cube, I(2), I(0)}), "float 8.0");
  EXPECT_EQ(mp("diff", {product, L({I(1), I(2)}), L({I(1), I(1)})}), "float 1.0");
}

}  // namespace
