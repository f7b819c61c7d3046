/*
 * Evaluates the one-argument "math" functions on Python values, together with hypot, atan2,
 * copysign and the standard normal quantile. A call by name is resolved to a MathFn and then
 * dispatched on the kind of its argument: floats go straight to the double code, big integers and
 * fractions take exact paths where a conversion would lose digits, and other values are converted
 * to double first. Kernel faults are turned into Python errors by one helper, while math_float
 * reduces them to a bool for callers that work on raw doubles.
 */
#include "qv/numeric/math_module.hpp"

#include <cmath>
#include <string>

#include "numeric/math_kernels.hpp"
#include "qv/runtime/py_builtins.hpp"
#include "qv/runtime/py_numeric.hpp"

namespace qv {

namespace {

PyError missing_argument(std::string_view name) {
  return PyError::type(std::string(name) + "() missing an argument");
}

PyResult from_kernel(const KernelResult& r) {
  if (const double* d = std::get_if<double>(&r)) return PyValue::floating(*d);
  if (std::get<KernelFault>(r) == KernelFault::Domain) return PyError::value("math domain error");
  return PyError::overflow();
}

bool is_rounding(MathFn fn) { return fn == MathFn::Floor || fn == MathFn::Ceil || fn == MathFn::Trunc; }

bool is_log(MathFn fn) { return fn == MathFn::Log || fn == MathFn::Log2 || fn == MathFn::Log10; }

// floor, ceil or trunc of an exact rational, as an Int or a BigInt.
PyValue round_rational(MathFn fn, const Rational& q) {
  BigInt r;
  switch (fn) {
    // The three divisions differ only in direction: -7/2 gives -4 by floor, -3 by ceil and -3 by
    // trunc.
    case MathFn::Floor: mpz_fdiv_q(r.get(), mpq_numref(q.get()), mpq_denref(q.get())); break;
    case MathFn::Ceil: mpz_cdiv_q(r.get(), mpq_numref(q.get()), mpq_denref(q.get())); break;
    default: mpz_tdiv_q(r.get(), mpq_numref(q.get()), mpq_denref(q.get())); break;
  }
  return py_from_bigint(std::move(r));
}

PyResult round_double(MathFn fn, double x) {
  if (std::isnan(x)) return PyError::value("cannot convert float NaN to integer");
  if (std::isinf(x)) return PyError::overflow();
  const double r = fn == MathFn::Floor ? std::floor(x) : fn == MathFn::Ceil ? std::ceil(x) : std::trunc(x);
  return py_int_from_float(r);
}

}  // namespace

PyResult math_call(std::string_view name, std::span<const PyValue> args) {
  // Only the first argument is read; further ones are ignored.
  if (args.empty()) return missing_argument(name);
  const std::optional<MathFn> fn = math_fn_by_name(name);
  if (fn) return math_call(*fn, args[0]);
  // An unknown name still reads its argument first: a failed conversion wins.
  QV_TRY(d, py_to_float(args[0]));
  (void)d;
  return PyError::unsupported("math." + std::string(name));
}

PyResult math_call(MathFn fn, const PyValue& x) {
  if (x.is(PyValueKind::Float)) {
    const double d = x.as_float();
    switch (fn) {
      case MathFn::Floor:
      case MathFn::Ceil:
      case MathFn::Trunc: return round_double(fn, d);
      case MathFn::Isnan: return PyValue::boolean(std::isnan(d));
      case MathFn::Isinf: return PyValue::boolean(std::isinf(d));
      case MathFn::Isfinite: return PyValue::boolean(std::isfinite(d));
      default: return from_kernel(math_f64(fn, d));
    }
  }
  if (x.is(PyValueKind::BigInt)) {
    if (is_rounding(fn)) return x;
    if (is_log(fn)) {
      // 10**400 is far beyond a double, yet its logarithm is small. An empty result means that n
      // fits a double, and control falls through to the conversion below.
      if (std::optional<KernelResult> r = bigint_log(fn, x.payload<BigIntObject>().value)) return from_kernel(*r);
    }
  }
  // Exact, because 2^54 - 1/2 becomes 2^54 as a double, and its floor would then be one too high.
  if (x.is(PyValueKind::Fraction) && is_rounding(fn)) {
    return round_rational(fn, x.payload<FractionObject>().value);
  }
  QV_TRY(d, py_to_float(x));
  switch (fn) {
    case MathFn::Floor:
    case MathFn::Ceil:
    case MathFn::Trunc:
      // The Int itself is returned, not d: 2^53 + 1 would come back as 2^53.
      if (x.is(PyValueKind::Int)) return x;
      return round_double(fn, d);
    case MathFn::Isnan: return PyValue::boolean(std::isnan(d));
    case MathFn::Isinf: return PyValue::boolean(std::isinf(d));
    case MathFn::Isfinite: return PyValue::boolean(std::isfinite(d));
    default: return from_kernel(math_f64(fn, d));
  }
}

// On a fault of either kind the result is false and out keeps its old value.
bool math_float(MathFn fn, double x, double& out) {
  const KernelResult r = math_f64(fn, x);
  if (const double* d = std::get_if<double>(&r)) {
    out = *d;
    return true;
  }
  return false;
}

PyResult math_hypot(const PyValue& x, const PyValue& y) {
  QV_TRY(a, py_to_float(x));
  QV_TRY(b, py_to_float(y));
  const double values[2] = {std::fabs(a), std::fabs(b)};
  const bool found_nan = std::isnan(a) || std::isnan(b);
  double max = 0.0;
  for (double v : values) {
    // A NaN fails this comparison and never becomes max, so it is reported through found_nan
    // instead.
    if (v > max) max = v;
  }
  return PyValue::floating(hypot_kernel(values, max, found_nan));
}

PyResult py_atan2(const PyValue& y, const PyValue& x) {
  QV_TRY(a, py_to_float(y));
  QV_TRY(b, py_to_float(x));
  return PyValue::floating(std::atan2(a, b));
}

PyResult py_copysign(const PyValue& x, const PyValue& y) {
  QV_TRY(a, py_to_float(x));
  QV_TRY(b, py_to_float(y));
  return PyValue::floating(std::copysign(a, b));
}

PyResult normal_inv_cdf(const PyValue& p) {
  QV_TRY(q, py_to_float(p));
  // Both ends are excluded because the quantile is infinite there.
  if (q <= 0.0 || q >= 1.0) return PyError::value("p must be in the range 0.0 < p < 1.0");
  return PyValue::floating(as241_quantile(q, 0.0, 1.0));
}

}  // namespace qv
