#pragma once

#include "qv/reader/reading_state.hpp"

namespace qv {

// The choices of a choice input the question writes: how many, and the
// first of them.
struct SaidChoice {
  const std::string* found = nullptr;
  std::size_t written = 0;
};
SaidChoice said_choice(const ReadingState& state, const InputSpec& input);

// Each free input of type "choice" whose choice the question writes, word
// for word, gets that choice; two choices written give a doubt and no value.
void read_choices(ReadingState& state);

}  // namespace qv
