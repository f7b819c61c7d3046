#include "qv/reader/value_windows.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "question/word_pieces.hpp"
#include "qv/reader/reader_word_sets.hpp"

namespace qv {

namespace {

enum class Step { Stop, Skip, Count };

Step window_step(const Token& t) {
  // "measured at weir 2 worked out to 24 mm": a label is part of the words.
  if (t.label) return Step::Skip;
  // Another value's unit ends the window as its number would.
  if (t.kind == TokenKind::Number || t.kind == TokenKind::List || t.unit) return Step::Stop;
  if (t.kind == TokenKind::Punct) {
    const std::string_view marks = ".?!;,:";  // a colon ends a phrase too
    return !t.text.empty() && marks.find(t.text) != std::string_view::npos ? Step::Stop : Step::Skip;
  }
  if (t.lower == "and") return Step::Stop;
  return Step::Count;
}

// "the friction angle between the wall and the backfill": the "and" of a
// "between" joins two words of one phrase; it ends no statement.
bool joins_between(std::span<const Token> tokens, std::size_t at) {
  if (tokens[at].lower != "and") return false;
  for (std::size_t k = at, seen = 0; k-- > 0 && seen < 4; ++seen) {
    if (tokens[k].lower == "between") return true;
    if (window_step(tokens[k]) == Step::Stop) return false;
  }
  return false;
}

// "600 m long" states a length as "600 m length" would.
void add_pieces(Window& window, const Token& t, float weight, const ModelWords& words) {
  for (const WordForm& piece : word_pieces(t)) {
    if (is_stop_word(piece.normal)) continue;
    window.push_back({piece.normal, weight});
    for (const auto& [adjective, noun] : words.measures) {
      if (piece.normal == adjective) window.push_back({noun, weight});
    }
  }
  for (const std::string& w : t.also) window.push_back({w, weight});
}

// "the final settlement is estimated at 320 mm": the words that say how a
// value was come by link it to its name and say nothing of it.
bool estimating(std::span<const Token> tokens, std::size_t i, std::size_t at) {
  constexpr std::string_view VERBS[] = {"estimated", "expected", "predicted", "calculated", "assessed"};
  constexpr std::string_view LINKS[] = {"is", "was", "are", "be", "at", "as", "to"};
  const auto verb = [&](std::size_t k) { return k < at && is_one_of(tokens[k].lower, VERBS); };
  if (verb(i)) return true;
  if (!is_one_of(tokens[i].lower, LINKS)) return false;
  return verb(i + 1) || (i > 0 && verb(i - 1)) || (i + 2 < at && tokens[i + 1].lower == "to" && verb(i + 2));
}

// "primary consolidation finished, this happened after 420 days": a clause
// that opens with a word pointing back says its value of the clause before.
bool refers_back(std::span<const Token> tokens, std::size_t at) {
  constexpr std::string_view POINTING[] = {"this", "which"};
  return tokens[at].text == "," && at + 1 < tokens.size() && is_one_of(tokens[at + 1].lower, POINTING);
}

bool over_a_length(std::span<const Token> tokens, std::size_t at) {
  constexpr std::string_view DETERMINERS[] = {"that", "the", "this", "its", "a", "an", "their", "whole", "entire"};
  constexpr std::string_view LENGTHS[] = {"length", "distance", "reach", "run", "way", "path", "stretch"};
  if (tokens[at].lower != "over" && tokens[at].lower != "along") return false;
  std::size_t k = at + 1;
  while (k < tokens.size() && k < at + 3 && is_one_of(tokens[k].lower, DETERMINERS)) ++k;
  return k < tokens.size() && tokens[k].kind == TokenKind::Word && is_one_of(tokens[k].word.normal, LENGTHS);
}

// "wells at 15 m and 60 m from the well showed thicknesses of 18.4 m": the
// place a value is measured from, said right after it, is its; where the phrase ends, or 0.
std::size_t from_place_end(std::span<const Token> tokens, std::size_t i) {
  constexpr std::string_view DETERMINERS[] = {"the", "this", "that", "its", "a", "an"};
  if (i == 0 || tokens[i].lower != "from" || !(tokens[i - 1].unit || tokens[i - 1].kind == TokenKind::Number)) {
    return 0;
  }
  std::size_t k = i + 1;
  while (k < tokens.size() && is_one_of(tokens[k].lower, DETERMINERS)) ++k;
  return k + 1;
}

Window words_around(std::span<const Token> tokens, std::size_t count, std::size_t at, std::size_t extra,
                    std::size_t before, std::size_t after, const ModelWords& words) {
  Window window;
  const std::size_t n = std::min(count, tokens.size());
  std::size_t counted = 0;
  std::size_t place_end = 0;  // the words before it are another value's
  for (std::size_t k = std::min(at, n); place_end == 0 && k-- > 0 && tokens[k].kind != TokenKind::Number && at - k <= 8;) {
    if (const std::size_t end = from_place_end(tokens, k); end != 0 && end < at) place_end = end;
  }
  for (std::size_t i = std::min(at, n); i-- > place_end && counted < before;) {
    const Step step = window_step(tokens[i]);
    if (joins_between(tokens, i)) continue;
    if (step == Step::Stop && !refers_back(tokens, i)) break;
    if (step == Step::Stop || step == Step::Skip || estimating(tokens, i, at)) continue;
    // "3m wide 4.5 m3/s": a measuring word right after a value is that value's.
    if (i > 0 && names_measure(tokens[i], words) &&
        (tokens[i - 1].unit || tokens[i - 1].kind == TokenKind::Number)) {
      break;
    }
    ++counted;
    add_pieces(window, tokens[i], counted <= 2 ? 1.0f : 0.8f, words);
  }
  counted = 0;
  // "(unit weight 18 kN/m^3, friction angle 33°) slopes at ...": the
  // bracket that closes round the value ends its words.
  std::size_t open = 0;
  for (std::size_t i = at + extra + 1; i < n && counted < after; ++i) {
    if (tokens[i].text == "(") ++open;
    if (tokens[i].text == ")" && open-- == 0) break;
    // "PVI at station 1520 m with elevation 84.35 m": what follows "with"
    // is the next value's.
    if (tokens[i].lower == "with") break;
    // "it drops 8 m over that length": a change along the length, not it.
    if (counted == 0 && over_a_length(tokens, i)) break;
    const Step step = window_step(tokens[i]);
    if (joins_between(tokens, i)) continue;
    if (step == Step::Stop) break;
    if (step == Step::Skip) continue;
    // "B 1.5m Df 1.0": a lone name between two values is the next one's; a
    // measuring word ("3m wide") or a thing sized ("300 mm pipe") stays this one's.
    if (counted == 0 && i + 1 < n && tokens[i + 1].kind == TokenKind::Number && !tokens[i + 1].label &&
        !names_measure(tokens[i], words) && !sized_noun(tokens[i], words)) {
      break;
    }
    ++counted;
    add_pieces(window, tokens[i], counted == 1 ? 1.5f : 0.5f, words);
  }
  return window;
}

// The best total of a one-to-one matching of columns to rows, by the
// Hungarian method on the costs -score; each column may also stay free.
// `forbidden` (row, column) is left out. Gives the row of each column or
// `rows` for a free one.
struct Matching {
  double total = 0.0;
  std::vector<std::size_t> row_of;
};

Matching best_matching(const ScoreMatrix& matrix, std::size_t rows, std::size_t columns,
                       std::optional<std::pair<std::size_t, std::size_t>> forbidden) {
  // Columns are the short side: the Hungarian method's rows; the matrix's
  // rows and one free place per column are its columns.
  const std::size_t n = columns;
  const std::size_t m = rows + columns;
  constexpr double BLOCKED = 1e12;
  const auto cost = [&](std::size_t i, std::size_t j) -> double {
    const std::size_t c = i - 1;
    const std::size_t r = j - 1;
    if (r >= rows) return 0.0;
    if (forbidden && forbidden->first == r && forbidden->second == c) return BLOCKED;
    const float s = c < matrix[r].size() ? matrix[r][c] : 0.0f;
    return s > 0.0f ? -static_cast<double>(s) : BLOCKED;
  };
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> u(n + 1, 0.0), v(m + 1, 0.0);
  std::vector<std::size_t> p(m + 1, 0), way(m + 1, 0);
  std::vector<double> minv(m + 1, inf);
  std::vector<unsigned char> used(m + 1, 0);
  for (std::size_t i = 1; i <= n; ++i) {
    p[0] = i;
    std::size_t j0 = 0;
    std::fill(minv.begin(), minv.end(), inf);
    std::fill(used.begin(), used.end(), 0);
    do {
      used[j0] = 1;
      const std::size_t i0 = p[j0];
      double delta = inf;
      std::size_t j1 = 0;
      for (std::size_t j = 1; j <= m; ++j) {
        if (used[j]) continue;
        const double cur = cost(i0, j) - u[i0] - v[j];
        if (cur < minv[j]) {
          minv[j] = cur;
          way[j] = j0;
        }
        if (minv[j] < delta) {
          delta = minv[j];
          j1 = j;
        }
      }
      for (std::size_t j = 0; j <= m; ++j) {
        if (used[j]) {
          u[p[j]] += delta;
          v[j] -= delta;
        } else {
          minv[j] -= delta;
        }
      }
      j0 = j1;
    } while (p[j0] != 0);
    do {
      const std::size_t j1 = way[j0];
      p[j0] = p[j1];
      j0 = j1;
    } while (j0 != 0);
  }
  Matching out;
  out.row_of.assign(columns, rows);
  for (std::size_t j = 1; j <= rows; ++j) {
    if (p[j] == 0) continue;
    const std::size_t c = p[j] - 1;
    const double k = cost(p[j], j);
    if (k >= BLOCKED) continue;
    out.row_of[c] = j - 1;
    out.total -= k;
  }
  return out;
}

// The rows and the columns no pair of `out` takes, ascending.
void leave_free(Assignment& out, std::size_t rows, std::size_t columns) {
  std::vector<bool> row_paired(rows, false);
  std::vector<bool> column_paired(columns, false);
  for (const auto& [r, c] : out.pairs) row_paired[r] = column_paired[c] = true;
  for (std::size_t r = 0; r < rows; ++r) {
    if (!row_paired[r]) out.free_rows.push_back(r);
  }
  for (std::size_t c = 0; c < columns; ++c) {
    if (!column_paired[c]) out.free_columns.push_back(c);
  }
}

}  // namespace

bool measure_word(std::string_view w, const ModelWords& words) {
  return ModelWords::holds(words.measured_nouns, w) || std::any_of(words.measures.begin(), words.measures.end(),
                                                                   [&](const auto& m) { return m.first == w || m.second == w; });
}

bool names_measure(const Token& t, const ModelWords& words) {
  return t.kind == TokenKind::Word && !t.unit && measure_word(t.word.normal, words);
}

bool sized_noun(const Token& t, const ModelWords& words) {
  return std::any_of(words.sized_nouns.begin(), words.sized_nouns.end(),
                     [&](const SizedNouns& sized) { return ModelWords::holds(sized.nouns, t.word.normal); });
}

Window window_words(std::span<const Token> tokens, std::size_t count, std::size_t at, std::size_t extra,
                    const ModelWords& words) {
  return words_around(tokens, count, at, extra, 6, 3, words);
}

Window label_words(std::span<const Token> tokens, std::size_t at, std::size_t extra, const ModelWords& words,
                   std::size_t* index) {
  if (at < 2 || at >= tokens.size() || tokens[at - 1].text != ":") return {};
  // The value ends its line ("Mass of wet soil: 1985 g", "C: 120 (all
  // pipes)"); "Head loss: 1.75 mi of 350 mm main" titles a whole question.
  const std::size_t next = at + extra + 1;
  if (next < tokens.size() && !tokens[next].after_line && tokens[next].text != "." && tokens[next].text != "(") {
    return {};
  }
  // The label runs back to the start of its line, a full stop or another colon;
  // what a bracket holds is an aside ("Depth at section 2 (downstream of section 1)").
  std::size_t from = at - 1;
  std::size_t counted = 0;
  std::size_t depth = 0;
  std::size_t found = 0;
  while (from > 0) {
    const Token& t = tokens[from - 1];
    if (depth == 0 && (t.text == "." || t.text == ":" || t.text == "?" || t.text == "!")) break;
    if (t.text == ")") ++depth;
    if (t.text == "(" && depth > 0) --depth;
    const bool aside = depth > 0 || t.text == "(";
    if (!aside && (t.kind == TokenKind::List || t.text == ";" || t.text == ",")) return {};
    // "Depth at section 1": a small whole number after a word numbers the
    // thing the label names; any other number is a value of its own.
    if (!aside && t.kind == TokenKind::Number) {
      const bool numbering = t.text.size() == 1 && t.text[0] >= '1' && t.text[0] <= '9' && from >= 2 &&
                             tokens[from - 2].kind == TokenKind::Word && found == 0;
      if (!numbering || index == nullptr) return {};
      found = static_cast<std::size_t>(t.text[0] - '0');
    }
    if (!aside && t.unit && t.kind != TokenKind::Word) return {};
    if (t.kind == TokenKind::Word && !t.unit && ++counted > 8) return {};
    --from;
    if (tokens[from].after_line) break;
  }
  if (depth != 0) return {};
  Window window;
  counted = 0;
  for (std::size_t i = at - 1; i-- > from;) {
    const Token& t = tokens[i];
    if (t.kind != TokenKind::Word || t.unit) continue;
    ++counted;
    add_pieces(window, t, counted <= 2 ? 1.0f : 0.8f, words);
  }
  if (index != nullptr) *index = found;
  return window;
}

Window next_words_of(std::span<const Token> tokens, std::size_t at, std::size_t extra, bool before, bool after,
                     const ModelWords& words) {
  return words_around(tokens, tokens.size(), at, extra, before ? 1 : 0, after ? 1 : 0, words);
}

float window_score(const Window& window, const WordSet& words, const IdfMap& idf) {
  if (window.empty() || words.empty()) return 0.0f;
  float score = 0.0f;
  std::vector<std::string_view> seen;
  for (const WindowWord& w : window) {
    if (!words.contains(w.word) || std::find(seen.begin(), seen.end(), w.word) != seen.end()) continue;
    seen.push_back(w.word);
    const auto it = idf.find(w.word);
    score += w.weight * (it == idf.end() ? 1.0f : std::max(it->second, 0.5f));
  }
  return score;
}

Assignment assign_values(const ScoreMatrix& matrix, float ratio) {
  Assignment out;
  const std::size_t rows = matrix.size();
  const std::size_t columns = rows == 0 ? 0 : matrix[0].size();
  // 0 free, 1 taken, 2 blocked
  std::vector<unsigned char> row_state(rows, 0);
  std::vector<unsigned char> column_state(columns, 0);
  const auto cell = [&](std::size_t r, std::size_t c) {
    return c < matrix[r].size() ? matrix[r][c] : 0.0f;
  };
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
        if (s > best) {
          best = s;
          br = r;
          bc = c;
          found = true;
        }
      }
    }
    if (!found) break;
    const auto rival = [&](std::size_t count, std::size_t own, const auto& at) {
      float most = 0.0f;
      for (std::size_t k = 0; k < count; ++k) {
        if (k != own && !std::isnan(at(k))) most = std::max(most, at(k));
      }
      return ratio * most;
    };
    if (best < rival(columns, bc, [&](std::size_t c) { return cell(br, c); })) {
      row_state[br] = 2;
    } else if (best < rival(rows, br, [&](std::size_t r) { return cell(r, bc); })) {
      column_state[bc] = 2;
    } else {
      row_state[br] = 1;
      column_state[bc] = 1;
      out.pairs.emplace_back(br, bc);
    }
  }
  leave_free(out, rows, columns);
  return out;
}

