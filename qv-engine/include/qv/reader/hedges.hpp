#pragma once

#include <vector>

#include "qv/question/model_words.hpp"
#include "qv/question/tokens.hpp"

// Hedged values ("about 1.15 m", "~20 m³/s", "8 m or so"): a hedge says
// how sure a value is and nothing of what it is.
namespace qv {

// Drops each of the model's hedges that stands right before a number, or
// right after a number and its unit, so that no reader takes its words for
// the value's or lets them part the value from the words around it. A sign
// before the hedge goes to the number ("−about 1.5 %" is -1.5 %); "~" after
// a word may say "is about" of a symbol ("n ~ 0.013") and stays.
void drop_hedges(std::vector<Token>& tokens, const ModelWords& words);

// "5 m (16.4 ft)": a bracket that says the value before it again in other
// units is taken out; the value is said once.
void drop_unit_twins(std::vector<Token>& tokens);

// "0.03 ± 0.002 %", "150 ± 3 kPa": the value a tolerance is of takes the
// unit written after the tolerance.
void carry_tolerance_units(std::vector<Token>& tokens);

}  // namespace qv
