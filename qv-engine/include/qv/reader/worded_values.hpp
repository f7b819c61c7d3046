#pragma once

#include "qv/reader/reading_state.hpp"

namespace qv {

// Words that state a value without a number, as the model's words list
// them ("cohesionless" a cohesion of 0). Only inputs still free take them.
void place_worded_values(ReadingState& state);

}  // namespace qv
