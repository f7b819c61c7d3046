#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "qv/reader/reading_state.hpp"

namespace qv {

// "all C = 120" fills the list C with as many items as every other list
// placed has; lists of different lengths or none leave it out.
void place_each_values(ReadingState& state);

// "all C 120", "all pipes have a C of 120", "C 120 each": a list input's
// symbol with one number and no "=", said of all items, is that value
// for each (placed by place_each_values once the lists are known).
void read_each_symbol_values(ReadingState& state);

// The length every list placed has, of those whose meaning names `thing`
// (all when it is empty); none when they differ or none is placed.
std::optional<std::size_t> placed_lists_length(const ReadingState& state, const std::string& thing);

}  // namespace qv
