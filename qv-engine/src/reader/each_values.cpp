#include "qv/reader/each_values.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>

#include "question/text_chars.hpp"
#include "qv/base/number_text.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/phrases.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/reader/symbol_values.hpp"

namespace qv {

std::optional<std::size_t> placed_lists_length(const ReadingState& state, const std::string& thing) {
  std::optional<std::size_t> length;
  bool agree = true;
  for (const InputSpec& input : state.procedure.inputs) {
    const auto found = state.inputs.find(input.symbol);
    if (input.type != "vector" || found == state.inputs.end() || !found->second.is_json()) continue;
    if (!thing.empty()) {
      const std::vector<std::string> words = phrase_words(input.meaning);
      if (std::ranges::none_of(words, [&](const std::string& w) { return normalize_word(w) == thing; })) continue;
    }
    const std::size_t size = found->second.as_json().items().size();
    agree = agree && (!length || *length == size);
    length = size;
  }
  return agree ? length : std::nullopt;
}

void place_each_values(ReadingState& state) {
  if (state.each.empty()) return;
  const ProcedureSpec& procedure = state.procedure;
  // Lists of the same things as the one filled (the pipe lengths beside the
  // C "of each pipe"; not the demands "at nodes"): the word after "each" or
  // before "order" in its meaning, when it says one.
  const auto counted_thing = [](std::string_view meaning) {
    const std::vector<std::string> words = phrase_words(meaning);
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
      if (words[i] == "each") return normalize_word(words[i + 1]);
      if (words[i + 1] == "order") return normalize_word(words[i]);
    }
    return std::string();
  };
  for (const auto& [symbol, value] : state.each) {
    const InputSpec* input = nullptr;
    for (const InputSpec& i : procedure.inputs) input = i.symbol == symbol ? &i : input;
    const std::string thing = input != nullptr ? counted_thing(input->meaning) : "";
    const std::optional<std::size_t> length = placed_lists_length(state, thing);
    if (!length || *length < 2 || state.inputs.contains(symbol)) {
      ++state.unread;
      state.unplaced.push_back(symbol + " = " + float_repr(value));
      continue;
    }
    Json list = Json::array();
    for (std::size_t k = 0; k < *length; ++k) list.push_back(Json::number(float_repr(value)));
    input_map_insert(state.inputs, symbol, InputValue::json(std::move(list)));
  }
}

namespace {

// "all" among the words of the phrase before the symbol ("all pipes have
// a Hazen-Williams C"), or after the value "each", "throughout", or "for",
// "in" or "on" with "all", "every" or "each" ("a C of 130 for every pipe").
bool said_of_all(std::span<const Token> tokens, std::size_t symbol, std::size_t value) {
  for (std::size_t k = symbol; k > 0 && symbol - k < 8 && tokens[k - 1].kind == TokenKind::Word; --k) {
    if (tokens[k - 1].lower == "all" || tokens[k - 1].lower == "both") return true;
  }
  const std::size_t n = tokens.size();
  const auto word = [&](std::size_t k, std::initializer_list<std::string_view> words) {
    return k < n && std::find(words.begin(), words.end(), tokens[k].lower) != words.end();
  };
  // "C: 120 (all pipes)" says it in brackets.
  return word(value + 1, {"each", "throughout"}) ||
         (word(value + 1, {"for", "in", "on", "("}) && word(value + 2, {"all", "every", "each"}));
}
// "a Hazen-Williams coefficient of 120": a coefficient or factor named by
// a word of one list input's meaning alone stands for its symbol.
const InputSpec* coefficient_named(const ProcedureSpec& procedure, std::span<const Token> tokens, std::size_t at) {
  constexpr std::string_view NOUNS[] = {"coefficient", "factor"};
  if (at == 0 || tokens[at - 1].kind != TokenKind::Word || tokens[at - 1].unit ||
      !is_one_of(normalize_word(tokens[at].lower), NOUNS)) {
    return nullptr;
  }
  const std::vector<std::string> parts = word_parts(tokens.subspan(at - 1, 1));
  if (parts.size() < 2) return nullptr;  // a name of two words, as a method's
  const InputSpec* found = nullptr;
  for (const InputSpec& input : procedure.inputs) {
    const std::vector<std::string> words = phrase_words(lower_text(input.meaning));
    const auto said = [&](const std::string& p) { return std::ranges::find(words, p) != words.end(); };
    if (!std::ranges::all_of(parts, said)) continue;
    if (found != nullptr) return nullptr;
    found = &input;
  }
  return found;
}

}  // namespace

void read_each_symbol_values(ReadingState& state) {
  // Only a list input takes a value said of each: most capabilities have
  // none, and naming a symbol is looked up for every word.
  const std::vector<InputSpec>& inputs = state.procedure.inputs;
  if (std::none_of(inputs.begin(), inputs.end(), [](const InputSpec& i) { return i.type == "vector"; })) return;
  const std::span<const Token> tokens = state.tokens;
  const std::size_t n = tokens.size();
  for (std::size_t at = 0; at + 1 < n; ++at) {
    if (tokens[at].kind != TokenKind::Word || tokens[at].unit) continue;
    const InputSpec* input = input_named_by(state.procedure, tokens[at].text, state.words());
    if (input == nullptr) input = coefficient_named(state.procedure, tokens, at);
    if (input == nullptr || input->type != "vector" || state.inputs.contains(input->symbol)) continue;
    // "C of 130", "C value of 130", "C = 120".
    std::size_t value = at + 1;
    if (value + 1 < n && (tokens[value].lower == "value" || tokens[value].lower == "values")) ++value;
    if (value + 1 < n && (tokens[value].lower == "of" || tokens[value].lower == "is" || tokens[value].text == "=" ||
                          tokens[value].text == ":")) {
      ++value;
    }
    const Token& t = tokens[value];
    if (t.kind != TokenKind::Number || state.claimed[value] || !std::isfinite(t.number) || stated_unit(tokens, value) ||
        (value + 2 < n && tokens[value + 1].text == "," && tokens[value + 2].kind == TokenKind::Number) ||
        !said_of_all(tokens, at, value)) {
      continue;
    }
    state.each.emplace_back(input->symbol, t.number);
    state.claimed[value] = true;
  }
}

}  // namespace qv
