#include "respectively.hpp"

#include <algorithm>

#include "number_scores.hpp"
#include "qv/reader/symbol_values.hpp"

namespace qv {

namespace {

bool clause_end(const Token& t) {
  return t.kind == TokenKind::Punct && (t.text == "." || t.text == ";" || t.text == "?" || t.text == "!" ||
                                        t.text == ":" || t.text == "(" || t.text == ")");
}

bool list_joint(const Token& t) { return t.text == "," || t.text == "&" || t.lower == "and"; }

// The token before `at`, stepping back over one aside in brackets ("2
// (H:V) respectively").
std::size_t before_aside(std::span<const Token> tokens, std::size_t at) {
  if (at == 0 || tokens[at - 1].text != ")") return at;
  for (std::size_t k = at - 1; k-- > 0;) {
    if (tokens[k].text == "(") return k;
    if (tokens[k].text == ")") break;
  }
  return at;
}

// The stated numbers listed right before token `at`, in order: each but the
// first after "," or "and".
std::vector<std::size_t> values_before(const NumberReading& s, std::size_t at) {
  const std::span<const Token> tokens = s.tokens();
  std::vector<std::size_t> rows;
  std::size_t end = before_aside(tokens, at);
  for (std::size_t r = s.numbers.size(); r-- > 0;) {
    const StatedNumber& number = s.numbers[r];
    if (number.token + 1 + number.extra() != end) continue;
    rows.push_back(r);
    std::size_t k = before_aside(tokens, number.token);
    std::size_t joints = 0;
    while (k > 0 && list_joint(tokens[k - 1]) && joints < 2) {
      --k;
      ++joints;
    }
    if (joints == 0) break;
    end = k;
  }
  std::reverse(rows.begin(), rows.end());
  return rows;
}

// The stated numbers listed from token `at` on ("respectively 3.6 m and
// 1.15 m"), in order.
std::vector<std::size_t> values_from(const NumberReading& s, std::size_t at) {
  const std::span<const Token> tokens = s.tokens();
  std::vector<std::size_t> rows;
  for (std::size_t r = 0; r < s.numbers.size(); ++r) {
    const StatedNumber& number = s.numbers[r];
    if (number.token != at) continue;
    rows.push_back(r);
    std::size_t k = number.token + 1 + number.extra();
    if (k < tokens.size() && tokens[k].text == "(") {
      while (k < tokens.size() && tokens[k].text != ")") ++k;
      ++k;
    }
    std::size_t joints = 0;
    while (k < tokens.size() && list_joint(tokens[k]) && joints < 2) {
      ++k;
      ++joints;
    }
    if (joints == 0) break;
    at = k;
  }
  return rows;
}

// The names listed before the values: the words of the clause up to the
// linking word, parted at "," and "and"; a name's tokens as [from, to).
std::vector<std::pair<std::size_t, std::size_t>> listed_names(std::span<const Token> tokens, std::size_t first) {
  constexpr std::string_view LINKS[] = {"are", "were", "is", "was", "of", "be", "being", "=", ":", ","};
  std::size_t end = first;
  while (end > 0 && std::find(std::begin(LINKS), std::end(LINKS), tokens[end - 1].lower) != std::end(LINKS)) --end;
  std::size_t start = end;
  while (start > 0 && !clause_end(tokens[start - 1]) && tokens[start - 1].kind != TokenKind::Number &&
         tokens[start - 1].kind != TokenKind::List && !tokens[start - 1].unit) {
    --start;
  }
  std::vector<std::pair<std::size_t, std::size_t>> names;
  std::size_t from = start;
  for (std::size_t k = start; k <= end; ++k) {
    if (k == end || list_joint(tokens[k])) {
      if (k > from) names.emplace_back(from, k);
      from = k + 1;
    }
  }
  return names;
}

// How well a name names each free input: fully by an input's symbol
// written in it, else by its words.
std::vector<float> name_scores(const NumberReading& s, std::pair<std::size_t, std::size_t> name) {
  const std::span<const Token> tokens = s.tokens();
  std::vector<float> scores(s.inputs.size(), 0.0f);
  for (std::size_t k = name.first; k < name.second; ++k) {
    if (tokens[k].kind != TokenKind::Word) continue;
    if (const std::optional<std::size_t> c = s.column_of(input_named_by(s.procedure(), tokens[k].text, s.words()))) {
      scores[*c] = 10.0f;
      return scores;
    }
  }
  Window words;
  for (std::size_t k = name.first; k < name.second; ++k) {
    const Token& t = tokens[k];
    if (t.kind != TokenKind::Word || t.unit || is_stop_word(t.word.normal)) continue;
    words.push_back({t.word.normal, 1.0f});
    for (const std::string& w : t.also) words.push_back({w, 1.0f});
  }
  for (std::size_t c = 0; c < s.inputs.size(); ++c) scores[c] = window_score(words, s.inputs[c].own_words, s.index().idf);
  return scores;
}

// Each value goes to the input its name names beyond doubt, else nowhere.
// Gives how many were paired.
std::size_t pair_in_order(NumberReading& s, const std::vector<std::size_t>& rows,
                          const std::vector<std::pair<std::size_t, std::size_t>>& names) {
  const std::size_t skip = names.size() - rows.size();
  // "14.8 and 18.1 kN/m^3": the unit after the last value is every value's.
  const StatedNumber& last = s.numbers[rows.back()];
  const bool shared = last.unit && !last.percent && !last.borrowed && last.station.empty() &&
                      std::all_of(rows.begin(), rows.end() - 1, [&](std::size_t r) {
                        const StatedNumber& n = s.numbers[r];
                        return !n.unit && !n.percent && n.unknown_unit.empty() && !n.unsure;
                      });
  for (std::size_t i = 0; shared && i + 1 < rows.size(); ++i) {
    s.numbers[rows[i]].unit = UnitReading{last.unit->unit_text, 0, last.unit->parsed};
    for (std::size_t c = 0; c < s.inputs.size(); ++c) s.numbers[rows[i]].fits[c] = number_fits(s, rows[i], c);
  }
  // "Backfill slope, wall friction and friction angle are 8, 22 and 33 degrees":
  // each value is qualified by its own name, not by the whole list's words.
  const std::vector<QualifiedQuantity>& quantities = s.words().qualified_quantities;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    StatedNumber& number = s.numbers[rows[i]];
    const auto [from, to] = names[skip + i];
    bool changed = false;
    for (std::size_t q = 0; q < quantities.size(); ++q) {
      QualifierSaid said;
      for (std::size_t k = from; k < to; ++k) {
        said.qualifier = said.qualifier || s.tokens()[k].word.normal == quantities[q].qualifier;
        said.other = said.other || s.tokens()[k].word.normal == quantities[q].other;
      }
      QualifierSaid& was = number.qualifiers_said[q];
      changed = changed || was.qualifier != said.qualifier || was.other != said.other;
      was = said;
    }
    for (std::size_t c = 0; changed && c < s.inputs.size(); ++c) number.fits[c] = number_fits(s, rows[i], c);
  }
  // Names to inputs one to one: "minimum, maximum and field dry unit
  // weights" leaves the field one the input the others do not name.
  ScoreMatrix matrix;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::vector<float> row = name_scores(s, names[skip + i]);
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (!s.numbers[rows[i]].fits[c]) row[c] = 0.0f;
    }
    matrix.push_back(std::move(row));
  }
  std::vector<std::optional<std::size_t>> columns(rows.size());
  for (const auto& [i, c] : assign_best(matrix, 1.25f).pairs) columns[i] = c;
  std::size_t paired = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    StatedNumber& number = s.numbers[rows[i]];
    const std::optional<std::size_t> c = columns[i];
    std::fill(number.scores.begin(), number.scores.end(), 0.0f);
    if (!c) {
      number.fits.assign(s.inputs.size(), false);
      continue;
    }
    for (StatedNumber& other : s.numbers) other.scores[*c] = 0.0f;
    number.scores[*c] = 2.0f;
    number.named = c;
    ++paired;
  }
  return paired;
}

}  // namespace

