#pragma once

// The "math" functions as the procedures call them: by name on runtime
// values, and the two-argument functions beside them.

#include <cstdint>
#include <span>
#include <string_view>

#include "qv/runtime/py_value.hpp"

namespace qv {

// The functions math_call knows, in the order of its table.
// Its own list: real-valued, with special functions and tests cmath lacks.
enum class MathFn : uint8_t {
  Sqrt, Exp, Expm1, Log, Log2, Log10, Log1p, Sin, Cos, Tan, Asin, Acos, Atan,
  Sinh, Cosh, Tanh, Asinh, Acosh, Atanh, Erf, Erfc, Gamma, Lgamma, Fabs,
  Radians, Degrees,
  // Not double-valued: the callers handle them.
  Floor, Ceil, Trunc, Isnan, Isinf, Isfinite,
};

// The math function `name` of args[0]; further arguments are ignored.
PyResult math_call(std::string_view name, std::span<const PyValue> args);
// The same for a function already looked up.
PyResult math_call(MathFn fn, const PyValue& x);
// A double-valued function (Sqrt .. Degrees) of a Float x into out, as
// math_call computes it; false where math_call fails (a domain error or an
// overflow). For the solvers' closures, which call it thousands of times.
bool math_float(MathFn fn, double x, double& out);

PyResult math_hypot(const PyValue& x, const PyValue& y);
PyResult py_atan2(const PyValue& y, const PyValue& x);
// The magnitude of x with the sign bit of y.
PyResult py_copysign(const PyValue& x, const PyValue& y);
// The quantile of the standard normal distribution.
PyResult normal_inv_cdf(const PyValue& p);

}  // namespace qv
