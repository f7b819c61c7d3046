#pragma once

#include "qv/reader/reading_state.hpp"

namespace qv {

// "demand at nodes 1..N": a list input whose items are numbered by a noun
// takes the values stated beside that noun and a number ("0.05 m^3/s at
// node 2", "node 3 0.04"), each in its place; the places nothing is stated
// for hold 0. The numbers of the noun are labels, not values.
void place_indexed_values(ReadingState& state);
// "the demands at nodes 2, 3 and 4 are 0.03, 0.02 and 0.025 m^3/s": a run
// of the noun's numbers and a run of as many values, read before the lists
// so that neither run is taken for a list of values in order. Runs of
// different lengths place nothing and leave the values unplaced.
void read_indexed_runs(ReadingState& state);

// "Pipe 1 length: 800 m⏎Pipe 1 C: 110⏎Pipe 2 length: 950 m⏎...": lines
// of a numbered thing and the word or symbol of a list input fill those
// lists by the things' numbers, when every list named has one value for each
// of things 1..N.
void place_numbered_values(ReadingState& state);

}  // namespace qv
