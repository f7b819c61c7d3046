// Canonical expressions: order, sums, products, powers, functions and text.

#include <gtest/gtest.h>

#include <vector>

#include "symbolic_test_helpers.hpp"

namespace {

using namespace symtest;
using qv::expr_cmp;
using qv::ExprKind;
using qv::FuncKind;

const Expr x = S("x"), y = S("y"), z = S("z"), a = S("a"), b = S("b");

struct Case {
  Expr got;
  const char* text;
};

void expect_texts(const std::vector<Case>& cases) {
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(text(cases[i].got), cases[i].text) << "case " << i;
}

TEST(SymbolicOrder, KindsThenContents) {
  struct Ordered {
    Expr less, greater;
  };
  // Numbers come before pi, E and symbols, and symbols compare by their characters. Powers compare
  // the base before the exponent, so x**5 is less than y**2. Functions compare their kind before
  // the argument, and sin precedes cos, so sin(z) is less than cos(a): the order is not
  // alphabetical.
  const std::vector<Ordered> cases = {
      {I(5), pi()},
      {pi(), E()},
      {E(), a},
      {Q(-1, 2), Q(1, 3)},
      {S("x"), S("xy")},
      {S("xy"), S("y")},
      {sin(x), zoo()},
      {zoo(), nan()},
      {pow(x, 2), pow(x, 3)},
      {pow(x, 5), pow(y, 2)},
      {sin(y), cos(x)},
      {sin(S("z")), cos(a)},
      {x + 1, x + y},                 // [1, x] before [x, y]
      {qv::raw_add({x, y}), qv::raw_add({x, y, z})},  // a prefix is less
      {x + y, x * y},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Both directions are checked, because a comparison that answered "less" either way would
    // leave sorted arguments without a fixed order.
    EXPECT_LT(expr_cmp(cases[i].less, cases[i].greater), 0) << "case " << i;
    EXPECT_GT(expr_cmp(cases[i].greater, cases[i].less), 0) << "case " << i;
  }
  // Unlike a floating-point NaN, the symbolic nan equals itself, so expressions that hold it can
  // still be compared by structure.
  EXPECT_EQ(expr_cmp(nan(), nan()), 0);
  // The two sums are written in opposite order, and canonical sorting makes their trees equal.
  EXPECT_TRUE(qv::expr_eq(x + 2 * y, 2 * y + x));
}

TEST(SymbolicOrder, CopiesShareTheirPayload) {
  Expr sum = x + y;
  {
    // The copy points at the same node and raises its count to 2. The inner scope exists to
    // destroy the copy, after which the count must be back at 1 and the node still usable.
    Expr copy = sum;
    EXPECT_EQ(copy.node(), sum.node());
    EXPECT_EQ(sum->refs, 2u);
  }
  EXPECT_EQ(sum->refs, 1u);
  EXPECT_EQ(text(sum), "x + y");
  EXPECT_EQ(text(qv::expr_rational(qv::rational_from_ints(-1, 2))), "-1/2");
  EXPECT_EQ(text(qv::expr_rational(qv::rational_from_ints(512, 1))), "512");
}

TEST(SymbolicSum, CollectsLikeTermsAndFoldsNumbers) {
  // The empty sum is 0, the neutral element. zoo absorbs numbers and symbols, but two zoo have no
  // determined sum and give nan, and nan prevails over zoo.
  expect_texts({
      {qv::expr_add({x, x}), "2*x"},
      {qv::expr_add({2 * x, 3 * x}), "5*x"},
      {qv::expr_add({x, -x}), "0"},
      {qv::expr_add({x, I(1), I(2)}), "x + 3"},
      {qv::expr_add({}), "0"},
      {qv::expr_add({zoo(), zoo()}), "nan"},
      {qv::expr_add({zoo(), I(1), x}), "zoo"},
      {qv::expr_add({nan(), zoo()}), "nan"},
      {x - y + y, "x"},
  });
  Expr sum = qv::expr_add({x, I(1), I(2)});
  ASSERT_TRUE(sum.is(ExprKind::Add));
  // Stored order and printed order differ: the 3 is the first argument here but stands last in "x
  // + 3".
  EXPECT_TRUE(sum.args()[0].is(ExprKind::Rational));  // the number sorts first
  // -x + 2*y keeps [-x, 2*y]: the list [-1, x] is less than [2, y].
  Expr mixed = 2 * y - x;
  EXPECT_TRUE(qv::expr_eq(mixed.args()[0], -x));
}

TEST(SymbolicProduct, CollectsBasesAndDistributesNumbers) {
  Expr r2 = sqrt(I(2)), r3 = sqrt(I(3));
  // A number is distributed over a sum when the two are the whole product, but not when another
  // factor is present. Powers of one base merge by adding exponents, and E counts as the base of
  // exp, so E*exp(x) is exp(x + 1). Roots of different numbers stay apart. 4*2**(-1/2) is
  // 2**(3/2), which is written as 2*sqrt(2). Zero times zoo is nan, not 0.
  expect_texts({
      {qv::expr_mul({I(2), x + y}), "2*x + 2*y"},
      {qv::expr_mul({I(2), x, x + y}), "2*x*(x + y)"},
      {qv::expr_mul({}), "1"},
      {qv::expr_mul({x, x}), "x**2"},
      {qv::expr_mul({pow(x, 2), pow(x, -2)}), "1"},
      {qv::expr_mul({x, 1 / x}), "1"},
      {qv::expr_mul({exp(x), exp(y)}), "exp(x + y)"},
      {qv::expr_mul({E(), exp(x)}), "exp(x + 1)"},
      {qv::expr_mul({I(0), x}), "0"},
      {qv::expr_mul({I(0), zoo()}), "nan"},
      {qv::expr_mul({I(2), zoo()}), "zoo"},
      {qv::expr_mul({x, zoo()}), "zoo"},
      {qv::expr_mul({exp(x), exp(-x)}), "1"},
      {qv::expr_mul({r2, r2}), "2"},
      {qv::expr_mul({r2, r3}), "sqrt(2)*sqrt(3)"},
      {qv::expr_mul({I(2), r2}), "2*sqrt(2)"},
      {qv::expr_mul({I(4), pow(I(2), Q(-1, 2))}), "2*sqrt(2)"},
      {qv::expr_mul({x, sqrt(x * y), sqrt(x * y)}), "x*x*y"},
      {-(2 * x), "-2*x"},
      {x / 2, "x/2"},
  });
  Expr two_roots = qv::expr_mul({I(2), r2});
  ASSERT_TRUE(two_roots.is(ExprKind::Mul));
  // The whole number and the root stay two factors; they are not fused into 2**(3/2).
  EXPECT_EQ(two_roots.args().size(), 2u);
  // The coefficient times the rest gives back the expression in these cases: a bare number splits
  // into itself and 1, and an expression without a number has coefficient 1. Callers therefore
  // need no special case for either.
  auto [c, rest] = qv::expr_split_coefficient(-3 * x * y);
  EXPECT_EQ(c, qv::rat_int(-3));
  EXPECT_EQ(text(rest), "x*y");
  auto [c5, one] = qv::expr_split_coefficient(I(5));
  EXPECT_EQ(c5, qv::rat_int(5));
  EXPECT_TRUE(one.is_one());
  EXPECT_TRUE(qv::expr_split_coefficient(sin(x)).first == qv::rat_int(1));
}

TEST(SymbolicPower, TrivialAndUndefinedPowers) {
  // A zero exponent gives 1 even for 0 and zoo, but nan**0 remains nan, so nan has to be tested
  // before the exponent. 0**x stays symbolic because the answer depends on the exponent: 0**3 is 0
  // while 0**(-1) is zoo.
  expect_texts({
      {pow(I(0), 0), "1"},          {pow(zoo(), 0), "1"},        {pow(nan(), 0), "nan"},
      {pow(I(1), zoo()), "1"},      {pow(x, 1), "x"},            {pow(x, 0), "1"},
      {pow(zoo(), 2), "zoo"},       {pow(zoo(), -1), "0"},       {pow(zoo(), x), "nan"},
      {pow(I(0), 3), "0"},          {pow(I(0), -1), "zoo"},      {pow(I(0), Q(1, 2)), "0"},
      {pow(I(0), Q(-1, 2)), "zoo"}, {pow(I(0), x), "0**x"},      {pow(E(), 2), "exp(2)"},
      {pow(E(), 1), "E"},           {pow(E(), x), "exp(x)"},
  });
}

TEST(SymbolicPower, ExactRootsAndMerging) {
  // Exact roots are taken out of positive numbers: 8**(2/3) is 2**2 = 4, and sqrt(12) is
  // 2*sqrt(3). Fractional powers of negative numbers stay unevaluated. Since x may be negative,
  // sqrt(x**2) is Abs(x), and sqrt(x**6) needs Abs(x)**3 because 3 is odd, whereas sqrt(x**4) is
  // simply x**2. Whole outer exponents may be multiplied in, as in (x**y)**3.
  expect_texts({
      {pow(I(2), 10), "1024"},
      {pow(I(2), -3), "1/8"},
      {pow(I(-2), 3), "-8"},
      {pow(I(-4), Q(1, 2)), "sqrt(-4)"},
      {pow(I(-8), Q(1, 3)), "(-8)**(1/3)"},
      {pow(I(2), x), "2**x"},
      {pow(I(4), Q(1, 2)), "2"},
      {pow(I(8), Q(2, 3)), "4"},
      {pow(Q(1, 8), Q(2, 3)), "1/4"},
      {pow(I(4), Q(3, 2)), "8"},
      {pow(I(12), Q(1, 2)), "2*sqrt(3)"},
      {pow(I(2), Q(-1, 2)), "sqrt(2)/2"},
      {pow(Q(2, 3), Q(1, 2)), "sqrt(2)/sqrt(3)"},
      {sqrt(pow(x, 2)), "Abs(x)"},
      {sqrt(pow(x, 4)), "x**2"},
      {sqrt(pow(x, 6)), "Abs(x)**3"},
      {sqrt(pow(x, 3)), "sqrt(x**3)"},
      {pow(pow(x, 2), Q(1, 3)), "(x**2)**(1/3)"},
      {sqrt(pow(pi(), 2)), "sqrt(pi**2)"},
      {pow(Abs(x), 2), "x**2"},
      {pow(Abs(x), -4), "x**(-4)"},
      {pow(Abs(x), 3), "Abs(x)**3"},
      {pow(2 * x, 2), "4*x**2"},
      {pow(2 * x, Q(1, 2)), "sqrt(2*x)"},
      {pow(exp(x), 2), "exp(2*x)"},
      {pow(sqrt(x), 2), "x"},
      {pow(pow(x, y), 3), "x**(3*y)"},
      {pow(x * y, -1), "1/(x*y)"},
      {pow(x + 1, 2), "(x + 1)**2"},
  });
  // (3/2)**(1/2): the numerator's root stands first.
  Expr root = pow(Q(3, 2), Q(1, 2));
  ASSERT_TRUE(root.is(ExprKind::Mul));
  EXPECT_EQ(text(root.args()[0]), "sqrt(3)");
  EXPECT_EQ(text(root.args()[1]), "1/sqrt(2)");
}

TEST(SymbolicPower, SplitPerfectPower) {
  // The split satisfies n = s**q * t: 72 with q = 3 gives 2**3 * 9, and 12 with q = 2 gives 2**2 *
  // 3. When nothing can be taken out, s is 1 and t is n.
  struct Split {
    int64_t n;
    uint64_t q;
    int64_t s, t;
  };
  const std::vector<Split> cases = {
      {12, 2, 2, 3}, {72, 3, 2, 9}, {1024, 10, 2, 1}, {7, 2, 1, 7}, {1, 2, 1, 1},
      // 100003 is prime and beyond the trial divisors: its square is caught by the root test
      {10000600009, 2, 100003, 1},
      // ... but not next to another large factor
      {10000600009 * 2, 2, 1, 20001200018},
  };
  for (const Split& c : cases) {
    // In the last row the square of 100003 stays inside t. The identity n = s**q * t still holds
    // with s = 1, so t may keep a perfect power when its factors are large.
    auto [s, t] = qv::split_perfect_power(qv::BigInt(c.n), c.q);
    EXPECT_EQ(s, qv::BigInt(c.s)) << c.n;
    EXPECT_EQ(t, qv::BigInt(c.t)) << c.n;
  }
}

TEST(SymbolicPower, HugeExactPowersStaySymbolic) {
  // Written out, this number would take more than 10**12 bits, so the power must be left alone
  // instead of computed.
  Expr big = pow(I(3), I(int64_t{1} << 40));
  EXPECT_TRUE(big.is(ExprKind::Pow));
  Expr nested = pow(pow(I(10), 1000), 1000);  // 10**1000000, about 3.3 million bits
  EXPECT_TRUE(nested.is(ExprKind::Pow));
  EXPECT_TRUE(pow(I(2), 1000).is(ExprKind::Rational));
  // The exponent is just as large as above, but powers of -1 do not grow: an even exponent gives
  // 1.
  EXPECT_EQ(text(pow(I(-1), I(int64_t{1} << 40))), "1");
  // The limit also concerns the order of a root: with 2**32 - 1 in the denominator, the power
  // comes back unevaluated.
  Expr huge_root = pow(I(4), Q(1, 4294967295));
  EXPECT_TRUE(huge_root.is(ExprKind::Pow));
}

TEST(SymbolicFunction, SpecialValues) {
  // Angles that are multiples of pi/6 or pi/4 have exact values, with the sign taken from the
  // quadrant: 7*pi/6 is pi + pi/6, so its sine is -1/2. pi/12 stays symbolic, though its minus
  // sign is still pulled out, and 2*pi*x is no numeric multiple of pi. Poles give zoo. Some
  // inverses are left unevaluated, as acos(1/2) shows.
  expect_texts({
      {sin(pi()), "0"},
      {cos(pi()), "-1"},
      {sin(pi() / 6), "1/2"},
      {cos(pi() / 3), "1/2"},
      {sin(pi() / 4), "sqrt(2)/2"},
      {sin(2 * pi() / 3), "sqrt(3)/2"},
      {cos(2 * pi() / 3), "-1/2"},
      {sin(-pi() / 2), "-1"},
      {sin(7 * pi() / 6), "-1/2"},
      {tan(pi() / 4), "1"},
      {tan(pi() / 3), "sqrt(3)"},
      {tan(pi() / 6), "sqrt(3)/3"},
      {f(FuncKind::Sec, pi() / 4), "sqrt(2)"},
      {tan(pi() / 2), "zoo"},
      {f(FuncKind::Cot, pi() / 2), "0"},
      {f(FuncKind::Csc, I(0)), "zoo"},
      {f(FuncKind::Cot, pi()), "zoo"},
      {sin(I(0)), "0"},
      {cos(I(0)), "1"},
      {sin(pi() / 12), "sin(pi/12)"},
      {sin(-pi() / 12), "-sin(pi/12)"},
      {sin(2 * pi() * x), "sin(2*pi*x)"},
      {f(FuncKind::Asin, I(1)), "pi/2"},
      {f(FuncKind::Asin, I(-1)), "-pi/2"},
      {f(FuncKind::Atan, I(-1)), "-pi/4"},
      {f(FuncKind::Atan, I(0)), "0"},
      {f(FuncKind::Acos, I(0)), "pi/2"},
      {f(FuncKind::Acos, I(1)), "0"},
      {f(FuncKind::Acos, I(-1)), "pi"},
      {f(FuncKind::Acos, Q(1, 2)), "acos(1/2)"},
      {f(FuncKind::Cosh, I(0)), "1"},
      {exp(I(0)), "1"},
      {exp(I(1)), "E"},
      {exp(I(2)), "exp(2)"},
      {exp(log(x)), "x"},
      {log(exp(x)), "x"},
      {log(I(1)), "0"},
      {log(I(0)), "zoo"},
      {log(E()), "1"},
      {log(I(-2)), "log(-2)"},
      {Abs(Q(-3, 2)), "3/2"},
      {Abs(Abs(x)), "Abs(x)"},
      {Abs(pow(x, 2)), "x**2"},
      {Abs(pow(x, -2)), "x**(-2)"},
      {Abs(pow(x, 3)), "Abs(x**3)"},
      {sin(zoo()), "nan"},
      {exp(zoo()), "nan"},
      {log(zoo()), "zoo"},
      {Abs(zoo()), "zoo"},
      {cos(nan()), "nan"},
  });
}

TEST(SymbolicFunction, Symmetries) {
  // An argument and its negation are brought to one form, so that equal values also get equal
  // trees. Odd functions move the minus sign outside and even ones drop it: sin(1 - x) becomes
  // -sin(x - 1), cos(1 - x) becomes cos(x - 1). acos is neither, so acos(-x) is kept.
  expect_texts({
      {sin(-x), "-sin(x)"},
      {cos(-x), "cos(x)"},
      {tan(-2 * x), "-tan(2*x)"},
      {sin(1 - x), "-sin(x - 1)"},
      {sin(x - y), "sin(x - y)"},
      {cos(1 - x), "cos(x - 1)"},
      {f(FuncKind::Asin, -x), "-asin(x)"},
      {f(FuncKind::Sinh, I(-2)), "-sinh(2)"},
      {f(FuncKind::Cosh, -x), "cosh(x)"},
      {f(FuncKind::Acos, -x), "acos(-x)"},
      {Abs(-x), "Abs(x)"},
      {sin(-2 * a + 3 * b), "-sin(-3*b + 2*a)"},  // the sum 2*a - 3*b in canonical order
      {sin(2 * a - 3 * b), "sin(-3*b + 2*a)"},
  });
  // Counting signs is not enough to decide: 1 - x and x - y each have one positive and one
  // negative term, yet the answers differ. If an expression and its negation both answered true,
  // the sign could be pulled out without end.
  EXPECT_TRUE(qv::expr_could_extract_minus(-x - y));
  EXPECT_TRUE(qv::expr_could_extract_minus(1 - x));
  EXPECT_FALSE(qv::expr_could_extract_minus(x - y));
}

TEST(SymbolicText, SumsProductsAndPowers) {
  // Printing has its own order: the number goes last although it is stored first, and higher
  // powers of x stand before lower ones. A lone x**(-2) keeps its exponent, but beside a
  // coefficient it moves under the bar, as in 2/x**2. A denominator of several factors needs
  // parentheses, as do exponents other than a bare symbol, a constant or a plain positive number.
  expect_texts({
      {1 + x + pow(x, 2), "x**2 + x + 1"},
      {x - 1, "x - 1"},
      {-x + 1, "-x + 1"},
      {1 - x, "-x + 1"},
      {x + y, "x + y"},
      {2 * x + y, "y + 2*x"},
      {pow(x, 2) + 2 * x * y, "2*x*y + x**2"},
      {pi() + 1, "pi + 1"},
      {x + sin(x), "x + sin(x)"},
      {sqrt(x) + x, "x + sqrt(x)"},
      {1 / x + x, "x + 1/x"},
      {-x / 2, "-x/2"},
      {2 / (3 * x), "2/(3*x)"},
      {x / (y * z), "x/(y*z)"},
      {2 * pow(x, -2), "2/x**2"},
      {pow(x, -2), "x**(-2)"},
      {x * (x + 1), "x*(x + 1)"},
      {pow(I(-2), x), "(-2)**x"},
      {pow(Q(1, 2), x), "(1/2)**x"},
      {pow(x, Q(-1, 2)), "1/sqrt(x)"},
      {pow(x + 1, -1), "1/(x + 1)"},
      {sqrt(x + 1), "sqrt(x + 1)"},
      {pow(x, Q(2, 3)), "x**(2/3)"},
      {pow(x, y), "x**y"},
      {pow(x, y + 1), "x**(y + 1)"},
      {pow(x, sin(y)), "x**(sin(y))"},
      {pow(x, pi()), "x**pi"},
      {3 * x / (x + 1), "3*x/(x + 1)"},
      {-1 / x, "-1/x"},
      {sin(x + 1), "sin(x + 1)"},
      {pow(I(10), 30), "1000000000000000000000000000000"},
      {Q(-3, 4), "-3/4"},
  });
  // The degree is rational, so sqrt(x) with 1/2 ranks below x. Factors add up, giving 2 for x*y,
  // while a power of a sum counts as 0 and is not looked into.
  EXPECT_EQ(qv::expr_degree(sqrt(x)), qv::rational_from_ints(1, 2));
  EXPECT_EQ(qv::expr_degree(x * y), qv::rat_int(2));
  EXPECT_EQ(qv::expr_degree(pow(x + 1, 2)), qv::rat_int(0));
}

}  // namespace
