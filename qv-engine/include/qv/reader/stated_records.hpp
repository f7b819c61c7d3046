#pragma once

#include <cstddef>
#include <vector>

#include "qv/reader/reading_state.hpp"

namespace qv {

// Values written record by record for list inputs: layers ("1.2 m of
// sand (K = 3e-4 m/s), 0.8 m of silt (K = 6e-7 m/s)"), tests ("cell
// pressure 70 kPa gave σ1 = 262 kPa, cell pressure 210 kPa gave σ1 = 605
// kPa"), pipes ("AJ (1,500 m, 400 mm), BJ (1,000 m, 300 mm)"). Each place
// of a record goes to the one free list input its unit or its symbol names.
void place_stated_records(ReadingState& state);

// One list's values said by member apart from the records ("Res A 120.0 m,
// Res B 95.0 m", "the upper one at 120.0 m, the middle one at 95.0 m") go
// to the members' records by the name each record is given ("from A ...",
// "- upper: ..."), in the records' order; nothing when a name does not match.
void place_member_values(ReadingState& state);

// "the old 250 mm main ... Old main 850 m, C = 110; new main 920 m": values
// said beside the words that name records go to those records' places.
void place_named_member_values(ReadingState& state);

// The numbers no pass took whose unit as written is of the kind `dim`, by token.
std::vector<std::size_t> values_of_kind(const ReadingState& state, const Dimension& dim);

// The values at the tokens `at`, each in the unit `counts` says, as the list
// `target` takes, their tokens claimed; nothing placed where one is not of
// that unit's kind.
void place_values_at(ReadingState& state, const InputSpec& target, const MeaningUnit& counts,
                     const std::vector<std::size_t>& at);

}  // namespace qv
