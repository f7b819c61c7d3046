#include "stated_numbers.hpp"

#include <algorithm>
#include <cmath>

#include "question/text_chars.hpp"
#include "qv/reader/label_numbers.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/stations.hpp"

namespace qv {

namespace {

// Units of other systems that people write, which the unit table lacks
// and the model's words refuse by name; "12 in" is inches unless a phrase
// goes on after the preposition.
bool refused_unit(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  const Token& t = tokens[at];
  if (ModelWords::holds(words.refused_units, t.lower)) return true;
  for (const AmbiguousUnit& unit : words.ambiguous_units) {
    if (t.lower != unit.name) continue;
    if (at > 0 && asked_ratio(tokens, at - 1)) return false;
    if (at + 1 >= tokens.size()) return true;
    const Token& next = tokens[at + 1];
    if (next.kind == TokenKind::Punct) return next.text != "(" && next.text != "[";
    if (next.kind != TokenKind::Word) return false;
    return ModelWords::holds(unit.before, next.lower);
  }
  return false;
}

// A word right after a number that no capability uses and that is no unit
// the table knows, written as a unit is ("10 furlongs/s", "3ft"): the
// number's unit, which no input can take; "use 7 here" is none.
std::string unknown_unit_after(std::span<const Token> tokens, std::size_t at, const CapabilityIndex& index,
                               const ModelWords& words) {
  if (at + 1 >= tokens.size()) return {};
  const Token& t = tokens[at + 1];
  // Parts per thousand, which the unit table lacks.
  if (t.text == "\u2030" || t.text == "\u2031") return t.text;
  if (t.lower == "per" && at + 2 < tokens.size() && (tokens[at + 2].lower == "mille" || tokens[at + 2].lower == "mil")) {
    return "per " + tokens[at + 2].lower;
  }
  if (t.kind != TokenKind::Word || t.unit) return {};
  const std::string& word = t.word.normal;
  if (!refused_unit(tokens, at + 1, words) &&
      (is_stop_word(word) || index.idf.contains(word) || index.symbols.contains(t.lower) ||
       words.measured_noun(word) != word)) {
    return {};
  }
  std::string text = t.text;
  for (std::size_t i = at + 2; i < tokens.size() && !tokens[i].after_space; ++i) {
    const Token& next = tokens[i];
    const bool joins = next.kind == TokenKind::Word || next.text == "/" || next.text == "^" || next.text == "*" ||
                       (next.kind == TokenKind::Number && tokens[i - 1].text == "^");
    if (!joins) break;
    text += next.text;
  }
  const bool unit_shaped =
      !t.after_space || text.find_first_of("/^*") != std::string::npos || refused_unit(tokens, at + 1, words);
  return unit_shaped ? text : std::string();
}

// A word or sign that joins the two ends of a range: "2-3 m", "5 to 8 m^3/s".
bool range_joint(const Token& t) { return t.text == "-" || t.lower == "to" || t.lower == "or"; }

// The unit the number at i shares with the number after it when the two are
// the ends of a range written with the unit once ("between 5 and 8 m^3/s").
std::optional<UnitReading> range_unit(std::span<const Token> tokens, std::size_t i) {
  const std::size_t n = tokens.size();
  if (i + 2 >= n || tokens[i + 2].kind != TokenKind::Number) return std::nullopt;
  const Token& joint = tokens[i + 1];
  const bool between = joint.lower == "and" && i > 0 && tokens[i - 1].lower == "between";
  if (!range_joint(joint) && !between) return std::nullopt;
  // "2 -3" is a number and a negative one.
  if (joint.text == "-" && joint.after_space != tokens[i + 2].after_space) return std::nullopt;
  std::optional<UnitReading> unit = stated_unit(tokens, i + 2);
  if (!unit || (i + 3 < n && tokens[i + 3].text == "%")) return std::nullopt;
  unit->count = 0;
  return unit;
}

// "a raft 6 x 10 m": the sides of an area with the unit written once, for a
// capability that takes one width and one length. Elsewhere ("2 x 300 mm
// pipes") the first number counts and borrows nothing.
std::optional<UnitReading> side_unit(std::span<const Token> tokens, std::size_t i, const ModelWords& words,
                                     const ProcedureSpec& procedure) {
  const std::size_t n = tokens.size();
  if (i + 2 >= n || tokens[i + 2].kind != TokenKind::Number || words.area_sides.size() != 2) return std::nullopt;
  const Token& joint = tokens[i + 1];
  if (joint.lower != "x" && joint.lower != "by" && joint.text != "*") return std::nullopt;
  std::size_t widths = 0;
  std::size_t lengths = 0;
  for (const InputSpec& input : procedure.inputs) {
    const WordSet own = input_words(input);
    const bool w = own.contains(words.area_sides[0]);
    const bool l = own.contains(words.area_sides[1]);
    widths += w && !l ? 1 : 0;
    lengths += l && !w ? 1 : 0;
  }
  if (widths != 1 || lengths != 1) return std::nullopt;
  std::optional<UnitReading> unit = stated_unit(tokens, i + 2);
  const auto metre = parse_unit("m");
  if (!unit || !metre || !(unit->parsed.dim == metre.value().dim)) return std::nullopt;
  unit->count = 0;
  return unit;
}

// "7 years of annual maxima", "over 12 years": the years of a record count its values.
bool record_years(std::span<const Token> tokens, std::size_t i) {
  const std::size_t n = tokens.size();
  const std::optional<UnitReading> unit = stated_unit(tokens, i);
  if (!unit || unit->unit_text != "yr") return false;
  const std::size_t next = i + 1 + unit->count;
  const bool of = next < n && tokens[next].lower == "of";
  const bool over =
      i > 0 && (tokens[i - 1].lower == "over" || tokens[i - 1].lower == "past" || tokens[i - 1].lower == "last");
  return of || over;
}

// "these 10 annual maxima: ..." counts a list the question states.
bool counts_a_list(std::span<const Token> tokens, std::size_t i, const std::vector<std::size_t>& list_sizes) {
  const Token& t = tokens[i];
  if (i + 1 >= tokens.size() || tokens[i + 1].kind != TokenKind::Word || !is_whole(t.number)) return false;
  if (tokens[i + 1].unit && !record_years(tokens, i)) return false;
  if (t.number < 2.0 || t.number > 1e6) return false;
  return std::find(list_sizes.begin(), list_sizes.end(), static_cast<std::size_t>(t.number)) != list_sizes.end();
}

// "n .025 s .0008": a unit word that an input's symbol spells, with a value
// right after it, names that value.
bool symbol_not_unit(std::span<const Token> tokens, std::size_t i, const UnitReading& unit,
                     const ProcedureSpec& procedure) {
  const std::size_t after = i + 1 + unit.count;
  if (unit.count != 1 || after >= tokens.size() || tokens[after].kind != TokenKind::Number) return false;
  const Token& word = tokens[i + 1];
  return word.kind == TokenKind::Word &&
         std::any_of(procedure.inputs.begin(), procedure.inputs.end(),
                     [&](const InputSpec& input) { return lower_text(input.symbol) == word.lower; });
}

// "1.8 m at section 1", "the depth at section 2 is 2.8 m": the number a
// labelling noun gives the place the value is said for, in its clause.
std::size_t place_label_index(std::span<const Token> tokens, std::size_t i, std::size_t extra,
                              const ModelWords& words) {
  const std::size_t n = tokens.size();
  const auto label_at = [&](std::size_t k) -> std::size_t {
    if (k == 0 || k >= n || tokens[k].kind != TokenKind::Number || tokens[k].unit) return 0;
    const Token& noun = tokens[k - 1];
    const double v = tokens[k].number;
    const bool small_whole = v >= 1.0 && v <= 9.0 && v == std::floor(v) && tokens[k].text.size() == 1;
    const bool unitless = k + 1 >= n || !(tokens[k + 1].unit || tokens[k + 1].text == "%");
    return noun.kind == TokenKind::Word && !noun.unit && ModelWords::holds(words.label_nouns, noun.word.normal) &&
                   small_whole && unitless
               ? static_cast<std::size_t>(v)
               : 0;
  };
  const std::size_t after = i + extra + 1;
  // "1.8 m at section 1", "2.6 m (section 1, upstream)".
  if (after + 2 < n && (tokens[after].lower == "at" || tokens[after].lower == "in" || tokens[after].lower == "for" ||
                        tokens[after].text == "(")) {
    if (const std::size_t label = label_at(after + 2)) return label;
  }
  const auto stops = [](const Token& t) {
    return t.kind == TokenKind::Punct && std::string_view(",;.?!:()").find(t.text) != std::string_view::npos;
  };
  // "in the second canal 11 m": an ordinal up to "fifth" before the noun numbers the place.
  // "and in the second 9 m": the noun said once for both.
  const auto ordinal_at = [&](std::size_t k) -> std::size_t {
    const bool elided = k + 1 == i && k > 0 && tokens[k - 1].lower == "the";
    if (tokens[k].kind != TokenKind::Word || k + 1 > i ||
        (!elided && (k + 1 == i || tokens[k + 1].kind != TokenKind::Word || tokens[k + 1].unit ||
                     is_stop_word(tokens[k + 1].lower)))) {
      return 0;
    }
    const std::size_t place = ordinal_word(tokens[k].lower);
    return place <= 5 ? place : 0;
  };
  for (std::size_t k = i, counted = 0; k-- > 1 && counted < 6; ++counted) {
    if (stops(tokens[k])) break;
    if (const std::size_t ordinal = ordinal_at(k)) return ordinal;
    if (tokens[k].kind != TokenKind::Number) continue;
    return label_at(k);
  }
  return 0;
}

StatedNumber stated_number(std::span<const Token> tokens, std::size_t i, const CapabilityIndex& index,
                           const ModelWords& words, const ProcedureSpec& procedure) {
  const std::size_t n = tokens.size();
  StatedNumber number;
  number.token = i;
  number.value = tokens[i].number;
  number.unit = stated_unit(tokens, i);
  if (number.unit && symbol_not_unit(tokens, i, *number.unit, procedure)) number.unit.reset();
  number.percent = (i + 1 < n && tokens[i + 1].text == "%") || (number.unit && number.unit->unit_text == "%");
  number.unsure = !std::isfinite(tokens[i].number);
  if (!number.unit && !number.percent) {
    number.unknown_unit = unknown_unit_after(tokens, i, index, words);
    // "0.67phi": a word of the question glued to the number; "12x20" is a
    // times sign between two.
    const bool times = i + 2 < n && tokens[i + 1].lower == "x" && tokens[i + 2].kind == TokenKind::Number &&
                       !tokens[i + 2].after_space;
    const bool glued = i + 1 < n && tokens[i + 1].kind == TokenKind::Word && !tokens[i + 1].after_space && !times;
    if (glued && number.unknown_unit.empty()) number.unsure = true;
    if (!number.unsure) {
      number.unit = range_unit(tokens, i);
      number.dash_range = number.unit && tokens[i + 1].text == "-";
      if (!number.unit) number.unit = side_unit(tokens, i, words, procedure);
      number.borrowed = number.unit.has_value();
    }
  }
  number.window = window_words(tokens, n, i, number.extra(), words);
  const Window label = label_words(tokens, i, number.extra(), words, &number.label_index);
  number.window.insert(number.window.end(), label.begin(), label.end());
  if (number.label_index == 0 && number.unit) number.label_index = place_label_index(tokens, i, number.extra(), words);
  return number;
}

// "Sta 45+00, elevation 812.40 ft": a station counted in hundreds is in feet
// where the question writes more of its lengths in feet than in metres.
bool lengths_in_feet(std::span<const Token> tokens) {
  const ParsedUnit metre = parse_unit("m").value();
  std::size_t feet = 0;
  std::size_t others = 0;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    if (tokens[k].kind != TokenKind::Number) continue;
    const std::optional<UnitReading> unit = stated_unit(tokens, k);
    if (!unit || !(unit->parsed.dim == metre.dim)) continue;
    ++(unit->parsed.factor == 0.3048 ? feet : others);
  }
  return feet > others;
}

// "PVI at chainage 1+000": the station and the unit after it, in metres
// when none is written (in feet for a station in hundreds among feet).
StatedNumber stated_station(std::span<const Token> tokens, std::size_t i, std::size_t end, const ModelWords& words) {
  StatedNumber number;
  number.token = i;
  for (std::size_t k = i; k < end; ++k) number.station += tokens[k].text;
  std::optional<UnitReading> unit = unit_after_number(tokens, end - 1);
  const std::string& within = tokens[end - 1].text;
  if (!unit && within.substr(0, within.find('.')).size() == 2 && lengths_in_feet(tokens)) {
    unit = UnitReading{"ft", 0, parse_unit("ft").value()};
  }
  const auto read = read_station_view(InputValue::text(number.station), unit ? unit->unit_text : "m");
  number.value = read ? read->first : 0.0;
  if (unit) number.station += " " + unit->unit_text;
  if (!unit) unit = UnitReading{"m", 0, parse_unit("m").value()};
  unit->count += end - 1 - i;
  number.unit = std::move(unit);
  number.window = window_words(tokens, tokens.size(), i, number.extra(), words);
  return number;
}

// "PVI at chainage 520.00": a plain number right after the word a station
// input's meaning starts with (or one read as it, "ch") is a station in metres.
template <typename Names>
bool after_word_naming(std::span<const Token> tokens, std::size_t i, Names names) {
  if (i == 0 || tokens[i - 1].kind != TokenKind::Word || !std::isfinite(tokens[i].number)) return false;
  if (stated_unit(tokens, i) || (i + 1 < tokens.size() && tokens[i + 1].text == "%")) return false;
  const Token& word = tokens[i - 1];
  return names(word.lower) || std::any_of(word.also.begin(), word.also.end(), names);
}

bool after_station_word(std::span<const Token> tokens, std::size_t i) {
  return after_word_naming(tokens, i, [](const std::string& w) { return names_station(w + " "); });
}

// "RL 84.600", "level 86.45": likewise an elevation, where an input is one.
constexpr std::string_view ELEVATION = "elevation";

bool takes_elevation(const ReadingState& state) {
  return std::any_of(state.procedure.inputs.begin(), state.procedure.inputs.end(), [&](const InputSpec& input) {
    return input.meaning.starts_with(std::string(ELEVATION) + " ") && !state.inputs.contains(input.symbol);
  });
}

bool after_elevation_word(std::span<const Token> tokens, std::size_t i) {
  return after_word_naming(tokens, i, [](const std::string& w) { return w == ELEVATION; });
}

// "PVI 1+450.000 @ 86.420": a bare number at a station is the level there.
bool level_at_station(std::span<const Token> tokens, std::size_t i) {
  if (i < 4 || tokens[i - 1].text != "@" || !std::isfinite(tokens[i].number) || stated_unit(tokens, i) ||
      (i + 1 < tokens.size() && tokens[i + 1].text == "%")) {
    return false;
  }
  return station_end(tokens, i - 4) == i - 1;
}

StatedNumber plain_length(std::span<const Token> tokens, std::size_t i, const ModelWords& words, bool station) {
  StatedNumber number;
  number.token = i;
  number.value = tokens[i].number;
  if (station) number.station = tokens[i].text + " m";
  number.unit = UnitReading{"m", 0, parse_unit("m").value()};
  number.window = window_words(tokens, tokens.size(), i, number.extra(), words);
  return number;
}

}  // namespace

