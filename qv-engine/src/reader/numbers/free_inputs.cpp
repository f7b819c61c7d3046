#include "free_inputs.hpp"

#include <algorithm>

#include "qv/reader/reader_word_sets.hpp"

namespace qv {

void release_origin_zeros(NumberReading& s) {
  const std::span<const Token> tokens = s.tokens();
  const std::size_t n = tokens.size();
  ReadingState& state = s.reading;
  for (const std::string& symbol : state.unitless_zeros) {
    const Dimension* dim = zero_input_kind(s, symbol);
    if (dim == nullptr) continue;
    bool origin = false;
    for (std::size_t k = 1; k + 2 < n && !origin; ++k) {
      origin = tokens[k].text == symbol && tokens[k + 1].text == "=" && tokens[k + 2].text == "0" &&
               (tokens[k - 1].lower == "from" || tokens[k - 1].lower == "since");
    }
    const bool rival = std::any_of(s.numbers.begin(), s.numbers.end(),
                                   [&](const StatedNumber& number) { return sure_value_of(number, *dim); });
    if (origin && rival) input_map_remove(state.inputs, symbol);
  }
}

void collect_free_inputs(NumberReading& s) {
  for (const InputSpec* input : free_numeric_inputs(s.procedure(), s.reading.inputs)) {
    FreeInput free;
    free.spec = input;
    free.words = input_words(*input);
    free.dim = dimensioned_kind(s.kinds(), input->kind);
    if (free.dim == nullptr) free.counts_in = meaning_unit(input->meaning);
    if (free.dim != nullptr) free.bare_in = bracket_unit(input->meaning, *free.dim);
    s.inputs.push_back(std::move(free));
  }
  for (const InputSpec& input : s.procedure().inputs) s.capability_words.push_back(input_words(input));
  for (const OutputSpec& output : s.procedure().outputs) s.capability_words.push_back(output_words(output));
}

}  // namespace qv
