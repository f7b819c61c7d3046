#pragma once

#include "qv/reader/reading_state.hpp"

namespace qv {

// "demand at nodes 1..N": a list input whose items are numbered by a noun
// takes the values stated beside that noun and a number ("0.05 m^3/s at
// node 2", "node 3 0.04"), each in its place; the places nothing is stated
// for hold 0. The numbers of the noun are labels, not values.
void place_indexed_values(ReadingState& state);

}  // namespace qv
