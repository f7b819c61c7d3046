#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <optional>
#include <string>
#include <vector>

#include "qv/question/matching.hpp"
#include "qv/reader/reading_state.hpp"
#include "qv/reader/value_windows.hpp"

// What the passes over the single stated numbers of one reading share: a
// record per number and per free numeric input, and the assignment they
// lead to. Each pass reads what the earlier ones wrote.
namespace qv {

struct QualifierSaid {
  bool qualifier = false;
  bool other = false;
};

// One number the question states.
struct StatedNumber {
  std::size_t token = 0;
  double value = 0.0;  // the token's number
  bool percent = false;
  std::optional<UnitReading> unit;  // its kind is the unit's dimension
  std::string unknown_unit;         // a unit the unit table does not know, as written
  // "0,4", "2/3", "0.67phi", "2 0°": no sure value; no input takes it.
  bool unsure = false;
  // "2 0°", "4 m 30 cm": one value written in two numbers, as written by
  // the first of the two; the second quotes nothing.
  std::string split;
  bool split_tail = false;
  // "1+000", "3+400 m": a station as written, which only an input that
  // takes a station takes; its unit covers the rest of the station.
  std::string station;
  // "2-3 m", "5 to 8 m^3/s": the first end of a range shares the unit
  // written after the second (its `unit` covers no token of its own).
  bool borrowed = false;

  // Its words: those around it, and what they say of it.
  Window window;
  // "24 m of head": the noun after "of", which the value measures.
  Window of_nouns;
  // An input of the value's kind holds that noun: only such an input takes it.
  bool of_named = false;
  // "25 mm thick": the quantity it states, which only an input holding that word takes.
  std::string measured;
  // Other nouns the measuring word may stand for ("across": a diameter or a width).
  std::vector<std::string> measured_also;
  // "12° to the horizontal": the line the angle is measured from, which
  // only an input holding that word takes (set only when one does).
  std::string reference;
  // "a 300 m long embankment": the thing a length said long belongs to,
  // which only an input holding that word takes.
  std::string length_of;
  // Whether its words say the sort of each qualified quantity of the
  // model's words ("side" or "bed" of a slope).
  std::vector<QualifierSaid> qualifiers_said;
  // "Depth at section 2: 2.5 m": the number its label gives the thing it names.
  std::size_t label_index = 0;
  // "Δσ 48 kPa": the input a Greek symbol before the value names.
  const InputSpec* greek_named = nullptr;
  // "over a period of 15 years" beside 15 annual values: the record's span.
  bool record_length = false;
  // "The site compound is 45 m from the road.": what its sentence, which asks
  // nothing and says no word of the capability, is about, for its ground.
  std::string story;
  // "140 mm in a day": an amount over a time, which an input of the amount's
  // kind takes only where its words name that input.
  bool per_time = false;
  // "140-220 mm": an end of a range written with a dash, which is placed in no input.
  bool dash_range = false;
  // "the 50-year flood zone ... the 50-year flood": the earlier number that
  // states the same value for the same input; this one is no rival to it.
  std::optional<std::size_t> repeats;

  // Its candidates, one per free input: whether the input can take it, and
  // the score of its words for the input.
  std::vector<bool> fits;
  std::vector<float> scores;
  // Placed by a run's words and order, or by an input's own phrase next to it.
  bool in_run = false;
  // "3.1 m at 20 m": placed as one of a pair the words link.
  bool paired = false;
  // "2 m x 3 m": a side of an area, placed by the "x" between the sides.
  bool area_side = false;
  // "6 m x 9 m": written as a side of an area, whatever the capability
  // takes; only a side of an area is tied to it by these words.
  bool written_side = false;
  std::optional<std::size_t> named;

  bool unitless() const { return !unit || dimensionless(unit->parsed.dim); }
  bool fits_any() const { return std::find(fits.begin(), fits.end(), true) != fits.end(); }
  // The tokens after the number that its unit or percent sign takes.
  std::size_t extra() const { return percent ? 1 : unit ? unit->count : 0; }
};

// A numeric input without a value yet: one column of the scores.
struct FreeInput {
  const InputSpec* spec = nullptr;
  WordSet words;                     // input_words
  // Without the asides that relate it to another quantity: what it is
  // ("drainage path (half the specimen height ...)" is no height).
  WordSet own_words;
  const Dimension* dim = nullptr;    // of a dimensioned kind, else none
  std::optional<MeaningUnit> counts_in;  // "(degrees)": a pure number's meaning counts in a unit
  std::optional<MeaningUnit> bare_in;    // "(m^(1/2)/s)": the unit of a bare number
};

struct NumberReading {
  ReadingState& reading;
  std::vector<StatedNumber> numbers;
  std::vector<FreeInput> inputs;
  // The words of every input and every output of the capability.
  std::vector<const WordSet*> capability_words;
  Assignment assignment;

  explicit NumberReading(ReadingState& reading) : reading(reading) {}
  std::span<const Token> tokens() const { return reading.tokens; }
  const ProcedureSpec& procedure() const { return reading.procedure; }
  const CapabilityIndex& index() const { return reading.index; }
  const KindMap& kinds() const { return reading.kinds; }
  const ModelWords& words() const { return reading.words(); }
  // The score of number r's own words for input c.
  float window_score_of(std::size_t r, std::size_t c) const;
  // The column of a free input; none for another input or none.
  std::optional<std::size_t> column_of(const InputSpec* input) const {
    const auto found = std::find_if(inputs.begin(), inputs.end(), [&](const FreeInput& i) { return i.spec == input; });
    if (input == nullptr || found == inputs.end()) return std::nullopt;
    return static_cast<std::size_t>(found - inputs.begin());
  }
};

using NumberPass = void (*)(NumberReading& numbers);

// A pure-number input whose meaning counts in a unit ("(degrees)") takes a
// value written in a unit of that kind, in the meaning's unit.
std::optional<double> own_unit_value(const StatedNumber& number, const FreeInput& input);

// The dimension of the input that "c = 0" gave a zero without a unit, when
// its kind has one; and whether a number is a sure value of that dimension.
const Dimension* zero_input_kind(const NumberReading& s, const std::string& symbol);
bool sure_value_of(const StatedNumber& number, const Dimension& dim);

// Equal to its integer part (a non-finite number is not whole).
inline bool is_whole(double x) { return std::isfinite(x) && x == std::trunc(x); }

}  // namespace qv
