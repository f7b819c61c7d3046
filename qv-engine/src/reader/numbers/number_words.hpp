#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "number_reading.hpp"

// Passes that read what the words around each stated number say of it, in
// the order they run; each may narrow a later value's own words.
namespace qv {

// "the 20-year event over 10 years": the noun of a compound is its value's.
void own_compound_nouns(NumberReading& s);
// "24 m of head over 5,600 m of 500 mm pipe": the noun after "of" is what
// the value measures, its word and not the next value's.
void read_of_nouns(NumberReading& s);
// "σ'v0 at mid-depth 72 kPa", "Δσ 48 kPa": a symbol in Greek letters
// before a value names its input as its own words would.
void read_greek_symbols(NumberReading& s);
// The words around a value that tell one sort of a quantity from another
// ("side" and "bed" of a slope).
void read_qualifier_words(NumberReading& s);
// "25 mm thick", "60 mm in diameter", "a 900 mm pipe", "a 6 m clay layer":
// the quantity a value states, as the model's words measure it.
void read_measured_nouns(NumberReading& s);
// "at 12° to the horizontal": the line an angle is measured from, when an
// input of the capability is measured from it.
void read_reference_lines(NumberReading& s);
// "24 m of head": when an input of the value's kind holds the noun, only
// such an input takes it.
void read_of_named(NumberReading& s);

// A word that says what a value measures: "diameter", "dia", "wide".
bool measuring_word(const ModelWords& words, const Token& t);

// "14 m formation width": the quantity a noun right after the value says
// it is (one word may describe the noun), or nothing.
std::string said_quantity(const NumberReading& s, const StatedNumber& number);

// The words right next to number r, or the word it is stated as, name a
// quantity other than the free input `own`: another of the capability's, one
// of its kind other capabilities name, or a place ("4 m below").
bool named_as_another(const NumberReading& s, std::size_t r, const InputSpec& own);

}  // namespace qv
