#include "qv/reader/indexed_values.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "qv/base/number_text.hpp"
#include "question/text_chars.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/phrases.hpp"
#include "qv/reader/reader_word_sets.hpp"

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

// The value beside the noun and number at `noun`: after them ("node 3
// 0.04"), or before "at" or "for" them ("0.05 m^3/s at node 2").
std::optional<Indexed> value_beside(const ReadingState& state, std::size_t noun) {
  const std::span<const Token> tokens = state.tokens;
  const std::size_t n = tokens.size();
  Indexed item;
  item.index = static_cast<std::size_t>(tokens[noun + 1].number);
  const std::size_t after = noun + 2;
  if (after < n && tokens[after].kind == TokenKind::Number && !state.claimed[after] &&
      std::isfinite(tokens[after].number)) {
    item.token = after;
    item.unit = stated_unit(tokens, after);
    return item;
  }
  if (noun < 2 || (tokens[noun - 1].lower != "at" && tokens[noun - 1].lower != "for")) return std::nullopt;
  for (std::size_t k = noun - 1; k-- > 0 && noun - 1 - k <= 7;) {
    if (tokens[k].kind != TokenKind::Number) continue;
    const std::optional<UnitReading> unit = stated_unit(tokens, k);
    if (k + 1 + (unit ? unit->count : 0) != noun - 1 || state.claimed[k] || !std::isfinite(tokens[k].number)) break;
    item.token = k;
    item.unit = unit;
    return item;
  }
  return std::nullopt;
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

void place_indexed_values(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  for (const InputSpec* input : free_list_inputs(state.procedure, state.inputs)) {
    const std::string noun = input->type == "vector" ? numbering_noun(input->meaning) : std::string();
    if (noun.empty()) continue;
    std::vector<Indexed> items;
    for (std::size_t k = 0; k + 1 < tokens.size(); ++k) {
      if (tokens[k].kind != TokenKind::Word || tokens[k].word.normal != noun || !whole_label(tokens[k + 1])) continue;
      if (std::optional<Indexed> item = value_beside(state, k)) items.push_back(std::move(*item));
    }
    if (items.empty()) continue;
    // A unit written once after the last value is every value's ("node 2
    // 0.03, node 3 0.04 m^3/s").
    const std::optional<UnitReading> shared = items.back().unit;
    const std::optional<MeaningUnit> own = meaning_unit(input->meaning);
    const std::size_t count = item_count(state, items);
    std::map<std::size_t, double> values;
    bool sure = count >= 2 && count <= 200;
    for (const Indexed& item : items) {
      const std::optional<UnitReading>& unit = item.unit ? item.unit : shared;
      std::optional<double> value = tokens[item.token].number;
      if (unit && own) value = in_meaning_unit(*own, tokens[item.token].number, unit->unit_text, unit->parsed);
      sure = sure && value && item.index <= count && !values.contains(item.index);
      if (value) values[item.index] = *value;
    }
    if (!sure) continue;
    Json list = Json::array();
    for (std::size_t i = 1; i <= count; ++i) {
      const auto found = values.find(i);
      list.push_back(Json::number(float_repr(found == values.end() ? 0.0 : found->second)));
    }
    for (const Indexed& item : items) {
      state.claimed[item.token] = true;
    }
    input_map_insert(state.inputs, input->symbol, InputValue::json(std::move(list)));
  }
}

}  // namespace qv
