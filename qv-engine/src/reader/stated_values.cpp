#include "qv/reader/stated_values.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "qv/question/matching.hpp"
#include "qv/question/search_words.hpp"
#include "qv/question/written_numbers.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/value_windows.hpp"
#include "qv/solver/units.hpp"

namespace qv {

// Literals as string views: a comparison tests the length first, with no strlen.
using namespace std::string_view_literals;

namespace {

constexpr std::string_view ARTICLES[] = {"the", "a", "an", "our", "their", "its", "this", "that"};

// "... at that point The tool shed is 10.2 m by 7.8 m.": a capitalised word
// that only opens a sentence opens one where no mark ended the last.
bool opens_sentence(const Token& t) {
  static constexpr std::string_view OPENERS[] = {"The", "This", "These", "There", "Our", "We", "It"};
  return t.after_space && is_one_of(t.text, OPENERS);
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

// "XX.X", "??", "#.##", "___": x's or one mark repeated, glued, which hold
// a number's place ("x" alone is a symbol or a times sign); where it ends, or `k`.
std::size_t mask_end(std::span<const Token> tokens, std::size_t k) {
  const auto mark = [](const std::string& t) { return t.find_first_not_of(t[0] == 'x' ? "x" : "?#_") == std::string::npos ? t[0] : 0; };
  const char kind = mark(tokens[k].lower);
  std::size_t end = k, count = 0;
  for (; kind != 0 && end < tokens.size() && (end == k || !tokens[end].after_space) &&
         (mark(tokens[end].lower) == kind || tokens[end].lower == "."sv);
       ++end) {
    count += mark(tokens[end].lower) == kind ? tokens[end].lower.size() : 0;
  }
  while (end > k && tokens[end - 1].lower == "."sv) --end;
  return count >= 2 ? end : k;
}

// "c = TBC kPa", "Q ?? m³/s", "Gs = XX.X", "side slopes ??:1", "the PI is
// at chainage (pending)", "phi NaN", "inf": a placeholder where a value
// stands, which states none; where it ends, or 0. A value stands where a
// symbol, a sign, a label's colon, a link or a table's cell puts one, or a
// unit or a ratio follows; "y2 = ??." at the end of its sentence asks.
std::size_t placeholder_end(std::span<const Token> tokens, std::size_t k, const ModelWords& words,
                            const std::vector<ProcedureWords>& capabilities) {
  const Token& t = tokens[k];
  const std::size_t n = tokens.size(), from = t.text == "("sv ? k + 1 : k;
  if (k == 0 || from >= n) return 0;
  const bool infinite = t.lower == "inf"sv || t.lower == "infinity"sv || (t.lower == "nan"sv && t.text != "nan"sv);
  if ((t.kind == TokenKind::Word && infinite) || t.text == "\u221e"sv) return k + 1;
  const std::size_t mask = mask_end(tokens, from);
  std::size_t end = mask;
  for (const std::string& phrase : words.placeholders) end = std::max(end, phrase_end(tokens, from, phrase));
  const bool asks = mask > from && tokens[from].text == "?"sv;
  const bool dash = end == from && tokens[from].text == "-"sv && tokens[from].after_space;
  end += dash ? 1 : 0;
  const bool bracket = from > k && end < n && tokens[end].text == ")"sv && !asks && !dash;
  if (end == from || (from > k && !bracket)) return 0;
  end += bracket ? 1 : 0;
  // "??:1", "?? horizontal to 1": the ratio it heads.
  const std::size_t side = end < n && (tokens[end].lower == "h"sv || tokens[end].lower == "horizontal"sv) ? end + 1 : end;
  const bool ratio = side + 1 < n && (tokens[side].text == ":"sv || tokens[side].lower == "to"sv) &&
                     tokens[side + 1].kind == TokenKind::Number;
  const bool unit = ratio || (end < n && (tokens[end].text == "%"sv || unit_after_number(tokens, end - 1)));
  const Token& before = tokens[k - 1];
  const bool stands = before.text == "="sv || before.text == ":"sv;
  const bool after_value = before.kind == TokenKind::Number || before.unit;
  const bool alone = end == n || tokens[end].after_line || closes_sentence(tokens[end]) || tokens[end].text == ","sv;
  // "Gs = ??;" goes on where "y2 = ??." asks; "3 m – S 0.001": a dash after a value parts it from the next.
  const bool goes_on = end < n && !tokens[end].after_line && tokens[end].text != "."sv && tokens[end].text != "!"sv;
  if (asks) return !after_value && ((unit && !stands) || (stands && goes_on)) ? end : 0;
  if (dash) return !after_value && (unit || (stands && alone)) ? end : 0;
  if (unit || stands || bracket || mask > from || t.in_table) return end;
  // "phi nan", "Ia ratio n/a", "the PI chainage is TBC", "moisture deficit
  // to be confirmed": said of a symbol or of what names an input; "the
  // survey is pending" is the story's, and "the unknown depth" asks.
  const Token& name = (before.lower == "is"sv || before.lower == "was"sv) && k >= 2 ? tokens[k - 2] : before;
  const bool input = std::any_of(capabilities.begin(), capabilities.end(), [&](const ProcedureWords& p) {
    return std::any_of(p.inputs.begin(), p.inputs.end(), [&](const WordSet& w) { return w.contains(name.word.normal); });
  });
  const bool named = name.kind == TokenKind::Word && !name.unit && (name.text.size() <= 3 || input);
  return named && tokens[from].lower != "unknown"sv ? end : 0;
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

// The values the tokens state, each with its unit, in order.
std::vector<StatedValue> values_walked(std::span<const Token> tokens, const ModelWords& words,
                                      const std::vector<ProcedureWords>& capabilities) {
  std::vector<StatedValue> values;
  std::size_t sentence = 0, outer = 0;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (k > 0 && (closes_sentence(tokens[k - 1]) || opens_sentence(t)) && !glued_dots(tokens, k)) sentence = k;
    // "(the office block next to it is 20 m by 12 m)": a bracket opened by an article says a sentence of its own.
    if (k > 0 && tokens[k - 1].text == "("sv && is_one_of(t.lower, ARTICLES)) outer = std::exchange(sentence, k);
    if (t.text == ")"sv && sentence > 0 && tokens[sentence - 1].text == "("sv) sentence = outer;
    // A placeholder or a number written in words: a value no reader reads.
    const std::size_t placeholder = placeholder_end(tokens, k, words, capabilities);
    if (const std::size_t end = placeholder > k ? placeholder : worded_number_end(tokens, k); end > k) {
      StatedValue v;
      v.at = k;
      v.end = end;
      v.sentence_from = sentence;
      v.unreadable = true;
      v.placeholder = placeholder > k;
      v.written = written_span(tokens, k, end);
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
    const bool feet_inches = !values.empty() && values.back().end == k && !values.back().unreadable &&
                             v.written.ends_with(" in") && values.back().written.ends_with(" ft");
    // "21..3 m", "1..5": one number written with two points, read as none.
    const bool two_points = glued_dots(tokens, k) && !values.empty() && values.back().at + 2 == k;
    if (feet_inches || two_points) {
      StatedValue& last = values.back();
      last.unreadable = true;
      last.written = feet_inches ? last.written + " " + v.written : last.written.substr(0, last.written.find(' ')) + "." + v.written;
      last.end = v.end;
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
    const bool bracket = v.sentence_from > 0 && tokens[v.sentence_from - 1].text == "("sv;
    if (!bracket && v.end >= walked_from && v.end <= walked_to) {
      v.sentence_to = walked_to;
      continue;
    }
    v.sentence_to = v.end;
    const auto ends = [&](std::size_t k) { return closes_sentence(tokens[k]) || opens_sentence(tokens[k]) || (bracket && tokens[k].text == ")"sv); };
    while (v.sentence_to < tokens.size() && !ends(v.sentence_to)) ++v.sentence_to;
    if (!bracket) walked_from = v.end, walked_to = v.sentence_to;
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

// What one value holds of its neighbour: a range's other end, another
// value offered beside it.
void relate_neighbours(std::span<const Token> tokens, std::vector<StatedValue>& values) {
  for (std::size_t i = 0; i + 1 < values.size(); ++i) {
    StatedValue& a = values[i];
    StatedValue& b = values[i + 1];
    if (a.list || b.list) continue;
    const std::size_t gap = b.at - a.end;
    // The first end borrows the unit written after the second.
    const bool dash = gap == 1 && tokens[a.end].text == "-"sv && a.end == a.at + 1 && a.bare();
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
    const bool offered = k == b.at && b.at > a.end && std::ranges::any_of(tokens.subspan(a.end, b.at - a.end), joins);
    // "6 m3 or 7.5 m3 per second": the first's unit said short, as the second's opens.
    const auto cut_short = [&] {
      const std::size_t own = a.end - a.at;
      const auto same = [](const Token& x, const Token& y) { return x.lower == y.lower; };
      return own >= 2 && b.end - b.at > own && std::equal(&tokens[a.at + 1], &tokens[a.end], &tokens[b.at + 1], same);
    };
    if (offered && (a.dim == b.dim || a.bare() || b.bare() || cut_short())) {
      a.alternative_to = i + 1;
      b.alternative_to = i;
    }
  }
}

// "Cd", "σ'c", "Q100", "b": a short name or one with a digit, a prime or a
// letter beyond ASCII names a quantity, no thing.
bool symbol_like(const Token& t) {
  return t.kind == TokenKind::Word && !t.unit && !is_stop_word(t.lower) &&
         (t.text.size() <= 2 || std::any_of(t.text.begin(), t.text.end(), [](char ch) {
            return (ch >= '0' && ch <= '9') || ch == '\'' || ch == '_' || static_cast<unsigned char>(ch) >= 0x80;
          }));
}

constexpr std::string_view ONE[] = {"one", "ones", "it"};
constexpr std::string_view IS[] = {"is", "was"};

// A word that may name a thing: no unit, link, measure, place or symbol.
bool noun(const Token& t, const ModelWords& words) {
  if (t.kind != TokenKind::Word || t.unit || symbol_like(t)) return false;
  if (is_one_of(t.lower, ONE)) return true;
  // "every 20 m", "the head available is 8 m", "the right figure is 1,858 g",
  // "another 30 years": no thing is named.
  static constexpr std::string_view NAMING_NONE[] = {"every", "much", "many", "more", "less", "total", "other", "another",
                                                     "net", "figure", "value", "number", "reading", "result", "estimate",
                                                     "again", "also", "still", "now", "then", "here", "there", "only", "just"};
  if (is_one_of(t.lower, NAMING_NONE) || t.lower.ends_with("able") || t.lower.ends_with("ible")) return false;
  return !is_stop_word(t.word.normal) && !number_word(t) && !names_measure(t, words) &&
         !ModelWords::holds(words.linking_words, t.lower) && !ModelWords::holds(words.place_words, t.lower);
}

// What stands between a thing and the value said of it: "the pool is 35 m",
// "a head of 0.25 m", "b = 3 m", "a channel carrying 12 m³/s".
bool link(const Token& t, const ModelWords& words) {
  static constexpr std::string_view LINKS[] = {"is", "was", "are", "were", "be", "of", "=", ":", "measures",
                                               "equals", "stands", "runs", "~", "\u2248", "roughly", "around"};
  // "remeasured as", "carries": a verb's form that links, as the model's linking words do.
  const bool verb = t.kind == TokenKind::Word && !t.unit && (t.lower.ends_with("ed") || t.lower == "as");
  return is_one_of(t.lower, LINKS) || verb ||
         (t.lower != "at" && (ModelWords::holds(words.linking_words, t.lower) ||
                              ModelWords::holds(words.linking_words, t.word.normal)));
}

bool opens_clause(const Token& t) {
  static constexpr std::string_view MARKS[] = {".", ",", ";", ":", "(", ")", "?", "!", "and", "but", "with", "while"};
  return is_one_of(t.lower, MARKS);
}

// The noun of the phrase that ends at `end`, back to where its clause
// opens; a value said "at" on the way is the place of value `i`.
std::size_t phrase_head(std::span<const Token> tokens, const ModelWords& words, std::vector<StatedValue>& values,
                        std::size_t i, std::size_t end) {
  std::size_t head = StatedValue::NONE;
  // The phrase ends right before: "How much settlement after 2 years" names none;
  // nor does a verb after its subject ("the tank puts 135 kPa").
  const Token& last = tokens[end - 1];
  if (last.kind == TokenKind::Word && !last.unit && !noun(last, words) && !names_measure(last, words)) return head;
  if (end > 1 && last.lower.ends_with('s') && noun(tokens[end - 2], words)) return head;
  for (std::size_t k = end; k-- > 0;) {
    const Token& t = tokens[k];
    if (t.after_line && k + 1 < end) break;
    if (t.kind == TokenKind::Number || t.unit) {
      // "the drawdown at 15 m is 2.4 m", "at 60 m the drawdown is 0.9 m".
      const auto j = std::find_if(values.begin(), values.end(), [&](const StatedValue& w) { return w.at <= k && k < w.end; });
      if (j == values.end() || j->at == 0 || tokens[j->at - 1].lower != "at" || values[i].pair != StatedValue::NONE) break;
      const std::size_t p = static_cast<std::size_t>(j - values.begin());
      values[i].pair = p;
      values[p].pair = i;
      values[p].place = true;
      k = j->at - 1;
      if (head != StatedValue::NONE) break;
      continue;
    }
    if (opens_clause(t) || (k + 1 < end && opens_sentence(tokens[k + 1]))) break;
    // "the blorpet across the road", "K of the sand": the noun before the
    // phrase that places or qualifies it heads it.
    static constexpr std::string_view PLACING[] = {"of", "in", "on", "at", "across", "behind", "near", "by", "under",
                                                   "over", "beside", "next", "along", "from"};
    if (is_one_of(t.lower, PLACING)) {
      head = StatedValue::NONE;
      continue;
    }
    if (head == StatedValue::NONE && noun(t, words)) head = k;
  }
  return head;
}

// "the existing 4.5 m one with a 6 m wide channel": the noun "one" or "it"
// stands for, of the nearest value of its sentence said of a noun, with its measure.
void resolve_one(std::span<const Token> tokens, std::vector<StatedValue>& values, std::size_t i) {
  StatedValue& v = values[i];
  const bool it = tokens[v.thing].lower == "it";
  std::size_t best = StatedValue::NONE;
  for (std::size_t j = 0; j < values.size(); ++j) {
    const StatedValue& w = values[j];
    if (j == i || w.thing == StatedValue::NONE || is_one_of(tokens[w.thing].lower, ONE) || w.sentence_from != v.sentence_from) continue;
    if (it && j > i) continue;
    const auto gap = [&](std::size_t k) { return k > i ? k - i : i - k; };
    if (best == StatedValue::NONE || gap(j) < gap(best)) best = j;
  }
  if (best == StatedValue::NONE) return;
  v.thing = values[best].thing;
  if (v.measure == StatedValue::NONE) v.measure = values[best].measure;
}

// Value v's symbol, before it or, for a bare value, after it ("0.6 Cd");
// `before` is set to where the words linking it back begin.
std::size_t symbol_of(std::span<const Token> tokens, const ModelWords& words, const StatedValue& v,
                      std::size_t& before) {
  before = v.at;
  if (v.bare() && v.end < tokens.size() && symbol_like(tokens[v.end]) && !tokens[v.end].after_line) return v.end;
  // "the tool shed is 10.2 m": a noun spelt like a verb's form is the subject of its "is".
  const auto subject = [&](std::size_t k) { return tokens[k].lower.ends_with("ed") && is_one_of(tokens[k + 1].lower, IS); };
  while (before > 0 && link(tokens[before - 1], words) && !subject(before - 1) && !tokens[before].after_line) --before;
  // "Depth at toe [m]: 0.35": the unit a heading gives in brackets links too.
  if (before > 2 && before < v.at && tokens[before - 1].text == "]" && tokens[before - 2].unit && tokens[before - 3].text == "[") {
    before -= 3;
  }
  // "Qtot = 150 L/s": a name right before "=" is a symbol however it is written.
  const bool sign = before < v.at && (tokens[before].text == "=" || tokens[before].text == ":" || tokens[before].lower == "~");
  const bool named = before > 0 && (symbol_like(tokens[before - 1]) || (before < v.at && tokens[before].text == "="));
  return named && (before == v.at || sign) ? before - 1 : StatedValue::NONE;
}

// After value v: its measure, then the thing it is said of ("a 6 m wide
// channel", "2 m of sand", "850 m of 600 mm pipe").
void mark_after(std::span<const Token> tokens, const ModelWords& words, StatedValue& v) {
  const std::size_t n = tokens.size();
  std::size_t k = v.end;
  // "2.5 m wide", "a 12 m diameter tank"; not "bottom 2.5 m depth 1.2 m",
  // where the noun names the next value.
  const bool names_next = k + 1 < n && (tokens[k + 1].kind == TokenKind::Number || tokens[k + 1].text == "=" ||
                                        tokens[k + 1].text == ":");
  if (k < n && !tokens[k].after_line && names_measure(tokens[k], words) && !names_next) v.measure = k++;
  const bool of = k + 1 < n && tokens[k].lower == "of" && !tokens[k].after_line;
  if (of) {
    ++k;
    while (k < n && (tokens[k].lower == "a" || tokens[k].lower == "an" || tokens[k].lower == "the" ||
                     tokens[k].kind == TokenKind::Number || tokens[k].unit || names_measure(tokens[k], words))) {
      ++k;
    }
  }
  // Only where the value opens its phrase ("the 2 m high fence", "with 0.5
  // m freeboard"), is measured or of something: no verb after a subject.
  static constexpr std::string_view OPENERS[] = {"the", "a", "an", "this", "that", "its", "our", "their", "with", "existing"};
  const bool opens = (v.at > 0 && is_one_of(tokens[v.at - 1].lower, OPENERS)) || (v.at > 1 && is_one_of(tokens[v.at - 2].lower, OPENERS));
  const bool attributive = opens || of;
  // "a 12 m diameter oil tank puts 135 kPa": the phrase ends before its verb.
  const auto verb = [](const Token& t) { return t.lower.ends_with('s') || t.lower.ends_with("ing") || t.lower.ends_with("ed"); };
  // "of soft normally consolidated clay": the last noun of its phrase.
  const auto qualifier = [&](const Token& t) { return of && (t.lower.ends_with("ly") || t.lower.ends_with("ed")); };
  for (std::size_t run = 0; attributive && k < n && run < 4 && !tokens[k].after_line &&
                            (noun(tokens[k], words) || qualifier(tokens[k])) && !(run > 0 && !of && verb(tokens[k]));
       ++k, ++run) {
    if (!qualifier(tokens[k])) v.thing = k;
    if (is_one_of(tokens[k].lower, ONE)) break;
  }
}

// Before value v, from where its linking words begin: its measure, and the
// noun of the phrase the clause says it of ("the upstream pool is 35 m long").
void mark_before(std::span<const Token> tokens, const ModelWords& words, std::vector<StatedValue>& values,
                 std::size_t i, std::size_t before) {
  StatedValue& v = values[i];
  std::size_t k = before;
  static constexpr std::string_view COPULAS[] = {"is", "was", "are", "were", "of", "=", ":", "~"};
  const bool copulas = std::all_of(tokens.begin() + static_cast<std::ptrdiff_t>(k), tokens.begin() + static_cast<std::ptrdiff_t>(v.at),
                                   [](const Token& t) { return is_one_of(t.lower, COPULAS) || t.text == "[" || t.text == "]" || t.unit; });
  const bool measure_before = k > 0 && copulas && names_measure(tokens[k - 1], words) && !tokens[k - 1].after_line &&
                              !(k > 1 && (tokens[k - 2].unit || tokens[k - 2].kind == TokenKind::Number));
  if (measure_before) {
    if (v.measure == StatedValue::NONE) v.measure = k - 1;
    --k;
    while (k > 0 && (tokens[k - 1].lower == "of" || tokens[k - 1].lower == "the")) --k;
  }
  // Its clause's noun where a link says the value of it ("the pool is 35 m
  // long") or the noun stands right before it ("crest 2.5 m wide"); after a
  // verb ("the culvert flows 0.45 m deep") its subject is not told.
  const bool linked = k < v.at && !tokens[k].lower.ends_with("ing") && !tokens[k].lower.ends_with("ed");
  if (v.thing == StatedValue::NONE && k > 0 && (linked || k == v.at || k < before)) {
    v.thing = phrase_head(tokens, words, values, i, k);
    v.apposed = v.thing + 1 == v.at;
  }
}

void mark_thing(std::span<const Token> tokens, const ModelWords& words, std::vector<StatedValue>& values, std::size_t i) {
  StatedValue& v = values[i];
  std::size_t before = v.at;
  v.symbol = symbol_of(tokens, words, v, before);
  if (v.symbol != StatedValue::NONE) return;
  mark_after(tokens, words, v);
  mark_before(tokens, words, values, i, before);
  // "10.2 m by 7.8 m": the second side is of the first's thing.
  if (i > 0 && values[i - 1].end + 1 == v.at &&
      (tokens[v.at - 1].lower == "by" || tokens[v.at - 1].lower == "x" || tokens[v.at - 1].text == "*")) {
    v.thing = values[i - 1].thing;
    v.apposed = values[i - 1].apposed;
  }
}

}  // namespace

bool same_quantity(double a, double b, double rounding) {
  return std::isfinite(a) && std::isfinite(b) &&
         std::abs(a - b) <= rounding * std::max({std::abs(a), std::abs(b), 1e-300});
}

std::span<const Token> sentence_tokens(std::span<const Token> tokens, const StatedValue& v) {
  return tokens.subspan(v.sentence_from, std::min(v.sentence_to, tokens.size()) - v.sentence_from);
}

void mark_things(std::span<const Token> tokens, const ModelWords& words, std::vector<StatedValue>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!values[i].list) mark_thing(tokens, words, values, i);
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    StatedValue& v = values[i];
    if (v.thing != StatedValue::NONE && is_one_of(tokens[v.thing].lower, ONE)) resolve_one(tokens, values, i);
  }
}

std::vector<StatedValue> stated_values(std::span<const Token> tokens, const ModelWords& words,
                                       const std::vector<ProcedureWords>& capabilities) {
  std::vector<StatedValue> values = values_walked(tokens, words, capabilities);
  mark_sentence_ends(tokens, values);
  share_list_units(tokens, values);
  relate_neighbours(tokens, values);
  return values;
}

}  // namespace qv