void pair_respectively(NumberReading& s) {
  const std::span<const Token> tokens = s.tokens();
  std::vector<bool> done(s.numbers.size(), false);
  for (std::size_t at = 0; at < tokens.size(); ++at) {
    if (tokens[at].lower != "respectively") continue;
    // "3.6 m and 1.15 m(,) respectively", or "are(,) respectively(,) 3.6 m
    // and 1.15 m": the names stand before the values either way.
    const std::size_t before = at > 0 && tokens[at - 1].text == "," ? at - 1 : at;
    std::vector<std::size_t> rows = values_before(s, before);
    std::size_t names_end = rows.size() >= 2 ? s.numbers[rows.front()].token : before;
    if (rows.size() < 2) {
      rows = values_from(s, at + 1 < tokens.size() && tokens[at + 1].text == "," ? at + 2 : at + 1);
    }
    if (rows.size() < 2) continue;
    for (std::size_t r : rows) done[r] = true;
    const std::vector<std::pair<std::size_t, std::size_t>> names = listed_names(tokens, names_end);
    // Fewer names than values: the values go with another list ("wells at
    // 20 m and 75 m show drawdowns of 3.1 m and 1.65 m respectively").
    if (names.size() < rows.size() || pair_in_order(s, rows, names) > 0) continue;
    s.reading.doubts.push_back({.kind = DoubtKind::RespectiveUnclear, .words = tokens[s.numbers[rows.front()].token].text});
  }
  // "the width and depth are 3.6 m and 1.15 m": as many names listed right
  // before as many values say the same without the word.
  for (std::size_t r = 0; r < s.numbers.size(); ++r) {
    if (done[r]) continue;
    const std::vector<std::size_t> rows = values_from(s, s.numbers[r].token);
    for (std::size_t row : rows) done[row] = true;
    if (rows.size() < 2) continue;
    const std::vector<std::pair<std::size_t, std::size_t>> names = listed_names(tokens, s.numbers[r].token);
    // Names joined by "and", as values are: "width, depth and slope".
    const auto and_joined = [&](std::size_t from, std::size_t to) {
      return std::any_of(tokens.begin() + from, tokens.begin() + to,
                         [](const Token& t) { return t.lower == "and" || t.text == "&"; });
    };
    // Names before those, after a comma, belong to another statement
    // ("Rectangular channel, depth and width of 1.15 m and 3.6 m").
    const std::size_t skip = names.size() >= rows.size() ? names.size() - rows.size() : 0;
    const bool own_list = skip == 0 || tokens[names[skip].first - 1].text == ",";
    const bool listed = names.size() >= rows.size() && own_list &&
                        and_joined(names[names.size() - 2].second, names.back().first) &&
                        and_joined(s.numbers[rows[rows.size() - 2]].token, s.numbers[rows.back()].token);
    if (listed && pair_in_order(s, rows, names) == 0) {
      s.reading.doubts.push_back({.kind = DoubtKind::RespectiveUnclear, .words = tokens[s.numbers[r].token].text});
    }
  }
}

}  // namespace qv
