/*
 * Converts runtime numbers to double, complex or exact rational form, wraps big integers back into
 * values and computes a Euclidean norm. Conversions either return an error or an empty optional
 * when a kind does not fit. Integer results pass through py_from_bigint, which picks the small
 * form whenever the value fits.
 */
#include "qv/runtime/py_numeric.hpp"

#include <cmath>
#include <vector>

#include "qv/runtime/py_services.hpp"

namespace qv {

Result<double, PyError> py_to_float(const PyValue& v) {
  switch (v.kind()) {
    case PyValueKind::Bool: return v.as_bool() ? 1.0 : 0.0;
    case PyValueKind::Int: return static_cast<double>(v.as_int());
    case PyValueKind::BigInt: {
      double d = v.payload<BigIntObject>().value.to_double();
      // A big integer too large for a double comes back infinite, which is reported as overflow
      // and not passed on.
      if (std::isinf(d)) return PyError::overflow();
      return d;
    }
    case PyValueKind::Float: return v.as_float();
    case PyValueKind::Fraction: return v.payload<FractionObject>().value.to_double();
    case PyValueKind::Expr: {
      std::optional<double> d = expr_value_evalf(v);
      if (!d) return PyError::type("Cannot convert expression to float");
      return *d;
    }
    case PyValueKind::Mpf: return mpf_to_f64(v);
    default: return PyError::type("a number is required");
  }
}

std::optional<ComplexPair> py_complex_opt(const PyValue& v) {
  switch (v.kind()) {
    case PyValueKind::Complex: return ComplexPair{v.real(), v.imag()};
    case PyValueKind::Bool:
    case PyValueKind::Int:
    case PyValueKind::BigInt:
    case PyValueKind::Float:
    case PyValueKind::Fraction:
    case PyValueKind::Mpf:
    case PyValueKind::Expr: {
      Result<double, PyError> d = py_to_float(v);
      // The error is dropped: a big integer that overflows a double gives an empty optional here.
      if (!d) return std::nullopt;
      return ComplexPair{*d, 0.0};
    }
    default: return std::nullopt;
  }
}

// Accepts only kinds that are exact by nature; a float gives nothing, even a whole one.
std::optional<Rational> py_to_rational(const PyValue& v) {
  switch (v.kind()) {
    case PyValueKind::Bool: return Rational(BigInt(v.as_bool() ? 1 : 0));
    case PyValueKind::Int: return Rational(BigInt(v.as_int()));
    case PyValueKind::BigInt: return Rational(v.payload<BigIntObject>().value);
    case PyValueKind::Fraction: return v.payload<FractionObject>().value;
    default: return std::nullopt;
  }
}

Result<Rational, PyError> float_as_integer_ratio(double x) {
  if (std::isnan(x)) return PyError::value("cannot convert NaN to integer ratio");
  if (std::isinf(x)) return PyError::overflow();
  int e = 0;
  double frac = std::frexp(x, &e);
  // frac * 2^53 is a whole number of at most 53 bits.
  auto mantissa = static_cast<int64_t>(std::ldexp(frac, 53));
  // For 6.0, frexp gives 0.75 and e = 3; the mantissa is 0.75 * 2^53 and e becomes -50, so
  // dividing by 2^50 gives 6.
  e -= 53;
  Rational r{BigInt(mantissa)};
  // GMP keeps both results in lowest terms.
  if (e >= 0)
    mpq_mul_2exp(r.get(), r.get(), static_cast<mp_bitcnt_t>(e));
  else
    mpq_div_2exp(r.get(), r.get(), static_cast<mp_bitcnt_t>(-e));
  return r;
}

PyValue py_from_bigint(BigInt n) {
  if (n.fits_i64()) return PyValue::integer(n.to_i64());
  return PyValue::shared(PyValueKind::BigInt, new BigIntObject(std::move(n)));
}

PyResult bigint_result(BigInt n) {
  if (n.bit_length() > BIGINT_MAX_BITS) return PyError::unsupported("an integer beyond 64 bits");
  return py_from_bigint(std::move(n));
}

// max must be the largest absolute value in values, and found_nan tells whether a NaN is among
// them. Infinity is tested first, so it wins over NaN.
double hypot_kernel(std::span<const double> values, double max, bool found_nan) {
  if (std::isinf(max)) return max;
  if (found_nan) return NAN;
  if (max == 0.0 || values.size() < 2) return max;
  int e = 0;
  std::frexp(max, &e);
  // Here 2^-e would overflow to infinity. The scaled max is at least 2^-52, so the recursion goes
  // one level deep.
  if (e < -1023) {
    // Subnormal range: scale up first, so that squares keep their bits.
    std::vector<double> scaled(values.begin(), values.end());
    for (double& x : scaled) x *= 0x1p1022;
    return hypot_kernel(scaled, max * 0x1p1022, false) * 0x1p-1022;
  }
  double scale = std::ldexp(1.0, -e);
  // Starting at 1.0 keeps csum no smaller than any square added, so (csum - s) + hi is exactly the
  // rounding error; the 1.0 is subtracted again below.
  double csum = 1.0, frac1 = 0.0, frac2 = 0.0;
  for (double value : values) {
    double x = value * scale;
    double hi = x * x;
    double lo = std::fma(x, x, -hi);
    double s = csum + hi;
    frac2 += (csum - s) + hi;
    csum = s;
    frac1 += lo;
  }
  // For 3 and 4, e = 3 and the scaled values are 0.375 and 0.5; the squares sum to 0.390625, h is
  // 0.625, and h / scale gives 5.
  double h = std::sqrt((csum - 1.0) + (frac1 + frac2));
  double hi = -h * h;
  double lo = std::fma(-h, h, -hi);
  double s = csum + hi;
  frac2 += (csum - s) + hi;
  frac1 += lo;
  csum = s;
  double x = (csum - 1.0) + (frac1 + frac2);
  // One Newton step: x is what remains of the sum after taking off h * h, and it corrects the
  // rounding of the square root.
  h = h + x / (2.0 * h);
  return h / scale;
}

}  // namespace qv
