#include "qv/reader/stated_values.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_set>

#include "qv/question/matching.hpp"
#include "qv/question/search_words.hpp"
#include "qv/question/written_numbers.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/solver/units.hpp"

namespace qv {

// Literals as string views: a comparison tests the length first, with no strlen.
using namespace std::string_view_literals;

namespace {

bool stated_sentence_end(const Token& t) {
  return t.text == "."sv || t.text == "?"sv || t.text == "!"sv || t.text == ";"sv;
}

bool range_dash(const Token& t) { return t.text == "-"sv || t.text == "\u2013"sv || t.text == "\u2014"sv; }

// "±", "+/-", "+-": what stands between a value and its tolerance; the
// token after it, or 0.
std::size_t tolerance_start(std::span<const Token> tokens, std::size_t at) {
  if (at >= tokens.size()) return 0;
  if (tokens[at].text == "\u00b1"sv) return at + 1;
  if (tokens[at].text != "+"sv || at + 1 >= tokens.size()) return 0;
  if (range_dash(tokens[at + 1])) return at + 2;
  if (tokens[at + 1].text == "/"sv && at + 2 < tokens.size() && range_dash(tokens[at + 2])) return at + 3;
  return 0;
}

// "21..3": a number, a point and a number starting with a point, glued.
bool glued_dots(std::span<const Token> tokens, std::size_t k) {
  return k >= 2 && tokens[k].kind == TokenKind::Number && tokens[k].text.starts_with('.') && !tokens[k].after_space &&
         tokens[k - 1].text == "."sv && !tokens[k - 1].after_space && tokens[k - 2].kind == TokenKind::Number;
}

// "30 million", "4 thousand": the word that scales a number, or 1.
double multiplier(std::span<const Token> tokens, std::size_t k) {
  if (k + 1 >= tokens.size()) return 1.0;
  const std::string& w = tokens[k + 1].lower;
  if (w == "thousand"sv) return 1e3;
  if (w == "million"sv) return 1e6;
  if (w == "billion"sv) return 1e9;
  return 1.0;
}

// "4 pm", "10 am": an hour of the clock, not picometres or attometres.
bool time_of_day(std::span<const Token> tokens, std::size_t k) {
  const Token& t = tokens[k];
  if (k + 1 >= tokens.size() || t.number < 1.0 || t.number > 12.0 || t.text.find('.') != std::string::npos) return false;
  const std::string& after = tokens[k + 1].lower;
  return after == "pm"sv || after == "am"sv || after == "p.m"sv || after == "a.m"sv;
}

// "c = TBC kPa", "surcharge n/a", "c = – kPa", "phi NaN", "inf":
// a placeholder where a value stands, which states none; where it ends, or 0.
std::size_t placeholder_end(std::span<const Token> tokens, std::size_t k) {
  static constexpr std::string_view SAID[] = {"tbc", "tbd", "tba", "unknown", "nan", "-", "--"};
  const Token& t = tokens[k];
  if (k == 0) return 0;
  const bool infinite = t.lower == "inf"sv || t.lower == "infinity"sv || (t.lower == "nan"sv && t.text != "nan"sv);
  if ((t.kind == TokenKind::Word && infinite) || t.text == "\u221e"sv) return k + 1;
  const bool na = k + 2 < tokens.size() && t.lower == "n"sv && tokens[k + 1].text == "/"sv &&
                  tokens[k + 2].lower == "a"sv && !tokens[k + 1].after_space && !tokens[k + 2].after_space;
  const std::size_t end = na ? k + 3 : k + 1;
  if (!na && std::find(std::begin(SAID), std::end(SAID), t.lower) == std::end(SAID)) return 0;
  const bool unit = end < tokens.size() && (tokens[end].text == "%"sv || unit_after_number(tokens, end - 1));
  const bool stands = tokens[k - 1].text == "="sv || tokens[k - 1].text == ":"sv;
  // "phi nan", "surcharge n/a": said of a symbol or a name; "the unknown depth" asks.
  const Token& before = tokens[k - 1];
  const bool named = before.kind == TokenKind::Word && (na || (before.text.size() <= 3 && t.lower != "unknown"sv));
  if (t.kind != TokenKind::Punct) return unit || stands || named ? end : 0;
  // A mark holds a value's place only standing apart before its unit, or
  // alone after "=" ("100-year" is a word).
  const bool alone =
      end == tokens.size() || tokens[end].after_line || stated_sentence_end(tokens[end]) || tokens[end].text == ","sv;
  return t.after_space && (unit || (stands && alone)) ? end : 0;
}

}  // namespace

bool same_quantity(double a, double b, double rounding) {
  return std::isfinite(a) && std::isfinite(b) &&
         std::abs(a - b) <= rounding * std::max({std::abs(a), std::abs(b), 1e-300});
}

// "twenty", "eighty-four", "point": a word of a number written out.
bool number_word(const Token& t) {
  static const std::unordered_set<std::string_view> WORDS = {
      "zero",     "nought",   "one",     "two",     "three",   "four",     "five",      "six",      "seven",
      "eight",    "nine",     "ten",     "eleven",  "twelve",  "thirteen", "fourteen",  "fifteen",  "sixteen",
      "seventeen", "eighteen", "nineteen", "twenty", "thirty",  "forty",    "fifty",     "sixty",    "seventy",
      "eighty",   "ninety",   "hundred", "thousand", "point",  "half",     "quarter"};
  if (t.kind != TokenKind::Word) return false;
  std::string_view rest = t.lower;
  while (!rest.empty()) {
    const std::string_view piece = rest.substr(0, rest.find('-'));
    if (!WORDS.contains(piece)) return false;
    rest = piece.size() < rest.size() ? rest.substr(piece.size() + 1) : std::string_view();
  }
  return true;
}

// "twenty-two m", "one point three two metres", "one and a half horizontal":
// a number written out in words, which no reader reads as a value; where it
// ends, or 0 where the words there state none (a count, "one of them").
std::size_t worded_number_end(std::span<const Token> tokens, std::size_t at) {
  if (tokens[at].kind != TokenKind::Word || !number_word(tokens[at]) || (at > 0 && number_word(tokens[at - 1]))) return 0;
  std::size_t end = at + 1;
  bool point = tokens[at].lower == "point"sv;
  bool fraction = false;
  for (;;) {
    if (end < tokens.size() && (number_word(tokens[end]) || (tokens[end].text == "-"sv && !tokens[end].after_space))) {
      point = point || tokens[end].lower == "point"sv;
      ++end;
    } else if (end + 2 < tokens.size() && tokens[end].lower == "and"sv &&
               (number_word(tokens[end + 1]) || (tokens[end + 1].lower == "a"sv && number_word(tokens[end + 2])))) {
      fraction = fraction || tokens[end + 1].lower == "a"sv;
      end += tokens[end + 1].lower == "a"sv ? 3 : 2;
    } else {
      break;
    }
  }
  // "twenty-two m", "eight hundred metres": a number of more than one word in a unit; not
  // a time ("three hours of rain", "twenty years of record") nor "one metre" of a run.
  std::optional<ParsedUnit> parsed;
  if (end < tokens.size() && tokens[end].kind == TokenKind::Word && !is_stop_word(tokens[end].lower)) {
    const std::optional<std::string_view> word = unit_word(tokens[end]);
    if (auto read = parse_unit(word ? std::string(*word) : tokens[end].text); read.ok()) parsed = read.value();
  }
  const bool compound = end - at >= 2 || tokens[at].lower.find('-') != std::string::npos ||
                        (number_word_value(tokens[at].lower) == 0 && tokens[at].lower != "point"sv);
  static const Dimension time = parse_unit("s").value().dim;
  const bool unit = parsed && compound && !(parsed->dim == time);
  // "the point (120, 80)", "point A": a point with no digits said on both sides is none.
  const bool digits = std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(at), tokens.begin() + static_cast<std::ptrdiff_t>(end),
                                  [](const Token& t) { return t.lower != "point"sv && t.lower != "half"sv && t.lower != "quarter"sv &&
                                                              t.kind == TokenKind::Word && number_word(t); });
  const bool spoken_point = point && tokens[at].lower != "point"sv && tokens[end - 1].lower != "point"sv;
  // "88, 102, ..., eighty four cubic metres per second", "12 and four (4) %": an
  // entry of a run of numbers, not a count of the things named next.
  const bool after_entry = at > 1 && (tokens[at - 1].text == ","sv || tokens[at - 1].lower == "and"sv) &&
                           (tokens[at - 2].kind == TokenKind::Number || tokens[at - 2].kind == TokenKind::List);
  const bool closes = end >= tokens.size() || tokens[end].kind != TokenKind::Word || tokens[end].unit ||
                      unit_word(tokens[end]).has_value() || tokens[end].lower == "cubic"sv;
  if (!digits) return 0;
  return spoken_point || fraction || unit || (after_entry && closes) ? end : 0;
}

