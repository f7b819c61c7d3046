/*
 * Checks the real and complex math calls by turning an outcome, value or error, into one line of
 * text and comparing it with a literal. Table rows go through math or cmath, which wrap a single
 * argument in a vector; calls with two arguments or none go to the engine directly. The text holds
 * the type name and the repr, so a row also fails when an int comes back as a float or a zero has
 * the wrong sign. The working precision is state that outlives a test, and the mpf test sets it
 * back to 53.
 */
#include "qv/numeric/math_module.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "qv/numeric/cmath_module.hpp"
#include "qv/numeric/mp_context.hpp"
#include "qv/numeric/mpf.hpp"
#include "qv/numeric/mpf_value.hpp"
#include "qv/runtime/py_text.hpp"
#include "runtime_test_values.hpp"

namespace {

using namespace qv::test_values;
using qv::PyResult;
using qv::PyValue;

// "<type> <repr>" or "error <kind> <message>".
std::string show(const PyResult& r) {
  // The kind is printed as its number, so the expected strings depend on the enum's numbering. An
  // empty message leaves a trailing space, as in "error 2 ".
  if (!r.ok()) return "error " + std::to_string(static_cast<int>(r.error().kind)) + " " + r.error().message;
  return std::string(r->type_name()) + " " + qv::py_repr(*r);
}

PyResult math(const char* name, const PyValue& x) { return qv::math_call(name, std::vector<PyValue>{x}); }
PyResult cmath(const char* name, const PyValue& x) { return qv::cmath_call(name, std::vector<PyValue>{x}); }
// Taking the parts separately lets a row give a negative zero, which picks the side of a branch
// cut: sqrt of C(-4, -0.0) is -2j, while I(-4) gives 2j.
PyValue C(double re, double im) { return PyValue::complex(re, im); }

// Error kinds: 0 Value, 1 ZeroDivision, 2 Overflow, 3 Type, 6 Unsupported.
TEST(NumericMathModule, ByName) {
  const std::string minus_ten_400 = "-" + TEN_400;
  // The rows with -7/2 tell the roundings apart: trunc and ceil give -3, floor gives -4.
  // gamma(-250.5) underflows but keeps its minus sign, since gamma is negative between -251 and
  // -250. The log of 10^400 must be found without going through a double, which ends near 1.8e308:
  // 400 * ln 10 = 921.034.
  struct Case {
    const char* name;
    PyValue x;
    std::string shown;
  } cases[] = {
      {"sqrt", I(-1), "error 0 math domain error"},
      {"sqrt", F(-0.0), "float -0.0"},
      {"sqrt", I(4), "float 2.0"},
      {"log", I(0), "error 0 math domain error"},
      {"log", F(NaN), "float nan"},
      {"asin", F(NaN), "error 0 math domain error"},
      {"exp", I(1000), "error 2 "},
      {"exp", F(Inf), "float inf"},
      {"exp", I(-1000), "float 0.0"},
      {"floor", I(7), "int 7"},
      {"floor", F(-2.5), "int -3"},
      {"trunc", Q(-7, 2), "int -3"},
      {"ceil", Q(-7, 2), "int -3"},
      {"ceil", Q(7, 2), "int 4"},
      {"floor", Q(-7, 2), "int -4"},
      {"floor", F(1e20), "int 100000000000000000000"},
      {"floor", F(NaN), "error 0 cannot convert float NaN to integer"},
      {"ceil", F(-Inf), "error 2 "},
      {"trunc", Big(TEN_400.c_str()), "int " + TEN_400},
      {"log10", Big(TEN_400.c_str()), "float 400.0"},
      {"log", Big(TEN_400.c_str()), "float 921.0340371976182"},
      {"log", Big(minus_ten_400.c_str()), "error 0 math domain error"},
      {"sqrt", Big(TEN_400.c_str()), "error 2 "},
      {"gamma", I(5), "float 24.0"},
      {"gamma", I(0), "error 0 math domain error"},
      {"gamma", I(-3), "error 0 math domain error"},
      {"gamma", F(171.7), "error 2 "},
      {"gamma", F(-250.5), "float -0.0"},
      {"gamma", F(0.5), "float 1.7724538509055159"},
      {"lgamma", I(1), "float 0.0"},
      {"lgamma", I(2), "float 0.0"},
      {"lgamma", I(-1), "error 0 math domain error"},
      {"lgamma", F(-Inf), "float inf"},
      {"isinf", F(Inf), "bool True"},
      {"isfinite", S("a"), "error 3 a number is required"},
      {"radians", I(180), "float 3.141592653589793"},
      {"hypot", I(3), "error 6 math.hypot"},
      {"nosuch", S("a"), "error 3 a number is required"},  // the argument is read first
  };
  for (const Case& c : cases) EXPECT_EQ(show(math(c.name, c.x)), c.shown) << c.name << " " << qv::py_repr(c.x);
  EXPECT_EQ(show(qv::math_call("sqrt", {})), "error 3 sqrt() missing an argument");
}

TEST(NumericMathModule, MpfArgumentsAreReadAsDoubles) {
  qv::set_working_precision(103);
  const PyValue x = qv::py_new_mpf(qv::mpf_parse("2", 103));
  EXPECT_EQ(show(math("sqrt", x)), "float 1.4142135623730951");
  // The setting outlives the test, so it goes back to 53 here. A failed EXPECT does not leave the
  // function, so this line is still reached.
  qv::set_working_precision(53);
}

TEST(NumericMathModule, TwoArgumentFunctions) {
  EXPECT_EQ(show(qv::math_hypot(I(3), I(4))), "float 5.0");
  // An infinite side wins over a NaN; with no infinity, as in the next check, the NaN comes
  // through.
  EXPECT_EQ(show(qv::math_hypot(F(Inf), F(NaN))), "float inf");
  EXPECT_EQ(show(qv::math_hypot(F(NaN), I(1))), "float nan");
  // Squaring 1e-320 directly would underflow to 0; the true result is 1e-320 * sqrt(2).
  EXPECT_EQ(show(qv::math_hypot(F(1e-320), F(1e-320))), "float 1.414e-320");
  // The second argument does not fit a double, so a type error here shows that the first one is
  // read first.
  EXPECT_EQ(show(qv::math_hypot(S("a"), Big(TEN_400.c_str()))), "error 3 a number is required");
  EXPECT_EQ(show(qv::py_copysign(I(2), F(-0.0))), "float -2.0");
  EXPECT_EQ(show(qv::py_atan2(F(0.0), F(-0.0))), "float 3.141592653589793");
  EXPECT_EQ(show(qv::normal_inv_cdf(F(0.5))), "float 0.0");
  EXPECT_EQ(show(qv::normal_inv_cdf(F(0.975))), "float 1.9599639845400536");
  // The last digit differs from the result for 0.975, so the two tails are not exact mirrors and
  // each is pinned on its own.
  EXPECT_EQ(show(qv::normal_inv_cdf(F(0.025))), "float -1.9599639845400538");
  // The range is open at both ends, so 0 and 1 are refused, while a NaN passes through as NaN.
  EXPECT_EQ(show(qv::normal_inv_cdf(I(0))), "error 0 p must be in the range 0.0 < p < 1.0");
  EXPECT_EQ(show(qv::normal_inv_cdf(I(1))), "error 0 p must be in the range 0.0 < p < 1.0");
  EXPECT_EQ(show(qv::normal_inv_cdf(F(NaN))), "float nan");
}

TEST(NumericMathModule, ComplexByName) {
  // Refusals name the function that met the argument, so sin reports sinh and log10 reports log.
  // polar of 1.5e308 in both parts overflows because the modulus, about 2.12e308, passes the
  // largest double; exp(710) does so because the limit lies near 709.78.
  struct Case {
    const char* name;
    PyValue z;
    const char* shown;
  } cases[] = {
      {"sqrt", I(-4), "complex 2j"},
      {"sqrt", C(-4, -0.0), "complex -2j"},
      {"sqrt", I(0), "complex 0j"},
      {"sqrt", C(0, -0.0), "complex -0j"},
      {"log", I(-1), "complex 3.141592653589793j"},
      {"log", I(0), "error 0 math domain error"},
      {"log10", I(100), "complex (2+0j)"},
      {"exp", C(Inf, 0), "error 6 cmath.exp of an infinite or nan argument"},
      {"exp", I(710), "error 2 "},
      {"sin", F(NaN), "error 6 cmath.sinh of an infinite or nan argument"},
      {"cos", F(Inf), "error 6 cmath.cosh of an infinite or nan argument"},
      {"log10", F(Inf), "error 6 cmath.log of an infinite or nan argument"},
      {"atanh", I(1), "error 0 math domain error"},
      {"atan", C(0, 1), "error 0 math domain error"},
      {"atanh", I(2), "complex (0.5493061443340549+1.5707963267948966j)"},
      {"acos", I(2), "complex -1.3169578969248166j"},
      {"phase", I(-1), "float 3.141592653589793"},
      {"phase", C(-1, -0.0), "float -3.141592653589793"},
      {"polar", C(3, 4), "tuple (5.0, 0.9272952180016122)"},
      {"polar", C(Inf, NaN), "tuple (inf, nan)"},
      {"polar", C(1.5e308, 1.5e308), "error 2 "},
      {"isnan", C(1, NaN), "bool True"},
      {"isfinite", I(3), "bool True"},
      {"isnan", S("x"), "error 3 unsupported operand for isnan"},
      {"sqrt", Big(TEN_400.c_str()), "error 3 unsupported operand for sqrt"},
      {"rect", S("x"), "error 6 cmath.rect"},
  };
  for (const Case& c : cases) EXPECT_EQ(show(cmath(c.name, c.z)), c.shown) << c.name << " " << qv::py_repr(c.z);
  EXPECT_EQ(show(qv::cmath_call("exp", {})), "error 3 exp() missing an argument");
}

}  // namespace
