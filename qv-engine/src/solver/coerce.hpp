#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qv/base/result.hpp"
#include "qv/solver/coerced_value.hpp"
#include "qv/solver/model_data.hpp"
#include "qv/solver/solve_request.hpp"

namespace qv {

// A refused input. Without a message the caller writes its generic
// "{}: expected a {}, got {}."; a message never ends with a full stop.
struct CoerceFailure {
  std::optional<std::string> message;
};

// Converts a non-quantity input ("text", "boolean", "choice", "integer",
// "vector", "matrix", "edges") to its declared type.
Result<CoercedValue, CoerceFailure> coerce_input(const InputSpec& spec, const InputValue& value);

// One number of a list, or the value of an "integer" input not written as a
// whole number: finite, or a message that begins with `name`.
Result<double, std::string> read_entry_number(const InputValue& value, std::string_view name);

// The items of a list-shaped value, as Python's list() gives them: the
// elements of a JSON list, the keys of a JSON object; nothing otherwise.
std::optional<std::vector<InputValue>> input_items(const InputValue& value);

// Splits "1 2 3", "1,2,3" or "[1; 2; 3]" into entry texts.
std::vector<std::string> split_entries(std::string_view text);

}  // namespace qv
