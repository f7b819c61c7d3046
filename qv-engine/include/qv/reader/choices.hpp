#pragma once

#include "qv/reader/reading_state.hpp"

namespace qv {

// Each free input of type "choice" whose choice the question writes, word
// for word, gets that choice; two choices written give a doubt and no value.
void read_choices(ReadingState& state);

}  // namespace qv
