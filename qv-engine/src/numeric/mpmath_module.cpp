#include "qv/numeric/mpmath_module.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "numeric/math_kernels.hpp"
#include "numeric/numdiff.hpp"
#include "qv/numeric/cmath_module.hpp"
#include "qv/numeric/math_module.hpp"
#include "qv/numeric/mp_context.hpp"
#include "qv/numeric/mpf_value.hpp"
#include "qv/runtime/py_arith.hpp"
#include "qv/runtime/py_iter.hpp"
#include "qv/runtime/py_numeric.hpp"

namespace qv {

namespace {

PyError unsupported(const std::string& what) { return PyError::unsupported("mpmath." + what); }

PyResult forward(PyResult (*module)(std::string_view, std::span<const PyValue>), std::string_view name,
                 const PyValue& x) {
  return module(name, std::span<const PyValue>(&x, 1));
}

// Bernoulli numbers B_2 .. B_20 over (2j)!.
constexpr double ZETA_TAIL[10] = {
    0.08333333333333333,     -0.001388888888888889,   3.3068783068783064e-05, -8.267195767195768e-07,
    2.08767569878681e-08,    -5.284190138687493e-10,  1.338253653068468e-11,  -3.3896802963225827e-13,
    8.586062056277845e-15,   -2.174868698558062e-16,
};

double sign_of(double v) {
  if (std::isnan(v)) return v;
  return v < 0.0 ? -1.0 : 1.0;
}

Result<double, PyError> beta(double a, double b) {
  const double c = a + b;
  double s = 1.0;
  for (double v : {a, b, c}) {
    const KernelResult g = gamma_kernel(v);
    if (const double* d = std::get_if<double>(&g)) s *= sign_of(*d);
  }
  double logs[3];
  int i = 0;
  for (double v : {a, b, c}) {
    const KernelResult l = lgamma_kernel(v);
    const double* d = std::get_if<double>(&l);
    if (d == nullptr) return PyError::value("beta");
    logs[i++] = *d;
  }
  return s * std::exp((logs[0] + logs[1]) - logs[2]);
}

Result<double, PyError> besselj(double n, double x) {
  if (std::trunc(n) != n || std::fabs(n) > 1000000.0) return unsupported("besselj of a non-integer order");
  return ::jn(static_cast<int>(n), x);
}

// The float-in, float-out entries by name.
PyResult float_result(Result<double, PyError> r) {
  if (!r.ok()) return std::move(r).error();
  return PyValue::floating(*r);
}

PyResult polyval(const PyValue& coefficients, const PyValue& point) {
  QV_TRY(x, py_to_float(point));
  QV_TRY(items, py_iter(coefficients));
  double acc = 0.0;
  for (const PyValue& item : items) {
    QV_TRY(c, py_to_float(item));
    acc = acc * x + c;
  }
  return PyValue::floating(acc);
}

PyResult orthogonal(bool legendre, const PyValue& degree, const PyValue& point) {
  QV_TRY(n, py_to_float(degree));
  if (!(n <= 5000.0) || n < 0.0 || std::trunc(n) != n) return unsupported("orthogonal polynomial of this degree");
  QV_TRY(x, py_to_float(point));
  QV_TRY(exact, float_as_integer_ratio(x));
  return PyValue::floating(orthogonal_poly_value(legendre, static_cast<uint64_t>(n), exact));
}

PyResult gammainc(std::span<const PyValue> args, PyKeywords kwargs) {
  QV_TRY(s, py_to_float(args[0]));
  QV_TRY(a, py_to_float(args[1]));
  double b = std::numeric_limits<double>::infinity();
  if (args.size() >= 3) {
    QV_TRY(upper, py_to_float(args[2]));
    b = upper;
  }
  const PyValue* regularized = keyword_value(kwargs, "regularized");
  return float_result(mp_gammainc(s, a, b, regularized != nullptr && py_truthy(*regularized)));
}

PyResult fsum(const PyValue& iterable) {
  QV_TRY(items, py_iter(iterable));
  if (std::optional<PyResult> r = mpf_fsum(items)) return std::move(*r);
  return py_fsum(iterable);
}

PyResult linspace(std::span<const PyValue> args) {
  QV_TRY(a, py_to_float(args[0]));
  QV_TRY(b, py_to_float(args[1]));
  if (args.size() < 3) return PyError::type("linspace() missing an argument");
  QV_TRY(count, py_to_float(args[2]));
  const uint64_t n = whole(count);
  if (n > LINSPACE_MAX_POINTS) return unsupported("linspace of more than 67108864 points");
  return linspace_points(a, b, n);
}

// Elementary functions of one argument; a Complex goes to cmath.
std::optional<PyResult> elementary(std::string_view name, const PyValue& x) {
  const bool complex = x.is(PyValueKind::Complex);
  const auto real = [&]() { return py_to_float(x); };
  if (name == "sqrt" || name == "log") {
    if (complex) return forward(cmath_call, name, x);
    QV_TRY(f, real());
    if (name == "log" && f == 0.0) return PyValue::floating(-std::numeric_limits<double>::infinity());
    if (f < 0.0) return forward(cmath_call, name, PyValue::floating(f));
    return forward(math_call, name, PyValue::floating(f));
  }
  if (name == "sinh" || name == "cosh" || name == "tanh" || name == "atan" || name == "expm1" ||
      name == "log1p" || name == "log10") {
    if (complex) return forward(cmath_call, name, x);
    QV_TRY(f, real());
    return forward(math_call, name, PyValue::floating(f));
  }
  if (name == "asin" || name == "acos") {
    if (complex) return forward(cmath_call, name, x);
    QV_TRY(f, real());
    if (std::fabs(f) > 1.0) return forward(cmath_call, name, PyValue::floating(f));
    return forward(math_call, name, PyValue::floating(f));
  }
  if (name == "fabs" || name == "ceil" || name == "floor") {
    if (complex) return forward(cmath_call, name, x);
    QV_TRY(f, real());
    return PyValue::floating(name == "fabs" ? std::fabs(f) : name == "ceil" ? std::ceil(f) : std::floor(f));
  }
  if (name == "erfc") {
    QV_TRY(f, real());
    return PyValue::floating(std::erfc(f));
  }
  if (name == "gamma") {
    QV_TRY(f, real());
    const KernelResult g = gamma_kernel(f);
    if (const double* d = std::get_if<double>(&g)) return PyValue::floating(*d);
    return PyError::value("gamma");
  }
  if (name == "zeta") {
    QV_TRY(f, real());
    return float_result(mp_zeta(f));
  }
  if (name == "fsum") return fsum(x);
  return std::nullopt;
}

// Each name with the number of positional arguments it reads at least.
struct Arity {
  std::string_view name;
  size_t count;
};
constexpr Arity ARITIES[] = {
    {"sqrt", 1},    {"log", 1},     {"sinh", 1},     {"cosh", 1},    {"tanh", 1},     {"atan", 1},
    {"expm1", 1},   {"log1p", 1},   {"log10", 1},    {"asin", 1},    {"acos", 1},     {"fabs", 1},
    {"ceil", 1},    {"floor", 1},   {"erfc", 1},     {"gamma", 1},   {"zeta", 1},     {"fsum", 1},
    {"beta", 2},    {"atan2", 2},   {"power", 2},    {"besselj", 2}, {"chebyt", 2},   {"legendre", 2},
    {"polyval", 2}, {"linspace", 2}, {"gammainc", 2}, {"taylor", 2},  {"quad", 2},     {"diff", 2},
    {"findroot", 2},
};

}  // namespace

PyResult mpmath_call(std::string_view name, std::span<const PyValue> args, PyKeywords kwargs) {
  const Arity* arity = nullptr;
  for (const Arity& a : ARITIES) {
    if (a.name == name) arity = &a;
  }
  if (arity == nullptr) return unsupported(std::string(name));
  if (args.size() < arity->count) return PyError::type(std::string(name) + "() missing an argument");
  if (arity->count == 1) return *elementary(name, args[0]);

  if (name == "beta") {
    QV_TRY(a, py_to_float(args[0]));
    QV_TRY(b, py_to_float(args[1]));
    return float_result(beta(a, b));
  }
  if (name == "atan2") return py_atan2(args[0], args[1]);
  if (name == "power") {
    QV_TRY(x, py_to_float(args[0]));
    return py_pow(PyValue::floating(x), args[1]);
  }
  if (name == "besselj") {
    QV_TRY(n, py_to_float(args[0]));
    QV_TRY(x, py_to_float(args[1]));
    return float_result(besselj(n, x));
  }
  if (name == "chebyt" || name == "legendre") return orthogonal(name == "legendre", args[0], args[1]);
  if (name == "polyval") return polyval(args[0], args[1]);
  if (name == "linspace") return linspace(args);
  if (name == "gammainc") return gammainc(args, kwargs);
  if (name == "taylor") return mpmath_taylor(args);
  if (name == "quad") return mp_quad(args[0], args[1], kwargs);
  if (name == "diff") return mpmath_diff(args, kwargs);
  return mp_findroot(args[0], args[1]);
}

PyResult py_fsum(const PyValue& iterable) {
  QV_TRY(items, py_iter(iterable));
  std::vector<double> partials;
  for (const PyValue& item : items) {
    QV_TRY(value, py_to_float(item));
    double x = value;
    size_t kept = 0;
    for (double y : partials) {
      const bool y_bigger = std::fabs(y) > std::fabs(x);
      const double big = y_bigger ? y : x;
      const double small = y_bigger ? x : y;
      const double hi = x + y;
      const double lo = small - (hi - big);
      if (lo != 0.0) partials[kept++] = lo;
      x = hi;
    }
    partials.resize(kept);
    partials.push_back(x);
  }
  if (partials.empty()) return PyValue::floating(0.0);
  size_t n = partials.size() - 1;
  double hi = partials[n];
  double lo = 0.0;
  while (n > 0) {
    const double x = hi;
    const double y = partials[--n];
    hi = x + y;
    lo = y - (hi - x);
    if (lo != 0.0) break;
  }
  if (n > 0 && ((lo < 0.0 && partials[n - 1] < 0.0) || (lo > 0.0 && partials[n - 1] > 0.0))) {
    const double y = lo * 2.0;
    const double x = hi + y;
    if (y == x - hi) hi = x;
  }
  return PyValue::floating(hi);
}

std::optional<PyResult> mpf_fsum(std::span<const PyValue> values) {
  const uint64_t p = working_precision();
  if (p <= DEFAULT_WORKING_PRECISION) return std::nullopt;
  Mpf sum(p + 64);
  mpfr_set_zero(sum.get(), 1);
  for (const PyValue& v : values) {
    std::optional<Mpf> x = py_to_mpf(v);
    if (!x) return PyResult(PyError::type("fsum of a non-number"));
    mpfr_add(sum.get(), sum.get(), x->get(), MPFR_RNDN);
  }
  Mpf rounded(p);
  mpfr_set(rounded.get(), sum.get(), MPFR_RNDN);
  return PyResult(py_from_mpf(rounded));
}

Result<double, PyError> mp_zeta(double s) {
  if (s == 1.0) return PyError::value("zeta(1) is a pole");
  if (s < 1.0) return unsupported("zeta for s <= 1");
  if (s > 60.0) return (1.0 + std::pow(2.0, -s)) + std::pow(3.0, -s);
  double sum = 0.0;
  for (int k = 11; k >= 1; --k) sum += std::pow(static_cast<double>(k), -s);
  double r = ((std::pow(12.0, -s) * 0.5 + std::pow(12.0, 1.0 - s) / (s - 1.0)) + sum);
  double power = std::pow(12.0, -1.0 - s);
  double rising = s;
  for (int j = 1; j <= 10; ++j) {
    if (j > 1) {
      power /= 144.0;
      rising = rising * (s + (2 * j - 3)) * (s + (2 * j - 2));
    }
    r += ZETA_TAIL[j - 1] * rising * power;
  }
  return r;
}

Result<double, PyError> mp_gammainc(double s, double a, double b, bool regularized) {
  if (!(s > 0.0)) return unsupported("gammainc of an order <= 0");
  const auto [pa, qa] = incomplete_gamma_pq(s, a);
  const auto [pb, qb] = incomplete_gamma_pq(s, b);
  const double h = pa < 0.5 ? pb - pa : qa - qb;
  if (regularized) return h;
  const KernelResult g = gamma_kernel(s);
  const double* gs = std::get_if<double>(&g);
  if (gs == nullptr) return PyError::overflow();
  return h * *gs;
}

namespace {

// Terms of the series below tried before the recurrence takes over.
constexpr uint64_t SERIES_MAX_TERMS = 64;

// The double nearest p_n(x) from the ascending series in x, for |x| (n + 1)
// <= 1/2; nothing when its first terms do not settle the rounding. The term
// of x^(p+2) is the term of x^p times -(n - p)(n + p + 1) x^2 / ((p + 1)(p + 2))
// for Chebyshev -(n - p)(n + p) x^2 / ((p + 1)(p + 2)): at most 1/8 of it, so
// the rest of the series is below twice the next term, and when both ends of
// that interval round to one double, so does the value.
std::optional<double> orthogonal_by_series(bool legendre, uint64_t n, const Rational& x) {
  const uint64_t r = n % 2;
  const uint64_t j = n / 2;
  // The lowest term: P_n(0) = (-1)^j C(n, j) / 2^n,
  // P_n'(0) = (-1)^j (n + 1) C(n, j) / 2^n, T_n(0) = (-1)^j, T_n'(0) = (-1)^j n.
  BigInt num;
  BigInt den(1);
  if (legendre) {
    mpz_bin_uiui(num.get(), n, j);
    mpz_mul_ui(num.get(), num.get(), r == 1 ? n + 1 : 1);
    mpz_mul_2exp(den.get(), den.get(), n);
  } else {
    mpz_set_ui(num.get(), r == 1 ? n : 1);
  }
  if (j % 2 == 1) mpz_neg(num.get(), num.get());
  Rational term(num, den);
  if (r == 1) mpq_mul(term.get(), term.get(), x.get());
  Rational x2;
  mpq_mul(x2.get(), x.get(), x.get());
  Rational sum;
  Rational bound;
  Rational end;
  for (uint64_t p = r;; p += 2) {
    mpq_add(sum.get(), sum.get(), term.get());
    if (p + 2 > n) return sum.to_double();
    if (p / 2 >= SERIES_MAX_TERMS) return std::nullopt;
    const auto rise = static_cast<int64_t>((n - p) * (legendre ? n + p + 1 : n + p));
    const Rational ratio(BigInt(-rise), BigInt(static_cast<int64_t>((p + 1) * (p + 2))));
    mpq_mul(term.get(), term.get(), ratio.get());
    mpq_mul(term.get(), term.get(), x2.get());
    mpq_abs(bound.get(), term.get());
    mpq_add(bound.get(), bound.get(), bound.get());
    mpq_sub(end.get(), sum.get(), bound.get());
    const double low = end.to_double();
    mpq_add(end.get(), sum.get(), bound.get());
    const double high = end.to_double();
    if (std::bit_cast<uint64_t>(low) == std::bit_cast<uint64_t>(high)) return low;
  }
}

}  // namespace

double orthogonal_poly_value(bool legendre, uint64_t n, const Rational& x) {
  if (n == 0) return 1.0;
  if (n == 1) return x.to_double();
  mpz_srcptr a = mpq_numref(x.get());
  mpz_srcptr d = mpq_denref(x.get());
  const uint64_t a_bits = mpz_sizeinbase(a, 2);
  const uint64_t d_bits = mpz_sizeinbase(d, 2);
  // |p_n(x)| >= |x|^n for |x| >= 1, and |x| > 2^(a_bits - d_bits - 1): a
  // value sure to pass the double range is not worth its exact digits.
  if (a_bits > d_bits + 1 && n * (a_bits - d_bits - 1) >= 1024) {
    return std::numeric_limits<double>::quiet_NaN();
  }
  // |x| < 2^(a_bits - d_bits + 1): near 0 a few terms of the series give the
  // value, where the recurrence would carry x's digits through every step.
  if (a_bits + std::bit_width(n + 1) + 2 <= d_bits) {
    if (const std::optional<double> v = orthogonal_by_series(legendre, n, x)) return *v;
  }

  // With x = a/d the recurrence runs on integers: for Chebyshev on
  // N_k = d^k T_k, for Legendre on N_k = k! (2d)^k P_k (2^k clears the
  // denominators of P_k's coefficients, k! the division by k + 1):
  //   T: N(k+1) = 2a N(k) - d^2 N(k-1);
  //   P: N(k+1) = 2(2k + 1) a N(k) - 4k^2 d^2 N(k-1).
  // A double's d is a power of two, so d^2 is a shift; rationals would
  // multiply and reduce by it at each step, far slower for a tiny x whose d
  // has a thousand bits.
  const uint64_t two_bits = legendre ? 1 : 0;
  const bool d_is_power_of_two = mpz_scan1(d, 0) + 1 == d_bits;
  const mp_bitcnt_t d2_shift = 2 * (d_bits - 1 + two_bits);
  BigInt d2;  // 4d^2 or d^2 when it is not a shift
  mpz_mul(d2.get(), d, d);
  mpz_mul_2exp(d2.get(), d2.get(), 2 * two_bits);
  BigInt two_a;
  mpz_mul_2exp(two_a.get(), a, 1);

  // |N_k| <= k! (4 max(|a|, d))^k: sized once, so the numbers never move
  // while they grow.
  const uint64_t factorial_bits = legendre ? std::bit_width(n) : 0;
  const mp_bitcnt_t bits = n * (std::max(a_bits, d_bits) + 2 + factorial_bits) + 64;
  BigInt previous, current, next, t;
  for (BigInt* z : {&previous, &current, &next, &t}) mpz_realloc2(z->get(), bits);
  mpz_set_ui(previous.get(), 1);
  mpz_mul_2exp(current.get(), a, two_bits);
  for (uint64_t k = 1; k < n; ++k) {
    mpz_mul(next.get(), current.get(), two_a.get());
    if (d_is_power_of_two) {
      mpz_mul_2exp(t.get(), previous.get(), d2_shift);
    } else {
      mpz_mul(t.get(), previous.get(), d2.get());
    }
    if (legendre) {
      mpz_mul_ui(next.get(), next.get(), 2 * k + 1);
      mpz_submul_ui(next.get(), t.get(), k * k);
    } else {
      mpz_sub(next.get(), next.get(), t.get());
    }
    mpz_swap(previous.get(), current.get());
    mpz_swap(current.get(), next.get());
  }
  // P_n = N_n / (n! (2d)^n), T_n = N_n / d^n.
  Rational value;
  mpz_swap(mpq_numref(value.get()), current.get());
  mpz_pow_ui(mpq_denref(value.get()), d, n);
  if (legendre) {
    mpz_fac_ui(t.get(), n);
    mpz_mul(mpq_denref(value.get()), mpq_denref(value.get()), t.get());
    mpz_mul_2exp(mpq_denref(value.get()), mpq_denref(value.get()), n);
  }
  mpq_canonicalize(value.get());
  const double result = value.to_double();
  return std::isfinite(result) ? result : std::numeric_limits<double>::quiet_NaN();
}

PyValue linspace_points(double a, double b, uint64_t n) {
  if (n == 1) return py_new_list({PyValue::floating(a)});
  std::vector<double> values;
  values.reserve(n);
  for (uint64_t i = 0; i < n; ++i) {
    values.push_back((static_cast<double>(i) * (b - a)) / static_cast<double>(n - 1) + a);
  }
  return py_new_float_list(values);
}

}  // namespace qv
