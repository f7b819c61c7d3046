#pragma once

#include "qv/reader/reading_state.hpp"

namespace qv {

// Values written record by record for list inputs: layers ("1.2 m of
// sand (K = 3e-4 m/s), 0.8 m of silt (K = 6e-7 m/s)"), tests ("cell
// pressure 70 kPa gave σ1 = 262 kPa, cell pressure 210 kPa gave σ1 = 605
// kPa"), pipes ("AJ (1,500 m, 400 mm), BJ (1,000 m, 300 mm)"). Each place
// of a record goes to the one free list input its unit or its symbol names.
void place_stated_records(ReadingState& state);

// "the old 250 mm main ... Old main 850 m, C = 110; new main 920 m": values
// said beside the words that name records go to those records' places.
void place_named_member_values(ReadingState& state);

}  // namespace qv
