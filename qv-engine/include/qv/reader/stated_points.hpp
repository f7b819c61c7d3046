#pragma once

#include "qv/reader/reading_state.hpp"

namespace qv {

// Points written as pairs ("wells at (0, 0), (400, 0) and (200, 350) m",
// "the point (120, 80) m") or as axis lists ("x = [..], y = [..] km") go to
// the inputs that take their x and y coordinates, named by the words before
// them; lists in the unit their meaning counts in.
void place_stated_points(ReadingState& state);

}  // namespace qv
