// The derivative, substitution, containment and expansion.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "qv/runtime/py_methods.hpp"
#include "qv/symbolic/sym.hpp"
#include "qv/symbolic/sym_runtime.hpp"
#include "symbolic_test_helpers.hpp"

namespace {

using namespace symtest;
using qv::FuncKind;

const Expr x = S("x"), y = S("y"), z = S("z");

// text() gives a std::string, so comparing it with this pointer compares characters and not
// addresses.
struct Case {
  Expr got;
  const char* text;
};

// A mismatch is reported without stopping the loop, so one run shows the other wrong rows too. The
// reported index counts from 0, and a row inserted in the middle shifts the numbers after it.
void expect_texts(const std::vector<Case>& cases) {
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(text(cases[i].got), cases[i].text) << "case " << i;
}

// The variable is fixed to x, so y and z behave as constants: d(x*y*z) is y*z. Nesting the call
// gives higher orders.
Expr d(const Expr& e) { return qv::sym_diff(e, "x"); }

TEST(SymbolicDiff, RulesOfEveryKind) {
  // x**x needs the general power rule, because base and exponent both depend on x: the factor
  // log(x) + 1 comes from x*log(x). An expression free of x gives 0 even inside a function, as
  // sin(2) shows, but zoo and nan give nan rather than 0 although they hold no x.
  expect_texts({
      {d(pow(x, 2)), "2*x"},
      {d(d(pow(x, 3))), "6*x"},
      {qv::sym_diff(x, "y"), "0"},
      {d(I(5)), "0"},
      {d(pi()), "0"},
      {d(pow(x, x)), "(log(x) + 1)*x**x"},
      {d(pow(I(2), x)), "2**x*log(2)"},
      {d(sin(x) * cos(x)), "-sin(x)**2 + cos(x)**2"},
      {d(log(x)), "1/x"},
      {d(Abs(x)), "x/Abs(x)"},
      {d(f(FuncKind::Atan, x)), "1/(x**2 + 1)"},
      {d(f(FuncKind::Asin, x)), "1/sqrt(-x**2 + 1)"},
      {d(f(FuncKind::Acos, x)), "-1/sqrt(-x**2 + 1)"},
      {d(tan(x)), "tan(x)**2 + 1"},
      {d(f(FuncKind::Sec, x)), "tan(x)*sec(x)"},
      {d(f(FuncKind::Csc, x)), "-csc(x)*cot(x)"},
      {d(f(FuncKind::Cot, x)), "-cot(x)**2 - 1"},
      {d(f(FuncKind::Sinh, 2 * x)), "2*cosh(2*x)"},
      {d(f(FuncKind::Cosh, x)), "sinh(x)"},
      {d(f(FuncKind::Tanh, x)), "-tanh(x)**2 + 1"},
      {d(exp(pow(x, 2))), "2*x*exp(x**2)"},
      {d(sin(I(2))), "0"},
      {d(zoo()), "nan"},
      {d(nan()), "nan"},
      {d(x + zoo()), "nan"},
      {d(x * y * z), "y*z"},
  });
}

TEST(SymbolicDiff, TreesWalkedForHighOrdersAreCounted) {
  // x**3, 3*x**2 and 6*x have 3, 5 and 3 nodes: the third derivative walks 11.
  uint64_t left = 11;
  // `left` is a budget taken by reference and charged with the size of each tree that is
  // differentiated. The result 6 is not charged, since nothing differentiates it.
  std::optional<Expr> third = qv::sym_derivative_within(pow(x, 3), "x", 3, left);
  // This has to be fatal, because the next check dereferences the optional.
  ASSERT_TRUE(third);
  EXPECT_EQ(text(*third), "6");
  EXPECT_EQ(left, 0u);
  left = 10;
  // After 3 and 5 nodes are charged, 2 remain, fewer than the 3 of 6*x, so the last step is
  // refused and the answer is an empty optional rather than a lower derivative.
  EXPECT_FALSE(qv::sym_derivative_within(pow(x, 3), "x", 3, left));
}

TEST(SymbolicSubs, SimultaneousAndFirstPairWins) {
  using Pairs = std::vector<qv::SubsPair>;
  // The swap row tells simultaneous from sequential replacement: done one after the other, x + 2*y
  // would become 3*y and then 3*x. For a repeated name the earlier pair holds. Results are rebuilt
  // in canonical form, so sin(pi) turns the whole product into 0, and 0**(-1) becomes zoo instead
  // of an error.
  expect_texts({
      {qv::sym_subs(pow(x, 2) + x, Pairs{{"x", I(2)}}), "6"},
      {qv::sym_subs(pow(x, 2), Pairs{{"x", y + 1}}), "(y + 1)**2"},
      {qv::sym_subs(x, Pairs{{"x", I(1)}, {"x", I(2)}}), "1"},
      {qv::sym_subs(x + 2 * y, Pairs{{"x", y}, {"y", x}}), "y + 2*x"},
      {qv::sym_subs(sin(x) * exp(y), Pairs{{"x", pi()}}), "0"},
      {qv::sym_subs(pow(x, -1), Pairs{{"x", I(0)}}), "zoo"},
  });
}

TEST(SymbolicHas, StructuralContainment) {
  // The search goes down into bases, exponents and function arguments, and an expression contains
  // itself. It compares whole subtrees: x*y*z is one flat product of three factors with no x*y
  // node inside, so that query is false although x*y divides it.
  EXPECT_TRUE(qv::sym_has(pow(x, 2) + y, x));
  EXPECT_TRUE(qv::sym_has(pow(x, 2) + y, pow(x, 2)));
  EXPECT_FALSE(qv::sym_has(x * y * z, x * y));
  EXPECT_TRUE(qv::sym_has(sin(x), sin(x)));
  EXPECT_TRUE(qv::sym_has(pow(I(2), sin(x)), x));
  EXPECT_FALSE(qv::sym_has(sin(y), x));
  EXPECT_FALSE(qv::expr_has_undefined(x + 1));
  EXPECT_TRUE(qv::expr_has_undefined(zoo()));
  EXPECT_TRUE(qv::expr_has_undefined(nan()));
  // The raw builders keep the nan two levels down. The folding builders would reduce a function of
  // nan to nan at once, and the descent would go untested.
  EXPECT_TRUE(qv::expr_has_undefined(qv::raw_function(FuncKind::Sin, qv::raw_pow(x, nan()))));
}

TEST(SymbolicExpand, ProductsAndSmallPowersOfSums) {
  // 64 is the largest exponent that is opened; at 65 the power comes back unchanged, which is
  // still a result and not a refusal. Negative powers also stay. Expansion enters function
  // arguments but not exponents, hence 2**((x + 1)**2). In the last row the terms x*y and -x*y
  // cancel.
  expect_texts({
      {*qv::sym_expand(pow(x + 1, 2)), "x**2 + 2*x + 1"},
      {*qv::sym_expand(pow(x + 1, 65)), "(x + 1)**65"},
      {*qv::sym_expand(pow(x + 1, -2)), "(x + 1)**(-2)"},
      {*qv::sym_expand(2 * x * (y + 1)), "2*x*y + 2*x"},
      {*qv::sym_expand(sin(pow(x + 1, 2))), "sin(x**2 + 2*x + 1)"},
      {*qv::sym_expand(pow(I(2), pow(x + 1, 2))), "2**((x + 1)**2)"},
      {*qv::sym_expand((x + y) * (x - y)), "-y**2 + x**2"},
  });
  Expr sixty_four = *qv::sym_expand(pow(x + 1, 64));
  ASSERT_TRUE(sixty_four.is(qv::ExprKind::Add));
  // One term for each power of x from 0 to 64.
  EXPECT_EQ(sixty_four.args().size(), 65u);
}

// The coefficient of `monomial` in the sum `e`, 0 when it has none.
std::string coefficient_in(const Expr& e, const Expr& monomial) {
  // The sum has its like terms collected, so the first match carries the whole coefficient and no
  // adding up is needed. `e` must be a sum, because its arguments are read as terms.
  for (const Expr& term : e.args()) {
    auto [c, rest] = qv::expr_split_coefficient(term);
    if (qv::expr_eq(rest, monomial)) return text(qv::expr_rational(c));
  }
  return "0";
}

TEST(SymbolicExpand, ProductsOfPowersOfSums) {
  const Expr t = S("t");
  const Expr s = x + y + z + t;
  const std::optional<Expr> e = qv::sym_expand(pow(s, 8) * pow(s + 1, 8));
  // Both conditions are needed before the arguments are read as terms: the expansion was not
  // refused, and it is a sum.
  ASSERT_TRUE(e && e->is(qv::ExprKind::Add));
  // Every monomial of degree 8 to 16 in four variables, as sympy counts.
  EXPECT_EQ(e->args().size(), 4515u);
  // The product is the sum over k of C(8, k)*s**(8 + k), so a monomial of degree 8 + k has C(8, k)
  // times its multinomial coefficient. For x**5*y**3*z, k is 1: 8 * 9!/(5!*3!*1!) = 8 * 504 =
  // 4032. Degree 7 lies below the lowest power, so x**7 is absent.
  EXPECT_EQ(coefficient_in(*e, pow(x, 8)), "1");
  EXPECT_EQ(coefficient_in(*e, pow(x, 5) * pow(y, 3) * z), "4032");
  EXPECT_EQ(coefficient_in(*e, pow(x * y * z * t, 2)), "2520");
  EXPECT_EQ(coefficient_in(*e, pow(x, 6) * pow(y, 5) * pow(z, 3) * t), "20180160");
  EXPECT_EQ(coefficient_in(*e, pow(x * y * z * t, 4)), "63063000");
  EXPECT_EQ(coefficient_in(*e, pow(x, 7)), "0");
}

TEST(SymbolicExpand, ProductOfTooManyPairsIsRefused) {
  // 3163 * 3163 pairs of terms, far past the bound of the work.
  std::vector<Expr> xs, ys;
  // The powers are distinct and the two sums use different symbols, so none of the 10004569
  // products could be merged with another.
  for (int k = 1; k <= 3163; ++k) {
    xs.push_back(pow(x, k));
    ys.push_back(pow(y, k));
  }
  const Expr a = qv::expr_add(xs), b = qv::expr_add(ys);
  // The same refusal is seen at three levels: the product of two sums gives an empty optional,
  // sym_expand passes it out from inside a function argument, and the "expand" method turns it
  // into a Value error. Building a * b itself succeeds, because the product is kept unexpanded.
  EXPECT_FALSE(qv::expr_mul_sums(a, b));
  EXPECT_FALSE(qv::sym_expand(sin(a * b)));
  const qv::PyResult expanded = qv::py_call_method(qv::py_from_expr(a * b), "expand", {});
  ASSERT_FALSE(expanded.ok());
  EXPECT_EQ(expanded.error().kind, qv::PyErrorKind::Value);
  EXPECT_EQ(expanded.error().message, "the expression is too complex");
}

TEST(SymbolicExpand, WorkIsCountedOverTheWholeExpansion) {
  // (x + 1)**3 takes three products of 4, 8 and 14 units (pairs of terms
  // times their factors): the bound holds for all of them together.
  EXPECT_EQ(text(*qv::sym_expand(pow(x + 1, 3), 26)), "x**3 + 3*x**2 + 3*x + 1");
  // The budget of 26 above is used up exactly and still suffices; one unit less refuses.
  EXPECT_FALSE(qv::sym_expand(pow(x + 1, 3), 25));
  EXPECT_FALSE(qv::sym_expand(pow(x + 1, 2) * pow(x + 1, 2), 25));
  // Each cube alone costs 26 and would fit into 30, but together they need 52. The budget is
  // therefore not renewed for a function argument or for the next term of a sum.
  EXPECT_FALSE(qv::sym_expand(sin(pow(x + 1, 3)) + pow(y + 1, 3), 30));

  // Powers of sums whose terms never meet are refused from their counts,
  // before any product; the same sum with terms that meet is still done.
  const Expr t = S("t");
  const Expr s = x + y + z + t;
  // Expanded, this would hold the monomials of degree 40 to 80 in four variables: C(84, 4) - C(43,
  // 4) = 1806091 terms.
  const qv::PyResult refused = qv::py_call_method(qv::py_from_expr(pow(s, 40) * pow(s + 1, 40)), "expand", {});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().kind, qv::PyErrorKind::Value);
  EXPECT_EQ(refused.error().message, "the expression is too complex");
  // Choosing 32 times among six terms gives C(37, 5) = 435897 combinations if none are merged, but
  // they meet on the powers x**0 to x**160, so 161 terms remain. A bound that ignored merging
  // would overstate this case widely.
  const Expr terms_that_meet = I(1) + x + pow(x, 2) + pow(x, 3) + pow(x, 4) + pow(x, 5);
  const std::optional<Expr> meeting = qv::sym_expand(pow(terms_that_meet, 32));
  ASSERT_TRUE(meeting && meeting->is(qv::ExprKind::Add));
  EXPECT_EQ(meeting->args().size(), 161u);
}

}  // namespace
