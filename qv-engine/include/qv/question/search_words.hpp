#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "qv/question/tokens.hpp"

// Search words: the normalised lower-case words under which capabilities are
// indexed and looked up, so that index texts and user texts always meet in
// the same form.
namespace qv {

inline constexpr std::size_t STOP_WORD_COUNT = 110;
extern const std::array<std::string_view, STOP_WORD_COUNT> STOP_WORDS;
bool is_stop_word(std::string_view word);

struct FillerPhrase {
  std::string_view first;
  std::string_view second;  // empty for a one-word phrase
};
inline constexpr std::size_t FILLER_PHRASE_COUNT = 19;
extern const std::array<FillerPhrase, FILLER_PHRASE_COUNT> FILLER_PHRASES;

using WordSet = std::unordered_set<std::string>;

// Greek letters spelled out, plural endings of longer words dropped.
std::string normalize_word(std::string_view lower_word);
std::vector<std::string> search_words(std::string_view text);

// The span [start, end) left after leading filler phrases and trailing
// sentence marks.
std::pair<std::size_t, std::size_t> trim_question(std::span<const Token> tokens);

// A word compared as written: short ones ("Q", "h", "Re") and those with a
// capital after the first letter ("kPa", "pH").
bool case_sensitive_word(const Token& token);

// True when the word was added.
bool word_set_insert(WordSet& set, std::string word);
void word_set_extend(WordSet& set, std::vector<std::string> words);

}  // namespace qv
