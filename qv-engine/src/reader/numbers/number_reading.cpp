/*
 * Small lookups on a NumberReading and its numbers: word scores, values converted to the unit an
 * input counts in, and checks of kind.
 */
#include "number_reading.hpp"

namespace qv {

float NumberReading::window_score_of(std::size_t r, std::size_t c) const {
  return window_score(numbers[r].window, inputs[c].words, index().idf);
}

// Empty when the input's meaning gives no unit or the number has none.
std::optional<double> own_unit_value(const StatedNumber& number, const FreeInput& input) {
  if (!input.counts_in || number.unitless()) return std::nullopt;
  return in_meaning_unit(*input.counts_in, number.value, number.unit->unit_text, number.unit->parsed);
}

const Dimension* zero_input_kind(const NumberReading& s, const std::string& symbol) {
  const InputSpec* input = nullptr;
  // The last input with the symbol wins; an unknown symbol ends in null.
  for (const InputSpec& i : s.procedure().inputs) input = i.symbol == symbol ? &i : input;
  return input != nullptr ? dimensioned_kind(s.kinds(), input->kind) : nullptr;
}

bool sure_value_of(const StatedNumber& number, const Dimension& dim) {
  return !number.unsure && number.unit && number.unit->parsed.dim == dim;
}

}  // namespace qv
