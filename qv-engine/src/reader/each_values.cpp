#include "qv/reader/each_values.hpp"

#include <algorithm>
#include <optional>

#include "qv/base/number_text.hpp"
#include "qv/question/phrases.hpp"

namespace qv {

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
  const auto lists_length = [&](const std::string& thing) {
    std::optional<std::size_t> length;
    bool agree = true;
    for (const InputSpec& input : procedure.inputs) {
      const auto found = state.inputs.find(input.symbol);
      if (input.type != "vector" || found == state.inputs.end() || !found->second.is_json()) continue;
      if (!thing.empty()) {
        const std::vector<std::string> words = phrase_words(input.meaning);
        if (std::none_of(words.begin(), words.end(), [&](const std::string& w) { return normalize_word(w) == thing; })) {
          continue;
        }
      }
      const std::size_t size = found->second.as_json().items().size();
      agree = agree && (!length || *length == size);
      length = size;
    }
    return agree ? length : std::nullopt;
  };
  for (const auto& [symbol, value] : state.each) {
    const InputSpec* input = nullptr;
    for (const InputSpec& i : procedure.inputs) input = i.symbol == symbol ? &i : input;
    const std::optional<std::size_t> length = lists_length(input != nullptr ? counted_thing(input->meaning) : "");
    const bool agree = length.has_value();
    if (!agree || !length || *length < 2 || state.inputs.contains(symbol)) {
      ++state.unread;
      state.unplaced.push_back(symbol + " = " + float_repr(value));
      continue;
    }
    Json list = Json::array();
    for (std::size_t k = 0; k < *length; ++k) list.push_back(Json::number(float_repr(value)));
    input_map_insert(state.inputs, symbol, InputValue::json(std::move(list)));
  }
}

}  // namespace qv
