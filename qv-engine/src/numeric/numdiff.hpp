#pragma once

// Derivatives at a point (diff), Taylor coefficients (taylor) and roots in a
// bracket (findroot) of runtime functions.

#include <span>

#include "qv/numeric/quad.hpp"
#include "qv/runtime/py_value.hpp"

namespace qv {

// f(x) read as a double; f must be a Function.
Result<double, PyError> py_call_float(const PyValue& f, double x);
bool precision_above_double();

// diff(f, x [, n], n=): args are f, the point and optionally the orders.
PyResult mpmath_diff(std::span<const PyValue> args, PyKeywords kwargs);
// taylor(f, x, n): n + 1 coefficients of an expression function.
PyResult mpmath_taylor(std::span<const PyValue> args);
// findroot(f, [a, b]) by bisection.
PyResult mp_findroot(const PyValue& f, const PyValue& bracket);

// Bounds on work a caller can ask for with one number.
inline constexpr uint64_t TAYLOR_MAX_ORDER = 10000;

}  // namespace qv
