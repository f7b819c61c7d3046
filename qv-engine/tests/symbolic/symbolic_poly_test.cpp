// Polynomials and the coefficients of an expression.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qv/symbolic/poly.hpp"
#include "symbolic_test_helpers.hpp"

namespace {

using namespace symtest;
using qv::PolyRef;
using qv::Rational;

const Expr x = S("x"), y = S("y");

// ASSERT_TRUE cannot stand in a function that returns a value, so a refused conversion is recorded
// with EXPECT_TRUE. Pass only expressions with rational coefficients in x.
PolyRef poly(const Expr& e) {
  auto p = qv::expr_to_poly(e, "x");
  EXPECT_TRUE(p.ok());
  return std::move(p).value();
}

std::string ptext(const PolyRef& p) { return text(qv::poly_to_expr(*p)); }

// Entries are listed from the constant term upwards, so "[1, 2, 1]" belongs to 1 + 2*x + x**2.
std::string coefficients_text(const std::vector<Expr>& c) {
  std::string out;
  for (const Expr& e : c) out += (out.empty() ? "" : ", ") + text(e);
  return "[" + out + "]";
}

TEST(SymbolicPoly, Arithmetic) {
  // The zero polynomial is the empty list of coefficients. Its monic form must stay empty, as
  // there is no leading coefficient to divide by.
  PolyRef zero = qv::poly_from_coefficients("x", {});
  EXPECT_EQ(ptext(zero), "0");
  EXPECT_TRUE(qv::poly_diff(*zero)->coefficients.empty());
  EXPECT_TRUE(qv::poly_monic(*zero)->coefficients.empty());
  EXPECT_EQ(ptext(qv::poly_monic(*poly(2 * x + 4))), "x + 2");
  EXPECT_EQ(ptext(qv::poly_monic(*poly(x / 2))), "x");
  EXPECT_EQ(ptext(qv::poly_diff(*poly(pow(x, 3) + 1))), "3*x**2");
  EXPECT_TRUE(qv::poly_diff(*poly(I(5)))->coefficients.empty());
  // Both coefficients cancel, and the result must be the empty list and not [0, 0]: the zeros at
  // the top are removed.
  EXPECT_TRUE(qv::poly_add(*poly(x - 1), poly(1 - x)->coefficients)->coefficients.empty());
  EXPECT_EQ(ptext(qv::poly_mul(*poly(x + 1), poly(x - 1)->coefficients)), "x**2 - 1");
  EXPECT_EQ(ptext(qv::poly_neg(*poly(x - 1))), "-x + 1");
  PolyRef cube = qv::poly_pow(*poly(x + 1), 3);
  EXPECT_EQ(cube->coefficients,
            (std::vector<Rational>{qv::rat_int(1), qv::rat_int(3), qv::rat_int(3), qv::rat_int(1)}));
  PolyRef one = qv::poly_pow(*poly(x + 1), 0);
  EXPECT_EQ(ptext(one), "1");
  // The power 0 is the constant 1, but it keeps the generator, so it can still be combined with
  // polynomials in x.
  EXPECT_EQ(one->generator, "x");
  EXPECT_EQ(qv::poly_eval_rational(poly(pow(x, 2) + 1)->coefficients, qv::rational_from_ints(1, 2)),
            qv::rational_from_ints(5, 4));
}

TEST(SymbolicPoly, CoefficientsOfExpressions) {
  struct Case {
    Expr e;
    const char* coefficients;  // nullptr: not a polynomial in x
  };
  // Coefficients may be arbitrary expressions free of x, such as sin(y). In x*(x + 1) - x**2 the
  // top coefficient cancels but stays in the list as 0, so the length less one is not a reliable
  // degree.
  const std::vector<Case> cases = {
      {x, "[0, 1]"},
      {I(5), "[5]"},
      {y, "[y]"},
      {pow(x + 1, 2), "[1, 2, 1]"},
      {sin(y), "[sin(y)]"},
      {sqrt(I(2)) * x + 1, "[1, sqrt(2)]"},
      {x * (x + 1) - pow(x, 2), "[0, 1, 0]"},
      {pi() * x, "[0, pi]"},
      {x * y + 3 * pow(x, 2), "[0, y, 3]"},
      {pow(x, Q(1, 2)), nullptr},
      {pow(x, -1), nullptr},
      {pow(I(2), x), nullptr},
      {sin(x), nullptr},
      {pow(x + 1, 513), nullptr},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    auto c = qv::expr_coefficients(cases[i].e, "x");
    if (cases[i].coefficients == nullptr) {
      EXPECT_FALSE(c.has_value()) << "case " << i;
    } else {
      ASSERT_TRUE(c.has_value()) << "case " << i;
      EXPECT_EQ(coefficients_text(*c), cases[i].coefficients) << "case " << i;
    }
  }
  // 512 is the largest exponent that is opened, giving 513 coefficients; the row with 513 above is
  // refused.
  auto big = qv::expr_to_poly(pow(x + 1, 512), "x");
  ASSERT_TRUE(big.ok());
  EXPECT_EQ(big->get()->coefficients.size(), 513u);
  EXPECT_EQ(ptext(poly(x * (x + 1) - pow(x, 2))), "x");
  // The two refusals differ: y and pi*x are polynomials in x whose coefficients are not rational
  // numbers, while sin(x) is no polynomial in x at all.
  EXPECT_EQ(qv::expr_to_poly(y, "x").error(), qv::PolyRefusal::IrrationalCoefficients);
  EXPECT_EQ(qv::expr_to_poly(pi() * x, "x").error(), qv::PolyRefusal::IrrationalCoefficients);
  EXPECT_EQ(qv::expr_to_poly(sin(x), "x").error(), qv::PolyRefusal::NotPolynomial);
}

TEST(SymbolicPoly, IrrationalCoefficientsConvertBackAndNegate) {
  Expr e = sqrt(I(2)) * x + 1;
  // expr_to_poly would refuse sqrt(2), so the polynomial is built from its expression coefficients
  // [1, sqrt(2)]. Converting back and negating must both work on these as well as on rational
  // ones.
  PolyRef p = qv::poly_with_expr_coefficients("x", *qv::expr_coefficients(e, "x"));
  EXPECT_TRUE(qv::expr_eq(qv::poly_to_expr(*p), e));
  EXPECT_EQ(ptext(qv::poly_neg(*p)), "-x*sqrt(2) - 1");
}

}  // namespace
