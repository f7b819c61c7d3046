#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qv/base/json.hpp"

namespace qv {

// Fills the placeholders {in:X}, {out:X}, {val:X} and {unit:X} of an
// explanation from {"inputs": {X: {"value": .., "unit": ..}}, "outputs": ..}.
// All or nothing: one placeholder that cannot be filled withholds the text.
// A long list reads as short_list_text gives it; the answer has it whole.
std::optional<std::string> render_explanation(std::string_view template_text, const Json& values);

// The display text of a value: numbers written with a point or an exponent
// get 6 significant digits, whole numbers keep all theirs; null has none.
std::optional<std::string> value_to_text(const Json& value);

// A list as people read it: up to SHORT_LIST_MOST entries whole, a longer
// one as its first and last SHORT_LIST_ENDS entries around the count of the
// others ("… 290 more"); the entries joined by ", ".
inline constexpr std::size_t SHORT_LIST_MOST = 12;
inline constexpr std::size_t SHORT_LIST_ENDS = 5;
std::string short_list_text(const std::vector<std::string>& entries);

}  // namespace qv
