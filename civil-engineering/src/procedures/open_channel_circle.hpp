#pragma once

// The part-full circle shared by the circular-section, circular critical
// depth and part-full pipe procedures.

#include "civil/pv.hpp"

namespace civil {

// The Tuple (A, P, T, theta) of a circle of diameter D flowing at depth y:
// area, wetted perimeter, top width and the wetted arc's central angle in
// radians. It checks nothing: callers keep D > 0 and 0 < y < D (a depth
// beyond the diameter fails in acos with "math domain error").
Pv circle_segment(const Pv& D, const Pv& y);

}  // namespace civil
