/*
 * Finds the lists of numbers stated in a question and gives them to the list inputs of a procedure
 * that have no value yet. Reading comes first: it takes list literals and plain runs of numbers,
 * and marks their tokens in state.claimed so that they are not read twice. Placing then matches
 * lists to inputs by the words around them or by order, and records in state what found no place.
 */
#include <cmath>

#include "qv/base/number_text.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/reader_word_sets.hpp"
#include "qv/question/value_placement.hpp"

namespace qv {

namespace {

// A longer run is split: 2500 numbers joined by commas become one list of 2000 and one of 500, as
// the reader resumes after the last number taken.
constexpr std::size_t RUN_LIMIT = 2000;

// An input of another type fits no list, and an empty list has depth 1, so it fits a vector.
bool fits(const InputSpec& input, const Json& value) {
  const std::size_t depth = list_depth(value);
  if (input.type == "vector") return depth == 1;
  return (input.type == "edges" || input.type == "matrix") && depth == 2;
}

// A number that is not finite still yields an item, so the later items keep their positions.
Json json_of(double x) { return std::isfinite(x) ? Json::number(float_repr(x)) : Json(); }

// The run of numbers from j joined by commas and at most one "and".
std::vector<std::size_t> number_run(std::span<const Token> tokens, const std::vector<bool>& claimed, std::size_t j) {
  const std::size_t n = tokens.size();
  std::vector<std::size_t> run{j};
  std::size_t last = j;
  while (run.size() < RUN_LIMIT) {
    std::size_t k = last + 1;
    bool stepped = false;
    bool after_and = false;
    if (k < n && tokens[k].text == ",") {
      ++k;
      stepped = true;
    }
    if (k < n && tokens[k].lower == "and") {
      ++k;
      stepped = true;
      after_and = true;
      // The number after "and" opens the next phrase when a comma follows it.
      if (k + 1 < n && tokens[k + 1].text == ",") break;
    }
    // A number without a separator before it ends the run. "1, 2 and 3" gives three numbers, while
    // "1, 2 and 3, 4" stops at 2 and leaves 3 to start its own run.
    if (!stepped || k >= n || tokens[k].kind != TokenKind::Number || claimed[k]) break;
    run.push_back(k);
    last = k;
    if (after_and) break;
  }
  return run;
}

}  // namespace

std::size_t list_depth(const Json& value) {
  if (!value.is_array()) return 0;
  std::size_t depth = 1;
  const Json* level = &value;
  // Only the first item of each level is looked at, so [[1, 2], 3] counts as depth 2.
  while (!level->items().empty() && level->items().front().is_array()) {
    level = &level->items().front();
    ++depth;
  }
  return depth;
}

std::vector<StatedList> read_stated_lists(std::span<const Token> tokens, const ProcedureSpec& procedure,
                                          ReadingState& state) {
  std::vector<StatedList> lists;
  const std::size_t n = tokens.size();
  if (n == 0) return lists;
  if (state.claimed.size() < n) state.claimed.resize(n, false);
  bool takes_lists = false;
  for (const InputSpec& input : procedure.inputs) takes_lists = takes_lists || is_list_type(input.type);
  std::size_t parenthesised = 0;
  for (const Token& t : tokens) {
    if (t.kind == TokenKind::List && !t.text.empty() && t.text.front() == '(') ++parenthesised;
  }
  std::size_t j = 0;
  while (j < n) {
    const Token& t = tokens[j];
    if (t.kind == TokenKind::List && !state.claimed[j]) {
      // The doubt is added once for each unclaimed literal in parentheses, and the list is still
      // read below.
      if (!t.text.empty() && t.text.front() == '(' && parenthesised > 1) {
        state.doubts.emplace_back(doubt::POINT_PAIRS);
      }
      if (std::optional<Json> list = read_list_literal(t.text)) {
        lists.push_back({j, std::move(*list)});
      } else {
        state.doubts.emplace_back(doubt::NOT_NUMBER_LIST);
      }
      // Claimed even when the literal could not be read, since the doubt already accounts for it.
      state.claimed[j] = true;
    } else if (t.kind == TokenKind::Number && !state.claimed[j] && takes_lists) {
      const std::vector<std::size_t> run = number_run(tokens, state.claimed, j);
      // Shorter runs stay unclaimed: "5, 10" makes no list, and both remain free to be read as
      // single numbers.
      if (run.size() >= 3) {
        Json value = Json::array();
        for (std::size_t k : run) {
          value.push_back(json_of(tokens[k].number));
          state.claimed[k] = true;
        }
        lists.push_back({j, std::move(value)});
        j = run.back() + 1;
        continue;
      }
    }
    ++j;
  }
  return lists;
}

void place_stated_lists(const std::vector<StatedList>& lists, std::span<const Token> tokens,
                        const ProcedureSpec& procedure, const CapabilityIndex& index, ReadingState& state) {
  if (tokens.empty()) return;
  const std::vector<const InputSpec*> free = free_list_inputs(procedure, state.inputs);
  if (!free.empty() && lists.size() > 1) {
    std::vector<WordSet> words;
    words.reserve(free.size());
    for (const InputSpec* input : free) words.push_back(input_words(*input));
    ScoreMatrix matrix(lists.size(), std::vector<float>(free.size(), 0.0f));
    bool any_score = false;
    for (std::size_t r = 0; r < lists.size(); ++r) {
      const Window window = window_words(tokens, tokens.size(), lists[r].token, 0);
      for (std::size_t c = 0; c < free.size(); ++c) {
        // A pair that does not fit keeps the score 0.
        if (!fits(*free[c], lists[r].value)) continue;
        matrix[r][c] = window_score(window, words[c], index.idf);
        any_score = any_score || matrix[r][c] > 0.0f;
      }
    }
    const Assignment assignment = assign_values(matrix, 1.25f);
    // All or nothing: the matches count only if every list got an input. If no word scored at all,
    // the steps below decide instead.
    if (assignment.free_rows.empty()) {
      for (const auto& [r, c] : assignment.pairs) input_map_insert(state.inputs, free[c]->symbol, InputValue::json(lists[r].value));
      return;
    }
    // Lists that the words do not tell apart stay out of the form: placed in
    // order they could stand in each other's place.
    if (any_score) {
      state.doubts.emplace_back(doubt::LISTS_UNCLEAR);
      return;
    }
  }
  // Fewer lists than required list inputs could each land one place early
  // in order: then only the words before a list place it.
  std::size_t required = 0;
  for (const InputSpec* input : free) required += input->required ? 1 : 0;
  // With one list and two required inputs, for example, a list that the words do not match is
  // reported as unplaced rather than guessed.
  if (lists.size() < required) {
    ScoreMatrix matrix(lists.size(), std::vector<float>(free.size(), 0.0f));
    for (std::size_t r = 0; r < lists.size(); ++r) {
      const Window window = window_words(tokens, tokens.size(), lists[r].token, 0);
      for (std::size_t c = 0; c < free.size(); ++c) {
        if (fits(*free[c], lists[r].value)) matrix[r][c] = window_score(window, input_words(*free[c]), index.idf);
      }
    }
    const Assignment assignment = assign_values(matrix, 1.25f);
    for (const auto& [r, c] : assignment.pairs) input_map_insert(state.inputs, free[c]->symbol, InputValue::json(lists[r].value));
    for (std::size_t r : assignment.free_rows) {
      (void)r;
      ++state.unread;
      state.unplaced.emplace_back("a list");
    }
    return;
  }
  // p is the first input still open to the next list, so inputs are filled in their own order and
  // none takes two lists.
  std::size_t p = 0;
  for (const StatedList& list : lists) {
    bool placed = false;
    for (std::size_t q = p; q < free.size(); ++q) {
      if (fits(*free[q], list.value)) {
        input_map_insert(state.inputs, free[q]->symbol, InputValue::json(list.value));
        p = q + 1;
        placed = true;
        break;
      }
      // An optional input that does not fit is passed over, but a required one stops the search
      // and stays open for the next list. If a required vector comes first, a nested list goes
      // unplaced and a flat list after it still fills the vector.
      if (free[q]->required) {
        p = q;
        break;
      }
    }
    if (!placed) {
      ++state.unread;
      state.unplaced.emplace_back("a list");
    }
  }
}

}  // namespace qv
