/*
 * Checks the evaluation of expression trees to a double with an error bound, and the questions
 * answered about such a tree: whether its value is certain, whether its magnitude is known and
 * which sign it has. Small builders assemble the trees, and an environment supplies the values of
 * symbols. Results and bounds are compared for exact equality, so charging one rounding more or
 * less makes a test fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "solver/bounded_value.hpp"

namespace {

using qv::ExprFunction;
using qv::ExprTree;
using qv::SymbolEnv;

// 2 ** -52, the gap between 1 and the next larger double; the bounds below are counted in it.
constexpr double EPS = 2.220446049250313e-16;
constexpr double INF = std::numeric_limits<double>::infinity();

ExprTree n(double x) { return ExprTree::number(x); }
ExprTree s(const char* name) { return ExprTree::symbol(name); }
ExprTree pow(ExprTree b, ExprTree e) { return ExprTree::power(std::move(b), std::move(e)); }
ExprTree call(ExprFunction f, ExprTree x) {
  // Filled by `push_back` because a braced list would copy its elements, while this moves the tree
  // in. The other builders do the same.
  std::vector<ExprTree> args;
  args.push_back(std::move(x));
  return ExprTree::call(f, std::move(args));
}
ExprTree sum(ExprTree a, ExprTree b) {
  std::vector<ExprTree> terms;
  terms.push_back(std::move(a));
  terms.push_back(std::move(b));
  return ExprTree::sum(std::move(terms));
}
ExprTree product(ExprTree a, ExprTree b) {
  std::vector<ExprTree> factors;
  factors.push_back(std::move(a));
  factors.push_back(std::move(b));
  return ExprTree::product(std::move(factors));
}

TEST(SolverBoundedValue, ErrorBounds) {
  // `a` is the double right after 1, so a - b is exactly one EPS. Its bound in the table is 6 EPS,
  // larger than the value itself.
  const SymbolEnv env{{"zero", 0.0}, {"a", 1.0000000000000002}, {"b", 1.0}};
  struct Case {
    const char* what;
    ExprTree tree;
    double re;
    double err;
  };
  // The sum of 1 and -1 takes one EPS from each term and two for the term sizes, which makes 4.
  // For log(2) the argument's error of 2 EPS is halved by the derivative, and two roundings of
  // 0.693 EPS each are added, about 2.39 EPS in all. At asin(1) the derivative is infinite, so the
  // square root of 2 EPS takes its place.
  const Case cases[] = {
      {"a number carries one rounding", n(3), 3.0, 3 * EPS},
      {"zero is exact", n(0), 0.0, 0.0},
      {"a sum charges its terms and one rounding per term size", sum(n(1), n(-1)), 0.0, 4 * EPS},
      {"a negative power of a base that may be zero is unbounded", pow(s("zero"), n(-1)), INF, INF},
      {"asin at 1 is capped by the square root of twice the error", call(ExprFunction::Asin, n(1)), 1.5707963267948966,
       2.1073424953020716e-08},
      // A function scales its argument's error by its derivative and adds two roundings.
      {"exp(1)", call(ExprFunction::Exp, n(1)), 2.718281828459045, 1.8107394440252413e-15},
      {"log(2)", call(ExprFunction::Log, n(2)), 0.6931471805599453, 5.298637886496961e-16},
      {"W(1)", call(ExprFunction::LambertW, n(1)), 0.5671432904097838, 3.3221932703818724e-16},
      // a - b: a's rounding, three for the product -1*b, and the sum's own.
      {"nearly equal symbols", sum(s("a"), product(n(-1), s("b"))), 2.220446049250313e-16, 1.3322676295501878e-15},
  };
  for (const Case& c : cases) {
    auto v = qv::eval_real(c.tree, env);
    ASSERT_TRUE(v.ok()) << c.what;
    EXPECT_EQ(v.value().re, c.re) << c.what;
    EXPECT_EQ(v.value().im, 0.0) << c.what;
    EXPECT_EQ(v.value().err, c.err) << c.what;
  }
  // A symbol without a value fails the whole evaluation, and the error names it.
  auto missing = qv::eval_real(sum(n(1), s("q")), env);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "no value for q");
}

TEST(SolverBoundedValue, CertaintyAndMagnitude) {
  const SymbolEnv env{{"x", 1e20}};
  EXPECT_TRUE(qv::value_is_certain(n(0), env));
  EXPECT_TRUE(qv::value_is_certain(n(3), env));
  // The computed value is 0 with a bound of 4 EPS, so it cannot be told from a small nonzero
  // number. The plain 0 above has a bound of 0 and is certain.
  EXPECT_FALSE(qv::value_is_certain(sum(n(1), n(-1)), env));
  EXPECT_FALSE(qv::magnitude_known(sum(n(1), n(-1)), env));  // no dominating term
  // exp(1000) overflows, but its decimal exponent is fixed by the argument.
  EXPECT_FALSE(qv::value_is_certain(call(ExprFunction::Exp, n(1000)), env));
  EXPECT_TRUE(qv::magnitude_known(call(ExprFunction::Exp, n(1000)), env));
  EXPECT_TRUE(qv::magnitude_known(call(ExprFunction::Exp, s("x")), env));
  // A factor of -1 changes the sign but not the decimal exponent, so the magnitude stays known.
  EXPECT_TRUE(qv::magnitude_known(product(n(-1), call(ExprFunction::Exp, n(1000))), env));
}

TEST(SolverBoundedValue, SignsFromStructure) {
  const SymbolEnv env;
  struct Case {
    const char* what;
    ExprTree tree;
    std::optional<double> sign;
  };
  // The sign of a power of -2 follows the parity of a whole exponent; the power 0.5 has no real
  // value and so no sign. Zero gives an empty result too, not 0. 10^400 does not fit a double, so
  // its sign has to come from the structure of the tree.
  const Case cases[] = {
      {"(-2)^3", pow(n(-2), n(3)), -1.0},
      {"(-2)^2", pow(n(-2), n(2)), 1.0},
      {"(-2)^0.5", pow(n(-2), n(0.5)), std::nullopt},
      {"exp of anything", call(ExprFunction::Exp, n(1000)), 1.0},
      {"10^400 - 1 by its dominating term", sum(pow(n(10), n(400)), n(-1)), 1.0},
      {"-exp(1000)", product(n(-1), call(ExprFunction::Exp, n(1000))), -1.0},
      {"zero", n(0), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(qv::sign_of(c.tree, env), c.sign) << c.what;
}

TEST(SolverBoundedValue, FindsLog1pAnywhere) {
  EXPECT_TRUE(qv::contains_log1p(pow(n(2), call(ExprFunction::Log1p, s("x")))));
  // The log1p stands in the second argument, so a search that stopped at the first would miss it.
  std::vector<ExprTree> args;
  args.push_back(s("x"));
  args.push_back(call(ExprFunction::Log1p, s("x")));
  EXPECT_TRUE(qv::contains_log1p(ExprTree::call(ExprFunction::Sin, std::move(args))));
  // log(1 + x) equals log1p(x) in mathematics, but only the function itself counts here.
  EXPECT_FALSE(qv::contains_log1p(call(ExprFunction::Log, sum(n(1), s("x")))));
}

}  // namespace
