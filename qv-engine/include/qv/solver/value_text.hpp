#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/solver/solve_request.hpp"

namespace qv {

// A message quotes at most this many characters of a text the caller gave
// (an input, a key, a unit), so that a huge input cannot make a huge answer.
inline constexpr std::size_t MAX_ECHO_CHARS = 200;

// The first MAX_ECHO_CHARS characters of `text`, followed by an ellipsis
// when the text goes on.
std::string echo_text(std::string_view text);

// Given values written the way Python prints them, for messages: a text in
// quotes, true as True, null as None, a list as [1, 2].
std::string json_to_py_text(const Json& value);

// A Text through str_repr, an Int in decimal, a Float through float_repr, a
// Json value through json_to_py_text.
std::string input_value_text(const InputValue& value);

// As input_value_text, but a Text without quotes.
std::string input_plain_text(const InputValue& value);

// input_value_text for a message: a Text quoted from its echo_text, any
// other value the echo_text of its Python form.
std::string input_echo_text(const InputValue& value);

// For a message: the echo_text of "[" + the input_value_text of each value
// joined by ", " + "]".
std::string input_list_echo_text(const std::vector<InputValue>& values);

}  // namespace qv