void collect_stated_numbers(NumberReading& s) {
  const std::span<const Token> tokens = s.tokens();
  const ReadingState& state = s.reading;
  std::vector<std::size_t> list_sizes;
  for (const auto& [symbol, value] : state.inputs) {
    if (value.is_json() && value.as_json().is_array()) list_sizes.push_back(value.as_json().items().size());
  }
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Number || state.claimed[i] || tokens[i].unit) continue;
    if (i > 0 && tokens[i - 1].text == "^") continue;
    // "at ch 1+284.60": a station, though "ch 1" alone may label.
    if (const std::size_t end = takes_station(state) ? station_end(tokens, i) : 0; end != 0) {
      s.numbers.push_back(stated_station(tokens, i, end, s.words()));
      i = end - 1;
      continue;
    }
    if (label_number(tokens, i) || counts_a_list(tokens, i, list_sizes)) continue;
    if (takes_station(state) && after_station_word(tokens, i)) {
      s.numbers.push_back(plain_length(tokens, i, s.words(), true));
      continue;
    }
    if (takes_elevation(state) && (after_elevation_word(tokens, i) || level_at_station(tokens, i))) {
      StatedNumber level = plain_length(tokens, i, s.words(), false);
      if (level.window.empty()) level.window.push_back({std::string(ELEVATION), 1.0f});
      s.numbers.push_back(std::move(level));
      continue;
    }
    s.numbers.push_back(stated_number(tokens, i, s.index(), s.words(), s.procedure()));
  }
}

void refuse_split_numbers(NumberReading& s) {
  const std::span<const Token> tokens = s.tokens();
  for (std::size_t r = 0; r + 1 < s.numbers.size(); ++r) {
    StatedNumber& a = s.numbers[r];
    StatedNumber& b = s.numbers[r + 1];
    const std::size_t end = a.token + 1 + a.extra();
    if (b.token != end || !tokens[b.token].after_space || a.unsure || b.unsure || !a.unknown_unit.empty()) continue;
    const bool parts = !a.unit && !a.percent;
    const bool one_kind = a.unit && b.unit && !a.percent && !b.percent && !a.borrowed &&
                          a.unit->parsed.dim == b.unit->parsed.dim;
    if (!parts && !one_kind) continue;
    a.unsure = b.unsure = true;
    b.split_tail = true;
    a.split = written_span(tokens, a.token, b.token + 1 + b.extra());
  }
}

}  // namespace qv
