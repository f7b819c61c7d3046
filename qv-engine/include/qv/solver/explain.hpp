#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "qv/base/json.hpp"

namespace qv {

// Fills the placeholders {in:X}, {out:X}, {val:X} and {unit:X} of an
// explanation from {"inputs": {X: {"value": .., "unit": ..}}, "outputs": ..}.
// All or nothing: one placeholder that cannot be filled withholds the text.
std::optional<std::string> render_explanation(std::string_view template_text, const Json& values);

// The display text of a value: numbers written with a point or an exponent
// get 6 significant digits, whole numbers keep all theirs; null has none.
std::optional<std::string> value_to_text(const Json& value);

}  // namespace qv
