/*
 * Settles which numeric inputs still need a value and keeps the length of a record from being
 * taken for one of them. The steps share the NumberReading: origin zeros have to be dropped from
 * the reading's inputs before the free inputs are collected, since collection goes by what those
 * inputs hold. A record length is marked on its number first and moved to the left-aside list only
 * once the assignment has its free rows.
 */
#include "free_inputs.hpp"

#include <algorithm>
#include <cmath>

#include "number_values.hpp"
#include "qv/question/search_words.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/solver/units.hpp"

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
    free.words = s.reading.input_words_of(*input);
    free.own_words = s.reading.own_words->inputs_without_relations[s.reading.position_of(*input)];
    free.dim = dimensioned_kind(s.kinds(), input->kind);
    // An input without a dimension gets its unit from its meaning instead, which own_unit_value
    // needs to convert a value.
    if (free.dim == nullptr) free.counts_in = meaning_unit(input->meaning);
    if (free.dim != nullptr) free.bare_in = bracket_unit(input->meaning, *free.dim);
    s.inputs.push_back(std::move(free));
  }
  // These are pointers into own_words, so its sets must stay in place as long as capability_words
  // is used.
  for (const WordSet& words : s.reading.own_words->inputs) s.capability_words.push_back(&words);
  for (const WordSet& words : s.reading.own_words->outputs) s.capability_words.push_back(&words);
}

namespace {

// The number of values in a placed list of annual values ("annual maximum
// discharges"), one a year; none when no such list is placed.
std::optional<std::size_t> annual_count(const NumberReading& s) {
  std::optional<std::size_t> count;
  for (const InputSpec& input : s.procedure().inputs) {
    if (!is_list_type(input.type)) continue;
    const std::vector<std::string> meaning = search_words(input.meaning);
    if (std::find(meaning.begin(), meaning.end(), "annual") == meaning.end()) continue;
    const auto placed = s.reading.inputs.find(input.symbol);
    if (placed == s.reading.inputs.end() || !placed->second.is_json() || !placed->second.as_json().is_array()) continue;
    // With a second such list it is unclear which one the record spans, so no count is given.
    if (count) return std::nullopt;
    count = placed->second.as_json().size();
  }
  return count;
}

}  // namespace

void hold_record_lengths(NumberReading& s) {
  const std::optional<std::size_t> count = annual_count(s);
  const auto year = parse_unit("yr");
  if (!count || !year) return;
  const auto record = [&](const StatedNumber& number) {
    // Both sides are scaled by their unit's factor and compared exactly: 15 yr matches a list of
    // 15 entries, 20 yr does not.
    return number.unit && !number.unsure && !number.borrowed && number.unit->parsed.dim == year.value().dim &&
           number.value * number.unit->parsed.factor == static_cast<double>(*count) * year.value().factor;
  };
  // Two such values may be a record and a return period alike: neither is told apart.
  if (std::count_if(s.numbers.begin(), s.numbers.end(), record) != 1) return;
  for (StatedNumber& number : s.numbers) {
    if (!record(number)) continue;
    number.record_length = true;
    // The size is kept because fits is indexed by input.
    number.fits.assign(number.fits.size(), false);
  }
}

void set_aside_record_lengths(NumberReading& s) {
  std::erase_if(s.assignment.free_rows, [&](std::size_t r) {
    if (!s.numbers[r].record_length) return false;
    s.reading.aside.push_back({written_value(s, s.numbers[r]), AsideGround::RecordLength});
    return true;
  });
}

}  // namespace qv
