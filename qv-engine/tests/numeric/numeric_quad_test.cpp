#include "qv/numeric/quad.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "qv/numeric/mp_context.hpp"
#include "qv/numeric/mpf_value.hpp"
#include "qv/numeric/mpmath_module.hpp"
#include "qv/runtime/py_text.hpp"
#include "qv/symbolic/numdiff_expr.hpp"
#include "runtime_test_values.hpp"

namespace {

using namespace qv::test_values;
using qv::PyResult;
using qv::PyValue;
using Keywords = std::vector<std::pair<std::string, PyValue>>;

// A runtime function of one Float that counts its calls.
struct Integrand {
  int calls = 0;
  PyValue fn;
  explicit Integrand(std::function<PyResult(double)> f)
      : fn(qv::py_new_function(new Fn([this, f](std::span<const PyValue> args) {
          ++calls;
          return f(args[0].as_float());
        }))) {}
};

PyResult real(double v) { return PyValue::floating(v); }

PyResult quad(const Integrand& f, std::vector<PyValue> points, const Keywords& kw = {}) {
  return qv::mpmath_call("quad", std::vector<PyValue>{f.fn, L(std::move(points))}, kw);
}

double value(const PyResult& r) {
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
  return r.ok() ? r->as_float() : NAN;
}

TEST(NumericQuad, AgreesWithTheTrueIntegrals) {
  const double inf = Inf;
  struct Case {
    std::function<PyResult(double)> f;
    double a;
    double b;
    double expected;
    double tolerance;
  } cases[] = {
      {[](double x) { return real(x * x); }, 0, 1, 1.0 / 3.0, 1e-15},
      {[](double x) { return real(1 / (1 + x * x)); }, 0, 1, 0.7853981633974483, 1e-15},
      {[](double x) { return real(std::sin(x)); }, 0, 3.141592653589793, 2.0, 1e-15},
      {[](double x) { return real(std::log(x)); }, 0, 1, -1.0, 1e-14},
      {[](double x) { return real(std::exp(-x)); }, 0, inf, 1.0, 1e-12},
      {[](double x) { return real(std::exp(-x * x)); }, -inf, inf, 1.772453850905516, 1e-12},
      {[](double x) { return real(1 / (1 + x * x)); }, -inf, 0, 1.5707963267948966, 1e-12},
      {[](double x) { return real(std::exp(-x)); }, inf, 0, -1.0, 1e-12},
  };
  for (const Case& c : cases) {
    Integrand f(c.f);
    EXPECT_NEAR(value(quad(f, {F(c.a), F(c.b)})), c.expected, c.tolerance) << c.a << " " << c.b;
  }
}

TEST(NumericQuad, ChainsAndDirections) {
  Integrand f([](double x) { return real(x * x); });
  EXPECT_NEAR(value(quad(f, {I(0), I(1), I(2)})), 8.0 / 3.0, 1e-15);
  EXPECT_EQ(value(quad(f, {I(1), I(0)})), -value(quad(f, {I(0), I(1)})));
}

TEST(NumericQuad, PointsAndKeywords) {
  Integrand f([](double x) { return real(x * x); });
  EXPECT_EQ(quad(f, {I(1)}).error(), qv::PyError::type("quad needs at least two points"));
  EXPECT_EQ(quad(f, {I(0), S("a")}).error(), qv::PyError::type("a number is required"));
  // [0, 0] never calls f, even one that is not callable.
  EXPECT_EQ(qv::py_repr(*qv::mpmath_call("quad", std::vector<PyValue>{I(5), L({I(0), I(0)})})), "0.0");
  EXPECT_EQ(qv::mpmath_call("quad", std::vector<PyValue>{I(5), L({I(0), I(1)})}).error(),
            qv::PyError::type("object is not callable"));

  f.calls = 0;
  PyResult one = quad(f, {I(0), I(1)}, {{"maxdegree", I(1)}, {"error", B(true)}});
  ASSERT_TRUE(one.ok());
  EXPECT_LE(f.calls, 83);
  EXPECT_EQ(qv::py_repr(one->payload<qv::TupleObject>().items[1]), "0.0");
  f.calls = 0;
  (void)quad(f, {I(0), I(1)}, {{"maxdegree", F(0.5)}});
  EXPECT_LE(f.calls, 83);
  EXPECT_EQ(quad(f, {I(0), I(1)}, {{"maxdegree", I(21)}}).error(),
            qv::PyError::unsupported("mpmath.quad: maxdegree above 20"));
  EXPECT_EQ(quad(f, {I(0), I(1)}, {{"maxdegree", S("x")}}).error(), qv::PyError::type("a number is required"));

  // Any method other than tanh-sinh takes Gauss-Kronrod: 15 points suffice.
  f.calls = 0;
  EXPECT_NEAR(value(quad(f, {I(0), I(1)}, {{"method", S("gauss-legendre")}})), 1.0 / 3.0, 1e-16);
  EXPECT_EQ(f.calls, 15);
}

TEST(NumericQuad, DefaultDepthFollowsThePrecision) {
  // An integrand that never settles runs every level.
  auto calls_with = [](const Keywords& kw) {
    Integrand f([n = 0](double) mutable { return real(++n % 7); });
    (void)quad(f, {I(0), I(1)}, kw);
    return f.calls;
  };
  const int depth6 = calls_with({{"maxdegree", I(6)}});
  const int depth7 = calls_with({{"maxdegree", I(7)}});
  EXPECT_NE(depth6, depth7);
  EXPECT_EQ(calls_with({}), depth6);
  EXPECT_EQ(calls_with({{"maxdegree", I(0)}}), depth6);
  qv::set_working_precision(103);
  EXPECT_EQ(calls_with({}), calls_with({{"maxdegree", I(7)}}));
  EXPECT_NE(calls_with({}), calls_with({{"maxdegree", I(6)}}));
  qv::set_working_precision(53);
}

TEST(NumericQuad, IntegrandCallsAreBoundedAtEveryPrecision) {
  // An integrand that never settles, asked for the deepest levels or for the
  // Gauss-Kronrod road: the calls, weighted by the precision (p/53 below
  // 2048 bits), stay within the bound, and the last estimate stands.
  struct Case {
    uint64_t bits;
    Keywords keywords;
  } cases[] = {
      {53 * 16, {{"maxdegree", I(20)}}},
      {53 * 16, {{"method", S("gauss-legendre")}}},
      {53 * 32, {}},
      {53 * 32, {{"maxdegree", I(20)}}},
  };
  for (const Case& c : cases) {
    qv::set_working_precision(c.bits);
    Integrand f([n = 0](double) mutable { return real(++n % 7); });
    EXPECT_TRUE(quad(f, {I(0), I(1), I(2)}, c.keywords).ok()) << c.bits;
    EXPECT_LE(static_cast<uint64_t>(f.calls) * (c.bits / 53), qv::QUAD_MAX_CALLS) << c.bits;
    EXPECT_GT(static_cast<uint64_t>(f.calls) * (c.bits / 53), qv::QUAD_MAX_CALLS / 8) << c.bits;
  }
  // Where not even the first estimate of an interval fits, quad refuses.
  qv::set_working_precision(qv::MAX_WORKING_PRECISION);
  Integrand f([](double x) { return real(x); });
  EXPECT_EQ(quad(f, {I(0), I(1)}).error(), qv::PyError::unsupported("mpmath.quad: too many integrand calls"));
  EXPECT_EQ(f.calls, 0);
  qv::set_working_precision(53);
}

TEST(NumericQuad, NoErrorIsClaimedThatWasNotMeasured) {
  // exp: the first tanh-sinh level of an interval gives no error estimate,
  // the second does. Where the precision's budget ends the levels of some
  // interval after its first, quad refuses, as where not even the first
  // fits, rather than give that level's estimate (1.71822079 for e - 1 at
  // 30,000 bits) with the error 0.0.
  struct Case {
    uint64_t bits;
    std::vector<PyValue> points;
    double value;  // e^b - 1, or NaN where quad refuses
  } cases[] = {
      {15000, {I(0), I(1), I(2)}, 6.3890560989306495},
      {29400, {I(0), I(1)}, 1.718281828459045},
      {29500, {I(0), I(1)}, NAN},
      {36900, {I(0), I(1)}, NAN},
      {38000, {I(0), I(1)}, NAN},
      {15000, {I(0), I(1), I(2), I(3)}, NAN},
      {20000, {I(0), F(0.5), I(1)}, NAN},
  };
  for (const Case& c : cases) {
    qv::set_working_precision(c.bits);
    Integrand f([](double x) { return real(std::exp(x)); });
    PyResult r = quad(f, c.points, {{"error", B(true)}});
    if (std::isnan(c.value)) {
      EXPECT_EQ(r.error(), qv::PyError::unsupported("mpmath.quad: too many integrand calls")) << c.bits;
      continue;
    }
    ASSERT_TRUE(r.ok()) << c.bits;
    const auto& pair = r->payload<qv::TupleObject>().items;
    const double error = pair[1].as_float();
    EXPECT_GT(error, 0.0) << c.bits;
    // The value is a double: its own rounding may pass an error measured
    // at the working precision.
    EXPECT_NEAR(pair[0].as_float(), c.value, std::max(error, 1e-14 * c.value)) << c.bits;
  }
  qv::set_working_precision(53);
}

TEST(NumericQuad, ComplexValuesAndEndNodes) {
  Integrand complex_f([](double x) { return PyResult(PyValue::complex(x, 1.0)); });
  PyResult c = quad(complex_f, {I(0), I(1)});
  ASSERT_TRUE(c->is(qv::PyValueKind::Complex));
  EXPECT_NEAR(c->real(), 0.5, 1e-15);
  EXPECT_NEAR(c->imag(), 1.0, 1e-15);
  Integrand cancelling([](double x) { return PyResult(PyValue::complex(x, 0.0)); });
  EXPECT_TRUE(quad(cancelling, {I(0), I(1)})->is(qv::PyValueKind::Float));

  // 1/sqrt(x): a node rounded onto 0 contributes nothing instead of failing.
  Integrand singular([](double x) -> PyResult {
    if (x == 0.0) return qv::PyError::zero_division();
    return real(1 / std::sqrt(x));
  });
  EXPECT_NEAR(value(quad(singular, {I(0), I(1)})), 2.0, 1e-6);

  // An error strictly inside is the result; the caller's scope still restores.
  Integrand failing([](double x) -> PyResult {
    if (x > 0.4) return qv::PyError::value("no");
    return real(x);
  });
  auto scoped = [&]() -> PyResult {
    QV_TRY(previous, qv::mp_context_enter("workdps", I(15)));
    qv::MpPrecisionRestore restore(previous);
    qv::set_working_precision(200);
    return quad(failing, {I(0), I(1)});
  };
  EXPECT_EQ(scoped().error(), qv::PyError::value("no"));
  EXPECT_EQ(qv::working_precision(), 53u);
  EXPECT_EQ(quad(failing, {I(0), F(Inf)}).error(), qv::PyError::value("no"));
}

TEST(NumericQuad, ExpressionFunctionsAtAnyPrecision) {
  const PyValue square =
      *qv::expr_to_function(qv::expr_pow(qv::expr_symbol("x"), qv::expr_integer(2)), {"x"});
  for (uint64_t bits : {53, 103}) {
    qv::set_working_precision(bits);
    PyResult r = qv::mpmath_call("quad", std::vector<PyValue>{square, L({I(0), I(1)})});
    ASSERT_TRUE(r.ok() && r->is(qv::PyValueKind::Float)) << bits;
    EXPECT_NEAR(r->as_float(), 1.0 / 3.0, 1e-15) << bits;
  }
  qv::set_working_precision(53);
}

TEST(NumericQuad, GaussKronrodIsExactUpToDegree22) {
  for (int k = 0; k <= 22; ++k) {
    qv::QuadResult r = qv::gauss_kronrod_15(
        [k](double x) -> qv::QuadValue { return qv::ComplexPair{std::pow(x, k), 0.0}; }, 0.0, 1.0);
    ASSERT_TRUE(r.ok());
    EXPECT_NEAR(r->value.re, 1.0 / (k + 1), 4e-16) << k;
  }
  qv::QuadResult r23 = qv::gauss_kronrod_15(
      [](double x) -> qv::QuadValue { return qv::ComplexPair{std::pow(x, 30), 0.0}; }, 0.0, 1.0);
  EXPECT_GT(std::fabs(r23->value.re - 1.0 / 31), 1e-12);
}

}  // namespace
