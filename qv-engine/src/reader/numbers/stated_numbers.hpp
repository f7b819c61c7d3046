#pragma once

#include "number_reading.hpp"

namespace qv {

// The first pass: every number no earlier pass took that states a value
// (not an exponent, a label or the count of a list), with its unit, its
// percent sign or the unit the table does not know, and its words.
void collect_stated_numbers(NumberReading& s);

}  // namespace qv
