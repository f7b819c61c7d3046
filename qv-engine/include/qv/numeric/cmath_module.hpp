#pragma once

// The "cmath" functions by name on runtime values.

#include <span>
#include <string_view>

#include "qv/runtime/py_value.hpp"

namespace qv {

// The cmath function `name` of args[0]; further arguments are ignored.
PyResult cmath_call(std::string_view name, std::span<const PyValue> args);

}  // namespace qv
