#include <algorithm>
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

  // A number with a unit that only one free input can take goes there when
  // the words right next to it name no other quantity ("carrying 80 L/s").
  std::vector<WordSet> other_words;
  for (const InputSpec& input : procedure.inputs) other_words.push_back(input_words(input));
  for (const OutputSpec& output : procedure.outputs) other_words.push_back(output_words(output));
  // The words with which any capability names a quantity of a dimension
  // ("diameter", "thickness" for a length), made when first needed.
  std::vector<std::pair<Dimension, WordSet>> quantity_words;
  const auto names_quantity = [&](const Window& next, const Dimension& dim, const InputSpec& own) {
    if (state.procedures == nullptr) return false;
    if (quantity_words.empty()) {
      for (const ProcedureSpec& p : *state.procedures) {
        for (const InputSpec& input : p.inputs) {
          const Dimension* d = dimensioned_kind(kinds, input.kind);
          if (d == nullptr) continue;
          auto it = std::find_if(quantity_words.begin(), quantity_words.end(),
                                 [&](const auto& entry) { return entry.first == *d; });
          if (it == quantity_words.end()) it = quantity_words.insert(quantity_words.end(), {*d, WordSet{}});
          word_set_extend(it->second, search_words(input.meaning));
        }
      }
    }
    const WordSet own_words = input_words(own);
    for (const auto& [d, words] : quantity_words) {
      if (!(d == dim)) continue;
      for (const WindowWord& w : next) {
        if (words.contains(w.word) && !own_words.contains(w.word) && !is_generic_asked_word(w.word)) return true;
      }
    }
    return false;
  };
  for (std::size_t r = 0; r < numbers.size(); ++r) {
    if (numbers[r].unitless()) continue;
    std::size_t compatible = 0;
    std::size_t only = 0;
    for (std::size_t c = 0; c < inputs.size(); ++c) {
      if (dims[c] != nullptr && *dims[c] == numbers[r].unit->parsed.dim) {
        ++compatible;
        only = c;
      }
    }
    if (compatible != 1) continue;
    const Window next = next_words(tokens, numbers[r].token, numbers[r].unit->count);
    const InputSpec* own = inputs[only];
    bool other = false;
    for (std::size_t k = 0; k < other_words.size() && !other; ++k) {
      if (k < procedure.inputs.size() && &procedure.inputs[k] == own) continue;
      other = window_score(next, other_words[k], index.idf) > 0.0f;
    }
    other = other || names_quantity(next, numbers[r].unit->parsed.dim, *own);
    if (!other) matrix[r][only] += 1.0f;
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

  // What is left pairs up when a number with a unit and the one free input
  // of its kind have no rival left and the words next to the number name no
  // other quantity ("Pipe 600 m long, 300 mm diameter" once the length is
  // placed).
  {
    std::vector<bool> taken(inputs.size(), false);
    for (const auto& [r, c] : assignment.pairs) taken[c] = true;
    const auto fits = [&](std::size_t r, std::size_t c) {
      return !taken[c] && !numbers[r].unitless() && dims[c] != nullptr && *dims[c] == numbers[r].unit->parsed.dim;
    };
    std::vector<std::size_t> still_free;
    for (std::size_t r : assignment.free_rows) {
      std::size_t count = 0;
      std::size_t only = 0;
      for (std::size_t c = 0; c < inputs.size(); ++c) {
        if (fits(r, c)) {
          ++count;
          only = c;
        }
      }
      std::size_t rivals = 0;
      for (std::size_t other : assignment.free_rows) rivals += other != r && count == 1 && fits(other, only) ? 1 : 0;
      bool other_named = count != 1 || rivals != 0;
      if (!other_named) {
        const Window next = next_words(tokens, numbers[r].token, numbers[r].unit->count);
        for (std::size_t k = 0; k < other_words.size() && !other_named; ++k) {
          if (k < procedure.inputs.size() && &procedure.inputs[k] == inputs[only]) continue;
          other_named = window_score(next, other_words[k], index.idf) > 0.0f;
        }
        other_named = other_named || names_quantity(next, numbers[r].unit->parsed.dim, *inputs[only]);
      }
      if (other_named) {
        still_free.push_back(r);
        continue;
      }
      assignment.pairs.emplace_back(r, only);
      taken[only] = true;
    }
    assignment.free_rows = std::move(still_free);
  }

  // Words that an input of the capability also holds ("4 m wide" beside a
  // result "discharge per unit width") do not make a value a result.
  WordSet any_input;
  for (const InputSpec& input : procedure.inputs) {
    for (const std::string& w : input_words(input)) any_input.insert(w);
  }
  std::vector<WordSet> result_words;
  for (const OutputSpec& output : procedure.outputs) {
    WordSet set = output_words(output);
    std::erase_if(set, [&](const std::string& w) { return any_input.contains(w); });
    result_words.push_back(std::move(set));
  }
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
  for (std::size_t r : assignment.free_rows) {
    const StatedNumber& number = numbers[r];
    std::string text = tokens[number.token].text;
    if (number.percent) {
      text += " %";
    } else if (number.unit) {
      text += " " + number.unit->unit_text;
    }
    state.unplaced.push_back(std::move(text));
  }
}

}  // namespace qv
