#pragma once

// Derivatives at a point (diff), Taylor coefficients (taylor) and roots in a
// bracket (findroot) of runtime functions.

#include <functional>
#include <span>
#include <vector>

#include "qv/numeric/quad.hpp"
#include "qv/runtime/py_value.hpp"

namespace qv {

// f(x) read as a double; f must be a Function.
Result<double, PyError> py_call_float(const PyValue& f, double x);

// diff(f, x [, n], n=): args are f, the point and optionally the orders.
PyResult mpmath_diff(std::span<const PyValue> args, PyKeywords kwargs);
// taylor(f, x, n): n + 1 coefficients of an expression function.
PyResult mpmath_taylor(std::span<const PyValue> args);
// findroot(f, [a, b]) by bisection.
PyResult mp_findroot(const PyValue& f, const PyValue& bracket);

// The first derivative at x by Ridders' extrapolation of central differences.
// The callable form gets each point; its errors come back unchanged.
Result<double, PyError> ridders_derivative(const std::function<Result<double, PyError>(double)>& f, double x);
// f is called with one Float and its result read with py_to_float.
Result<double, PyError> ridders_derivative(const PyValue& f, double x);

// The order list of a derivative: each item through py_to_float, truncated
// to a whole number (negative and NaN give 0); the first error is returned.
Result<std::vector<uint64_t>, PyError> collect_derivative_orders(std::span<const PyValue> items);

}  // namespace qv
