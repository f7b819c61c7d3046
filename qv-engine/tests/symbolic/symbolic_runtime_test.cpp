// Expr and Poly values in the runtime: operators, functions by name, methods,
// texts, truth, equality and float conversion.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qv/runtime/py_arith.hpp"
#include "qv/runtime/py_methods.hpp"
#include "qv/runtime/py_numeric.hpp"
#include "qv/runtime/py_services.hpp"
#include "qv/symbolic/sym_runtime.hpp"
#include "runtime_test_values.hpp"
#include "symbolic_test_helpers.hpp"

namespace {

namespace tv = qv::test_values;
using symtest::operator+;
using symtest::operator-;
using symtest::operator*;
using symtest::operator/;
using qv::PyResult;
using qv::PyValue;

PyValue X(const qv::Expr& e) { return qv::py_from_expr(e); }
// These two are built at program start, before main, and shared by the tests below, so their
// construction cannot lean on any test setup.
const PyValue x = X(symtest::S("x"));
const PyValue y = X(symtest::S("y"));

// For calls that are expected to succeed. A failure is recorded with its error, and an empty
// PyValue is returned so that the test can go on. Rows that expect an error use qv::sym_call
// directly.
PyValue call(const char* name, std::vector<PyValue> args) {
  PyResult r = qv::sym_call(name, args);
  EXPECT_TRUE(r.ok()) << name << ": " << tv::show(r);
  return r.ok() ? *r : PyValue();
}

PyValue poly(const PyValue& e, const PyValue& generator) { return call("Poly", {e, generator}); }

std::string show(const PyResult& r) {
  // Errors are printed by the shared helper, with their kind in front. Values get their type name,
  // as the repr alone would not tell the int 3 from the Expr 3.
  if (!r.ok()) return tv::show(r);
  return std::string(r->type_name()) + " " + qv::py_repr(*r);
}

using Op = std::function<PyResult(const PyValue&, const PyValue&)>;

TEST(SymbolicOperators, ExpressionAndPolynomialRoads) {
  // Held as std::function so that one table can mix operators. The local pow is Python's power on
  // runtime values, so building an expression power inside this test needs symtest::pow.
  const Op add = qv::py_add, sub = qv::py_sub, mul = qv::py_mul, div = qv::py_truediv, pow = qv::py_pow;
  const PyValue px = poly(x, x);
  const PyValue sqrt2 = call("sqrt", {tv::I(2)});
  struct Case {
    Op op;
    PyValue a, b;
    const char* shown;
  };
  // A Poly result needs operands that fit one generator with rational coefficients: adding sqrt(2)
  // or a polynomial in y gives an Expr, while the constant 3 over y still fits. Division leaves
  // the polynomials even for px/px. Powers stay Poly for whole exponents, 2.0 included, but -1,
  // 1/2 and 513 give an Expr. Bad operands are worded differently by the two types: x + "a"
  // reports the operator, px + "a" the value that could not be converted.
  const std::vector<Case> cases = {
      {add, x, tv::I(1), "Expr x + 1"},
      {add, tv::I(1), x, "Expr x + 1"},
      {div, x, tv::I(0), "Expr zoo"},
      {div, X(symtest::I(0)), tv::I(0), "Expr zoo"},
      {div, px, tv::I(0), "Expr zoo"},
      {add, x, tv::S("a"), "Type: unsupported operand for +"},
      {pow, x, tv::S("a"), "Type: unsupported operand for **"},
      {add, px, tv::S("a"), "Type: cannot use str as an expression"},
      {add, px, PyValue::complex(1, 2), "Type: cannot use complex as an expression"},
      {mul, x, tv::F(0.5), "Expr x/2"},
      {add, x, tv::F(tv::NaN), "Type: unsupported operand for +"},
      {mul, x, tv::Q(2, 3), "Expr 2*x/3"},
      {add, x, tv::Big("100000000000000000000"), "Expr x + 100000000000000000000"},
      {mul, poly(X(symtest::S("x") + 1), x), poly(X(symtest::S("x") - 1), x), "Poly Poly(x**2 - 1, x, domain='QQ')"},
      {sub, px, px, "Poly Poly(0, x, domain='QQ')"},
      {pow, poly(X(symtest::S("x") + 1), x), tv::I(513), "Expr (x + 1)**513"},
      {pow, px, tv::I(-1), "Expr 1/x"},
      {pow, px, tv::Q(1, 2), "Expr sqrt(x)"},
      {pow, px, tv::F(2.0), "Poly Poly(x**2, x, domain='QQ')"},
      {pow, px, tv::I(0), "Poly Poly(1, x, domain='QQ')"},
      {pow, tv::I(2), px, "Expr 2**x"},
      {add, px, sqrt2, "Expr x + sqrt(2)"},
      {add, px, poly(y, y), "Expr x + y"},
      {add, px, poly(tv::I(3), y), "Poly Poly(x + 3, x, domain='QQ')"},
      {add, tv::I(3), px, "Poly Poly(x + 3, x, domain='QQ')"},
      {div, px, px, "Expr 1"},
      {pow, px, poly(tv::I(2), x), "Expr x**2"},
      {add, tv::I(1), tv::I(2), "int 3"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(show(cases[i].op(cases[i].a, cases[i].b)), cases[i].shown) << "case " << i;
  // The largest exponent that stays a polynomial, next to the 513 in the table. Its kind is
  // checked instead of its text, which would run to 513 terms.
  PyResult p512 = qv::py_pow(poly(X(symtest::S("x") + 1), x), tv::I(512));
  ASSERT_TRUE(p512.ok());
  EXPECT_TRUE(p512->is(qv::PyValueKind::Poly));
  EXPECT_EQ(show(qv::py_neg(x)), "Expr -x");
  EXPECT_EQ(show(qv::py_neg(px)), "Poly Poly(-x, x, domain='QQ')");
}

TEST(SymbolicFunctionsByName, TableOfNames) {
  const PyValue cube = X(symtest::pow(symtest::S("x"), 3));
  struct Case {
    const char* name;
    std::vector<PyValue> args;
    const char* shown;
  };
  // In diff, what follows the variable is an order if it is a number and another variable
  // otherwise: (x*y, x, y) goes from y to 1. A float order is cut to a whole number, 2.9 to 2, so
  // x**3 becomes 6*x; an order of -1 returns the expression as it was, and 1000 is the highest
  // order taken. N answers with a float or complex even when there is no value, giving nan for a
  // bare symbol. S sends strings through the expression reader, so the reader's message appears as
  // a ValueError. An empty prod is 1.
  const std::vector<Case> cases = {
      {"N", {tv::I(7)}, "float 7.0"},
      {"N", {x}, "float nan"},
      {"N", {call("sqrt", {tv::I(-1)})}, "complex (nan+nanj)"},
      {"N", {tv::S("2")}, "Type: cannot use str as an expression"},
      {"N", {X(symtest::pi() * symtest::E())}, "float 8.539734222673566"},
      {"S", {tv::S("x**2")}, "Expr x**2"},
      {"S", {tv::S("2x^2 + 1/0")}, "Value: division by zero in the expression"},
      {"S", {tv::I(3)}, "Expr 3"},
      {"sign", {X(symtest::Q(-3, 4))}, "Expr -1"},
      {"sign", {X(symtest::pi())}, "Expr 1"},
      {"sign", {x}, "Unsupported: sign"},
      {"sign", {tv::F(0.0)}, "Expr 0"},
      {"sign", {tv::S("x")}, "Type: sign() of this value"},
      {"diff", {cube, tv::S("x"), tv::I(2)}, "Expr 6*x"},
      {"diff", {cube, tv::S("x"), tv::F(2.9)}, "Expr 6*x"},
      {"diff", {cube, tv::S("x"), tv::I(-1)}, "Expr x**3"},
      {"diff", {cube, x, tv::I(1000)}, "Expr 0"},
      {"diff", {X(symtest::exp(symtest::S("x"))), x, tv::I(1000)}, "Expr exp(x)"},
      {"diff", {cube, x, tv::I(1001)}, "Value: the derivative order is too large"},
      {"diff", {X(symtest::S("x") * symtest::S("y")), x, y}, "Expr 1"},
      {"diff", {cube}, "Type: diff() needs a variable"},
      {"diff", {cube, tv::I(5)}, "Type: a variable is expected"},
      {"diff", {}, "Type: sympy.diff() missing an argument"},
      {"Poly", {X(symtest::pow(symtest::S("x"), 2) + 1), x}, "Poly Poly(x**2 + 1, x, domain='QQ')"},
      {"Poly", {X(symtest::sin(symtest::S("x"))), x}, "Other: PolynomialError"},
      {"Poly", {X(symtest::pi() * symtest::S("x")), x}, "Poly Poly(pi*x, x, domain='QQ')"},
      {"Poly", {x}, "Unsupported: Poly without a generator"},
      {"Poly", {poly(X(symtest::pow(symtest::S("x"), 2) + 1), x), tv::S("y")}, "Poly Poly(y**2 + 1, y, domain='QQ')"},
      {"Poly", {X(symtest::S("x") + symtest::S("y")), X(symtest::S("x") + 1)}, "Type: a variable is expected"},
      {"prod", {tv::L({x, tv::I(2)})}, "Expr 2*x"},
      {"prod", {tv::L({tv::I(2), tv::I(3)})}, "Expr 6"},
      {"prod", {tv::L({})}, "Expr 1"},
      {"prod", {tv::I(5)}, "Type: object is not iterable"},
      {"cosec", {x}, "Unsupported: sympy.cosec"},
      {"sin", {X(symtest::pi()), tv::I(1)}, "Expr 0"},
      {"sin", {}, "Type: sympy.sin() missing an argument"},
      {"sqrt", {tv::I(12)}, "Expr 2*sqrt(3)"},
      {"Abs", {tv::F(-2.5)}, "Expr 5/2"},
      {"exp", {tv::I(1)}, "Expr E"},
      {"log", {tv::S("x")}, "Type: cannot use str as an expression"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(show(qv::sym_call(cases[i].name, cases[i].args)), cases[i].shown) << "case " << i << " " << cases[i].name;
  const PyValue p = poly(x, x);
  PyResult same = qv::sym_call("S", std::vector<PyValue>{p});
  ASSERT_TRUE(same.ok());
  // Compares object identity: S hands back the very Poly it was given, not an equal copy.
  EXPECT_EQ(same->object(), p.object());
  // A coefficient of pi is accepted, although the repr still prints the domain as 'QQ'. Degree,
  // negation and a change of generator keep such a value a Poly, but squaring it gives an Expr,
  // unlike the rational px**2 above.
  PyValue irrational = poly(X(symtest::pi() * symtest::S("x")), x);
  EXPECT_EQ(show(qv::py_call_method(irrational, "degree", {})), "int 1");
  EXPECT_EQ(show(qv::py_neg(irrational)), "Poly Poly(-pi*x, x, domain='QQ')");
  EXPECT_EQ(show(qv::sym_call("Poly", std::vector<PyValue>{irrational, y})), "Poly Poly(pi*y, y, domain='QQ')");
  EXPECT_EQ(show(qv::py_pow(irrational, tv::I(2))), "Expr pi**2*x**2");
}

TEST(SymbolicMethods, ExpressionAndPolynomialMethods) {
  const PyValue e = X(symtest::pow(symtest::S("x"), 2) + symtest::S("x"));
  const PyValue p = poly(X(2 * symtest::pow(symtest::S("x"), 2) + 1), x);
  struct Case {
    PyValue receiver;
    const char* name;
    std::vector<PyValue> args;
    const char* shown;
  };
  // The point's type decides how eval answers: 3 gives the exact 2*9 + 1 = 19 as an Expr, 0.5
  // gives the float 2*0.25 + 1 = 1.5. monic divides by the leading 2, which turns the constant
  // into 1/2. The zero polynomial has degree -inf, a float, so callers cannot count on an int.
  // subs takes either a variable and a value or a dict, whose keys may be symbols or their names.
  const std::vector<Case> cases = {
      {e, "subs", {x, tv::I(2)}, "Expr 6"},
      {e, "subs", {tv::D({{tv::S("x"), y}})}, "Expr y**2 + y"},
      {e, "subs", {tv::D({{tv::I(3), y}})}, "Type: a variable is expected"},
      {e, "subs", {tv::D({{x, tv::S("a")}})}, "Type: cannot use str as an expression"},
      {e, "has", {x}, "bool True"},
      {e, "has", {y, tv::I(1)}, "bool False"},
      {X(symtest::pow(symtest::S("x") + 1, 2)), "expand", {}, "Expr x**2 + 2*x + 1"},
      {e, "diff", {x}, "Expr 2*x + 1"},
      {X(symtest::pi()), "evalf", {}, "float 3.141592653589793"},
      {p, "degree", {}, "int 2"},
      {poly(tv::I(0), x), "degree", {}, "float -inf"},
      {p, "eval", {tv::I(3)}, "Expr 19"},
      {p, "eval", {tv::F(0.5)}, "float 1.5"},
      {p, "eval", {}, "Type: eval() needs a point"},
      {p, "monic", {}, "Poly Poly(x**2 + 1/2, x, domain='QQ')"},
      {p, "diff", {}, "Poly Poly(4*x, x, domain='QQ')"},
      {p, "as_expr", {}, "Expr 2*x**2 + 1"},
  };
  // The index is printed because several rows share a method name.
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(show(qv::py_call_method(cases[i].receiver, cases[i].name, cases[i].args)), cases[i].shown)
        << "case " << i << " " << cases[i].name;
}

TEST(SymbolicValues, TruthEqualityAndFloats) {
  // Only zero is false, for both types. A symbol without a value is true, and so is a polynomial
  // whose coefficient is irrational.
  EXPECT_FALSE(qv::py_truthy(X(symtest::I(0))));
  EXPECT_TRUE(qv::py_truthy(x));
  EXPECT_FALSE(qv::py_truthy(poly(tv::I(0), x)));
  EXPECT_TRUE(qv::py_truthy(poly(X(symtest::pi() * symtest::S("x")), x)));
  // Expression numbers compare equal to plain ones of the same value, across int and float.
  EXPECT_TRUE(qv::py_eq(X(symtest::I(2)), tv::I(2)));
  EXPECT_TRUE(qv::py_eq(X(symtest::Q(1, 2)), tv::F(0.5)));
  EXPECT_TRUE(qv::py_eq(x, X(symtest::S("x"))));
  EXPECT_FALSE(qv::py_eq(x, y));
  EXPECT_TRUE(qv::py_eq(poly(x, x), poly(x, x)));
  // Polynomials of the same shape over different generators are unequal.
  EXPECT_FALSE(qv::py_eq(poly(x, x), poly(y, y)));
  auto f = qv::py_to_float(X(symtest::pi() / 2));
  ASSERT_TRUE(f.ok());
  EXPECT_EQ(*f, 1.5707963267948966);
  // A free symbol has no number to convert to, so this is a TypeError and not nan, which is what N
  // gives for the same x.
  EXPECT_EQ(qv::py_to_float(x).error(), qv::PyError::type("Cannot convert expression to float"));
  EXPECT_EQ(qv::py_str(x), "x");
}

}  // namespace
