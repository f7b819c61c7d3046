#include "number_reading.hpp"

namespace qv {

float NumberReading::window_score_of(std::size_t r, std::size_t c) const {
  return window_score(numbers[r].window, inputs[c].words, index().idf);
}

std::optional<double> own_unit_value(const StatedNumber& number, const FreeInput& input) {
  if (!input.counts_in || number.unitless()) return std::nullopt;
  return in_meaning_unit(*input.counts_in, number.value, number.unit->unit_text, number.unit->parsed);
}

}  // namespace qv
