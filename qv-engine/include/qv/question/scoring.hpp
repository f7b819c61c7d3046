#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qv/question/capability_index.hpp"

namespace qv {

// One vocabulary word matched by a query word: 1.0 equal, 0.85 or 0.7 a
// prefix, 0.65 or 0.5 within one or two edits.
struct WordVariant {
  std::string word;
  float weight = 0.0f;
};

struct Candidate {
  std::uint64_t item = 0;  // position in the index's items
  float score = 0.0f;
};

// At most 40 variants of a normalised query word, best first.
std::vector<WordVariant> fuzzy_word_match(const std::vector<std::string>& vocabulary, std::string_view word,
                                          bool last_unfinished);

// The items scoring above 0, best first, ties by key.
std::vector<Candidate> score_capabilities(const CapabilityIndex& index,
                                          const std::vector<std::vector<WordVariant>>& variant_lists);

}  // namespace qv
