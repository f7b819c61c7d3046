#pragma once

#include <optional>
#include <string_view>
#include <utility>

#include "qv/reader/reading_state.hpp"

namespace qv {

// Slopes written as ratios ("1 in 2500", "1:2500", "2:1", "2H:1V"), placed
// only on slope inputs whose reading of them is certain; their tokens are
// taken whether or not they are placed.
void place_stated_ratios(ReadingState& state);

// A side slope counts horizontal per vertical; other slopes and grades are
// rises per run.
bool side_slope(const InputSpec& input, const RatioWords& words);

// "[H:V]", "(v:h)": the sides of a ratio a bracket names, in its order.
std::optional<std::pair<char, char>> bracket_sides(std::string_view text);

}  // namespace qv
