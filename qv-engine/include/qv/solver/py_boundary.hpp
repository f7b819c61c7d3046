#pragma once

// The runtime at the engine boundary: typed solver inputs become values, and
// a procedure's results become JSON. Neither conversion fails.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/runtime/py_value.hpp"
#include "qv/solver/coerced_value.hpp"

namespace qv {

PyValue py_from_input(const CoercedValue& input);

// A container met again inside itself gives null.
Json py_to_json(const PyValue& v);
std::vector<Json> py_to_json_items(std::span<const PyValue> items);

// The JSON number text of a finite double: shortest digits, positional for
// decimal exponents -5 to 15, else d.ddde+N without padding; -0.0 as 0.0.
std::string json_double_text(double finite);
// The same text written into out, which must hold JSON_DOUBLE_CHARS; gives
// the length.
inline constexpr std::size_t JSON_DOUBLE_CHARS = 32;
std::size_t json_double_into(double finite, char* out);

}  // namespace qv
