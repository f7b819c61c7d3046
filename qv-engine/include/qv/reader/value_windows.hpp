#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qv/question/model_words.hpp"
#include "qv/question/search_words.hpp"
#include "qv/question/tokens.hpp"
#include "qv/solver/solve_request.hpp"

// The words around a stated value, their score against the words of one
// input, and the one-to-one placing of values from a matrix of such scores.
namespace qv {

struct WindowWord {
  std::string word;  // normalised
  float weight = 0.0f;
};
using Window = std::vector<WindowWord>;

using IdfMap = std::unordered_map<std::string, float>;
using ScoreMatrix = std::vector<std::vector<float>>;

struct Assignment {
  std::vector<std::pair<std::size_t, std::size_t>> pairs;  // (row, column), in the order made
  std::vector<std::size_t> free_rows;                       // ascending
  std::vector<std::size_t> free_columns;                    // ascending
};

using InputMap = std::unordered_map<std::string, InputValue>;

// "wide", "width", "diameter": a word that says what a value measures,
// written after the value as often as before it.
bool measure_word(std::string_view w, const ModelWords& words);
bool names_measure(const Token& t, const ModelWords& words);

// "pipe", "main": a noun of a thing a value sizes ("300 mm pipe").
bool sized_noun(const Token& t, const ModelWords& words);

// ";" closes a sentence too: the clause after it says a thing of its own.
inline bool closes_sentence(const Token& t) { return t.text == "." || t.text == "?" || t.text == "!" || t.text == ";"; }

// The tokens [from, to) of the sentence that token `at` stands in.
inline std::pair<std::size_t, std::size_t> sentence_of(std::span<const Token> tokens, std::size_t at) {
  std::size_t from = at;
  while (from > 0 && !closes_sentence(tokens[from - 1])) --from;
  while (at < tokens.size() && !closes_sentence(tokens[at])) ++at;
  return {from, at};
}

// Up to 6 words before the value (nearest first) and 3 after its `extra`
// unit tokens; a measuring adjective of the model's words brings the noun
// it names ("600 m long" as "600 m length").
Window window_words(std::span<const Token> tokens, std::size_t count, std::size_t at, std::size_t extra,
                    const ModelWords& words);

// "Mass of wet soil: 1985 g": the words of the label a value follows, its
// colon right before the value and the label a line (or sentence) of its
// own and the value (its unit `extra` tokens) ending its line, up to 8
// words, nearest first; none when the label holds a number, but for one
// small whole number after a word ("Depth at section 2"), which `index`
// gets (0 for none).
Window label_words(std::span<const Token> tokens, std::size_t at, std::size_t extra, const ModelWords& words,
                   std::size_t* index = nullptr);

// The one word right before the value and the one right after its unit, or
// only one of them ("3m wide 4.5 m3/s slope 0.2%": "wide" speaks of the value
// before, "slope" of the next).
Window next_words_of(std::span<const Token> tokens, std::size_t at, std::size_t extra, bool before, bool after,
                     const ModelWords& words);

float window_score(const Window& window, const WordSet& words, const IdfMap& idf);

// A pair is made only when its score beats every rival of its row and of its
// column by the factor `ratio`; a value that is not clearly placed stays free.
Assignment assign_values(const ScoreMatrix& matrix, float ratio);

// The assignment whose scores add up to the most, keeping only the pairs it
// needs: a pair is made when every assignment without it loses at least the
// share 1 - 1/`ratio` of the pair's score, so of two assignments that tie
// neither is placed. Scores not above 0 (and NaN) pair nothing.
Assignment assign_best(const ScoreMatrix& matrix, float ratio);

WordSet word_set_from_list(std::vector<std::string> words);

template <class Words>
std::size_t count_shared_words(const Words& words, const WordSet& set) {
  if (set.empty()) return 0;
  std::size_t n = 0;
  for (const auto& w : words) {
    if (set.contains(std::string(w))) ++n;
  }
  return n;
}

// Gives back the value that the new one replaced.
std::optional<InputValue> input_map_insert(InputMap& map, std::string name, InputValue value);
std::optional<InputValue> input_map_remove(InputMap& map, const std::string& name);

}  // namespace qv
