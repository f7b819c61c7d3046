/*
 * Checks expression trees from end to end: JSON text is read into a tree, and the tree is then
 * evaluated to a complex pair or measured by its decimal magnitude. The helpers chain these steps,
 * one pair expecting success and the other returning the error text for exact comparison. Symbols
 * get their values from an environment passed to the evaluation, so a tree with an unbound symbol
 * still reads and fails only when evaluated. The real Lambert W function is tested both directly
 * and through trees.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "qv/base/json.hpp"
#include "qv/solver/expr_tree.hpp"

namespace {

using qv::ComplexPair;
using qv::ExprTree;
using qv::SymbolEnv;

// A failed read is recorded without ending the test, and a NaN leaf is returned so that the caller
// still has a tree to work on. The error is asked for only when there is one.
ExprTree read(std::string_view json) {
  auto parsed = qv::json_read(json);
  EXPECT_TRUE(parsed.ok()) << json;
  auto tree = qv::expr_from_json(parsed.value());
  EXPECT_TRUE(tree.ok()) << json << ": " << (tree.ok() ? "" : tree.error());
  return tree.ok() ? std::move(tree).value() : ExprTree::number(NAN);
}

// The text itself must be valid JSON; only the step from JSON to tree may fail here. An unexpected
// success comes back as "<ok>" and so shows up as a plain mismatch.
std::string read_error(std::string_view json) {
  auto tree = qv::expr_from_json(qv::json_read(json).value());
  return tree.ok() ? "<ok>" : tree.error();
}

// On an error the NaN pair differs from every expected number. It would satisfy a test for NaN,
// though, so the check of ok() here is what keeps an error from passing as a NaN result.
ComplexPair eval(std::string_view json, const SymbolEnv& env = {}) {
  auto v = qv::eval_complex(read(json), env);
  EXPECT_TRUE(v.ok()) << json << ": " << (v.ok() ? "" : v.error());
  return v.ok() ? v.value() : ComplexPair{NAN, NAN};
}

// The tree goes through read(), so a fault in reading fails the test there; the text returned is
// that of the evaluation.
std::string eval_error(std::string_view json, const SymbolEnv& env = {}) {
  auto v = qv::eval_complex(read(json), env);
  return v.ok() ? "<ok>" : v.error();
}

TEST(SolverExprRead, KeysAreTriedInOrder) {
  struct Case {
    const char* json;
    double re;
    double im;
  };
  // Several rows hold two keys to show which one decides, and a "q" or "k" of the wrong type gives
  // way to the next key. Surplus entries of "q" and "c" are ignored from the end, so [3, 4, 5] is
  // 3/4 = 0.75, but a power takes its last two operands: 7, 2, 3 gives 2^3 = 8, not 7^2 = 49. An
  // empty sum is 0 and an empty product 1.
  const Case cases[] = {
      {R"({"n": 1, "s": "x"})", 1, 0},
      {R"({"k": 5, "s": "x"})", 7, 0},  // x = 7: a non-string "k" is passed over
      {R"({"q": 3, "c": [1, 2]})", 1, 2},
      {R"({"q": ["a", "b"]})", 0, 0},
      {R"({"q": [3, 4, 5]})", 0.75, 0},
      {R"({"c": [1, 2, 3]})", 1, 2},
      {R"({"c": [1, "x"]})", 1, 0},
      {R"({"k": "pi"})", 3.141592653589793, 0},
      {R"({"k": "e"})", 2.718281828459045, 0},
      {R"({"^": [{"n": 7}, {"n": 2}, {"n": 3}]})", 8, 0},
      {R"({"+": []})", 0, 0},
      {R"({"*": []})", 1, 0},
      {R"({"+": [{"n": 1}, {"*": [{"n": 2}, {"s": "x"}]}]})", 15, 0},
  };
  SymbolEnv env{{"x", 7.0}};
  for (const Case& c : cases) {
    ComplexPair v = eval(c.json, env);
    EXPECT_EQ(v.re, c.re) << c.json;
    EXPECT_EQ(v.im, c.im) << c.json;
  }
  // Branch -1 selects a function kind of its own while the tree is read; branch 0 leaves the same
  // kind as giving no branch.
  ExprTree lower = read(R"({"f": "LambertW", "a": [{"n": 1}, {"n": -1}]})");
  EXPECT_EQ(lower.function, qv::ExprFunction::LambertWm1);
  EXPECT_EQ(lower.children.size(), 2u);  // the branch is read as an argument too
  EXPECT_EQ(read(R"({"f": "LambertW", "a": [{"n": 1}, {"n": 0}]})").function, qv::ExprFunction::LambertW);
  EXPECT_EQ(read(R"({"f": "Abs", "a": [{"n": 1}]})").function, qv::ExprFunction::Abs);
}

TEST(SolverExprRead, ErrorTexts) {
  struct Case {
    const char* json;
    const char* error;
  };
  // The error of a nested node normally comes through unchanged, as for "*" with the item 1. A
  // LambertW branch is the exception: whatever is wrong with its node, the text is "bad LambertW
  // branch". 1e999 is valid JSON but beyond the double range, hence a bad number.
  const Case cases[] = {
      {"3", "an expression node must be an object"},
      {"null", "an expression node must be an object"},
      {R"({"n": "1"})", "bad number"},
      {R"({"n": 1e999})", "bad number"},
      {R"({"k": "tau"})", "unknown constant tau"},
      {R"({"c": 1})", "bad complex"},
      {R"({"s": 1})", "bad symbol"},
      {R"({"+": {}})", "bad list"},
      {R"({"*": [1]})", "an expression node must be an object"},
      {R"({"^": [{"n": 2}]})", "bad power"},
      {R"({"^": 2})", "bad list"},
      {R"({"x": 1})", "unknown expression node"},
      {R"({"f": "sin"})", "unknown expression node"},
      {R"({"f": "sqrt", "a": [{"n": 4}]})", "unsupported function sqrt"},
      {R"({"f": 3, "a": []})", "unsupported function "},
      {R"({"f": "sin", "a": 1})", "bad list"},
      {R"({"f": "LambertW", "a": []})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": 0}, {"n": 0}]})", "bad LambertW arguments"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"x": 1}]})", "bad LambertW branch"},
      {R"({"f": "LambertW", "a": [{"n": 1}, 5]})", "bad LambertW branch"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": -0.5}]})", "unsupported LambertW branch -0.5"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": 2}]})", "unsupported LambertW branch 2"},
      {R"({"f": "LambertW", "a": [{"n": 1}, {"n": 1e20}]})", "unsupported LambertW branch 100000000000000000000"},
      // Malformed trees that evaluation would index past are refused.
      {R"({"q": [1]})", "bad rational"},
      {R"({"q": []})", "bad rational"},
      {R"({"c": [1]})", "bad complex"},
      {R"({"f": "sin", "a": []})", "bad function arguments"},
      {R"({"+": [{"n": 1}, {"f": "exp", "a": []}]})", "bad function arguments"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error(c.json), c.error) << c.json;

  // The second item is at fault, and so is the third with its unknown constant. Expecting "bad
  // symbol" fixes that the first fault in list order is the one reported.
  auto list = qv::read_expr_list(qv::json_read(R"([{"n": 1}, {"s": 2}, {"k": "x"}])").value().items());
  ASSERT_FALSE(list.ok());
  EXPECT_EQ(list.error(), "bad symbol");
  EXPECT_EQ(qv::read_expr_array(qv::Json(true)).error(), "bad list");
}

TEST(SolverExprEval, PowersAndRoots) {
  // A negative base with a fractional exponent gives the principal complex root, not the real one:
  // (-8)^(1/3) is 2(cos 60° + i sin 60°) = 1 + 1.732i rather than -2.
  ComplexPair negative_root = eval(R"({"^": [{"n": -8}, {"q": [1, 3]}]})");
  EXPECT_NEAR(negative_root.re, 1.0, 1e-15);
  EXPECT_NEAR(negative_root.im, 1.7320508075688772, 1e-15);
  // Compared exactly, so a result one rounding step away from 2 would fail.
  EXPECT_EQ(eval(R"({"^": [{"n": 8}, {"q": [1, 3]}]})").re, 2.0);
  EXPECT_EQ(eval(R"({"^": [{"n": 8}, {"q": [-1, 3]}]})").re, 0.5);
  EXPECT_EQ(eval(R"({"^": [{"n": 0}, {"q": [-1, 3]}]})").re, INFINITY);
  EXPECT_EQ(eval(R"({"^": [{"n": -2}, {"n": 3}]})").re, -8.0);  // integral exponent keeps the sign
  EXPECT_EQ(eval(R"({"^": [{"n": 0}, {"n": -0.5}]})").re, INFINITY);
  EXPECT_EQ(eval(R"({"^": [{"n": 0}, {"n": 0.5}]})").re, 0.0);
  // Overflow gives infinity, not an error.
  EXPECT_EQ(eval(R"({"^": [{"n": 10}, {"n": 400}]})").re, INFINITY);
  ComplexPair i_squared = eval(R"({"^": [{"c": [0, 1]}, {"n": 2}]})");
  EXPECT_NEAR(i_squared.re, -1.0, 1e-15);
  EXPECT_NEAR(i_squared.im, 0.0, 1e-15);
  // With base 0 the real part of the exponent decides: 1 + i gives 0, while i, whose real part is
  // 0, gives NaN.
  ComplexPair zero_to_i = eval(R"({"^": [{"n": 0}, {"c": [1, 1]}]})");
  EXPECT_EQ(zero_to_i.re, 0.0);
  EXPECT_TRUE(std::isnan(eval(R"({"^": [{"n": 0}, {"c": [0, 1]}]})").re));
}

TEST(SolverExprEval, ProductsAndLogarithms) {
  // 10^400 overflows to infinity, and infinity times 0 is NaN. The full complex product would
  // carry that NaN into the imaginary part as well; two real factors must leave it at +0, sign
  // included.
  ComplexPair inf_times_zero = eval(R"({"*": [{"^": [{"n": 10}, {"n": 400}]}, {"n": 0}]})");
  EXPECT_TRUE(std::isnan(inf_times_zero.re));
  EXPECT_EQ(inf_times_zero.im, 0.0);
  EXPECT_FALSE(std::signbit(inf_times_zero.im));
  ComplexPair ij = eval(R"({"*": [{"c": [0, 1]}, {"c": [0, 1]}, {"n": 3}]})");
  EXPECT_EQ(ij.re, -3.0);
  EXPECT_EQ(ij.im, 0.0);
  // The power alone would overflow, so the logarithm must be taken from its parts: 400 * ln 10 =
  // 921.034.
  EXPECT_EQ(eval(R"({"f": "log", "a": [{"^": [{"n": 10}, {"n": 400}]}]})").re, 921.0340371976183);
  ComplexPair log_negative = eval(R"({"f": "log", "a": [{"n": -1}]})");
  EXPECT_EQ(log_negative.re, 0.0);
  EXPECT_EQ(log_negative.im, 3.141592653589793);
  // 1 + 1e-20 rounds to 1 in a double, so a plain log(1 + x) or exp(x) - 1 would return 0 here.
  EXPECT_EQ(eval(R"({"f": "log1p", "a": [{"n": 1e-20}]})").re, 1e-20);
  EXPECT_EQ(eval(R"({"f": "expm1", "a": [{"n": 1e-20}]})").re, 1e-20);
  EXPECT_EQ(eval(R"({"f": "Abs", "a": [{"c": [3, -4]}]})").re, 5.0);
}

TEST(SolverExprEval, ElementaryFunctions) {
  struct Case {
    const char* json;
    double re;
    double im;
  };
  // Expected values from CPython's cmath; asin and acos beyond the real domain
  // go through log(sqrt(1 - z^2) + iz) and may differ in the last places.
  const Case cases[] = {
      {R"({"f": "atan", "a": [{"c": [1, 0]}]})", 0.7853981633974483, 0},
      {R"({"f": "sin", "a": [{"c": [1, 1]}]})", 1.2984575814159773, 0.6349639147847361},
      {R"({"f": "tan", "a": [{"c": [1, 1]}]})", 0.2717525853195118, 1.0839233273386946},
      {R"({"f": "asin", "a": [{"n": 2}]})", 1.5707963267948966, 1.3169578969248166},
      {R"({"f": "acos", "a": [{"n": 2}]})", 0, -1.3169578969248166},
      {R"({"f": "asin", "a": [{"c": [0.5, 0.5]}]})", 0.45227844715119064, 0.5306375309525178},
      {R"({"f": "asin", "a": [{"n": 0.5}]})", 0.5235987755982989, 0},
      {R"({"f": "cosh", "a": [{"c": [0, 5]}]})", 1, 0},  // the imaginary part is not used
  };
  for (const Case& c : cases) {
    ComplexPair v = eval(c.json);
    // The tolerance is relative above 1 and absolute below it, which leaves expected zeros some
    // room for rounding.
    EXPECT_NEAR(v.re, c.re, 1e-15 * std::fmax(1.0, std::fabs(c.re))) << c.json;
    EXPECT_NEAR(v.im, c.im, 1e-15 * std::fmax(1.0, std::fabs(c.im))) << c.json;
  }
  // Any nonzero imaginary part counts, however small: [1, 0] above is taken as real, [1, 1e-300]
  // is refused.
  EXPECT_EQ(eval_error(R"({"f": "atan", "a": [{"c": [1, 1e-300]}]})"), "complex atan");
  EXPECT_EQ(eval_error(R"({"s": "y"})"), "no value for y");
  EXPECT_EQ(eval_error(R"({"+": [{"n": 1}, {"s": "q"}]})"), "no value for q");
}

// W(x) solves w * e^w = x. Between -1/e and 0 there are two real solutions, which "lower" tells
// apart: for -0.3 they are -0.489 and -1.781. They meet at x = -1/e, where both rows expect -1.
TEST(SolverExprEval, LambertW) {
  struct Case {
    double x;
    bool lower;
    double expected;
  };
  // Expected values from mpmath.lambertw, rounded to double.
  const Case cases[] = {
      {0, false, 0},
      {1, false, 0.5671432904097838},
      {10, false, 1.7455280027406994},
      {1e300, false, 684.2472086297608},
      {-0.3, false, -0.4894022271802149},
      {-0.1, true, -3.577152063957297},
      {-0.3, true, -1.7813370234216277},
      {-1e-300, true, -697.3227762954601},
      {-0.36787944117144233, false, -1},
      {-0.36787944117144233, true, -1},
  };
  for (const Case& c : cases) {
    auto w = qv::lambert_w(c.x, c.lower);
    ASSERT_TRUE(w.ok()) << c.x;
    EXPECT_NEAR(w.value(), c.expected, 4e-16 * std::fmax(1.0, std::fabs(c.expected))) << c.x << (c.lower ? " lower" : "");
  }
  EXPECT_EQ(qv::lambert_w(INFINITY, false).value(), INFINITY);
  // Next to the branch point the series is used directly; its accuracy
  // follows the rounding of e*x + 1 (about 1e-8 relative to sqrt(2(e*x+1))).
  EXPECT_NEAR(qv::lambert_w(-0.36787944, true).value(), -1.0000798057615958, 1e-11);
  // The two branches lie on either side of -1 at nearly the same distance, about sqrt(2(e*x + 1))
  // = 7.98e-5.
  EXPECT_NEAR(qv::lambert_w(-0.36787944, false).value(), -0.9999201984841515, 1e-11);
  EXPECT_EQ(qv::lambert_w(-0.5, false).error(), "LambertW below -1/e has no real value");
  // Zero is outside the lower branch just as positive numbers are, since that branch falls to
  // minus infinity as x nears 0 from below.
  EXPECT_EQ(qv::lambert_w(0.1, true).error(), "the lower branch of LambertW is real only for -1/e <= x < 0");
  EXPECT_EQ(qv::lambert_w(0.0, true).error(), "the lower branch of LambertW is real only for -1/e <= x < 0");
  EXPECT_EQ(qv::lambert_w(NAN, false).error(), "LambertW of NaN");
  EXPECT_EQ(qv::lambert_w(-INFINITY, false).error(), "LambertW below -1/e has no real value");

  // Exact equality with the direct call shows that a tree adds no rounding of its own and that its
  // branch argument reaches the right function.
  EXPECT_EQ(eval(R"({"f": "LambertW", "a": [{"n": 1}]})").re, qv::lambert_w(1, false).value());
  EXPECT_EQ(eval(R"({"f": "LambertW", "a": [{"n": -0.1}, {"n": -1}]})").re, qv::lambert_w(-0.1, true).value());
  EXPECT_EQ(eval_error(R"({"f": "LambertW", "a": [{"c": [1, 1e-6]}]})"), "LambertW of a complex number");
  EXPECT_EQ(eval_error(R"({"f": "LambertW", "a": [{"n": -0.5}]})"), "LambertW below -1/e has no real value");
}

// The magnitude is the base-10 logarithm of a value, found even where the value itself does not
// fit a double. The result is optional and is empty when no magnitude can be given, which covers
// zero, complex exponents and unbound symbols.
TEST(SolverExprEval, DecimalMagnitudes) {
  SymbolEnv env;
  auto magnitude = [&](std::string_view json) { return qv::log10_magnitude(read(json), env); };
  EXPECT_EQ(magnitude(R"({"^": [{"n": 10}, {"n": 400}]})"), 400.0);
  EXPECT_EQ(magnitude(R"({"f": "exp", "a": [{"n": 1000}]})"), 434.2944819032518);
  // A sum has a magnitude here when one huge term dwarfs the rest. Two equal terms do not qualify,
  // and neither does a gap of ten decades, as between 10^400 and 10^390.
  EXPECT_EQ(magnitude(R"({"+": [{"^": [{"n": 10}, {"n": 400}]}, {"n": 1}]})"), 400.0);
  EXPECT_FALSE(magnitude(R"({"+": [{"^": [{"n": 10}, {"n": 400}]}, {"^": [{"n": 10}, {"n": 400}]}]})"));
  EXPECT_FALSE(magnitude(R"({"+": [{"^": [{"n": 10}, {"n": 400}]}, {"^": [{"n": 10}, {"n": 390}]}]})"));
  EXPECT_FALSE(magnitude(R"({"n": 0})"));
  EXPECT_EQ(magnitude(R"({"n": 1000})"), 3.0);
  // 10^-400 would underflow to 0, but logarithms add up: -400 + 2 = -398.
  EXPECT_EQ(magnitude(R"({"*": [{"^": [{"n": 10}, {"n": -400}]}, {"n": 100}]})"), -398.0);
  EXPECT_EQ(magnitude(R"({"*": []})"), 0.0);
  EXPECT_FALSE(magnitude(R"({"^": [{"n": 10}, {"c": [1, 1]}]})"));
  EXPECT_FALSE(magnitude(R"({"s": "x"})"));
  // The direct variant gives nothing for the very tree that yields 400 above.
  EXPECT_FALSE(qv::direct_log10_magnitude(read(R"({"^": [{"n": 10}, {"n": 400}]})"), env));
}

}  // namespace
