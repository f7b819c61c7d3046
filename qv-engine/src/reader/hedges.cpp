#include "qv/reader/hedges.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "qv/base/number_text.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/written_numbers.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/stated_values.hpp"
#include "qv/reader/value_windows.hpp"

namespace qv {

namespace {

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
  const bool number = at < tokens.size() && tokens[at].kind == TokenKind::Number && std::isfinite(tokens[at].number);
  const std::optional<UnitReading> unit = number ? stated_unit(tokens, at) : std::nullopt;
  if (!unit) return std::nullopt;
  return UnitValue{tokens[at].number * unit->parsed.factor + unit->parsed.offset, unit->parsed.dim, at + 1 + unit->count};
}

void erase(std::vector<Token>& tokens, std::size_t from, std::size_t to) {
  tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(from), tokens.begin() + static_cast<std::ptrdiff_t>(to));
}

// The longest of `phrases` at `at`: where it ends, or `at`.
std::size_t phrases_end(std::span<const Token> tokens, std::size_t at, const std::vector<std::string>& phrases) {
  std::size_t end = at;
  for (const std::string& phrase : phrases) end = std::max(end, phrase_end(tokens, at, phrase));
  return end;
}

// Which tokens are the first word of one of `phrases`: only there may one
// be said, and where none is, the tokens need no walk.
std::vector<bool> openings(std::span<const Token> tokens, const std::vector<std::string>& phrases) {
  const auto first_word = [](std::string_view phrase) { return phrase.substr(0, phrase.find(' ')); };
  const auto letter = [](std::string_view word) { return word.empty() ? 0 : static_cast<unsigned char>(word[0]); };
  // A token is compared with the phrases only where one opens with its letter.
  std::array<bool, 256> letters{};
  for (std::string_view phrase : phrases) letters[letter(first_word(phrase))] = true;
  std::vector<bool> opens(tokens.size(), false);
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const std::string_view word = tokens[k].lower;
    opens[k] = letters[letter(word)] && std::any_of(phrases.begin(), phrases.end(),
                                                    [&](std::string_view phrase) { return first_word(phrase) == word; });
  }
  return opens;
}

bool opens_any(std::span<const Token> tokens, const std::vector<std::string>& phrases) {
  const std::vector<bool> opens = openings(tokens, phrases);
  return std::find(opens.begin(), opens.end(), true) != opens.end();
}

// The tokens after the number at `at` that its unit or percent sign takes.
std::size_t unit_tokens(std::span<const Token> tokens, std::size_t at) {
  if (at + 1 < tokens.size() && tokens[at + 1].text == "%") return 1;
  const std::optional<UnitReading> unit = stated_unit(tokens, at);
  return unit ? unit->count : 0;
}

// The number of the value that ends at `last`, itself or its unit's last
// token ("10 kN m-2", "0.02 m^3/s": the number, not a power).
std::optional<std::size_t> value_ending(std::span<const Token> tokens, std::size_t last) {
  for (std::size_t k = last; k-- > 0 && last - k <= 8;) {
    const bool power = k > 0 && tokens[k - 1].text == "^";
    const std::size_t unit = tokens[k].kind == TokenKind::Number && !power ? unit_tokens(tokens, k) : 0;
    if (unit > 0 && k + unit == last) return k;
  }
  return tokens[last].kind == TokenKind::Number ? std::optional<std::size_t>(last) : std::nullopt;
}

// The quantity before `at` said again in other units: the number before,
// the second writing's number (0 in a list), and the token after what goes
// with it (0 for none).
struct UnitTwin {
  std::size_t before = 0;
  std::size_t inside = 0;
  std::size_t end = 0;
};

// Half the last digit a number is written to, relative to the number.
double rounding(const Token& t) {
  const std::string_view mantissa = std::string_view(t.text).substr(0, t.text.find_first_of("eE"));
  const std::size_t dot = mantissa.find('.');
  const double digits = dot == std::string_view::npos ? 0.0 : static_cast<double>(mantissa.size() - dot - 1);
  return 0.5 * std::pow(10.0, -digits) / std::fabs(parse_double(mantissa).value_or(0.0));
}

