#pragma once

// The "math" functions as the procedures call them: by name on runtime
// values, and the two-argument functions beside them.

#include <span>
#include <string_view>

#include "qv/runtime/py_value.hpp"

namespace qv {

// The math function `name` of args[0]; further arguments are ignored.
PyResult math_call(std::string_view name, std::span<const PyValue> args);

PyResult math_hypot(const PyValue& x, const PyValue& y);
PyResult py_atan2(const PyValue& y, const PyValue& x);
// The magnitude of x with the sign bit of y.
PyResult py_copysign(const PyValue& x, const PyValue& y);
// The quantile of the standard normal distribution.
PyResult normal_inv_cdf(const PyValue& p);

}  // namespace qv
