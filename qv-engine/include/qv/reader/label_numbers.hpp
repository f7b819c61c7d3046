#pragma once

#include <cstddef>
#include <span>

#include "qv/question/tokens.hpp"

namespace qv {

// A number that states no value: a label "1)" of a numbered statement,
// "no. 12", "BH-3", "a 2-lane road", a calendar year "in 1998".
bool label_number(std::span<const Token> tokens, std::size_t at);

}  // namespace qv
