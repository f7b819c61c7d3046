#include "qv/reader/hedges.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "qv/question/matching.hpp"
#include "qv/question/written_numbers.hpp"
#include "qv/reader/reader_word_sets.hpp"

namespace qv {

namespace {

// The end of a trailing hedge that starts at `at` after a value, or 0.
std::size_t trailing_end(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  if (at == 0 || !ends_value(tokens, at - 1)) return 0;
  for (std::string_view phrase : words.trailing_hedges) {
    if (const std::size_t k = phrase_end(tokens, at, phrase); k > at) return k;
  }
  return 0;
}

// A mark after which a value opens: "(", "=", ",".
bool opening_mark(const Token& t) {
  return t.kind == TokenKind::Punct && t.text.size() == 1 &&
         std::string_view("([{,=:;<>").find(t.text) != std::string_view::npos;
}

// A sign at `at` that opens a value, as the tokens read one glued to a
// number: at the start, after a blank or after a mark that opens a value.
bool opening_sign(std::span<const Token> tokens, std::size_t at) {
  const Token& t = tokens[at];
  if (t.kind != TokenKind::Punct || (t.text != "-" && t.text != "+")) return false;
  return at == 0 || t.after_space || opening_mark(tokens[at - 1]);
}

// The value of the number at `at` with the unit written after it, in SI,
// and where the unit ends; none without a unit.
struct UnitValue {
  double si = 0.0;
  Dimension dim;
  std::size_t end = 0;
};

std::optional<UnitValue> unit_value(std::span<const Token> tokens, std::size_t at) {
  if (at >= tokens.size() || tokens[at].kind != TokenKind::Number || !std::isfinite(tokens[at].number)) {
    return std::nullopt;
  }
  const std::optional<UnitReading> unit = unit_after_number(tokens, at);
  if (!unit) return std::nullopt;
  return UnitValue{tokens[at].number * unit->parsed.factor + unit->parsed.offset, unit->parsed.dim, at + 1 + unit->count};
}

// A bracket holding the quantity before it again in other units: the
// number before it, the number inside and its unit's end, and the token
// after its close (0 for none).
struct UnitTwin {
  std::size_t before = 0;
  std::size_t inside = 0;
  std::size_t inside_end = 0;
  std::size_t end = 0;
};

// Where the bracket at `open` holds the quantity before it again in other
// units, whatever words stand beside it ("5 m (16.4 ft)", "14 m (≈ 14000
// mm)", "(that is, 14 m)", "(158.3 ft for the US office)", "10 % (0.1)").
UnitTwin unit_twin(std::span<const Token> tokens, std::size_t open) {
  std::optional<UnitValue> before;
  std::size_t before_at = 0;
  for (std::size_t j = open; j-- > 0 && open - j <= 4;) {
    if (const std::optional<UnitValue> v = unit_value(tokens, j); v && v->end == open) {
      before = v;
      before_at = j;
      break;
    }
  }
  if (!before) return {};
  const auto words = [&](std::size_t k) {
    while (k < tokens.size() && tokens[k].kind != TokenKind::Number && tokens[k].text != ")" && tokens[k].text != "(") {
      ++k;
    }
    return k;
  };
  const std::size_t m = words(open + 1);
  std::optional<UnitValue> inside = unit_value(tokens, m);
  // "10 % (0.1)": a percent and the fraction it is.
  if (!inside && m < tokens.size() && tokens[m].kind == TokenKind::Number && tokens[open - 1].text == "%") {
    inside = UnitValue{tokens[m].number, before->dim, m + 1};
  }
  if (!inside || !(inside->dim == before->dim)) return {};
  const std::size_t close = words(inside->end);
  if (close >= tokens.size() || tokens[close].text != ")" || close > inside->end + 5) return {};
  // "252 min (4.2 h)⁻¹": a unit going on after the bracket is the bracket's.
  if (close + 1 < tokens.size() && !tokens[close + 1].after_space) {
    static constexpr std::string_view GOES_ON[] = {"\u207b", "^", "/", "\u00b2", "\u00b3", "\u00b9", "-"};
    const std::string& next = tokens[close + 1].text;
    if (std::any_of(std::begin(GOES_ON), std::end(GOES_ON), [&](std::string_view g) { return next.starts_with(g); })) {
      return {};
    }
  }
  // To the rounding of either, within 1.5 %, in another unit: "86.40 m (86.83 m ...)" is another value.
  const bool same_unit = written_span(tokens, before_at + 1, before->end) == written_span(tokens, m + 1, inside->end);
  if (same_unit && tokens[before_at].number != tokens[m].number) return {};
  const double scale = std::max(std::fabs(before->si), std::fabs(inside->si));
  if (scale == 0.0 || std::fabs(before->si - inside->si) > 0.015 * scale) return {};
  return {before_at, m, inside->end, close + 1};
}

// The longest of `phrases` at `at`: where it ends, or `at`.
std::size_t phrases_end(std::span<const Token> tokens, std::size_t at, const std::vector<std::string>& phrases) {
  std::size_t end = at;
  for (const std::string& phrase : phrases) end = std::max(end, phrase_end(tokens, at, phrase));
  return end;
}

// The tokens after the number at `at` that its unit or percent sign takes.
std::size_t unit_tokens(std::span<const Token> tokens, std::size_t at) {
  if (at + 1 < tokens.size() && tokens[at + 1].text == "%") return 1;
  const std::optional<UnitReading> unit = stated_unit(tokens, at);
  return unit ? unit->count : 0;
}

// The number of the value that ends at `last`, itself or its unit's last token.
std::optional<std::size_t> value_ending(std::span<const Token> tokens, std::size_t last) {
  for (std::size_t k = last + 1; k-- > 0 && last - k <= 8;) {
    if (tokens[k].kind == TokenKind::Number) {
      return k == last || k + unit_tokens(tokens, k) == last ? std::optional<std::size_t>(k) : std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

void keep_values_meant(std::vector<Token>& tokens, const ModelWords& words) {
  const auto erase = [&](std::size_t from, std::size_t to) {
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(from), tokens.begin() + static_cast<std::ptrdiff_t>(to));
  };
  for (std::size_t k = 1; k + 1 < tokens.size(); ++k) {
    const std::size_t n = tokens.size();
    // "1.5 m ± 0.03 m", "150 ± 3 kPa", "3.5 give or take 0.07 m", "0.016 (+/- 5 %)", "2.71 (uncertainty ±0.05)".
    const bool bracket = tokens[k].text == "(";
    std::size_t mark = bracket ? k + 1 : k;
    while (bracket && mark < n && tokens[mark].kind == TokenKind::Word && phrases_end(tokens, mark, words.tolerance_marks) == mark) {
      ++mark;
    }
    const std::size_t d = phrases_end(tokens, mark, words.tolerance_marks);
    const std::optional<std::size_t> x = value_ending(tokens, k - 1);
    if (d > mark && d < n && tokens[d].kind == TokenKind::Number && x) {
      std::size_t end = d + 1 + unit_tokens(tokens, d);
      // A bare value takes the unit after its tolerance; a percent only where it is no share of the value.
      if (*x == k - 1 && !bracket && (tokens[d + 1].text != "%" || tokens[d].number < tokens[*x].number)) end = d + 1;
      if (bracket && (end >= n || tokens[end].text != ")")) continue;
      erase(k, bracket ? end + 1 : end);
      k = *x;
      continue;
    }
    // "0.0144-0.0176, say 0.016", "somewhere between 151.9 and 185.7 kPa (call it 168.8 kPa)".
    const std::size_t lo = phrases_end(tokens, k, words.range_openers);
    if (lo >= n || tokens[lo].kind != TokenKind::Number) continue;
    const std::size_t join = lo + 1 + unit_tokens(tokens, lo);
    const bool joined = join + 1 < n && (tokens[join].text == "-" || tokens[join].lower == "to" || (lo > k && tokens[join].lower == "and"));
    if (!joined || tokens[join + 1].kind != TokenKind::Number) continue;
    const std::size_t hi_unit = unit_tokens(tokens, join + 1);
    std::size_t pick = join + 2 + hi_unit;
    const bool opened = pick < n && tokens[pick].text == "(";
    if (pick < n && (opened || tokens[pick].text == "," || tokens[pick].text == ";")) ++pick;
    const std::size_t picked = phrases_end(tokens, pick, words.range_picks);
    if (picked == pick || picked >= n || tokens[picked].kind != TokenKind::Number) continue;
    const std::size_t picked_end = picked + 1 + unit_tokens(tokens, picked);
    if (opened && (picked_end >= n || tokens[picked_end].text != ")")) continue;
    if (opened) erase(picked_end, picked_end + 1);
    // A bare value picked is in the unit the range is written in.
    if (picked_end == picked + 1 && hi_unit > 0) {
      tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(picked_end), tokens.begin() + static_cast<std::ptrdiff_t>(join + 2),
                    tokens.begin() + static_cast<std::ptrdiff_t>(join + 2 + hi_unit));
    }
    tokens[picked].after_space = tokens[k].after_space;
    erase(k, picked);
  }
}

void drop_unit_twins(std::vector<Token>& tokens) {
  for (std::size_t k = 1; k < tokens.size(); ++k) {
    if (tokens[k].text != "(") continue;
    // "ten (10 m) diameter": the number said in words, then with its unit.
    const double said = tokens[k - 1].kind == TokenKind::Number ? tokens[k - 1].number
                        : tokens[k - 1].kind == TokenKind::Word  ? number_word_value(tokens[k - 1].lower)
                                                                 : 0.0;
    if (said > 0.0 && !unit_after_number(tokens, k - 1)) {
      const std::optional<UnitValue> inside = unit_value(tokens, k + 1);
      if (inside && tokens[k + 1].number == said && inside->end < tokens.size() &&
          tokens[inside->end].text == ")") {
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(inside->end));
        tokens[k + 1].after_space = tokens[k - 1].after_space;
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k - 1), tokens.begin() + static_cast<std::ptrdiff_t>(k + 1));
        continue;
      }
    }
    const UnitTwin twin = unit_twin(tokens, k);
    if (twin.end == 0) continue;
    // "14.8 and 18300 N/m3 (18.3 kN/m3)": the values before it share the
    // unit of the writing of like size with them.
    const std::size_t b = twin.before;
    const bool listed = b >= 2 && (tokens[b - 1].lower == "and" || tokens[b - 1].text == ",") &&
                        tokens[b - 2].kind == TokenKind::Number && !unit_after_number(tokens, b - 2);
    const auto apart = [&](double v) { return std::fabs(std::log10(std::fabs(tokens[b - 2].number / v))); };
    if (listed && tokens[b - 2].number != 0.0 && tokens[b].number != 0.0 && tokens[twin.inside].number != 0.0 &&
        apart(tokens[twin.inside].number) + 1.0 < apart(tokens[b].number)) {
      std::vector<Token> inside(tokens.begin() + static_cast<std::ptrdiff_t>(twin.inside),
                                tokens.begin() + static_cast<std::ptrdiff_t>(twin.inside_end));
      inside.front().after_space = tokens[b].after_space;
      tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(b), tokens.begin() + static_cast<std::ptrdiff_t>(twin.end));
      tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(b), inside.begin(), inside.end());
      continue;
    }
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k), tokens.begin() + static_cast<std::ptrdiff_t>(twin.end));
  }
}

