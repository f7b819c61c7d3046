#include "qv/reader/stated_lists.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>

#include "question/text_chars.hpp"
#include "qv/base/number_text.hpp"
#include "qv/question/capability_words.hpp"
#include "qv/question/matching.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/stated_ratios.hpp"
#include "qv/reader/symbol_values.hpp"
#include "qv/reader/value_windows.hpp"
#include "qv/solver/units.hpp"

namespace qv {

namespace {

constexpr std::size_t RUN_LIMIT = 2000;

bool fits(const InputSpec& input, const Json& value) {
  const std::size_t depth = list_depth(value);
  if (input.type == "vector") return depth == 1;
  return (input.type == "edges" || input.type == "matrix") && depth == 2;
}

// A list entry as the solver takes it: one too large for a double keeps the
// text it was written as, so the refusal names "1e999" rather than None.
Json json_of(const Token& t, double x) { return std::isfinite(x) ? Json::number(float_repr(x)) : Json::number(t.text); }

struct Run {
  std::vector<std::size_t> items;
  std::vector<std::pair<std::size_t, std::size_t>> labels;  // a column's row labels, as token spans
  std::optional<UnitReading> unit;
  std::size_t tail = 0;
};

// The run of numbers from j joined by commas and at most one "and"; each
// number may carry the unit of all ("500 m, 700 m and 900 m"), or the last
// alone carries it ("300, 250 and 200 mm"). Units that differ end the run.
Run number_run(std::span<const Token> tokens, const std::vector<bool>& claimed, std::size_t j) {
  const std::size_t n = tokens.size();
  Run run;
  std::vector<std::optional<UnitReading>> units;
  char separator = 0;  // ',', ';' or ' ' once the list has one
  std::size_t last = j;
  bool after_and = false;  // the number after "and" ends the run
  while (true) {
    run.items.push_back(last);
    units.push_back(stated_unit(tokens, last));
    if (after_and || run.items.size() >= RUN_LIMIT) break;
    std::size_t k = last + 1 + (units.back() ? units.back()->count : 0);
    bool stepped = false;
    // "1,240; 985; 1,610": semicolons part a list as commas do, one kind a list.
    if (k < n && (tokens[k].text == "," || tokens[k].text == ";") &&
        (separator == 0 || separator == tokens[k].text[0])) {
      separator = tokens[k].text[0];
      ++k;
      stepped = true;
    }
    // "obs 12.1 18.4 25.0": numbers with blanks alone between them, one
    // kind of list as commas make another; a unit ends such a list.
    if (!stepped && k < n && k == last + 1 && tokens[k].kind == TokenKind::Number && tokens[k].after_space &&
        (separator == 0 || separator == ' ')) {
      separator = ' ';
      stepped = true;
    }
    // "excess 2.0 then 1.5 cm": "then" ends a list as "and" does.
    if (k < n && (tokens[k].lower == "and" || tokens[k].lower == "then") && separator != ';') {
      ++k;
      // "2.0 cm and then 1.0 cm": one joint.
      if (tokens[k - 1].lower == "and" && k < n && tokens[k].lower == "then") ++k;
      stepped = true;
      after_and = true;
      // The number after "and" opens the next run when a comma and a number
      // follow it ("1, 2 and 3, 4").
      if (k + 2 < n && tokens[k + 1].text == "," && tokens[k + 2].kind == TokenKind::Number) break;
    }
    if (!stepped || k >= n || tokens[k].kind != TokenKind::Number || claimed[k]) break;
    last = k;
  }
  // Every number with the same unit, or the last one alone with a unit.
  const auto same = [](const std::optional<UnitReading>& a, const std::optional<UnitReading>& b) {
    return a && b && a->unit_text == b->unit_text;
  };
  const bool all = std::all_of(units.begin(), units.end(), [&](const auto& unit) { return same(unit, units.front()); });
  const bool none_before_last = std::none_of(units.begin(), units.end() - 1, [](const auto& unit) { return unit.has_value(); });
  if (all || none_before_last) {
    run.unit = units.back();
    run.tail = units.back() ? units.back()->count : 0;
    return run;
  }
  // Cut the run before the first number whose unit breaks the pattern.
  std::size_t keep = 1;
  while (keep < units.size() && !units[keep - 1] && !units[keep]) ++keep;
  run.items.resize(keep);
  run.unit.reset();
  run.tail = 0;
  return run;
}

// The label that starts a row of a column, and the token after it: a leg
// or point ("AB") or a chainage ("0+020", "Ch 0+020"), written without blanks.
std::optional<std::pair<std::size_t, std::string>> row_label(std::span<const Token> tokens, std::size_t j) {
  if (!tokens[j].after_line) return std::nullopt;
  // "Ch 0+100": the word a station is said with opens the label.
  const auto says_station = [](const Token& t) {
    return t.kind == TokenKind::Word &&
           (names_station(t.lower + " ") ||
            std::any_of(t.also.begin(), t.also.end(), [](const std::string& w) { return names_station(w + " "); }));
  };
  const bool station_word = says_station(tokens[j]) && j + 1 < tokens.size() && tokens[j + 1].after_space &&
                            !tokens[j + 1].after_line && tokens[j + 1].kind == TokenKind::Number;
  if (station_word) ++j;
  std::string text = tokens[j].text;
  std::size_t end = j + 1;
  while (end < tokens.size() && !tokens[end].after_space && !tokens[end].after_line && tokens[end].text != ":" &&
         text.size() < 12) {
    text += tokens[end].text;
    ++end;
  }
  const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  // "AB", or "A-B" with a dash between the two points.
  const bool dashed = text.size() == 3 && text[1] == '-' && upper(text[0]) && upper(text[2]);
  const bool leg = !station_word && (dashed || (text.size() <= 3 && std::all_of(text.begin(), text.end(), upper)));
  const std::size_t plus = text.find('+');
  const bool chainage = plus != std::string::npos && plus > 0 && text.size() - plus == 4 &&
                        digits_only(text.substr(0, plus)) && digits_only(text.substr(plus + 1));
  if ((!leg && !chainage) || (station_word && !chainage)) return std::nullopt;
  return std::make_pair(end, std::move(text));
}

// "Lengths (m):" then "AB 226.11" a line: a column of values under a
// heading, each row a short upper-case label, an optional colon and one
// number that ends its line, all rows in one unit or none. Three rows or
// more, labels all different; a row of any other shape ends the column.
Run labelled_column(std::span<const Token> tokens, const std::vector<bool>& claimed, std::size_t j) {
  const std::size_t n = tokens.size();
  Run column;
  std::vector<std::size_t>& values = column.items;
  if (j == 0 || tokens[j - 1].text != ":") return column;
  std::vector<std::string> labels;
  while (j < n) {
    const std::optional<std::pair<std::size_t, std::string>> label = row_label(tokens, j);
    if (!label) break;
    std::size_t k = label->first;
    if (k < n && tokens[k].text == ":") ++k;
    if (k >= n || tokens[k].kind != TokenKind::Number || claimed[k]) break;
    const std::optional<UnitReading> unit = stated_unit(tokens, k);
    if (!values.empty() && (unit.has_value() != column.unit.has_value() ||
                            (unit && unit->unit_text != column.unit->unit_text))) {
      break;
    }
    const std::size_t end = k + 1 + (unit ? unit->count : 0);
    if (end < n && !tokens[end].after_line && tokens[end].text != ".") break;
    const std::size_t next = end < n && tokens[end].text == "." ? end + 1 : end;
    if (std::find(labels.begin(), labels.end(), label->second) != labels.end()) break;
    labels.push_back(label->second);
    column.labels.push_back({j, label->first});
    values.push_back(k);
    column.unit = unit;
    column.tail = unit ? unit->count : 0;
    j = next;
  }
  if (values.size() < 3) column = Run{};
  return column;
}

// "AB 68 08 20": degrees, minutes and seconds with blanks alone between
// them are one bearing, not a list of three.
bool written_as_angle(std::span<const Token> tokens, const std::vector<std::size_t>& items) {
  if (items.size() != 3 || items[1] != items[0] + 1 || items[2] != items[1] + 1) return false;
  const auto whole = [](const Token& t) { return std::isfinite(t.number) && t.number == std::trunc(t.number); };
  for (std::size_t i = 1; i < 3; ++i) {
    const Token& t = tokens[items[i]];
    if (t.text.size() != 2 || !whole(t) || t.number >= 60.0) return false;
  }
  const Token& degrees = tokens[items[0]];
  return whole(degrees) && degrees.number >= 0.0 && degrees.number <= 360.0;
}

// "1,78, 1,86, 2 Mg/m3": a run with an entry of no sure value places
// nothing; the entry is doubted.
bool hold_unsure_run(std::span<const Token> tokens, const std::vector<std::size_t>& items, ReadingState& state) {
  const auto unsure = std::ranges::find_if(items, [&](std::size_t k) { return std::isnan(tokens[k].number); });
  if (unsure == items.end()) return false;
  for (std::size_t k : items) state.claimed[k] = true;
  state.doubts.push_back({.kind = DoubtKind::UnsureNumber, .words = tokens[*unsure].text});
  return true;
}

// "pipes 1-2, 2-3, 3-4": node pairs written with a dash, two or more; the
// tokens they take and the pairs.
std::optional<std::pair<std::size_t, Json>> node_pairs(std::span<const Token> tokens, const std::vector<bool>& claimed,
                                                       std::size_t j) {
  const std::size_t n = tokens.size();
  Json pairs = Json::array();
  std::size_t k = j;
  std::size_t last = j;
  while (k < n && !claimed[k]) {
    const std::size_t end = node_pair_end(tokens, k);
    if (end == 0 || claimed[end]) break;
    pairs.push_back(node_pair(tokens[k].number, tokens[end].number));
    last = end;
    k = end + 1;
    if (k < n && (tokens[k].text == "," || tokens[k].lower == "and")) ++k;
    if (k < n && tokens[k].lower == "and") ++k;
  }
  if (pairs.items().size() < 2) return std::nullopt;
  return std::pair{last, std::move(pairs)};
}

// "[1-2, 2-3, 3-4]": node pairs in brackets.
std::optional<Json> node_pair_literal(std::string_view text) {
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
  const std::vector<Token> inner = tokenize_question(text.substr(1, text.size() - 2));
  const std::vector<bool> claimed(inner.size(), false);
  const auto found = node_pairs(inner, claimed, 0);
  if (!found || found->first + 1 != inner.size()) return std::nullopt;
  return found->second;
}

// "850/1100/640": three or more plain numbers joined by slashes, no date
// ("14/03/2024"); fewer may be a fraction ("3/4 in").
std::vector<double> slashed_entries(const Token& t) {
  const std::vector<std::string> parts = slash_entries(t);
  const bool date = parts.size() == 3 && parts[0].size() <= 2 && parts[1].size() <= 2 && parts[2].size() == 4;
  if (parts.size() < 3 || date) return {};
  std::vector<double> entries;
  for (const std::string& part : parts) entries.push_back(std::stod(part));
  return entries;
}

// "S [-]:", "Bearings [deg min sec]" ending its line: a heading's mark that
// its values have no unit, or are written in degrees, minutes and seconds.
bool heading_mark(std::span<const Token> tokens, std::size_t j) {
  const std::string& text = tokens[j].text;
  const bool ends_heading = j + 1 == tokens.size() || tokens[j + 1].text == ":" || tokens[j + 1].after_line;
  if (!ends_heading || text.size() < 3 || text.front() != '[') return false;
  const std::string inner = text.substr(1, text.size() - 2);
  return inner.find_first_not_of('-') == std::string::npos || inner == "deg min sec";
}

// The unit a meaning counts in, with the "per" unit that follows it
// ("ordinates in m^3/s per cm of excess" counts in m^3/s/cm).
std::optional<MeaningUnit> meaning_unit_per(std::string_view meaning) {
  std::optional<MeaningUnit> own = meaning_unit(meaning);
  if (!own) return own;
  const std::string said = " in " + own->text + " per ";
  const std::size_t at = meaning.find(said);
  if (at == std::string_view::npos) return own;
  const std::size_t from = at + said.size();
  const std::size_t to = meaning.find_first_of(" ,()", from);
  const std::string per(meaning.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
  const std::string text = own->text + "/" + per;
  if (auto parsed = parse_unit(text)) return MeaningUnit{text, parsed.value()};
  return own;
}

// The list as the input takes it: in the unit its meaning counts in ("pipe
// diameters in mm" takes "0.3, 0.25 and 0.2 m" as 300, 250, 200), or
// nothing when the list's unit is of another kind.
std::optional<Json> list_value(std::span<const Token> tokens, const StatedList& list, const InputSpec& input) {
  if (!fits(input, list.value)) return std::nullopt;
  if (!list.unit) return list.value;
  const UnitReading& unit = *list.unit;
  if (unit.unit_text == "%") {
    if (!meaning_takes_percent(input.meaning)) return std::nullopt;
    return list.value;
  }
  std::optional<MeaningUnit> own = meaning_unit(input.meaning);
  // "0, 8, 25 m^3/s per cm" for ordinates in m^3/s per cm.
  if (own && !(own->parsed.dim == unit.parsed.dim)) own = meaning_unit_per(input.meaning);
  // "annual maxima (any unit; ...)" keeps the numbers as written, and so
  // do "simulated values, same unit and order" beside them.
  const std::string meaning = lower_text(input.meaning);
  const bool any_unit = meaning.find("any unit") != std::string::npos || meaning.find("same unit") != std::string::npos;
  if (!own) return dimensionless(unit.parsed.dim) || any_unit ? std::optional<Json>(list.value) : std::nullopt;
  Json value = Json::array();
  for (double x : list.slashed) {
    const std::optional<double> v = in_meaning_unit(*own, x, unit.unit_text, unit.parsed);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    value.push_back(Json::number(float_repr(*v)));
  }
  for (std::size_t k : list.items) {
    const std::optional<double> v = in_meaning_unit(*own, tokens[k].number, unit.unit_text, unit.parsed);
    if (!v) return std::nullopt;
    value.push_back(json_of(tokens[k], *v));
  }
  return value;
}

// "(m)" closing right before `at`: where its bracket opens, a few tokens back.
std::optional<std::size_t> bracket_before(std::span<const Token> tokens, std::size_t at) {
  if (at < 2 || tokens[at - 1].text != ")") return std::nullopt;
  std::size_t open = at - 1;
  while (open > 0 && tokens[open].text != "(" && at - open < 10) --open;
  return tokens[open].text == "(" ? std::optional<std::size_t>(open) : std::nullopt;
}

// Where the words that name a list end: before the colon of a heading and
// the unit in brackets before it ("Pipe lengths (m): 450, 700, 900").
std::size_t heading_end(std::span<const Token> tokens, std::size_t at) {
  if (at >= 2 && (tokens[at - 1].text == ":" || tokens[at - 1].text == "=")) --at;
  return bracket_before(tokens, at).value_or(at);
}

// The words before a list and, for a run, after its last number and unit
// ("0.48, 0.66, 0.83 m drawdowns").
Window list_window(std::span<const Token> tokens, const StatedList& list, const ModelWords& words) {
  Window window = window_words(tokens, tokens.size(), heading_end(tokens, list.token), 0, words);
  if (!list.items.empty()) {
    const Window after = window_words(tokens, tokens.size(), list.items.back(), list.tail, words);
    window.insert(window.end(), after.begin(), after.end());
  }
  return window;
}

// Whether a qualifier that makes a quantity of its own stands in the words
// right before the list ("deviator stresses at failure 210, ...") and the
// input's words lack it: the list goes only to an input whose words hold it.
bool qualified_as_other(std::span<const Token> tokens, std::size_t first, const WordSet& own,
                        const ModelWords& words) {
  std::size_t k = first;
  while (k > 0 && (tokens[k - 1].unit || tokens[k - 1].text == "=" || tokens[k - 1].text == ":" ||
                   tokens[k - 1].text == "(" || tokens[k - 1].text == ")"))
    --k;
  for (int counted = 0; k > 0 && counted < 5 && tokens[k - 1].kind == TokenKind::Word; ++counted) {
    const std::string& w = tokens[--k].word.normal;
    if (ModelWords::holds(words.other_quantities, w) && !own.contains(w)) return true;
  }
  return false;
}

struct ListLabel {
  const InputSpec* input = nullptr;
  std::optional<UnitReading> unit;
};

// "σ3 = 100, 250 kPa": two bare entries, a comma between, the unit written
// once after the last.
bool two_sharing_a_unit(std::span<const Token> tokens, const StatedList& list) {
  return list.items.size() == 2 && list.unit && list.items[1] == list.items[0] + 2 &&
         tokens[list.items[0] + 1].text == ",";
}

ListLabel list_label(std::span<const Token> tokens, const StatedList& list, const ProcedureSpec& procedure,
                     const ModelWords& words) {
  ListLabel label;
  std::size_t at = list.token;
  // "Lengths (m): 450, 700": the heading's colon after its unit.
  if (at >= 3 && (tokens[at - 1].text == ":" || tokens[at - 1].text == "=") && tokens[at - 2].text == ")") --at;
  const std::optional<std::size_t> open = bracket_before(tokens, at);
  if (!open && at >= 2 && tokens[at - 1].text == ")") return label;
  if (open) {
    std::string text;
    for (std::size_t k = *open + 1; k + 1 < at; ++k) text += tokens[k].text;
    if (auto parsed = parse_unit(text); parsed && text != "%") {
      label.unit = UnitReading{text, 0, parsed.value()};
    } else if (text == "%") {
      label.unit = UnitReading{text, 0, ParsedUnit{}};
    }
    at = *open;
  }
  // "w = 35.2 %, 33.9 %, 32.6 %": the symbol before an "=" names a list of
  // three or more too, and two that share one unit; "σ1 = 320 kPa and 200
  // kPa gave" is one value and another's.
  if (at >= 2 && (tokens[at - 1].text == "=" || tokens[at - 1].text == ":") &&
      (list.items.empty() || list.items.size() >= 3 || two_sharing_a_unit(tokens, list))) {
    --at;
  }
  // "σ3' = 100, 200", "σ1' at failure 318, 606": the symbol, primed, may
  // stand before words of its own meaning.
  const auto primed = [&](std::size_t k) {
    return k >= 2 && (tokens[k - 1].text == "'" || tokens[k - 1].text == "\u2032") && !tokens[k - 1].after_space &&
           tokens[k - 2].kind == TokenKind::Word;
  };
  std::vector<std::size_t> between;  // words between the symbol and the list
  for (std::size_t k = at; k > 0 && between.size() <= 3;) {
    const std::size_t name = primed(k) ? k - 2 : k - 1;
    if (tokens[name].kind != TokenKind::Word) break;
    const InputSpec* input = input_named_by(procedure, tokens[name].text, words);
    if (input != nullptr && is_list_type(input->type)) {
      const WordSet own = input_words(*input);
      const bool own_words = std::all_of(between.begin(), between.end(), [&](std::size_t w) {
        return is_stop_word(tokens[w].word.normal) || own.contains(tokens[w].word.normal);
      });
      if (own_words) label.input = input;
      break;
    }
    if (primed(k)) break;
    between.push_back(k - 1);
    k = k - 1;
  }
  return label;
}

// The stated lists that may go to the free list inputs, with their scores
// and the value each input would take.
struct ListRows {
  std::vector<const InputSpec*> free;
  std::vector<WordSet> words;  // of each free input
  std::vector<StatedList> labelled;  // lists whose unit stands before them
  std::vector<const StatedList*> lists;
  ScoreMatrix matrix;
  std::vector<std::vector<std::optional<Json>>> values;
};

// The free list inputs and their words: the input's own phrase ("C
// factors") names its list too.
ListRows free_list_rows(const ReadingState& state) {
  ListRows rows;
  rows.free = free_list_inputs(state.procedure, state.inputs);
  rows.words.reserve(rows.free.size());
  for (const InputSpec* input : rows.free) {
    WordSet set = state.input_words_of(*input);
    for (std::string& w : search_words(input->phrase)) word_set_insert(set, std::move(w));
    rows.words.push_back(std::move(set));
  }
  return rows;
}

// The free list input a slashed run goes to: the one whose symbol stands before
// it ("L = 850/1100/640 m"), or the only one whose words hold the word before it.
const InputSpec* slashed_input(const ListRows& rows, const StatedList& list, const ListLabel& label,
                               const ReadingState& state) {
  const auto free = [&](const InputSpec* input) {
    return input != nullptr && std::find(rows.free.begin(), rows.free.end(), input) != rows.free.end() &&
           list_value(state.tokens, list, *input).has_value();
  };
  if (label.input != nullptr) return free(label.input) ? label.input : nullptr;
  const std::size_t at = heading_end(state.tokens, list.token);
  if (at == 0 || state.tokens[at - 1].kind != TokenKind::Word) return nullptr;
  const std::string& word = state.tokens[at - 1].word.normal;
  const InputSpec* named = nullptr;
  for (std::size_t c = 0; c < rows.free.size(); ++c) {
    if (!rows.words[c].contains(word) || !free(rows.free[c])) continue;
    if (named != nullptr) return nullptr;
    named = rows.free[c];
  }
  return named;
}

// "Lengths and bearings: 100, 120, 90": a heading whose words on either side
// of its "and" name two different inputs that could take the list says
// nothing of which one it is.
bool heading_names_two(std::span<const Token> tokens, const StatedList& list, const ListRows& rows,
                       const std::vector<std::optional<Json>>& row_values) {
  const auto names = [&](const Token& t, const WordSet& set) {
    return t.kind == TokenKind::Word && !is_stop_word(t.word.normal) && said_in(t, set);
  };
  constexpr std::size_t MOST = 8;
  const std::size_t end = heading_end(tokens, list.token);
  std::size_t from = end;
  std::size_t and_at = end;
  for (std::size_t k = end, counted = 0; k-- > 0 && counted < MOST; ++counted) {
    const Token& t = tokens[k];
    // A unit ends the words of the value before ("250 mm and C 130, 130").
    if (t.kind == TokenKind::Number || t.kind == TokenKind::List || t.kind == TokenKind::Punct || t.unit) break;
    if (t.lower == "and" || t.lower == "&") and_at = k;
    from = k;
  }
  if (and_at == end) return false;
  const auto named_in = [&](std::size_t c, std::size_t a, std::size_t b) {
    return std::any_of(tokens.begin() + a, tokens.begin() + b, [&](const Token& t) { return names(t, rows.words[c]); });
  };
  for (std::size_t c1 = 0; c1 < rows.free.size(); ++c1) {
    if (!row_values[c1] || !named_in(c1, from, and_at)) continue;
    for (std::size_t c2 = 0; c2 < rows.free.size(); ++c2) {
      if (c2 != c1 && row_values[c2] && named_in(c2, and_at + 1, end) && !named_in(c2, from, and_at)) return true;
    }
  }
  return false;
}

// The words before the list, in its phrase, say two or more words of a
// result's meaning, its first among them, more than of any input's (the
// words after it may be the asking ones).
bool names_a_result(std::span<const Token> tokens, const StatedList& list, const ReadingState& state) {
  std::vector<std::string_view> before;
  for (std::size_t k = list.token; k-- > 0 && before.size() < 6;) {
    const Token& t = tokens[k];
    if (t.kind == TokenKind::Number || t.kind == TokenKind::List ||
        (t.kind == TokenKind::Punct && std::string_view(".;?!,").find(t.text) != std::string_view::npos)) {
      break;
    }
    // "return periods for 310, 455, ...": what is worked out from the list.
    constexpr std::string_view LINKS[] = {"for", "of", "from", "with", "using", "by", "to"};
    if (is_one_of(t.lower, LINKS)) break;
    if (t.kind == TokenKind::Word) before.push_back(t.word.normal);
    if (t.after_line) break;
  }
  // Only a name said from its first word: "pipes" before "at the junction"
  // names no flow toward it.
  const auto said = [&](std::string_view meaning) {
    std::size_t count = 0;
    const std::vector<std::string> words = search_words(without_asides(meaning));
    for (const std::string& w : words) {
      if (std::find(before.begin(), before.end(), w) != before.end()) {
        ++count;
      } else if (count == 0) {
        return count;
      }
    }
    return count;
  };
  std::size_t input = 0;
  for (const InputSpec& i : state.procedure.inputs) input = std::max(input, said(i.meaning));
  return std::any_of(state.procedure.outputs.begin(), state.procedure.outputs.end(), [&](const OutputSpec& o) {
    const std::size_t n = said(o.meaning);
    return n >= 2 && n > input;
  });
}

// Scores of every list against every free list input; a run of two that
// no input's words name is no list: its numbers go back to the single ones.
void score_lists(ListRows& rows, const std::vector<StatedList>& stated, ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  const std::vector<const InputSpec*>& free = rows.free;
  rows.labelled.reserve(stated.size());
  for (const StatedList& original : stated) {
    // "w (%) 7, 9, 11" and "ρd (g/cm^3) 1.88, 1.96": a symbol right before
    // the list, its unit in brackets between them, names the list.
    const ListLabel label = list_label(tokens, original, state.procedure, state.words());
    rows.labelled.push_back(original);
    if (label.unit && !original.unit && (!original.items.empty() || !original.slashed.empty())) {
      rows.labelled.back().unit = label.unit;
    }
    const StatedList& list = rows.labelled.back();
    // A slashed run no list input's symbol or name stands before stays
    // what it was: a number of no sure value.
    const InputSpec* slash_input = list.slashed.empty() ? nullptr : slashed_input(rows, list, label, state);
    if (!list.slashed.empty() && slash_input == nullptr) {
      state.claimed[list.token] = false;
      rows.labelled.pop_back();
      continue;
    }
    const Window window = list_window(tokens, list, state.words());
    std::vector<float> row(free.size(), 0.0f);
    std::vector<std::optional<Json>> row_values(free.size());
    bool named = false;
    for (std::size_t c = 0; c < free.size(); ++c) {
      row_values[c] = list_value(tokens, list, *free[c]);
      if (row_values[c] && qualified_as_other(tokens, list.token, rows.words[c], state.words())) row_values[c].reset();
      if (slash_input != nullptr && slash_input != free[c]) row_values[c].reset();
    }
    if (heading_names_two(tokens, list, rows, row_values)) std::fill(row_values.begin(), row_values.end(), std::nullopt);
    for (std::size_t c = 0; c < free.size(); ++c) {
      if (!row_values[c]) continue;
      row[c] = window_score(window, rows.words[c], state.index.idf);
      if (label.input == free[c] || slash_input == free[c]) row[c] += 2.0f;
      named = named || row[c] > 0.0f;
    }
    // "direct runoff ordinates 0, 20, 90 ..." beside a capability that
    // gives direct runoff: a list its words name as a result is no input's.
    const bool result = !list.items.empty() && names_a_result(tokens, list, state);
    // Two numbers are a list only when "and" or a blank alone joins them
    // ("800 m and 1200 m", "excess 1.5 2.0 cm"): after a comma alone the
    // second may open another statement ("water content 30 %, 40 % fines").
    const bool joined = list.items.size() != 2 || tokens[list.items[1] - 1].lower == "and" ||
                        tokens[list.items[1] - 1].lower == "then" || list.items[1] == list.items[0] + 1 ||
                        (label.input != nullptr && two_sharing_a_unit(tokens, list));
    if (result || (list.items.size() == 2 && (!named || !joined))) {
      for (std::size_t k : list.items) state.claimed[k] = false;
      continue;
    }
    // A list whose unit only one free input counts in goes there unless
    // words say otherwise ("at 10, 20 and 40 min" are the times).
    if (list.unit && list.unit->unit_text != "%" && !dimensionless(list.unit->parsed.dim)) {
      std::vector<std::size_t> counting;
      for (std::size_t c = 0; c < free.size(); ++c) {
        if (row_values[c] && meaning_unit(free[c]->meaning)) counting.push_back(c);
      }
      if (counting.size() == 1) row[counting.front()] += 1.0f;
    }
    rows.lists.push_back(&list);
    rows.matrix.push_back(std::move(row));
    rows.values.push_back(std::move(row_values));
  }
}

// A list its input's symbol names goes there, and that input takes no list
// its symbol does not name. Gives which rows a symbol names.
std::vector<bool> keep_labelled(ListRows& rows, const ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  std::vector<bool> labelled_row(rows.lists.size(), false);
  for (std::size_t r = 0; r < rows.lists.size(); ++r) {
    const ListLabel label = list_label(tokens, *rows.lists[r], state.procedure, state.words());
    const auto c = std::find(rows.free.begin(), rows.free.end(), label.input);
    if (label.input == nullptr || c == rows.free.end() || !rows.values[r][c - rows.free.begin()]) continue;
    const std::size_t col = c - rows.free.begin();
    labelled_row[r] = true;
    for (std::size_t other = 0; other < rows.matrix[r].size(); ++other) {
      if (other != col) rows.matrix[r][other] = 0.0f;
    }
    for (std::size_t other = 0; other < rows.lists.size(); ++other) {
      if (other != r && list_label(tokens, *rows.lists[other], state.procedure, state.words()).input != label.input) {
        rows.matrix[other][col] = 0.0f;
      }
    }
  }
  return labelled_row;
}

// A list whose unit as written is another free input's own and not this
// one's ("250, 300 and 350 mm" where the diameters count in mm and the
// lengths in m) is not this one's by its place in the order.
bool unit_of_another(const ListRows& rows, std::size_t r, std::size_t c) {
  const std::optional<UnitReading>& unit = rows.lists[r]->unit;
  if (!unit) return false;
  const std::optional<MeaningUnit> own = meaning_unit(rows.free[c]->meaning);
  if (own && own->text == unit->unit_text) return false;
  for (std::size_t other = 0; other < rows.free.size(); ++other) {
    const std::optional<MeaningUnit> theirs = meaning_unit(rows.free[other]->meaning);
    if (other != c && theirs && theirs->text == unit->unit_text) return true;
  }
  return false;
}

void place_row(const ListRows& rows, std::size_t r, std::size_t c, ReadingState& state) {
  input_map_insert(state.inputs, rows.free[c]->symbol, InputValue::json(*rows.values[r][c]));
}

// "The lengths, diameters and C values of the pipes are 450, 700 and 900 m;
// 200, 250 and 300 mm; and 100, 110 and 120 respectively": every list in a
// row, then "respectively" (or names and lists both closing with "and"), as
// many names before the first (each cut at "of"), each naming one free input
// that takes its list and no other. True when that decides the lists.
bool place_lists_respectively(const ListRows& rows, ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  const std::size_t k = rows.lists.size();
  if (std::ranges::any_of(rows.lists, [](const StatedList* list) { return list->items.empty(); })) return false;
  const auto end_of_list = [&](const StatedList& list) { return list.items.back() + 1 + list.tail; };
  for (std::size_t i = 1; i < k; ++i) {
    for (std::size_t t = end_of_list(*rows.lists[i - 1]); t < rows.lists[i]->items.front(); ++t) {
      if (tokens[t].text != ";" && tokens[t].text != "," && tokens[t].lower != "and") return false;
    }
  }
  std::size_t after = end_of_list(*rows.lists[k - 1]);
  if (after < tokens.size() && tokens[after].text == ",") ++after;
  // Without the word, names and lists both close with "and": "the lengths,
  // diameters and C values are ...; ...; and ...".
  const auto and_between = [&](std::size_t from, std::size_t to) {
    return std::any_of(tokens.begin() + from, tokens.begin() + to, [](const Token& t) { return t.lower == "and"; });
  };
  const bool respectively = after < tokens.size() && tokens[after].lower == "respectively";
  if (!respectively && !and_between(end_of_list(*rows.lists[k - 2]), rows.lists[k - 1]->items.front())) return false;
  // The names: back from the first list over the linking words, to the clause's start.
  std::size_t end = rows.lists[0]->items.front();
  while (end > 0 && (tokens[end - 1].lower == "are" || tokens[end - 1].lower == "were" || tokens[end - 1].text == ":")) --end;
  const auto worded = [](const Token& t) {
    const bool letters = !t.text.empty() && std::isalpha(static_cast<unsigned char>(t.text.front()));
    return t.text == "," || ((t.kind == TokenKind::Word || (t.kind == TokenKind::Number && letters)) && !t.unit);
  };
  std::size_t start = end;
  while (start > 0 && worded(tokens[start - 1])) --start;
  // Parted at "," and "and"; the words after "of" are what the names belong to.
  std::vector<std::pair<std::size_t, std::size_t>> names;
  std::size_t from = start;
  for (std::size_t t = start; t <= end; ++t) {
    if (t == end || tokens[t].text == "," || tokens[t].lower == "and") {
      if (t > from) names.emplace_back(from, t);
      from = t + 1;
    }
  }
  if (names.size() != k || (!respectively && !and_between(names[k - 2].second, names[k - 1].first))) return false;
  // As many names as lists: the names decide, or nothing is placed.
  const auto unclear = [&]() {
    state.doubts.push_back({DoubtKind::ListsUnclear});
    return true;
  };
  std::vector<std::size_t> chosen(k);
  std::vector<std::optional<Json>> values(k);
  for (std::size_t i = 0; i < k; ++i) {
    std::optional<std::size_t> only;
    for (std::size_t c = 0; c < rows.free.size(); ++c) {
      bool named = false;
      for (std::size_t t = names[i].first; t < names[i].second && tokens[t].lower != "of"; ++t) {
        const Token& w = tokens[t];
        if (w.kind != TokenKind::Word || is_stop_word(w.word.normal)) continue;
        named = named || said_in(w, rows.words[c]);
      }
      if (!named) continue;
      // Its own value: a heading naming two inputs does not stand between these names and their lists.
      values[i] = list_value(tokens, *rows.lists[i], *rows.free[c]);
      if (only || !values[i]) return unclear();
      only = c;
    }
    if (!only) return unclear();
    // Its unit as written is another free input's own: the names and the units disagree.
    if (unit_of_another(rows, i, *only)) return unclear();
    if (std::find(chosen.begin(), chosen.begin() + i, *only) != chosen.begin() + i) return unclear();
    chosen[i] = *only;
  }
  for (std::size_t i = 0; i < k; ++i) {
    input_map_insert(state.inputs, rows.free[chosen[i]]->symbol, InputValue::json(std::move(*values[i])));
  }
  return true;
}

bool from_table(const ReadingState& state, const StatedList& list) {
  return list.token < state.tokens.size() && state.tokens[list.token].in_table;
}

// A table's column whose name tells nothing places by its shape alone where
// no other list has it: node pairs ("1-2, 2-3") are a network's pipes.
bool named_by_shape(const ReadingState& state, const StatedList& list) {
  return !from_table(state, list) || list_depth(list.value) > 1;
}

// Several lists placed by their words, when the words tell every one; true
// when that decides the lists (placed, or left out with a doubt).
bool place_by_words(const ListRows& rows, const std::vector<bool>& labelled_row, ReadingState& state) {
  const bool any_score = std::any_of(rows.matrix.begin(), rows.matrix.end(), [](const std::vector<float>& row) {
    return std::any_of(row.begin(), row.end(), [](float x) { return x > 0.0f; });
  });
  Assignment assignment = assign_best(rows.matrix, 1.25f);
  // "N = 18, 24, 33 with w = 35.2 %, ...": every other list named by its
  // symbol, the one left goes to the one list input left that takes it; so
  // does a list whose words name nothing beside lists that words name.
  const auto names_nothing = [&](std::size_t r) {
    return std::all_of(rows.matrix[r].begin(), rows.matrix[r].end(), [](float x) { return x == 0.0f; });
  };
  if (assignment.free_rows.size() == 1 && !assignment.pairs.empty() &&
      named_by_shape(state, *rows.lists[assignment.free_rows.front()]) &&
      (names_nothing(assignment.free_rows.front()) ||
       std::all_of(assignment.pairs.begin(), assignment.pairs.end(),
                   [&](const auto& pair) { return labelled_row[pair.first]; }))) {
    const std::size_t r = assignment.free_rows.front();
    std::vector<std::size_t> takers;
    std::ranges::copy_if(assignment.free_columns, std::back_inserter(takers), [&](std::size_t c) { return rows.values[r][c].has_value(); });
    if (takers.size() == 1) {
      assignment.pairs.emplace_back(r, takers.front());
      assignment.free_rows.clear();
    }
  }
  if (assignment.free_rows.empty()) {
    for (const auto& [r, c] : assignment.pairs) place_row(rows, r, c, state);
    return true;
  }
  // Lists that the words do not tell apart stay out of the form: placed in
  // order they could stand in each other's place. So do a table's columns
  // whose names tell nothing: a column of the wrong thing is no less full.
  if (any_score || std::any_of(rows.lists.begin(), rows.lists.end(),
                               [&](const StatedList* list) { return from_table(state, *list); })) {
    state.doubts.push_back({DoubtKind::ListsUnclear});
    return true;
  }
  return false;
}

// Each list to the first free input after the last one placed that takes it,
// stepping over optional inputs that do not; a required one that does not stops.
void place_in_order(const ListRows& rows, ReadingState& state) {
  std::size_t p = 0;
  bool astray = false;  // a list's unit said the order went wrong: the lists after it stay out
  for (std::size_t r = 0; r < rows.lists.size(); ++r) {
    bool placed = false;
    for (std::size_t q = p; q < rows.free.size() && !astray; ++q) {
      if (rows.values[r][q]) {
        astray = unit_of_another(rows, r, q);
        if (!astray) place_row(rows, r, q, state);
        p = q + 1;
        placed = !astray;
        break;
      }
      if (rows.free[q]->required) {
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

}  // namespace

std::size_t node_pair_end(std::span<const Token> tokens, std::size_t k) {
  const auto node = [](const Token& t) {
    return t.kind == TokenKind::Number && std::isfinite(t.number) && t.number >= 0.0 && t.number < 1e6 &&
           t.number == std::trunc(t.number) && t.text.find_first_of(".eE") == std::string::npos;
  };
  const bool dashed = k + 2 < tokens.size() && tokens[k + 1].text == "-" && !tokens[k + 1].after_space &&
                      !tokens[k + 2].after_space;
  return dashed && node(tokens[k]) && node(tokens[k + 2]) ? k + 2 : 0;
}

Json node_pair(double a, double b) {
  // Node numbers are whole: written as such.
  Json pair = Json::array();
  pair.push_back(Json::number(std::to_string(static_cast<long long>(a))));
  pair.push_back(Json::number(std::to_string(static_cast<long long>(b))));
  return pair;
}

std::vector<std::string> slash_entries(const Token& t) {
  if (t.kind != TokenKind::Number || std::isfinite(t.number)) return {};
  std::vector<std::string> entries;
  std::size_t from = 0;
  bool powered = false;
  while (from <= t.text.size()) {
    std::size_t to = t.text.find('/', from);
    if (to == std::string::npos) to = t.text.size();
    // "100 / 200 / 300": blanks around the slashes as well.
    std::string part = t.text.substr(from, to - from);
    if (part.size() > 2 && from > 0 && part.front() == ' ') part.erase(0, 1);
    if (part.size() > 2 && to < t.text.size() && part.back() == ' ') part.pop_back();
    // "2e-3/3e-5/5e-4": entries may carry a power of ten, all of them alike.
    const std::size_t e = part.find_first_of("eE");
    if (from > 0 && (e != std::string::npos) != powered) return {};
    powered = e != std::string::npos;
    const std::string mantissa = part.substr(0, e);
    const bool plain = !mantissa.empty() && mantissa.front() != '.' && mantissa.back() != '.' &&
                       std::count(mantissa.begin(), mantissa.end(), '.') <= 1 &&
                       std::all_of(mantissa.begin(), mantissa.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
    std::string power = e == std::string::npos ? std::string("0") : part.substr(e + 1);
    if (!power.empty() && (power.front() == '-' || power.front() == '+')) power.erase(0, 1);
    const bool exponent = power.size() <= 2 && digits_only(power);
    if (!plain || !exponent || part.size() > 12) return {};
    entries.push_back(std::move(part));
    from = to + 1;
  }
  return entries;
}

std::size_t list_depth(const Json& value) {
  if (!value.is_array()) return 0;
  std::size_t depth = 1;
  const Json* level = &value;
  while (!level->items().empty() && level->items().front().is_array()) {
    level = &level->items().front();
    ++depth;
  }
  return depth;
}

std::vector<StatedList> read_stated_lists(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  const ProcedureSpec& procedure = state.procedure;
  std::vector<StatedList> lists;
  const std::size_t n = tokens.size();
  if (n == 0) return lists;
  if (state.claimed.size() < n) state.claimed.resize(n, false);
  bool takes_lists = false;
  bool takes_pairs = false;
  bool takes_points = false;
  for (const InputSpec& input : procedure.inputs) {
    takes_lists = takes_lists || is_list_type(input.type);
    takes_pairs = takes_pairs || input.type == "edges";
    takes_points = takes_points || input.meaning.find("coordinate") != std::string::npos;
  }
  const auto pair = [](const Token& t) { return t.kind == TokenKind::List && t.text.starts_with('('); };
  const std::size_t parenthesised = static_cast<std::size_t>(std::count_if(tokens.begin(), tokens.end(), pair));
  std::size_t j = 0;
  // A run or a column of numbers from `j` as a list, its numbers claimed; the token after it.
  const auto take_run = [&](Run& run) {
    Json value = Json::array();
    for (std::size_t k : run.items) {
      value.push_back(json_of(tokens[k], tokens[k].number));
      state.claimed[k] = true;
    }
    const std::size_t next = run.items.back() + 1 + run.tail;
    lists.push_back({j, std::move(value), std::move(run.items), std::move(run.unit), run.tail, {}});
    return next;
  };
  while (j < n) {
    const Token& t = tokens[j];
    if (t.kind == TokenKind::List && !state.claimed[j]) {
      // Points written as pairs that no input took as points are no lists:
      // in order they would land on whichever list inputs come first.
      // So is a lone pair where the capability takes points.
      if (pair(t) && (parenthesised > 1 || takes_points)) {
        state.doubts.push_back({DoubtKind::PointPairs});
        state.claimed[j] = true;
        ++state.unread;
        state.unplaced.push_back(t.text);
        ++j;
        continue;
      }
      std::optional<Json> list = read_list_literal(t.text);
      if (!list && takes_pairs) list = node_pair_literal(t.text);
      if (list) {
        lists.push_back({j, std::move(*list), {}, std::nullopt, 0, {}});
      } else if (!bracket_sides(t.text) && !heading_mark(tokens, j)) {
        // "Side slopes [H:V]: 2:1": brackets that name the sides of a ratio hold no list.
        state.doubts.push_back({DoubtKind::NotNumberList});
      }
      state.claimed[j] = true;
    } else if (Run column = takes_lists && t.after_line ? labelled_column(tokens, state.claimed, j) : Run{};
               !column.items.empty()) {
      // The labels name rows, no values of their own ("0+020" is no 20).
      for (const auto& [from, to] : column.labels) {
        for (std::size_t k = from; k < to; ++k) state.claimed[k] = true;
      }
      j = take_run(column);
      continue;
    } else if (std::vector<double> entries = takes_lists && !state.claimed[j] ? slashed_entries(t) : std::vector<double>{};
               !entries.empty()) {
      Json value = Json::array();
      for (double x : entries) value.push_back(Json::number(float_repr(x)));
      std::optional<UnitReading> unit = stated_unit(tokens, j);
      const std::size_t tail = unit ? unit->count : 0;
      state.claimed[j] = true;
      lists.push_back({j, std::move(value), {}, std::move(unit), tail, std::move(entries)});
      j += 1 + tail;
      continue;
    } else if (t.kind == TokenKind::Number && !state.claimed[j] && takes_pairs && node_pairs(tokens, state.claimed, j)) {
      auto [last, pairs] = *node_pairs(tokens, state.claimed, j);
      for (std::size_t k = j; k <= last; ++k) state.claimed[k] = true;
      lists.push_back({j, std::move(pairs), {}, std::nullopt, 0, {}});
      j = last + 1;
      continue;
    } else if (t.kind == TokenKind::Number && !state.claimed[j] && takes_lists) {
      Run run = number_run(tokens, state.claimed, j);
      if (run.items.size() >= 2 && hold_unsure_run(tokens, run.items, state)) {
        j = run.items.back() + 1 + run.tail;
        continue;
      }
      // Read as neither a list nor three numbers, a bearing places nothing;
      // nor does a list in a unit of another system ("…, 1,600 cfs").
      const std::size_t after = run.items.back() + 1;
      const bool foreign_unit = run.items.size() >= 2 && !run.unit && after < n &&
                                ModelWords::holds(state.words().refused_units, tokens[after].lower);
      if (foreign_unit || written_as_angle(tokens, run.items)) {
        std::string text;
        for (std::size_t k : run.items) {
          state.claimed[k] = true;
          text += (text.empty() ? "" : " ") + tokens[k].text;
        }
        ++state.unread;
        state.unplaced.push_back(std::move(text));
        if (foreign_unit) state.unknown_units.push_back(tokens[after].text);
        j = after;
        continue;
      }
      if (run.items.size() >= 2) {
        j = take_run(run);
        continue;
      }
    }
    ++j;
  }
  return lists;
}

void place_stated_lists(const std::vector<StatedList>& stated, ReadingState& state) {
  if (state.tokens.empty()) return;
  ListRows rows = free_list_rows(state);
  score_lists(rows, stated, state);
  const std::vector<bool> labelled_row = keep_labelled(rows, state);
  if (!rows.free.empty() && rows.lists.size() > 1 && place_lists_respectively(rows, state)) return;
  if (!rows.free.empty() && rows.lists.size() > 1 && place_by_words(rows, labelled_row, state)) return;
  // Fewer lists than required list inputs could each land one place early
  // in order: then only the words before a list place it.
  std::size_t required = 0;
  for (const InputSpec* input : rows.free) required += input->required ? 1 : 0;
  if (rows.lists.size() < required) {
    const Assignment assignment = assign_best(rows.matrix, 1.25f);
    for (const auto& [r, c] : assignment.pairs) place_row(rows, r, c, state);
    state.unread += assignment.free_rows.size();
    state.unplaced.insert(state.unplaced.end(), assignment.free_rows.size(), "a list");
    return;
  }
  place_in_order(rows, state);
}

void place_lists(ReadingState& state) { place_stated_lists(read_stated_lists(state), state); }

void read_list_unit_statements(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  for (const InputSpec& input : state.procedure.inputs) {
    if (!is_list_type(input.type)) continue;
    // "m^3/s per cm of excess": the unit and the noun after "per".
    const std::vector<Token> meaning = tokenize_question(input.meaning);
    std::size_t per = 0;
    while (per < meaning.size() && meaning[per].lower != "per") ++per;
    if (per + 3 >= meaning.size() || meaning[per + 2].lower != "of" || meaning[per + 3].kind != TokenKind::Word) continue;
    const auto unit = parse_unit(meaning[per + 1].text);
    if (!unit) continue;
    const std::string& noun = meaning[per + 3].word.normal;
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
      if (state.claimed[i] || tokens[i].kind != TokenKind::Number || !std::isfinite(tokens[i].number)) continue;
      const std::optional<UnitReading> own = unit_after_number(tokens, i);
      const std::size_t after = i + 1 + (own ? own->count : 0);
      if (!own || !(own->parsed.dim == unit.value().dim) || own->parsed.offset != 0.0 || after + 1 >= tokens.size() ||
          tokens[after].lower != "of" || tokens[after + 1].word.normal != noun) {
        continue;
      }
      const double si = tokens[i].number * own->parsed.factor;
      if (std::abs(si - unit.value().factor) > 1e-9 * unit.value().factor) continue;
      for (std::size_t k = i; k < after; ++k) state.claimed[k] = true;
      state.read_aside.push_back(tokens[i].text + " " + own->unit_text);
    }
  }
}

}  // namespace qv
