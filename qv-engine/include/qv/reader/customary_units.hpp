#pragma once

#include <vector>

#include "qv/question/model_words.hpp"
#include "qv/question/tokens.hpp"

// Values written in the model's customary units ("150 psf", "350 gpm",
// "10\" pipe", "r = 40'", "a 1-1/2 inch hole"). The unit table reads and
// converts them; the model's words say where such a word or mark is a unit.
namespace qv {

// After the question's numbers are joined: a mark glued to a number
// becomes the table's name for its unit ("40'" is 40 and "ft") where the
// question writes units of that system elsewhere and the mark is no
// minutes; a word that may be a mass is named as a force over an area or a
// volume ("lb/ft^3" is "lbf/ft^3"); a word of a row that is no unit where
// it stands is marked not_unit ("1 in 250", "0.3 psi 110 mm"); and a
// fraction before a unit of length is written as its exact decimal ("1-1/2
// inch" is "1.5 inch").
void mark_customary_units(std::vector<Token>& tokens, const ModelWords& words);

}  // namespace qv
