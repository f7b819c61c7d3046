#pragma once

#include "qv/reader/reading_state.hpp"

namespace qv {

// Values each written with a tag that a text input of the capability lists
// after a colon ("sight type of each reading: BS, IS or FS"): "BS 1.625, IS
// 2.040" or "1.385 (BS), 2.040 (IS)" give the one free list input the values
// and the text input their tags, in order.
void place_tagged_values(ReadingState& state);

// Readings listed without tags where the question says after which
// readings the instrument moved: each set-up opens with the first tag
// listed (BS), closes with the last (FS), and the readings between take
// the middle one (IS).
void place_tags_by_moves(ReadingState& state);

}  // namespace qv
