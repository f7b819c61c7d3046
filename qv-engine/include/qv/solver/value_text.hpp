#pragma once

#include <string>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/solver/solve_request.hpp"

namespace qv {

// Given values written the way Python prints them, for messages: a text in
// quotes, true as True, null as None, a list as [1, 2].
std::string json_to_py_text(const Json& value);

// A Text through str_repr, an Int in decimal, a Float through float_repr, a
// Json value through json_to_py_text.
std::string input_value_text(const InputValue& value);

// As input_value_text, but a Text without quotes.
std::string input_plain_text(const InputValue& value);

// "[" + the input_value_text of each value joined by ", " + "]".
std::string input_list_text(const std::vector<InputValue>& values);

}  // namespace qv
