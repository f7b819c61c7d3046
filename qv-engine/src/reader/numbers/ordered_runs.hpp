#pragma once

#include <cstddef>
#include <vector>

#include "number_reading.hpp"

// Passes that place values written together by the order they are written
// in, where the words say what the run or the pairs are.
namespace qv {

// "6 m x 9 m": a number with a sign or word that joins the sides of an area
// next to it and a number on its other side.
void mark_written_sides(NumberReading& s);

// Values written one after another ("water levels 14 m and 11 m") that the
// words around the run name as a first and a second (h1, h2) go in the order
// written; "a 2.5 m x 4 m footing" gives the shorter side to the width.
void place_ordered_runs(NumberReading& s);

// "saturated thickness 14.6 m at 18 m from the well and 16.1 m at 72 m": a
// family whose meanings place each member at one of another ("at r1"), written
// as pairs joined alike by that word; the other family goes in its own order
// (the nearer well first), else as written.
void place_paired_values(NumberReading& s);

// "increases from 100 kPa to 160 kPa": no input takes the value a change
// ends at, neither as a member of a family nor as an increment.
void hold_end_values(NumberReading& s);

// "how far from the point where it is 2.0 m deep down to the weir, where it
// is 2.8 m deep": two values a first and a second member fit alike, in the
// places a sentence goes from and to, in that order.
void place_from_to_places(NumberReading& s);

// "Just upstream of the weir the depth will be 2.90 m ... where the backwater
// has come down to 2.15 m": of two values both sections' inputs fit alike,
// the one said at a control, the words there say on which side the other
// lies. Unsure, neither is placed.
void place_stream_sections(NumberReading& s);

// Free inputs that differ only by a number after one stem (y1, y2; r1, r2),
// in the order of that number: their columns.
std::vector<std::vector<std::size_t>> ordered_families(const std::vector<FreeInput>& inputs);

}  // namespace qv
