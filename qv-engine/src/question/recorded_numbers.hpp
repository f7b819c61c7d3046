#pragma once

#include <string_view>

#include "qv/base/json.hpp"

namespace qv {

// A JSON number's value; NaN when its text does not read or is not finite.
double json_number_value(const Json& number);

// The text reads as a signed or an unsigned 64-bit integer ("50", not
// "50.0" or "5e1").
bool integer_number_text(std::string_view text);

}  // namespace qv