Assignment assign_best(const ScoreMatrix& matrix, float ratio) {
  Assignment out;
  const std::size_t all_rows = matrix.size();
  const std::size_t columns = all_rows == 0 ? 0 : matrix[0].size();
  // Rows that score nowhere take no part.
  std::vector<std::size_t> live;
  for (std::size_t r = 0; r < all_rows; ++r) {
    for (std::size_t c = 0; c < columns && c < matrix[r].size(); ++c) {
      if (matrix[r][c] > 0.0f) {
        live.push_back(r);
        break;
      }
    }
  }
  ScoreMatrix scores;
  scores.reserve(live.size());
  for (std::size_t r : live) scores.push_back(matrix[r]);
  if (!live.empty() && columns != 0) {
    const Matching best = best_matching(scores, live.size(), columns, std::nullopt);
    const double share = 1.0 - 1.0 / static_cast<double>(ratio);
    const auto positive = [&](std::size_t r, std::size_t c) { return c < scores[r].size() && scores[r][c] > 0.0f; };
    for (std::size_t c = 0; c < columns; ++c) {
      const std::size_t r = best.row_of[c];
      if (r == live.size()) continue;
      const double score = scores[r][c];
      // A pair with no rival in its row or its column loses its whole score
      // without it: no need to solve again.
      bool rival = false;
      for (std::size_t k = 0; k < columns && !rival; ++k) rival = k != c && positive(r, k);
      for (std::size_t k = 0; k < live.size() && !rival; ++k) rival = k != r && positive(k, c);
      const double without =
          rival ? best_matching(scores, live.size(), columns, std::pair{r, c}).total : best.total - score;
      const double loss = best.total - without;
      // Sums of floats differ in their last bits; a tie is a tie.
      const double slack = 1e-6 * std::max(1.0, best.total);
      if (loss <= slack || loss + slack < share * score) continue;
      out.pairs.emplace_back(live[r], c);
    }
  }
  leave_free(out, all_rows, columns);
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
  InputValue old = std::move(it->second);
  map.erase(it);
  return old;
}

}  // namespace qv