// Where the value that ends right before `at` is said again in other units,
// to the rounding of the finer writing, after a mark or a few words that
// say it again ("5 m (16.4 ft)", "5 m³/s / 176.6 cfs", "250 mm, i.e. 9.843
// in", "9.84 in, which is 250 mm", "0.38 m [1.247 ft]", "10 % (0.1)"); no
// measure or joining word stands between, which would make it a value of
// its own ("3 m wide and 300 cm deep").
UnitTwin unit_twin(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  const std::optional<std::size_t> a = at > 0 ? value_ending(tokens, at - 1) : std::nullopt;
  const std::optional<UnitValue> before = a ? unit_value(tokens, *a) : std::nullopt;
  if (!before || before->end != at) return {};
  static constexpr std::string_view MARKS[] = {"(", "/", "~", "\u2248", "|", ",", "=", ":", "'"};
  static constexpr std::string_view JOINS[] = {"and", "by", "x", "from", "between", "than", "at", "of", "per"};
  bool open = false;
  std::size_t m = at;
  for (; m < tokens.size() && m < at + 6 && tokens[m].kind != TokenKind::Number && tokens[m].kind != TokenKind::List; ++m) {
    const Token& t = tokens[m];
    const bool point = t.text == "." && m > at && !t.after_space && tokens[m - 1].kind == TokenKind::Word;
    if (t.after_line || (t.kind == TokenKind::Word && (is_one_of(t.lower, JOINS) || names_measure(t, words))) ||
        (t.kind == TokenKind::Punct && !point && !is_one_of(t.text, MARKS)) || (t.text == "(" && m != at)) {
      return {};
    }
    open = open || t.text == "(";
  }
  if (m >= tokens.size()) return {};
  // "0.38 m [1.247 ft]": a bracket read as one list holds the second writing.
  const bool listed = tokens[m].kind == TokenKind::List && tokens[m].text.starts_with('[');
  const std::vector<Token> inner = listed ? tokenize_question(tokens[m].text.substr(1, tokens[m].text.size() - 2)) : std::vector<Token>();
  std::optional<UnitValue> inside = listed ? unit_value(inner, 0) : unit_value(tokens, m);
  if (listed && (!inside || inside->end != inner.size())) return {};
  // "10 % (0.1)": a percent and the fraction it is.
  if (!inside && tokens[m].kind == TokenKind::Number && tokens[at - 1].text == "%") {
    inside = UnitValue{tokens[m].number, before->dim, m + 1};
  }
  if (!inside || !(inside->dim == before->dim)) return {};
  std::size_t close = listed ? m + 1 : inside->end;
  if (open) {
    while (close < tokens.size() && close < inside->end + 5 && tokens[close].kind == TokenKind::Word) ++close;
    if (close >= tokens.size() || tokens[close].text != ")") return {};
    // "252 min (4.2 h)⁻¹": a unit going on after the bracket is the bracket's.
    static constexpr std::string_view GOES_ON[] = {"\u207b", "^", "/", "\u00b2", "\u00b3", "\u00b9", "-"};
    const auto goes_on = [&](std::string_view g) { return tokens[close + 1].text.starts_with(g); };
    if (close + 1 < tokens.size() && !tokens[close + 1].after_space && std::ranges::any_of(GOES_ON, goes_on)) return {};
    ++close;
  }
  // "86.40 m (86.83 m ...)" is another value, and "depth 3 m, 3 m from the
  // centreline" another quantity: in one unit, only the same number in brackets.
  const Token& second = listed ? inner[0] : tokens[m];
  const std::string unit = listed ? written_span(inner, 1, inner.size()) : written_span(tokens, m + 1, inside->end);
  const bool same_unit = written_span(tokens, *a + 1, at) == unit;
  if (same_unit && (tokens[*a].number != second.number || !(open || listed))) return {};
  const double slack = std::min(rounding(tokens[*a]), rounding(second)) + 0.005;
  if (!same_quantity(before->si, inside->si, slack)) return {};
  return {*a, listed ? 0 : m, close};
}

// Where each value with a unit ends: only there may a second writing of it start.
std::vector<bool> value_ends(std::span<const Token> tokens) {
  std::vector<bool> ends(tokens.size() + 1, false);
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    if (const std::optional<UnitValue> v = unit_value(tokens, k)) ends[v->end] = true;
  }
  return ends;
}

