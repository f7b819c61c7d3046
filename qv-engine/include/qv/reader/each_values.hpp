#pragma once

#include "qv/reader/reading_state.hpp"

namespace qv {

// "all C = 120" fills the list C with as many items as every other list
// placed has; lists of different lengths or none leave it out.
void place_each_values(ReadingState& state);

// "all C 120", "all pipes have a C of 120", "C 120 each": a list input's
// symbol with one number and no "=", said of all items, is that value
// for each (placed by place_each_values once the lists are known).
void read_each_symbol_values(ReadingState& state);

}  // namespace qv
