#pragma once

// The errors of the regular-expression functions, shared by compiling and
// matching.

#include <string>
#include <string_view>

#include "qv/runtime/py_value.hpp"

namespace qv {

// re.error with the message.
PyError re_error(std::string_view message);
// The engine's own text for one of its error codes.
std::string regex_engine_message(int code);

}  // namespace qv
