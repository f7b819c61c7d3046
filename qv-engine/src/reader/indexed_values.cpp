#include "qv/reader/indexed_values.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "qv/base/json.hpp"
#include "qv/base/number_text.hpp"
#include "question/text_chars.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/search_words.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/symbol_values.hpp"
#include "qv/solver/units.hpp"

namespace qv {

namespace {

// The noun that numbers the items of a meaning ("demand at nodes 1..N" is
// numbered by node), or empty.
std::string numbering_noun(std::string_view meaning) {
  const std::size_t dots = meaning.find(" 1..N");
  if (dots == std::string_view::npos) return {};
  const std::size_t start = meaning.rfind(' ', dots - 1);
  const std::string_view noun = meaning.substr(start == std::string_view::npos ? 0 : start + 1,
                                               dots - (start == std::string_view::npos ? 0 : start + 1));
  return normalize_word(lower_text(noun));
}

bool whole_label(const Token& t) {
  return t.kind == TokenKind::Number && t.text.find_first_not_of("0123456789") == std::string::npos &&
         t.number >= 1.0 && t.number <= 10000.0;
}

// One value stated for item `index`: its token and unit.
struct Indexed {
  std::size_t index = 0;
  std::size_t token = 0;
  std::optional<UnitReading> unit;
};

// The unit in brackets of the heading the line of `noun` stands under,
// lines of the same noun, label, colon and one number between:
// "Demands (L/s):⏎node 1: 0⏎node 2: 40".
std::optional<UnitReading> heading_unit(std::span<const Token> tokens, std::size_t noun) {
  if (!tokens[noun].after_line) return std::nullopt;
  std::size_t start = noun;
  std::size_t end = 0;  // the heading's colon
  while (end == 0) {
    std::size_t p = start;
    if (p > 0 && tokens[p - 1].text == ".") --p;  // the stop a line break put
    if (p < 5) return std::nullopt;
    if (tokens[p - 1].text == ":" && tokens[p - 2].text == ")") {
      end = p - 1;
    } else if (tokens[p - 1].kind == TokenKind::Number && tokens[p - 2].text == ":" &&
               tokens[p - 3].kind == TokenKind::Number && tokens[p - 4].lower == tokens[noun].lower &&
               tokens[p - 4].after_line) {
      start = p - 4;  // "node 1: 0", a line above of the same
    } else {
      return std::nullopt;
    }
  }
  const std::size_t close = end - 1;
  std::size_t open = close;
  while (open > 0 && close - open < 6 && tokens[open].text != "(") --open;
  if (tokens[open].text != "(" || open + 1 >= close) return std::nullopt;
  std::string text;
  for (std::size_t t = open + 1; t < close; ++t) text += tokens[t].text;
  const auto parsed = parse_unit(text);
  if (!parsed.ok()) return std::nullopt;
  return UnitReading{text, 0, parsed.value()};
}

// The value beside the noun and number at `noun`: after them ("node 3
// 0.04"), or before "at" or "for" them ("0.05 m^3/s at node 2").
std::optional<Indexed> value_beside(const ReadingState& state, std::size_t noun) {
  const std::span<const Token> tokens = state.tokens;
  const std::size_t n = tokens.size();
  Indexed item;
  item.index = static_cast<std::size_t>(tokens[noun + 1].number);
  std::size_t after = noun + 2;
  // "node 2: 40", "node 2 = 40", a line under "Demands (L/s):": the heading's unit, or
  // a unit of its own; a bare number after a colon has none sure.
  const bool colon = after + 1 < n && (tokens[after].text == ":" || tokens[after].text == "=");
  if (colon) ++after;
  // "node 2 (0.040 m³/s)": the value in brackets after the label.
  const bool bracket = !colon && after + 1 < n && tokens[after].text == "(";
  if (bracket) ++after;
  if (after < n && tokens[after].kind == TokenKind::Number && !state.claimed[after] &&
      std::isfinite(tokens[after].number)) {
    item.token = after;
    item.unit = stated_unit(tokens, after);
    if (colon && !item.unit) item.unit = heading_unit(tokens, noun);
    if (colon && !item.unit) return std::nullopt;
    const std::size_t end = after + 1 + (item.unit ? item.unit->count : 0);
    if (bracket && (end >= n || tokens[end].text != ")")) return std::nullopt;
    return item;
  }
  if (noun < 2 || (tokens[noun - 1].lower != "at" && tokens[noun - 1].lower != "for")) return std::nullopt;
  for (std::size_t k = noun - 1; k-- > 0 && noun - 1 - k <= 7;) {
    if (tokens[k].kind != TokenKind::Number) continue;
    const std::optional<UnitReading> unit = stated_unit(tokens, k);
    if (k + 1 + (unit ? unit->count : 0) != noun - 1 || state.claimed[k] || !std::isfinite(tokens[k].number)) break;
    return Indexed{item.index, k, unit};
  }
  return std::nullopt;
}

// The numbers of a run from `start` ("2, 3 and 4", "0.03, 0.02, and 0.025"):
// two or more, joined by commas and "and". Labels may be claimed as such
// already; values may not.
std::vector<std::size_t> number_run(const ReadingState& state, std::size_t start, bool labels = false) {
  const std::span<const Token> tokens = state.tokens;
  const std::size_t n = tokens.size();
  std::vector<std::size_t> run;
  std::size_t k = start;
  bool after_and = false;
  while (k < n && tokens[k].kind == TokenKind::Number && (labels || !state.claimed[k]) &&
         std::isfinite(tokens[k].number)) {
    const std::optional<UnitReading> unit = stated_unit(tokens, k);
    // "at node 2, 50 L/s at node 3": a number with a unit is the next value, no label.
    if (labels && unit) break;
    run.push_back(k);
    if (after_and) break;
    std::size_t next = k + 1 + (unit ? unit->count : 0);
    const std::size_t end = next;
    if (next < n && tokens[next].text == ",") ++next;
    if (next < n && tokens[next].lower == "and") {
      ++next;
      after_and = true;
    }
    if (next == end) break;
    k = next;
  }
  return run.size() >= 2 ? run : std::vector<std::size_t>{};
}

// Where the values for a run of labels after the noun at `noun` stand: a
// run after a linking word ("are", "=", "respectively"), or a run that
// ends a few words before "at" or "for" the noun ("0.03, 0.02 and 0.025
// m^3/s are drawn at nodes 2, 3 and 4").
std::vector<std::size_t> values_for_labels(const ReadingState& state, std::size_t noun, std::size_t after) {
  const std::span<const Token> tokens = state.tokens;
  static constexpr std::string_view LINKS[] = {"are", "is", "respectively", "were", "=", ":"};
  std::size_t k = after;
  while (k < tokens.size() && k < after + 3 && is_one_of(tokens[k].lower, LINKS)) ++k;
  if (k > after) return number_run(state, k);
  if (noun < 2 || (tokens[noun - 1].lower != "at" && tokens[noun - 1].lower != "for")) return {};
  // The longest run that ends there: "0.03, 0.02 and 0.025", not "0.02 and 0.025".
  std::vector<std::size_t> found;
  for (std::size_t start = noun - 1; start-- > 0 && noun - 1 - start <= 40;) {
    if (tokens[start].kind != TokenKind::Number) continue;
    std::vector<std::size_t> run = number_run(state, start);
    const std::optional<UnitReading> unit = run.empty() ? std::nullopt : stated_unit(tokens, run.back());
    const std::size_t end = run.empty() ? 0 : run.back() + 1 + (unit ? unit->count : 0);
    const bool words_between = end != 0 && end < noun && noun - end <= 5 &&
                               std::all_of(tokens.begin() + end, tokens.begin() + noun,
                                           [](const Token& t) { return t.kind == TokenKind::Word; });
    if (words_between) {
      found = std::move(run);
    } else if (!found.empty() || !run.empty()) {
      break;
    }
  }
  return found;
}

// How many items the list has: the highest node of a list of pairs the
// reading holds, else the highest number stated.
std::size_t item_count(const ReadingState& state, const std::vector<Indexed>& items) {
  std::size_t count = 0;
  for (const InputSpec& input : state.procedure.inputs) {
    const auto found = state.inputs.find(input.symbol);
    if (input.type != "edges" || found == state.inputs.end() || !found->second.is_json()) continue;
    for (const Json& pair : found->second.as_json().items()) {
      for (const Json& node : pair.items()) {
        if (node.is_number()) count = std::max(count, static_cast<std::size_t>(parse_double(node.number_text()).value_or(0.0)));
      }
    }
  }
  for (const Indexed& item : items) count = std::max(count, item.index);
  return count;
}

}  // namespace

void read_indexed_runs(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  for (const InputSpec* input : free_list_inputs(state.procedure, state.inputs)) {
    const std::string noun = input->type == "vector" ? numbering_noun(input->meaning) : std::string();
    if (noun.empty()) continue;
    for (std::size_t k = 0; k + 2 < tokens.size(); ++k) {
      if (tokens[k].kind != TokenKind::Word || tokens[k].word.normal != noun) continue;
      const std::vector<std::size_t> labels = number_run(state, k + 1, true);
      if (labels.empty() || !std::ranges::all_of(labels, [&](std::size_t i) { return whole_label(tokens[i]); })) continue;
      const std::vector<std::size_t> values = values_for_labels(state, k, labels.back() + 1);
      for (std::size_t i : labels) state.claimed[i] = true;
      if (values.empty()) {
        // Items 1, 2, 3 ... are the places of a list in order; any others
        // are not, and no list in order may fill the input.
        bool from_one = true;
        for (std::size_t i = 0; i < labels.size(); ++i) from_one = from_one && tokens[labels[i]].number == i + 1.0;
        if (!from_one) state.indexed.push_back({input->symbol, 0, labels.size()});
        continue;
      }
      for (std::size_t i : values) state.claimed[i] = true;
      if (values.size() != labels.size()) {
        state.unread += values.size();
        for (std::size_t i : values) state.unplaced.push_back(tokens[i].text);
        continue;
      }
      for (std::size_t i = 0; i < labels.size(); ++i) {
        state.indexed.push_back({input->symbol, static_cast<std::size_t>(tokens[labels[i]].number), values[i]});
      }
    }
  }
}

void place_indexed_values(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  const auto unplace = [&](InputMap::iterator found) {
    ++state.unread;
    state.unplaced.push_back(json_write(found->second.as_json()));
    state.inputs.erase(found);
  };
  // "node 3 0.04": the noun that numbers an input's items, and a label after it, at `k`.
  const auto numbered_at = [&](std::size_t k, const std::string& noun) {
    return tokens[k].kind == TokenKind::Word && tokens[k].word.normal == noun && whole_label(tokens[k + 1]);
  };
  // A list read in order cannot be the values of the items a run names.
  for (const ReadingState::IndexedToken& run : state.indexed) {
    const auto found = state.inputs.find(run.symbol);
    if (run.index == 0 && found != state.inputs.end() && found->second.is_json() &&
        found->second.as_json().items().size() == run.token) {
      unplace(found);
    }
  }
  // "0.03 m3/s at node 2, 0.05 and 0.04 m3/s at node 4": a list read in
  // order beside a value said for a numbered item is unsure.
  for (const InputSpec& input : state.procedure.inputs) {
    const auto found = state.inputs.find(input.symbol);
    const std::string noun = input.type == "vector" ? numbering_noun(input.meaning) : std::string();
    if (noun.empty() || found == state.inputs.end() || !found->second.is_json()) continue;
    bool beside = false;
    for (std::size_t k = 0; k + 1 < tokens.size() && !beside; ++k) beside = numbered_at(k, noun) && value_beside(state, k);
    if (beside) unplace(found);
  }
  for (const InputSpec* input : free_list_inputs(state.procedure, state.inputs)) {
    const std::string noun = input->type == "vector" ? numbering_noun(input->meaning) : std::string();
    if (noun.empty()) continue;
    std::vector<Indexed> items;
    // "node 2: 30, ..., node 4: 25 L/s": a node given a number not read as
    // its value leaves the list unsure, never a zero in its place.
    bool unread_value = false;
    for (std::size_t k = 0; k + 1 < tokens.size(); ++k) {
      if (!numbered_at(k, noun)) continue;
      if (std::optional<Indexed> item = value_beside(state, k)) {
        // "30 L/s at nodes 2, 3 and 4": one value beside several labels is
        // no value of the first alone.
        if (number_run(state, k + 1, true).size() >= 2) {
          unread_value = true;
          continue;
        }
        items.push_back(std::move(*item));
      } else {
        std::size_t next = k + 2;
        if (next < tokens.size() && (tokens[next].text == ":" || tokens[next].text == "=")) ++next;
        unread_value = unread_value || (next < tokens.size() && tokens[next].kind == TokenKind::Number &&
                                        !state.claimed[next]);
      }
    }
    for (const ReadingState::IndexedToken& run : state.indexed) {
      if (run.symbol == input->symbol && run.index != 0) {
        items.push_back({run.index, run.token, stated_unit(tokens, run.token)});
      }
    }
    if (items.empty()) continue;
    // "30 L/s at node 2, 50 L/s at node 3 and 40 L/s at node 4" read only
    // in part: items the question names, beyond one (the source), with no
    // value read leave the values unsure.
    std::vector<std::size_t> unvalued;
    for (std::size_t k = 0; k + 1 < tokens.size(); ++k) {
      if (!numbered_at(k, noun)) continue;
      const std::size_t index = static_cast<std::size_t>(tokens[k + 1].number);
      const bool valued = std::any_of(items.begin(), items.end(), [&](const Indexed& item) { return item.index == index; });
      if (!valued && std::find(unvalued.begin(), unvalued.end(), index) == unvalued.end()) unvalued.push_back(index);
    }
    // A unit written once after the last value is every value's ("node 2
    // 0.03, node 3 0.04 m^3/s").
    const std::optional<UnitReading> shared = items.back().unit;
    const std::optional<MeaningUnit> own = meaning_unit(input->meaning);
    const std::size_t count = item_count(state, items);
    std::map<std::size_t, double> values;
    bool sure = count >= 2 && count <= 200 && unvalued.size() <= 1 && !unread_value;
    for (const Indexed& item : items) {
      const std::optional<UnitReading>& unit = item.unit ? item.unit : shared;
      std::optional<double> value = tokens[item.token].number;
      if (unit && own) value = in_meaning_unit(*own, tokens[item.token].number, unit->unit_text, unit->parsed);
      sure = sure && value && item.index <= count && !values.contains(item.index);
      if (value) values[item.index] = *value;
    }
    if (!sure) {
      // Values of a run were taken from the lists: they stay unplaced.
      for (const ReadingState::IndexedToken& run : state.indexed) {
        if (run.symbol != input->symbol || run.index == 0) continue;
        ++state.unread;
        state.unplaced.push_back(tokens[run.token].text);
      }
      continue;
    }
    Json list = Json::array();
    for (std::size_t i = 1; i <= count; ++i) {
      const auto found = values.find(i);
      list.push_back(Json::number(float_repr(found == values.end() ? 0.0 : found->second)));
    }
    for (const Indexed& item : items) state.claimed[item.token] = true;
    input_map_insert(state.inputs, input->symbol, InputValue::json(std::move(list)));
  }
}

namespace {

// One "Pipe 2 length: 950 m" line: the thing's number, the list input its
// words name and the value in that input's unit.
struct NumberedValue {
  std::size_t index = 0;
  const InputSpec* input = nullptr;
  double value = 0.0;
  std::size_t from = 0;  // tokens of the line, claimed when all are read
  std::size_t to = 0;
};

// The list input the words [from, to) name: its symbol ("C"), or a word of
// its meaning no other free list input holds ("length", "diameter").
const InputSpec* named_list_input(const ReadingState& state, const std::vector<const InputSpec*>& free,
                                  std::size_t from, std::size_t to, const std::string& noun) {
  if (to == from + 1) {
    const InputSpec* named = input_named_by(state.procedure, state.tokens[from].text, state.words());
    if (named != nullptr) return std::find(free.begin(), free.end(), named) != free.end() ? named : nullptr;
  }
  const InputSpec* found = nullptr;
  for (std::size_t k = from; k < to; ++k) {
    const Token& t = state.tokens[k];
    if (t.kind != TokenKind::Word || t.word.normal == noun || is_stop_word(t.word.normal)) continue;
    for (const InputSpec* input : free) {
      if (!input_words(*input).contains(t.word.normal)) continue;
      if (found != nullptr && found != input) return nullptr;
      found = input;
    }
  }
  return found;
}

std::optional<NumberedValue> numbered_line(const ReadingState& state, const std::vector<const InputSpec*>& free,
                                           std::size_t i, std::string& noun) {
  const std::span<const Token> tokens = state.tokens;
  const std::size_t n = tokens.size();
  const bool line_start = i == 0 || tokens[i].after_line || tokens[i - 1].text == ".";
  if (!line_start || i + 4 >= n || tokens[i].kind != TokenKind::Word || tokens[i].unit || !whole_label(tokens[i + 1])) {
    return std::nullopt;
  }
  std::size_t colon = i + 2;
  while (colon < n && colon < i + 5 && tokens[colon].kind == TokenKind::Word) ++colon;
  if (colon == i + 2 || colon + 1 >= n || (tokens[colon].text != ":" && tokens[colon].text != "=")) return std::nullopt;
  const std::size_t at = colon + 1;
  if (tokens[at].kind != TokenKind::Number || state.claimed[at] || !std::isfinite(tokens[at].number)) {
    return std::nullopt;
  }
  if (!noun.empty() && tokens[i].word.normal != noun) return std::nullopt;
  const InputSpec* input = named_list_input(state, free, i + 2, colon, tokens[i].word.normal);
  if (input == nullptr) return std::nullopt;
  const std::optional<UnitReading> unit = stated_unit(tokens, at);
  const std::optional<MeaningUnit> own = meaning_unit(input->meaning);
  std::optional<double> value = tokens[at].number;
  if (unit && own) value = in_meaning_unit(*own, tokens[at].number, unit->unit_text, unit->parsed);
  // A bare number for an input counted in a unit, or a unit for one of none, is not sure.
  if (!value || (unit.has_value() != own.has_value())) return std::nullopt;
  noun = tokens[i].word.normal;
  return NumberedValue{static_cast<std::size_t>(tokens[i + 1].number), input, *value, i,
                       at + 1 + (unit ? unit->count : 0)};
}

}  // namespace

void place_numbered_values(ReadingState& state) {
  std::vector<const InputSpec*> free = free_list_inputs(state.procedure, state.inputs);
  std::erase_if(free, [](const InputSpec* input) { return input->type != "vector"; });
  if (free.size() < 2) return;
  std::vector<NumberedValue> lines;
  std::string noun;
  for (std::size_t i = 0; i < state.tokens.size(); ++i) {
    if (std::optional<NumberedValue> line = numbered_line(state, free, i, noun)) lines.push_back(*line);
  }
  // Every input named has a value for things 1..N, the same N, each once.
  std::map<const InputSpec*, std::map<std::size_t, double>> values;
  for (const NumberedValue& line : lines) {
    if (!values[line.input].emplace(line.index, line.value).second) return;
  }
  if (values.size() < 2) return;
  const std::size_t count = values.begin()->second.size();
  for (const auto& [input, entries] : values) {
    if (count < 2 || entries.size() != count || entries.begin()->first != 1 || entries.rbegin()->first != count) {
      return;
    }
  }
  for (const auto& [input, entries] : values) {
    Json list = Json::array();
    for (const auto& [index, value] : entries) list.push_back(Json::number(float_repr(value)));
    input_map_insert(state.inputs, input->symbol, InputValue::json(std::move(list)));
  }
  for (const NumberedValue& line : lines) {
    for (std::size_t t = line.from; t < line.to; ++t) state.claimed[t] = true;
  }
}

}  // namespace qv
