#pragma once

#include "qv/reader/reading_state.hpp"

namespace qv {

// Points written as pairs ("wells at (0, 0), (400, 0) and (200, 350) m",
// "the point (120, 80) m") or as axis lists ("x = [..], y = [..] km") go to
// the inputs that take their x and y coordinates, named by the words before
// them; lists in the unit their meaning counts in.
void place_stated_points(ReadingState& state);

// "the observation well is at x = 150 m, y = 100 m": the one point written
// with its axes named, each with its unit, goes to the capability's one point.
void place_named_axes_point(ReadingState& state);

}  // namespace qv
