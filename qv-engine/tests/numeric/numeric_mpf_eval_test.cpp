/*
 * Evaluates symbolic expressions at given points and checks either the number or the reason for
 * failure. Three routes are covered: mpf evaluation at a chosen precision, evaluation in doubles,
 * and expressions turned into callable values, which pick between float and mpf by the working
 * precision at the time of the call. Symbols are bound by position, names against values. The
 * working precision is shared by the tests on a thread, so the fixture resets it after each one.
 */
#include "symbolic/mpf_eval.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qv/numeric/mp_context.hpp"
#include "qv/numeric/mpf.hpp"
#include "qv/numeric/mpf_value.hpp"
#include "qv/runtime/py_builtins.hpp"
#include "qv/runtime/py_text.hpp"
#include "runtime_test_values.hpp"

namespace {

using namespace qv::test_values;
using qv::EvalReason;
using qv::Expr;
using qv::ExprKind;
using qv::FuncKind;
using qv::PyResult;
using qv::PyValue;

Expr x() { return qv::expr_symbol("x"); }
Expr y() { return qv::expr_symbol("y"); }
Expr n(int64_t v) { return qv::expr_integer(v); }
Expr ratio(int64_t a, uint64_t b) { return qv::expr_rational(qv::rational_from_ints(a, b)); }

class NumericMpfEval : public ::testing::Test {
 protected:
  // Runs after a failed assertion too, so a test may end with its own precision still set.
  void TearDown() override { qv::set_working_precision(53); }
};

std::string show(const qv::MpfEvalResult& r) {
  // The reason is printed as its enum number. In the rows, 0 goes with a division by zero, 1 with
  // an overflow, 2 with no value and 3 with a result that is not real.
  if (const EvalReason* f = std::get_if<EvalReason>(&r)) return "failure " + std::to_string(static_cast<int>(*f));
  // Six decimals of a double are compared, so this text checks the rule that was applied and not
  // the last bits; exact is for those.
  return std::to_string(mpf_to_f64(std::get<qv::Mpf>(r)));
}

// m*2^e with m odd, to compare with mpmath's (man, exp).
std::string exact(const qv::Mpf& v) {
  qv::BigInt m;
  // Gives m * 2^e with trailing zero bits still in m. For 1.5 at 4 bits, m is 12 and e is -3;
  // dropping two zeros leaves 3*2^-1. The value must be finite and not zero, since zero has no set
  // bit for mpz_scan1 to find.
  long e = mpfr_get_z_2exp(m.get(), v.get());
  const auto zeros = mpz_scan1(m.get(), 0);
  mpz_fdiv_q_2exp(m.get(), m.get(), zeros);
  return m.to_decimal() + "*2^" + std::to_string(e + static_cast<long>(zeros));
}

qv::Mpf mpf(const char* text, uint64_t prec = 113) { return qv::mpf_parse(text, prec); }

TEST_F(NumericMpfEval, LeavesAndPrecisions) {
  qv::set_working_precision(113);
  const std::vector<std::string> names = {"x"};
  const std::vector<qv::Mpf> none;
  const std::vector<qv::Mpf> wide = {mpf("2", 200)};
  // mpmath at 113 bits: pi has man 1019505104126898525104217885171767, exp -108.
  EXPECT_EQ(exact(std::get<qv::Mpf>(qv::mpf_eval_expr(qv::expr_pi(), {names, none}, 113))),
            "1019505104126898525104217885171767*2^-108");
  // A bound symbol comes back at its own 200 bits and is not rounded to the 113 bits asked for.
  const qv::Mpf bound = std::get<qv::Mpf>(qv::mpf_eval_expr(x(), {names, wide}, 113));
  EXPECT_EQ(bound.prec(), 200u);
  // 1/3 at p = 200 with leaves at q = 113: mpmath at 113 bits gives
  // man 6923062478046436838040661772293461, exp -114.
  qv::set_working_precision(200);
  // The quotient has 113 bits although the working precision is 200, so the precision argument
  // sets the width of a rational leaf.
  EXPECT_EQ(exact(std::get<qv::Mpf>(qv::mpf_eval_expr(ratio(1, 3), {names, none}, 113))),
            "6923062478046436838040661772293461*2^-114");
}

TEST_F(NumericMpfEval, PowersAndFailures) {
  qv::set_working_precision(113);
  const std::vector<std::string> names = {"x", "y"};
  const qv::Mpf nan = mpf("nan");
  // Values are matched to names in order, and a short list leaves the later names unbound: x with
  // no values is failure 2. A negative base needs a whole exponent, so -8 to the 3 is -512 but -8
  // to the 0.333 is failure 3. A zero base with a NaN exponent still gives 0. The sum row shows a
  // failure in one term becoming the result of the whole expression.
  struct Case {
    Expr e;
    std::vector<qv::Mpf> values;
    std::string shown;
  } cases[] = {
      {qv::raw_pow(x(), n(2)), {mpf("-3")}, "9.000000"},
      {qv::raw_pow(x(), ratio(1, 2)), {mpf("-3")}, "failure 3"},
      {qv::raw_pow(x(), ratio(1, 2)), {mpf("-0")}, "failure 3"},
      {qv::raw_pow(x(), y()), {mpf("-8"), mpf("0.3333333333333333333")}, "failure 3"},
      {qv::raw_pow(x(), y()), {mpf("-8"), mpf("3")}, "-512.000000"},
      {qv::raw_pow(n(0), n(-1)), {}, "failure 0"},
      {qv::raw_pow(x(), y()), {mpf("0"), mpf("0")}, "1.000000"},
      {qv::raw_pow(x(), y()), {mpf("0"), mpf("2")}, "0.000000"},
      {qv::raw_pow(x(), y()), {mpf("0"), nan}, "0.000000"},
      {qv::raw_pow(x(), y()), {mpf("0"), mpf("-2")}, "failure 0"},
      {qv::raw_pow(x(), y()), {mpf("2"), mpf("0.5")}, "1.414214"},
      {qv::raw_pow(x(), qv::expr_rational(qv::Rational(*qv::BigInt::from_decimal("1180591620717411303424")))),
       {mpf("2")},
       "failure 1"},
      {x(), {}, "failure 2"},
      {qv::expr_zoo(), {}, "failure 2"},
      {qv::expr_nan(), {}, "failure 2"},
      {qv::expr_add({x(), qv::raw_function(FuncKind::Log, y())}), {mpf("1"), mpf("-1")}, "failure 3"},
      {qv::expr_mul({x(), y(), n(2)}), {mpf("1.5"), mpf("4")}, "12.000000"},
      {qv::raw_function(FuncKind::Exp, x()), {mpf("1")}, "2.718282"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(qv::mpf_eval_expr(c.e, {names, c.values}, 113)), c.shown) << qv::expr_to_text(c.e);
  }
}

TEST_F(NumericMpfEval, LooseDoubles) {
  const std::vector<std::string> names = {"x"};
  // The value is bound to x even where the expression has no x, as in the row for -8 to the 1/3.
  // Reasons differ from the mpf route: the log of -1 is failure 2 here, not 3.
  struct Case {
    Expr e;
    double at;
    std::string shown;
  } cases[] = {
      {qv::raw_function(FuncKind::Log, x()), -1, "failure 2"},
      {qv::raw_function(FuncKind::Asin, x()), 2, "failure 2"},
      {qv::raw_pow(x(), n(-1)), 0, "failure 0"},
      {qv::raw_function(FuncKind::Exp, x()), 1000, "failure 1"},
      {qv::raw_pow(n(-8), ratio(1, 3)), 0, "failure 2"},
      {qv::raw_pow(x(), ratio(1, 2)), -4, "failure 2"},
      {qv::raw_pow(x(), ratio(1, 2)), 4, "2"},
      {qv::raw_function(FuncKind::Cot, x()), 0, "failure 0"},
      {qv::raw_function(FuncKind::Sin, x()), Inf, "failure 2"},
  };
  for (const Case& c : cases) {
    auto r = qv::sym_eval_float_loose(c.e, names, {c.at});
    // One character of the repr is enough for the single row with a number, where 2.0 shows as
    // "2".
    const std::string shown = r.ok() ? qv::py_repr(PyValue::floating(*r)).substr(0, 1)
                                     : "failure " + std::to_string(static_cast<int>(r.error()));
    EXPECT_EQ(shown, c.shown) << qv::expr_to_text(c.e);
  }
}

std::string call(const PyValue& f, std::vector<PyValue> args) {
  PyResult r = qv::py_call(f, args);
  if (!r.ok()) return "error " + std::to_string(static_cast<int>(r.error().kind)) + " " + r.error().message;
  return std::string(r->type_name()) + " " + qv::py_repr(*r);
}

TEST_F(NumericMpfEval, ExpressionFunctions) {
  const PyValue square = *qv::expr_to_function(qv::expr_pow(x(), n(2)), {"x"});
  const PyValue inverse = *qv::expr_to_function(qv::expr_pow(x(), n(-1)), {"x"});
  const PyValue root = *qv::expr_to_function(qv::expr_pow(x(), ratio(1, 2)), {"x"});
  // The name list fixes the argument order: x is the first argument and y the second.
  const PyValue product = *qv::expr_to_function(qv::expr_mul2(x(), y()), {"x", "y"});
  EXPECT_EQ(call(square, {I(3)}), "float 9.0");
  // The kind is 0, a value error, even for a division by zero; the cause is named in the text
  // alone.
  EXPECT_EQ(call(inverse, {I(0)}), "error 0 the expression is not defined there (ZeroDivisionError)");
  EXPECT_EQ(call(root, {I(-1)}), "error 0 the expression is not real there");
  // One argument for two names leaves y unbound, which surfaces as a failed evaluation and not as
  // an argument count error.
  EXPECT_EQ(call(product, {I(1)}), "error 0 the expression is not defined there (ValueError)");
  EXPECT_EQ(call(square, {S("a")}), "error 3 a number is required");
  // At 53 bits the arguments become doubles, and 10^400 does not fit one.
  EXPECT_EQ(call(square, {Big(TEN_400.c_str())}), "error 2 ");
  // The functions made above are used again. They now return mpf values, so the precision is
  // looked at on each call and not fixed when the function was built.
  qv::set_working_precision(103);
  EXPECT_EQ(call(square, {I(3)}), "mpf mpf('9.0')");
  EXPECT_EQ(call(square, {S("a")}), "error 3 a number is required");
  EXPECT_EQ(call(root, {I(-1)}), "error 0 the expression is not real there");
  EXPECT_EQ(call(inverse, {I(0)}), "error 0 the expression is not defined there (ZeroDivisionError)");
}

}  // namespace