// Whether the value at `pick` lies between the ends at `lo` and `hi`, each
// read in its own unit or, bare, in the unit of the end after it.
bool within_range(std::span<const Token> tokens, std::size_t lo, std::size_t hi, std::size_t pick) {
  const std::optional<UnitValue> high = unit_value(tokens, hi);
  if (tokens[hi].number == 0.0) return false;
  const auto si = [&](std::size_t at) -> std::optional<double> {
    if (const std::optional<UnitValue> v = unit_value(tokens, at)) {
      if (high && !(v->dim == high->dim)) return std::nullopt;
      return v->si;
    }
    if (!high) return tokens[at].number;
    // Bare, it takes the unit the high end is written in.
    return tokens[at].number * (high->si / tokens[hi].number);
  };
  const std::optional<double> a = si(lo), b = si(hi), p = si(pick);
  if (!a || !b || !p) return false;
  return std::min(*a, *b) <= *p && *p <= std::max(*a, *b);
}

}  // namespace

void keep_values_meant(std::vector<Token>& tokens, const ModelWords& words) {
  // Only a tolerance or a value picked from a range is taken out.
  if (!opens_any(tokens, words.tolerance_marks) && !opens_any(tokens, words.range_picks)) return;
  // From the first token: a range a value is picked from may open the text.
  for (std::size_t k = 0; k + 1 < tokens.size(); ++k) {
    const std::size_t n = tokens.size();
    // "1.5 m ± 0.03 m", "150 ± 3 kPa", "3.5 give or take 0.07 m", "0.016 (+/- 5 %)", "2.71 (uncertainty ±0.05)".
    const bool bracket = tokens[k].text == "(";
    std::size_t mark = bracket ? k + 1 : k;
    while (bracket && mark < n && tokens[mark].kind == TokenKind::Word && phrases_end(tokens, mark, words.tolerance_marks) == mark) ++mark;
    const std::size_t d = phrases_end(tokens, mark, words.tolerance_marks);
    // A tolerance follows a value, which is looked for only after one: most tokens follow none.
    const bool tolerance = k > 0 && d > mark && d < n && tokens[d].kind == TokenKind::Number;
    const std::optional<std::size_t> x = tolerance ? value_ending(tokens, k - 1) : std::nullopt;
    if (x) {
      std::size_t end = d + 1 + unit_tokens(tokens, d);
      // A bare value takes the unit after its tolerance; a percent only where it is no share of the value.
      if (*x == k - 1 && !bracket && (tokens[d + 1].text != "%" || tokens[d].number < tokens[*x].number)) end = d + 1;
      if (bracket && (end >= n || tokens[end].text != ")")) continue;
      erase(tokens, k, bracket ? end + 1 : end);
      k = *x;
      continue;
    }
    // "0.0144-0.0176, say 0.016", "somewhere between 151.9 and 185.7 kPa (call it 168.8 kPa)".
    const std::size_t lo = phrases_end(tokens, k, words.range_openers);
    if (lo >= n || tokens[lo].kind != TokenKind::Number) continue;
    const std::size_t join = lo + 1 + unit_tokens(tokens, lo);
    const bool joined =
        join + 1 < n && (tokens[join].text == "-" || tokens[join].lower == "to" || (lo > k && tokens[join].lower == "and"));
    if (!joined || tokens[join + 1].kind != TokenKind::Number) continue;
    const std::size_t hi_unit = unit_tokens(tokens, join + 1);
    std::size_t pick = join + 2 + hi_unit;
    const bool opened = pick < n && tokens[pick].text == "(";
    if (pick < n && (opened || tokens[pick].text == "," || tokens[pick].text == ";")) ++pick;
    std::size_t picked = phrases_end(tokens, pick, words.range_picks);
    std::size_t picked_end = picked + 1 + (picked < n ? unit_tokens(tokens, picked) : 0);
    // "(30 m most likely)": the pick said after its value, which the range holds.
    std::size_t close = picked_end;
    if (picked == pick && opened && pick < n && tokens[pick].kind == TokenKind::Number) {
      picked_end = pick + 1 + unit_tokens(tokens, pick);
      close = phrases_end(tokens, picked_end, words.range_picks);
      if (close == picked_end || !within_range(tokens, lo, join + 1, pick)) continue;
    } else if (picked == pick || picked >= n || tokens[picked].kind != TokenKind::Number) {
      continue;
    }
    if (opened && (close >= n || tokens[close].text != ")")) continue;
    if (opened) erase(tokens, picked_end, close + 1);
    // A bare value picked is in the unit the range is written in.
    if (picked_end == picked + 1 && hi_unit > 0) {
      const std::vector<Token> unit(tokens.data() + join + 2, tokens.data() + join + 2 + hi_unit);
      tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(picked_end), unit.begin(), unit.end());
    }
    tokens[picked].after_space = tokens[k].after_space;
    erase(tokens, k, picked);
  }
}

