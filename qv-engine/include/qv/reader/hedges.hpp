#pragma once

#include <vector>

#include "qv/question/model_words.hpp"
#include "qv/question/tokens.hpp"

// Hedged values ("about 1.15 m", "~20 m³/s", "8 m or so"): a hedge says
// how sure a value is and nothing of what it is.
namespace qv {

// Drops each of the model's hedges that stands right after a number or its
// unit ("8 m or so", "15-ish m/d"), and with `leading` those right before a
// number, so that no reader takes its words for the value's or lets them
// part the value from the words around it. A sign before the hedge goes to
// the number ("−about 1.5 %" is -1.5 %); "~" after a word may say "is
// about" of a symbol ("n ~ 0.013") and stays.
void drop_hedges(std::vector<Token>& tokens, const ModelWords& words, bool leading);

// "5 m (16.4 ft)", "5 m³/s / 176.6 cfs", "250 mm, i.e. 9.843 in": a value
// said again in other units, equal to its rounding, is taken out with the
// marks and words that say so; the value is said once.
void drop_unit_twins(std::vector<Token>& tokens, const ModelWords& words);

// A tolerance after a value ("1.5 m ± 0.03 m", "3.5 give or take 0.07 m",
// "0.016 (+/- 5 %)") and the ends of a range a value is picked from
// ("0.0144-0.0176, say 0.016", "between 151.9 and 185.7 kPa (call it 168.8
// kPa)") say nothing of what the value is: they are taken out, and a bare
// value takes the unit written after them.
void keep_values_meant(std::vector<Token>& tokens, const ModelWords& words);

}  // namespace qv
