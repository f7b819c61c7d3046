#pragma once

#include "number_reading.hpp"

namespace qv {

// "ponded from t = 0 ... after 2.5 h": a zero written as the instant or
// place counted from leaves its input to a value of its kind.
void release_origin_zeros(NumberReading& s);
// The numeric inputs still without a value, with their words and the unit
// their values are in, and the words of every input and output.
void collect_free_inputs(NumberReading& s);

// "recorded over a period of 15 years" beside 15 annual maxima: the span of
// the record, which no input takes (a return period least of all); set
// aside once the assignment leaves it over.
void hold_record_lengths(NumberReading& s);
void set_aside_record_lengths(NumberReading& s);

}  // namespace qv