void drop_unit_twins(std::vector<Token>& tokens, const ModelWords& words) {
  // Each number's unit is read once, and again after the tokens change.
  std::vector<bool> ends = value_ends(tokens);
  for (std::size_t k = 1; k < tokens.size(); ++k) {
    // "ten (10 m) diameter": the number said in words, then with its unit.
    const bool bracket = tokens[k].text == "(";
    const double said = !bracket                                ? 0.0
                        : tokens[k - 1].kind == TokenKind::Number ? tokens[k - 1].number
                        : tokens[k - 1].kind == TokenKind::Word   ? number_word_value(tokens[k - 1].lower)
                                                                  : 0.0;
    if (bracket && said > 0.0 && !unit_after_number(tokens, k - 1)) {
      if (const std::optional<UnitValue> inside = unit_value(tokens, k + 1);
          inside && tokens[k + 1].number == said && inside->end < tokens.size() && tokens[inside->end].text == ")") {
        erase(tokens, inside->end, inside->end + 1);
        tokens[k + 1].after_space = tokens[k - 1].after_space;
        erase(tokens, k - 1, k + 1);
        ends = value_ends(tokens);
        continue;
      }
    }
    const UnitTwin twin = ends[k] ? unit_twin(tokens, k, words) : UnitTwin{};
    if (twin.end == 0) continue;
    // "14.8 and 18300 N/m3 (18.3 kN/m3)": the values before it share the
    // unit of the writing of like size with them.
    const std::size_t b = twin.before;
    const bool listed = twin.inside != 0 && b >= 2 && (tokens[b - 1].lower == "and" || tokens[b - 1].text == ",") &&
                        tokens[b - 2].kind == TokenKind::Number && !unit_after_number(tokens, b - 2);
    const auto apart = [&](double v) { return std::fabs(std::log10(std::fabs(tokens[b - 2].number / v))); };
    if (listed && tokens[b - 2].number != 0.0 && tokens[b].number != 0.0 && tokens[twin.inside].number != 0.0 &&
        apart(tokens[twin.inside].number) + 1.0 < apart(tokens[b].number)) {
      std::vector<Token> inside(tokens.begin() + static_cast<std::ptrdiff_t>(twin.inside),
                                tokens.begin() + static_cast<std::ptrdiff_t>(twin.inside + 1 + unit_tokens(tokens, twin.inside)));
      inside.front().after_space = tokens[b].after_space;
      erase(tokens, b, twin.end);
      tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(b), inside.begin(), inside.end());
      ends = value_ends(tokens);
      continue;
    }
    erase(tokens, k, twin.end);
    ends = value_ends(tokens);
  }
}

void drop_hedges(std::vector<Token>& tokens, const ModelWords& words, bool leading) {
  // Decided on the tokens as written, before any moves.
  const std::size_t n = tokens.size();
  const std::vector<bool> trailing = openings(tokens, words.trailing_hedges);
  const std::vector<bool> heading = leading ? openings(tokens, words.hedges) : std::vector<bool>(n, false);
  const auto none = [](const std::vector<bool>& opens) { return std::find(opens.begin(), opens.end(), true) == opens.end(); };
  if (none(trailing) && none(heading)) return;
  std::vector<bool> dropped(n, false);
  std::vector<bool> signed_number(n, false);
  std::vector<bool> unsure(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    // After a value: "8 m or so", "15-ish".
    if (const std::size_t end = i > 0 && trailing[i] ? phrases_end(tokens, i, words.trailing_hedges) : i;
        end > i && ends_value(tokens, i - 1)) {
      for (std::size_t k = i; k < end; ++k) dropped[k] = true;
      i = end - 1;
      continue;
    }
    const Token& t = tokens[i];
    const std::size_t head = heading[i] ? phrases_end(tokens, i, words.hedges) : i;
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
    std::string written = unsure[i] ? written_span(tokens, first, i + 1) : std::string();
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
