/*
 * Collects weighted words around a value's tokens, scores such a window against a word set, and
 * pairs the rows and columns of a score matrix. The walk goes outwards from the value on both
 * sides until a stop token or its word limit, and the order in which it stores words decides which
 * weight a repeated word scores with. The pairing is greedy and leaves ambiguous rows or columns
 * unpaired. Two small map helpers hand back the value they displace.
 */
#include "qv/question/value_windows.hpp"

#include <algorithm>
#include <cmath>

#include "word_pieces.hpp"

namespace qv {

namespace {

// Stop ends the walk on that side, Skip passes a token without using up the limit, and Count uses
// one place.
enum class Step { Stop, Skip, Count };

Step window_step(const Token& t) {
  // Another value's unit ends the window as its number would.
  if (t.kind == TokenKind::Number || t.kind == TokenKind::List || t.unit) return Step::Stop;
  if (t.kind == TokenKind::Punct) {
    const std::string_view marks = ".?!;,:";  // a colon ends a phrase too
    // An empty text would be found at position 0 and count as a stop, so it is ruled out first.
    return !t.text.empty() && marks.find(t.text) != std::string_view::npos ? Step::Stop : Step::Skip;
  }
  if (t.lower == "and") return Step::Stop;
  return Step::Count;
}

// "600 m long" states a length as "600 m length" would.
struct Measure {
  std::string_view adjective;
  std::string_view noun;
};
constexpr Measure MEASURES[] = {{"long", "length"}, {"wide", "width"},  {"deep", "depth"},
                                {"high", "height"}, {"tall", "height"}, {"thick", "thickness"}};

// Stop words add nothing here, though the caller has already counted their token. An adjective
// adds its noun at the same weight, so "tall" gives both "tall" and "height".
void add_pieces(Window& window, const Token& t, float weight) {
  for (const WordForm& piece : word_pieces(t)) {
    if (is_stop_word(piece.normal)) continue;
    window.push_back({piece.normal, weight});
    for (const Measure& m : MEASURES) {
      if (piece.normal == m.adjective) window.push_back({std::string(m.noun), weight});
    }
  }
  for (const std::string& w : t.also) window.push_back({w, weight});
}

// The value covers tokens at to at + extra, and neither walk enters that span. Words before it are
// stored nearest first, ahead of those after it.
Window words_around(std::span<const Token> tokens, std::size_t count, std::size_t at, std::size_t extra,
                    std::size_t before, std::size_t after) {
  Window window;
  const std::size_t n = std::min(count, tokens.size());
  std::size_t counted = 0;
  // The test runs before the decrement, so the first token read is at - 1, and a value at 0 has
  // nothing before it.
  for (std::size_t i = std::min(at, n); i-- > 0 && counted < before;) {
    const Step step = window_step(tokens[i]);
    if (step == Step::Stop) break;
    if (step == Step::Skip) continue;
    ++counted;
    add_pieces(window, tokens[i], counted <= 2 ? 1.0f : 0.8f);
  }
  counted = 0;
  for (std::size_t i = at + extra + 1; i < n && counted < after; ++i) {
    const Step step = window_step(tokens[i]);
    if (step == Step::Stop) break;
    if (step == Step::Skip) continue;
    ++counted;
    // The word right after the value weighs most: with three words after it the weights are 1.5,
    // 0.5 and 0.5.
    add_pieces(window, tokens[i], counted == 1 ? 1.5f : 0.5f);
  }
  return window;
}

}  // namespace

Window window_words(std::span<const Token> tokens, std::size_t count, std::size_t at, std::size_t extra) {
  return words_around(tokens, count, at, extra, 6, 3);
}

Window next_words(std::span<const Token> tokens, std::size_t at, std::size_t extra) {
  return words_around(tokens, tokens.size(), at, extra, 1, 1);
}

float window_score(const Window& window, const WordSet& words, const IdfMap& idf) {
  if (window.empty() || words.empty()) return 0.0f;
  float score = 0.0f;
  std::vector<std::string_view> seen;
  for (const WindowWord& w : window) {
    if (!words.contains(w.word)) continue;
    // A repeated word scores once, with the weight stored first: at 0.8 before the value and 1.5
    // after it, it counts 0.8.
    if (std::find(seen.begin(), seen.end(), w.word) != seen.end()) continue;
    seen.push_back(w.word);
    const auto it = idf.find(w.word);
    // A word without an idf entry counts as 1, and a low idf is raised to 0.5: weight 1.5 with idf
    // 0.2 gives 0.75.
    const float f = it == idf.end() ? 1.0f : std::max(it->second, 0.5f);
    const float term = w.weight * f;
    score = score + term;
  }
  return score;
}

// Each round takes the highest positive cell among free rows and columns, the first in row order
// on a tie, and either pairs it or blocks its row or column.
Assignment assign_values(const ScoreMatrix& matrix, float ratio) {
  Assignment out;
  const std::size_t rows = matrix.size();
  const std::size_t columns = rows == 0 ? 0 : matrix[0].size();
  // 0 free, 1 taken, 2 blocked
  std::vector<unsigned char> row_state(rows, 0);
  std::vector<unsigned char> column_state(columns, 0);
  const auto cell = [&](std::size_t r, std::size_t c) {
    // The first row sets the column count; cells missing from a shorter row read as 0 and so can't
    // be chosen.
    return c < matrix[r].size() ? matrix[r][c] : 0.0f;
  };
  // Every round that finds a cell retires a row or a column, so rows + columns rounds are enough.
  for (std::size_t round = 0; rows != 0 && columns != 0 && round < rows + columns; ++round) {
    bool found = false;
    std::size_t br = 0;
    std::size_t bc = 0;
    float best = 0.0f;
    for (std::size_t r = 0; r < rows; ++r) {
      if (row_state[r] != 0) continue;
      for (std::size_t c = 0; c < columns; ++c) {
        if (column_state[c] != 0) continue;
        const float s = cell(r, c);
        // A NaN fails this comparison and is never chosen.
        if (s > best) {
          best = s;
          br = r;
          bc = c;
          found = true;
        }
      }
    }
    if (!found) break;
    float row_max = 0.0f;
    for (std::size_t c = 0; c < columns; ++c) {
      const float s = cell(br, c);
      // Rivals include cells in taken or blocked columns, so a row whose better match is gone can
      // still be blocked.
      if (c != bc && !std::isnan(s)) row_max = std::max(row_max, s);
    }
    float column_max = 0.0f;
    for (std::size_t r = 0; r < rows; ++r) {
      const float s = cell(r, bc);
      if (r != br && !std::isnan(s)) column_max = std::max(column_max, s);
    }
    const float row_rival = ratio * row_max;
    const float column_rival = ratio * column_max;
    // With ratio 1.5, a best of 3 beside a rival of 2.5 falls short of 3.75 and blocks the row; a
    // best equal to the product passes.
    if (best < row_rival) {
      row_state[br] = 2;
    } else if (best < column_rival) {
      column_state[bc] = 2;
    } else {
      row_state[br] = 1;
      column_state[bc] = 1;
      out.pairs.emplace_back(br, bc);
    }
  }
  for (std::size_t r = 0; r < rows; ++r) {
    // Blocked rows are reported as free along with those never reached.
    if (row_state[r] != 1) out.free_rows.push_back(r);
  }
  for (std::size_t c = 0; c < columns; ++c) {
    if (column_state[c] != 1) out.free_columns.push_back(c);
  }
  return out;
}

WordSet word_set_from_list(std::vector<std::string> words) {
  WordSet set;
  for (std::string& w : words) word_set_insert(set, std::move(w));
  return set;
}

std::optional<InputValue> input_map_insert(InputMap& map, std::string name, InputValue value) {
  const auto it = map.find(name);
  if (it == map.end()) {
    map.emplace(std::move(name), std::move(value));
    return std::nullopt;
  }
  InputValue old = std::move(it->second);
  it->second = std::move(value);
  return old;
}

std::optional<InputValue> input_map_remove(InputMap& map, const std::string& name) {
  const auto it = map.find(name);
  if (it == map.end()) return std::nullopt;
  // The value is moved out before the erase destroys its entry.
  InputValue old = std::move(it->second);
  map.erase(it);
  return old;
}

}  // namespace qv
