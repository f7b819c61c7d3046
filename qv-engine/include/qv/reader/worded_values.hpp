#pragma once

#include "qv/reader/reading_state.hpp"

namespace qv {

// Words that state a value without a number, as the model's words list
// them ("cohesionless" a cohesion of 0). Only inputs still free take them.
void place_worded_values(ReadingState& state);

// "6 m thick, drained top and bottom, so the drainage path is 3 m": the
// number at `at` states a measure whose share the words give and equals
// the value already placed for the shared input; it only describes it.
bool agrees_with_shared_value(const ReadingState& state, std::size_t at);

}  // namespace qv
