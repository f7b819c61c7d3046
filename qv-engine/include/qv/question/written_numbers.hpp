#pragma once

#include <vector>

#include "qv/question/tokens.hpp"

// Numbers as people write them in a question, each made one Number token so
// that no reader takes a piece of one for a value of its own.
namespace qv {

// "2,400" (groups of three digits after a comma, no blank) is 2400;
// "3.5 x 10^-4", "3.5*10^-4", "3.5·10⁻⁴" and "10^-4" are one number;
// "36°15'" and "36° 15' 30\"" are degrees (the "°" stays as the unit).
// "0,4" and "2/3" are one number of no sure value (NaN), which no reader
// places. A merged token's text is the number's shortest decimal form, or
// as written for a number of no sure value.
void join_written_numbers(std::vector<Token>& tokens);

}  // namespace qv