namespace {

// The values the tokens state, each with its unit, in order.
std::vector<StatedValue> values_walked(std::span<const Token> tokens) {
  std::vector<StatedValue> values;
  std::size_t sentence = 0;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (k > 0 && stated_sentence_end(tokens[k - 1]) && !glued_dots(tokens, k)) sentence = k;
    if (const std::size_t end = placeholder_end(tokens, k); end > k) {
      StatedValue v;
      v.at = k;
      v.end = end;
      v.sentence_from = sentence;
      v.unreadable = true;
      v.written = written_span(tokens, k, end);
      values.push_back(std::move(v));
      k = end - 1;
      continue;
    }
    if (const std::size_t end = worded_number_end(tokens, k); end > k) {
      StatedValue v;
      v.at = k;
      v.end = end;
      v.sentence_from = sentence;
      v.unreadable = true;
      for (std::size_t j = k; j < end; ++j) v.written += (j > k && tokens[j].after_space ? " " : "") + tokens[j].text;
      if (const std::optional<UnitReading> unit = end < tokens.size() ? stated_unit(tokens, end - 1) : std::nullopt;
          unit && !(unit->parsed.dim == Dimension{})) {
        v.dim = unit->parsed.dim;
      }
      values.push_back(std::move(v));
      k = end - 1;
      continue;
    }
    if (t.unit || (t.kind != TokenKind::Number && t.kind != TokenKind::List)) continue;
    // The power of a unit ("m^3/s") is no value, nor the digit of a primed symbol ("σ'0").
    if (k > 0 && tokens[k - 1].text == "^"sv) continue;
    if (k > 1 && tokens[k - 1].text == "'"sv && !t.after_space && !tokens[k - 1].after_space &&
        tokens[k - 2].kind == TokenKind::Word && t.text.size() == 1) {
      continue;
    }
    StatedValue v;
    v.at = k;
    v.end = k + 1;
    v.sentence_from = sentence;
    v.list = t.kind == TokenKind::List;
    v.si = t.number;
    v.written = t.text;
    if (!v.list) {
      if (k + 1 < tokens.size() && tokens[k + 1].text == "%"sv) {
        v.percent = true;
        v.end = k + 2;
        v.si = t.number / 100.0;
        v.written += " %";
      } else if (const double scale = multiplier(tokens, k); scale != 1.0) {
        // "30 million m³": the number scaled, with the unit after the word.
        v.end = k + 2;
        v.written += " " + tokens[k + 1].text;
        v.si = t.number * scale;
        if (const std::optional<UnitReading> unit = stated_unit(tokens, k + 1)) {
          v.end = k + 2 + unit->count;
          v.written += " " + unit->unit_text;
          if (!(unit->parsed.dim == Dimension{})) v.dim = unit->parsed.dim;
          v.si = t.number * scale * unit->parsed.factor;
        }
      } else if (time_of_day(tokens, k)) {
        v.end = k + 2;
        v.time_of_day = true;
        v.written += " " + tokens[k + 1].text;
      } else if (const std::optional<UnitReading> unit = stated_unit(tokens, k)) {
        v.end = k + 1 + unit->count;
        v.percent = unit->unit_text == "%";
        if (!(unit->parsed.dim == Dimension{}) || v.percent) v.dim = unit->parsed.dim;
        v.si = t.number * unit->parsed.factor + unit->parsed.offset;
        v.written += " " + unit->unit_text;
        if (v.percent || (unit->parsed.dim == Dimension{})) v.dim.reset();
      }
    }
    // "5 ft 10.87 in": feet and inches, one length no reader adds up.
    if (!values.empty() && values.back().end == k && !values.back().unreadable && v.written.ends_with(" in") &&
        values.back().written.ends_with(" ft")) {
      values.back().unreadable = true;
      values.back().written += " " + v.written;
      values.back().end = v.end;
      continue;
    }
    // "21..3 m", "1..5": one number written with two points, read as none.
    if (glued_dots(tokens, k) && !values.empty() && values.back().at + 2 == k) {
      values.back().unreadable = true;
      values.back().written = values.back().written.substr(0, values.back().written.find(' ')) + "." + v.written;
      values.back().end = v.end;
      continue;
    }
    values.push_back(std::move(v));
  }
  return values;
}

