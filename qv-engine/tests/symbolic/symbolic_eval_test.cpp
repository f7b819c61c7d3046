// Free symbols and the two double evaluators with their failure reasons.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "qv/symbolic/sym.hpp"
#include "symbolic_test_helpers.hpp"

namespace {

using namespace symtest;
using qv::EvalFailure;
using qv::EvalReason;
using qv::FuncKind;

const Expr x = S("x"), y = S("y"), z = S("z");
const double INF = std::numeric_limits<double>::infinity();

qv::SymbolLookup at(double value) {
  // The value is captured by copy, because the lookup is used after at() has returned. Names other
  // than x have no value, which is what makes the row for y fail.
  return [value](std::string_view name) -> std::optional<double> {
    if (name == "x") return value;
    return std::nullopt;
  };
}

TEST(SymbolicFreeSymbols, FirstOccurrenceOrder) {
  std::vector<std::string> names;
  // The names are appended to the vector, so it is cleared between calls. The base is visited
  // before the exponent, and a symbol met again is not added twice.
  qv::expr_free_symbols(pow(x + y, z), names);
  EXPECT_EQ(names, (std::vector<std::string>{"x", "y", "z"}));
  names.clear();
  // The order follows the canonical tree and not the source: y is written first here, but x comes
  // out first.
  qv::expr_free_symbols(y * x + x, names);  // canonical [x, x*y]
  EXPECT_EQ(names, (std::vector<std::string>{"x", "y"}));
  names.clear();
  qv::expr_free_symbols(pi() * sin(I(2)), names);
  EXPECT_TRUE(names.empty());
  EXPECT_TRUE(qv::expr_has_symbol(sin(x * y), "y"));
  // Symbols are matched by their whole name, so "xy" does not contain x.
  EXPECT_FALSE(qv::expr_has_symbol(sin(S("xy")), "x"));
}

TEST(SymbolicEvalf, ValuesAndFailures) {
  struct Case {
    Expr e;
    double value;  // NaN: a failure expected
    EvalFailure failure;
  };
  const double fail = std::nan("");
  // As an exact rational this is not zero, so sin(tiny) is not folded to 0 while the expression is
  // built. In doubles the sine is 0.0, and its power -1 must then be caught by the evaluator
  // itself.
  const Expr tiny = pow(I(10), -400);  // nearest double 0.0
  // A whole power up to 2147483647 may return infinity as a value. One exponent higher, or with a
  // factor 2 in front, the same overflow is a failure. Complex covers real inputs whose result
  // leaves the real line, such as log(-1) or asin(2); symbols without a value, overflow, zoo and
  // nan are Undefined.
  const std::vector<Case> cases = {
      {Q(1, 3), 0.3333333333333333, {}},
      {2 * pi(), 6.283185307179586, {}},
      {pow(pi(), 2), 9.869604401089358, {}},
      {pi() * E(), 8.539734222673566, {}},
      {f(FuncKind::Acos, I(-1)), 3.141592653589793, {}},
      {pow(pi(), 1000), INF, {}},        // whole powers skip the finiteness test
      {pow(pi(), 2147483647), INF, {}},
      {pow(pi(), I(2147483648)), fail, EvalFailure::Undefined},
      {exp(I(1000)), fail, EvalFailure::Undefined},
      {pi() * pow(I(10), 400), fail, EvalFailure::Undefined},
      {2 * pow(pi(), 1000), fail, EvalFailure::Undefined},
      {pow(sin(tiny), -1), fail, EvalFailure::Undefined},
      {x, fail, EvalFailure::Undefined},
      {x + 1, fail, EvalFailure::Undefined},
      {pow(I(-8), Q(1, 3)), fail, EvalFailure::Complex},
      {pow(I(-1), Q(1, 2)), fail, EvalFailure::Complex},
      {pow(I(-2), pi()), fail, EvalFailure::Complex},
      {log(I(-1)), fail, EvalFailure::Complex},
      {f(FuncKind::Asin, I(2)), fail, EvalFailure::Complex},
      {log(I(0)), fail, EvalFailure::Undefined},  // zoo
      {zoo(), fail, EvalFailure::Undefined},
      {nan(), fail, EvalFailure::Undefined},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto r = qv::expr_evalf(cases[i].e, qv::lookup_nothing);
    // NaN marks a row that must fail. It has to be found with isnan, since NaN compares unequal
    // even to itself; `failure` is read just for these rows.
    if (std::isnan(cases[i].value)) {
      ASSERT_FALSE(r.ok()) << "case " << i << " gave " << *r;
      EXPECT_EQ(r.error(), cases[i].failure) << "case " << i;
    } else {
      ASSERT_TRUE(r.ok()) << "case " << i;
      // The doubles are compared exactly, without a tolerance, so a change in the order of the
      // floating-point operations can break a row.
      EXPECT_EQ(*r, cases[i].value) << "case " << i;
    }
  }
}

TEST(SymbolicEvalFloat, ValuesAndReasons) {
  struct Case {
    Expr e;
    double point;
    double value;  // NaN: the reason is expected
    EvalReason reason;
  };
  const double fail = std::nan("");
  // The point decides as well as the form: (-2)**x is not real at 0.5 but is 4 at 2. Infinities
  // count as values here, so log(x) at 0 gives -INF, while cot and csc at 0 report a division by
  // zero. sec at 1.5707963267948966 is finite because that double is not exactly pi/2. With the
  // exponent capped at 2**31 - 1, the row near 1 would give about 1.0002 instead of 1.105.
  const std::vector<Case> cases = {
      {x + 1, 2.0, 3.0, {}},
      {pow(x, -1), 0.0, fail, EvalReason::DivisionByZero},
      {pow(x, Q(-1, 2)), 0.0, fail, EvalReason::DivisionByZero},
      {pow(x, Q(1, 3)), -8.0, fail, EvalReason::NotReal},
      {pow(x, 3), -2.0, -8.0, {}},
      {pow(I(-2), x), 0.5, fail, EvalReason::NotReal},
      {pow(I(-2), x), 2.0, 4.0, {}},
      {pow(x, I(1000000000000)), 2.0, INF, {}},
      // Large whole exponents are not saturated to 2**31 - 1.
      {pow(x, I(1000000000000)), 1.0000000000001, 1.1050825877435817, {}},
      {pow(x, Q(1, 2)), -4.0, fail, EvalReason::NotReal},
      {f(FuncKind::Asin, x), 2.0, fail, EvalReason::NotReal},
      {log(x), 0.0, -INF, {}},
      {log(x), -1.0, fail, EvalReason::NotReal},
      {f(FuncKind::Cot, x), 0.0, fail, EvalReason::DivisionByZero},
      {f(FuncKind::Csc, x), 0.0, fail, EvalReason::DivisionByZero},
      {f(FuncKind::Sec, x), 1.5707963267948966, 1.633123935319537e16, {}},
      {pi() * E(), 0.0, 8.539734222673566, {}},
      {zoo(), 0.0, fail, EvalReason::NoValue},
      {nan(), 0.0, fail, EvalReason::NoValue},
      {y, 0.0, fail, EvalReason::NoValue},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto r = qv::sym_eval_float(cases[i].e, at(cases[i].point));
    if (std::isnan(cases[i].value)) {
      ASSERT_FALSE(r.ok()) << "case " << i << " gave " << *r;
      EXPECT_EQ(r.error(), cases[i].reason) << "case " << i;
    } else {
      ASSERT_TRUE(r.ok()) << "case " << i;
      EXPECT_EQ(*r, cases[i].value) << "case " << i;
    }
  }
  // Without a value for x the sum fails as a whole; the missing symbol is not taken as 0.
  EXPECT_FALSE(qv::sym_eval_float(x + 1, qv::lookup_nothing).ok());
}

TEST(SymbolicEvalFloat, FailureErrors) {
  using qv::PyErrorKind;
  // The codes are plain integers, so their numbering is part of what is tested. Codes 0 and 3 are
  // compared as whole errors, 1 and 2 by message, where just the name in parentheses differs.
  EXPECT_EQ(qv::eval_failure_error(0), qv::PyError::zero_division());
  EXPECT_EQ(qv::eval_failure_error(1).message, "the expression is not defined there (OverflowError)");
  EXPECT_EQ(qv::eval_failure_error(2).message, "the expression is not defined there (ValueError)");
  EXPECT_EQ(qv::eval_failure_error(3), qv::PyError::value("the expression is not real there"));
}

}  // namespace
