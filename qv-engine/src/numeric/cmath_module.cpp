/*
 * Answers a call of a cmath function by name: it finds the function, reads the first argument as a
 * complex pair and returns a Python value or error. Phase, polar and the two tests are computed
 * here and accept infinities and NaN; the other functions need finite parts and go to cmath_pair,
 * whose faults become Python errors.
 */
#include "qv/numeric/cmath_module.hpp"

#include <cmath>
#include <string>

#include "numeric/cmath_kernels.hpp"
#include "qv/runtime/py_numeric.hpp"

namespace qv {

namespace {

PyResult polar_of(ComplexPair z) {
  double r;
  // Infinity is tested before NaN, because a pair with one infinite part has infinite modulus even
  // if the other part is NaN.
  if (std::isinf(z.re) || std::isinf(z.im)) {
    r = HUGE_VAL;
  } else if (std::isnan(z.re) || std::isnan(z.im)) {
    r = NAN;
  } else {
    const double values[2] = {std::fabs(z.re), std::fabs(z.im)};
    r = hypot_kernel(values, std::fmax(values[0], values[1]), false);
    // Both parts are finite here, so an infinite r means that the modulus itself overflowed.
    if (std::isinf(r)) return PyError::overflow();
  }
  return py_new_tuple({PyValue::floating(r), PyValue::floating(std::atan2(z.im, z.re))});
}

}  // namespace

PyResult cmath_call(std::string_view name, std::span<const PyValue> args) {
  const std::optional<CmathFn> fn = cmath_fn_by_name(name);
  if (!fn) return PyError::unsupported("cmath." + std::string(name));
  if (args.empty()) return PyError::type(std::string(name) + "() missing an argument");
  const std::optional<ComplexPair> parts = py_complex_opt(args[0]);
  if (!parts) return PyError::type("unsupported operand for " + std::string(name));
  const ComplexPair z = *parts;
  switch (*fn) {
    case CmathFn::Phase: return PyValue::floating(std::atan2(z.im, z.re));
    case CmathFn::Polar: return polar_of(z);
    case CmathFn::Isnan: return PyValue::boolean(std::isnan(z.re) || std::isnan(z.im));
    case CmathFn::Isfinite: return PyValue::boolean(std::isfinite(z.re) && std::isfinite(z.im));
    default: break;
  }
  // Must follow the switch above, whose functions accept such arguments. The message names the
  // kernel, so a refused sin reads cmath.sinh.
  if (!std::isfinite(z.re) || !std::isfinite(z.im)) {
    return PyError::unsupported("cmath." + std::string(cmath_kernel_name(*fn)) +
                                " of an infinite or nan argument");
  }
  const CmathResult r = cmath_pair(*fn, z);
  if (const ComplexPair* p = std::get_if<ComplexPair>(&r)) return PyValue::complex(p->re, p->im);
  if (std::get<CmathFault>(r) == CmathFault::Domain) return PyError::value("math domain error");
  return PyError::overflow();
}

}  // namespace qv
