#pragma once

#include <cstdint>

#include "qv/reader/reading_state.hpp"

namespace qv {

// Every number still free, placed by its unit and the words around it.
void place_single_numbers(ReadingState& state);

// A double as a 64-bit integer: toward zero, clamped, NaN as 0.
std::int64_t saturating_int(double x);

}  // namespace qv