// The sentence end last walked to serves every value before it in its
// sentence: a long sentence is walked once, not once per value.
void mark_sentence_ends(std::span<const Token> tokens, std::vector<StatedValue>& values) {
  std::size_t walked_from = 1, walked_to = 0;
  for (StatedValue& v : values) {
    if (v.end >= walked_from && v.end <= walked_to) {
      v.sentence_to = walked_to;
      continue;
    }
    v.sentence_to = v.end;
    while (v.sentence_to < tokens.size() && !stated_sentence_end(tokens[v.sentence_to])) ++v.sentence_to;
    walked_from = v.end;
    walked_to = v.sentence_to;
  }
}

// "50, 100 and 200 kPa": three or more bare values listed before one with
// a unit are in that unit.
void share_list_units(std::span<const Token> tokens, std::vector<StatedValue>& values) {
  for (std::size_t last = 2; last < values.size(); ++last) {
    if (values[last].bare() || values[last].list || tokens[values[last].at].number == 0.0) continue;
    std::size_t first = last;
    while (first > 0) {
      const StatedValue& a = values[first - 1];
      const bool joined = a.bare() && !a.list && a.end == a.at + 1 && values[first].at == a.end + 1 &&
                          (tokens[a.end].text == ","sv || (first == last && tokens[a.end].lower == "and"sv));
      if (!joined) break;
      --first;
    }
    if (last - first < 2) continue;
    const StatedValue& b = values[last];
    for (std::size_t i = first; i < last; ++i) {
      values[i].dim = b.dim;
      values[i].si = tokens[values[i].at].number * (b.si / tokens[b.at].number);
    }
  }
}

