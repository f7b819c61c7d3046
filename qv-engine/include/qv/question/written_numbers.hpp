#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qv/question/tokens.hpp"

// Numbers as people write them in a question, each made one Number token so
// that no reader takes a piece of one for a value of its own.
namespace qv {

// "2,400" (groups of three digits after a comma, no blank) is 2400;
// "3.5 x 10^-4", "3.5*10^-4", "3.5·10⁻⁴" and "10^-4" are one number;
// "36°15'", "36° 15' 30\"" and "32 deg 30'" are degrees (the "°" stays as
// the unit); "1⁄2", "½", "1½" and "3 1⁄2" are fractions.
// "0,4", "2/3", a letter written for a digit ("l2", "O.5"), a character no
// rule reads inside a number ("1#5", "1.2.3", "5²", "5'6"), a number marked
// with a prime alone ("30′") and blanks parting "4 000" make one number of
// no sure value (NaN), which no reader places: no piece of it stands as a
// value. A merged token's text is the number's shortest decimal form, or
// as written for a number of no sure value.
void join_written_numbers(std::vector<Token>& tokens);

// The first character of a text that stands for digits or a unit in a
// form no rule reads ("②", "㎥", a small digit on its own), or "".
std::string unread_character(std::string_view text);

// "one" to "nineteen": the value of a number word below twenty, or 0.
int number_word_value(std::string_view word);

}  // namespace qv
