#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A word's lower-case text without its apostrophes ("what's" is "whats").
std::string without_apostrophes(std::string_view text);

// The pieces of a hyphenated word, empty ones included; none without "-".
std::vector<std::string_view> hyphen_parts(std::string_view word);

}  // namespace qv
