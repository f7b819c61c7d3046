#pragma once

#include "number_reading.hpp"

namespace qv {

// "ponded from t = 0 ... after 2.5 h": a zero written as the instant or
// place counted from leaves its input to a value of its kind.
void release_origin_zeros(NumberReading& s);
// The numeric inputs still without a value, with their words and the unit
// their values are in, and the words of every input and output.
void collect_free_inputs(NumberReading& s);

}  // namespace qv