// What one value holds of its neighbour: a tolerance, a range's other end,
// the same value in brackets.
void relate_neighbours(std::span<const Token> tokens, std::vector<StatedValue>& values) {
  for (std::size_t i = 0; i + 1 < values.size(); ++i) {
    StatedValue& a = values[i];
    StatedValue& b = values[i + 1];
    if (a.list || b.list) continue;
    const std::size_t gap = b.at - a.end;
    if (const std::size_t after = tolerance_start(tokens, a.end); after != 0 && after == b.at) {
      b.tolerance_of = i;
      if (a.bare() && b.dim) {
        a.dim = b.dim;
        a.si = tokens[a.at].number * (b.si / tokens[b.at].number);
      }
      continue;
    }
    // The first end borrows the unit written after the second.
    const bool dash = gap == 1 && range_dash(tokens[a.end]) && a.end == a.at + 1 && a.bare();
    // "4.5 to 6 m", "between 4 and 6 m"; "from 95 cm to 52 cm" is a change, not a range.
    const bool from = a.at > 0 && tokens[a.at - 1].lower == "from"sv;
    const bool between = a.at > 0 && tokens[a.at - 1].lower == "between"sv;
    const bool to = gap == 1 && a.bare() &&
                    ((tokens[a.end].lower == "to"sv && !from) || (tokens[a.end].lower == "and"sv && between));
    if (dash || to) {
      a.range_with = i + 1;
      b.range_with = i;
      if (a.bare() && b.dim && tokens[b.at].number != 0.0) {
        a.dim = b.dim;
        a.si = tokens[a.at].number * (b.si / tokens[b.at].number);
      }
      continue;
    }
    // "1.5 m or 1.2 m", "5 m (or maybe 6 m?)", "0.6 or possibly 0.65", "12 mm/h
    // (our figure) vs 18 mm/h": a bracket of words only marks the value before it.
    std::size_t k = a.end;
    if (k < b.at && tokens[k].text == "("sv) {
      std::size_t close = k + 1;
      while (close < b.at && tokens[close].kind == TokenKind::Word) ++close;
      if (close < b.at && tokens[close].text == ")"sv) k = close + 1;
    }
    const auto joins = [](const Token& t) { return t.lower == "or"sv || t.lower == "vs"sv || t.lower == "versus"sv; };
    while (k < b.at && (tokens[k].text == "("sv || tokens[k].text == ","sv || joins(tokens[k]) ||
                        tokens[k].lower == "maybe"sv || tokens[k].lower == "perhaps"sv ||
                        tokens[k].lower == "possibly"sv)) {
      ++k;
    }
    const bool offered = k == b.at && b.at > a.end &&
                         std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(a.end),
                                     tokens.begin() + static_cast<std::ptrdiff_t>(b.at), joins);
    // "6 m3 or 7.5 m3 per second": the first's unit said short, as the second's opens.
    const auto cut_short = [&] {
      const std::size_t own = a.end - a.at;
      if (own < 2 || b.end - b.at <= own) return false;
      for (std::size_t u = 1; u < own; ++u) {
        if (tokens[a.at + u].lower != tokens[b.at + u].lower) return false;
      }
      return true;
    };
    if (offered && (a.dim == b.dim || a.bare() || b.bare() || cut_short())) {
      a.alternative_to = i + 1;
      b.alternative_to = i;
      continue;
    }
    // "5 m (16.4 ft)", "14 m³/s (about 494 cfs)", "1.2 m (approx. 3.94 ft)"; "12 ft / 3.66 m".
    const bool same_dim = a.dim && b.dim && *a.dim == *b.dim;
    const bool bracketed = a.end < tokens.size() && tokens[a.end].text == "("sv && b.at > a.end && b.at <= a.end + 3 &&
                           b.end < tokens.size() && tokens[b.end].text == ")"sv;
    const bool slashed = gap == 1 && tokens[a.end].text == "/"sv && tokens[a.end].after_space && tokens[b.at].after_space &&
                         same_quantity(a.si, b.si, 0.01);
    // "0.2 % / 0.002": a percent and the fraction it is.
    const bool percent_twin = (a.percent && b.bare()) || (b.percent && a.bare());
    if ((same_dim && (bracketed || slashed)) || (percent_twin && slashed)) b.twin = i;
  }
}

}  // namespace

std::vector<StatedValue> stated_values(std::span<const Token> tokens) {
  std::vector<StatedValue> values = values_walked(tokens);
  mark_sentence_ends(tokens, values);
  share_list_units(tokens, values);
  relate_neighbours(tokens, values);
  return values;
}

}  // namespace qv
