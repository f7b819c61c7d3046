#pragma once

#include "number_reading.hpp"

namespace qv {

// The first pass: every number no earlier pass took that states a value
// (not an exponent, a label or the count of a list), with its unit, its
// percent sign or the unit the table does not know, and its words.
void collect_stated_numbers(NumberReading& s);
// "2 0°", "1 500 m", "4 m 30 cm": two numbers with only a blank between
// them, the first without a unit or both of one kind, are one value
// written in parts or two values run together: neither is sure.
void refuse_split_numbers(NumberReading& s);

}  // namespace qv
