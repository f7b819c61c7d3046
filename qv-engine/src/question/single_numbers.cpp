#include <cmath>
#include <limits>

#include "qv/question/matching.hpp"
#include "qv/question/reader_word_sets.hpp"
#include "qv/question/reader_words.hpp"
#include "qv/question/value_placement.hpp"
#include "text_chars.hpp"

namespace qv {

namespace {

struct StatedNumber {
  std::size_t token = 0;
  bool percent = false;
  std::optional<UnitReading> unit;
  Window window;

  bool unitless() const { return !unit || dimensionless(unit->parsed.dim); }
};

bool whole(double x) { return std::isfinite(x) && x == std::trunc(x); }

// Every word of the meaning is generic or a single character.
bool meaning_names_nothing(std::string_view meaning) {
  for (const std::string& w : search_words(meaning)) {
    if (!is_generic_asked_word(w) && char_count(w) > 1) return false;
  }
  return true;
}

}  // namespace

std::int64_t saturating_int(double x) {
  if (std::isnan(x)) return 0;
  constexpr double top = 9223372036854775808.0;  // 2^63
  if (x >= top) return std::numeric_limits<std::int64_t>::max();
  if (x <= -top) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

void place_single_numbers(std::span<const Token> tokens, const ProcedureSpec& procedure,
                          const CapabilityIndex& index, const KindMap& kinds, ReadingState& state) {
  const std::size_t n = tokens.size();
  if (state.claimed.size() < n) state.claimed.resize(n, false);
  std::vector<StatedNumber> numbers;
  for (std::size_t i = 0; i < n; ++i) {
    if (tokens[i].kind != TokenKind::Number || state.claimed[i]) continue;
    if (i > 0 && tokens[i - 1].text == "^") continue;
    StatedNumber number;
    number.token = i;
    number.percent = i + 1 < n && tokens[i + 1].text == "%";
    number.unit = unit_after_number(tokens, i);
    const std::size_t extra = number.percent ? 1 : number.unit ? number.unit->count : 0;
    number.window = window_words(tokens, n, i, extra);
    numbers.push_back(std::move(number));
  }
  const std::vector<const InputSpec*> inputs = free_numeric_inputs(procedure, state.inputs);
  std::vector<WordSet> words;
  std::vector<const Dimension*> dims;
  for (const InputSpec* input : inputs) {
    words.push_back(input_words(*input));
    dims.push_back(dimensioned_kind(kinds, input->kind));
  }

  ScoreMatrix matrix(numbers.size(), std::vector<float>(inputs.size(), 0.0f));
  for (std::size_t r = 0; r < numbers.size(); ++r) {
    const StatedNumber& number = numbers[r];
    const double x = tokens[number.token].number;
    for (std::size_t c = 0; c < inputs.size(); ++c) {
      bool compatible = dims[c] != nullptr ? number.unit && number.unit->parsed.dim == *dims[c] : number.unitless();
      if (inputs[c]->type == "integer") compatible = compatible && whole(x) && !number.percent;
      if (compatible) matrix[r][c] = window_score(number.window, words[c], index.idf);
    }
  }

  Assignment assignment = assign_values(matrix, 1.5f);

  // One number and one required input left over, the number scoring nowhere:
  // they belong together when the input's meaning names nothing and the
  // number's words speak of no result.
  std::size_t required_free = 0;
  std::size_t lone_input = 0;
  for (std::size_t c : assignment.free_columns) {
    if (inputs[c]->required) {
      ++required_free;
      lone_input = c;
    }
  }
  if (assignment.free_rows.size() == 1 && required_free == 1) {
    const std::size_t r = assignment.free_rows.front();
    bool all_zero = true;
    for (float s : matrix[r]) all_zero = all_zero && s == 0.0f;
    const StatedNumber& number = numbers[r];
    const InputSpec& input = *inputs[lone_input];
    const double x = tokens[number.token].number;
    bool possible = all_zero && dims[lone_input] == nullptr && (input.type != "integer" || whole(x)) &&
                    number.unitless() && meaning_names_nothing(input.meaning);
    if (possible) {
      for (const OutputSpec& output : procedure.outputs) {
        if (window_score(number.window, word_set_from_list(search_words(output.meaning)), index.idf) > 0.0f) {
          possible = false;
          break;
        }
      }
    }
    if (possible) {
      assignment.pairs.emplace_back(r, lone_input);
      assignment.free_rows.clear();
    }
  }

  std::vector<WordSet> result_words;
  for (const OutputSpec& output : procedure.outputs) result_words.push_back(output_words(output));
  for (const auto& [r, c] : assignment.pairs) {
    const Window& window = numbers[r].window;
    const float s = window_score(window, words[c], index.idf);
    for (const WordSet& set : result_words) {
      if (s < window_score(window, set, index.idf)) {
        state.doubts.push_back(fill_doubt(doubt::RESULT_WORDS, {tokens[numbers[r].token].text, inputs[c]->symbol}));
        break;
      }
    }
  }

  for (const auto& [r, c] : assignment.pairs) {
    const StatedNumber& number = numbers[r];
    const Token& t = tokens[number.token];
    const InputSpec& input = *inputs[c];
    InputValue value = InputValue::real(t.number);
    if (dims[c] != nullptr && number.unit) {
      value = InputValue::text(t.text + " " + number.unit->unit_text);
    } else if (number.percent && !meaning_takes_percent(input.meaning)) {
      value = InputValue::real(t.number / 100.0);
    } else if (input.type == "integer") {
      value = InputValue::integer(saturating_int(t.number));
    }
    input_map_insert(state.inputs, input.symbol, std::move(value));
  }
  state.unread += assignment.free_rows.size();
}

}  // namespace qv