void drop_hedges(std::vector<Token>& tokens, const ModelWords& words, bool leading) {
  if (words.hedges.empty() && words.trailing_hedges.empty()) return;
  // Decided on the tokens as written, before any moves.
  const std::size_t n = tokens.size();
  std::vector<bool> dropped(n, false);
  std::vector<bool> signed_number(n, false);
  std::vector<bool> unsure(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    if (const std::size_t end = trailing_end(tokens, i, words); end != 0) {
      for (std::size_t k = i; k < end; ++k) dropped[k] = true;
      i = end - 1;
      continue;
    }
    const Token& t = tokens[i];
    if (!leading) continue;
    std::size_t head = i;
    for (const std::string& phrase : words.hedges) head = std::max(head, phrase_end(tokens, i, phrase));
    if (head == i) continue;
    // "approx. 372": the point of a word cut short.
    const std::size_t at = head + 1 < n && tokens[head].text == "." && !tokens[head].after_space ? head + 1 : head;
    if (at >= n || tokens[at].kind != TokenKind::Number) continue;
    // "n ~ 0.013", "n~0.013": a mark set alike on both sides says "is
    // about" of the word before it.
    if (t.kind == TokenKind::Punct && i > 0 && tokens[i - 1].kind == TokenKind::Word &&
        t.after_space == tokens[at].after_space) {
      continue;
    }
    // "0·about 85": a hedge glued inside what is written before it hedges
    // no value of its own, and leaves a number it is inside no sure value.
    if (i > 0 && !t.after_space && !opening_sign(tokens, i - 1) && !opening_mark(tokens[i - 1])) {
      if (i >= 2 && tokens[i - 2].kind == TokenKind::Number && !tokens[i - 1].after_space) {
        for (std::size_t k = i - 2; k < at; ++k) dropped[k] = true;
        unsure[at] = true;
      }
      continue;
    }
    for (std::size_t k = i; k < at; ++k) dropped[k] = true;
    const Token& number = tokens[at];
    if (i > 0 && !t.after_space && opening_sign(tokens, i - 1) && !dropped[i - 1] && !number.text.starts_with('-') &&
        !number.text.starts_with('+')) {
      dropped[i - 1] = true;
      signed_number[at] = true;
    }
    i = at - 1;
  }
  if (std::find(dropped.begin(), dropped.end(), true) == dropped.end()) return;
  std::vector<Token> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (dropped[i]) continue;
    // The number takes the place of what stood before it.
    std::size_t first = i;
    while (first > 0 && dropped[first - 1] && i - first < 6) --first;
    std::string written;
    if (unsure[i]) {
      for (std::size_t k = first; k <= i; ++k) written += (k > first && tokens[k].after_space ? " " : "") + tokens[k].text;
    }
    Token token = std::move(tokens[i]);
    if (first < i && token.kind == TokenKind::Number) {
      token.after_space = first == 0 || tokens[first].after_space;
      token.after_line = tokens[first].after_line;
    }
    if (unsure[i]) {
      token.text = token.lower = std::move(written);
      token.number = std::nan("");
    }
    if (signed_number[i]) {
      const std::string& mark = tokens[first].text;
      if (mark == "-") token.number = -token.number;
      token.text = mark + token.text;
      token.lower = mark + token.lower;
    }
    out.push_back(std::move(token));
  }
  tokens = std::move(out);
}

}  // namespace qv
