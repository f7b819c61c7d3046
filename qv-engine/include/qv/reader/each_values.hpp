#pragma once

#include "qv/reader/reading_state.hpp"

namespace qv {

// "all C = 120" fills the list C with as many items as every other list
// placed has; lists of different lengths or none leave it out.
void place_each_values(ReadingState& state);

}  // namespace qv
