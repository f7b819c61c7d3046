#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qv/reader/doubt.hpp"
#include "qv/solver/dimension.hpp"
#include "qv/solver/solve_request.hpp"

namespace qv {

// Why a stated value was left out of a reading. Most grounds rule the value
// out whatever the capability takes; the last ones only say it is left over,
// which rules it out only where no input of the capability is of its kind.
enum class AsideGround : std::uint8_t {
  SaidAgain,      // the value an input holds, said again
  OtherQuantity,  // a symbol of a quantity the capability does not take ("c = 0")
  SpansSeries,    // the time a placed series spans
  RecordLength,   // the length of a record of yearly values
  Count,          // a count of things of the story ("36 houses")
  DateOrSum,      // a date or a sum of money of the story
  SaidOf,         // its own words name a thing or quantity no input is of
  Story,          // said in a sentence of the story that says nothing of the capability
  Describes,      // left over, describing what an input's value is of
  ResultFigure,   // left over, of a result's kind
  Beside,         // left over, beside the value its input holds
  Shared,         // the measure an input's value is a stated share of ("a 6 m layer drained top and bottom")
  Limit,          // a figure the result is checked against
  OtherCase,      // of another case than the one asked
};

// A value left out of a reading: as written, with its ground.
struct Aside {
  std::string text;
  AsideGround ground = AsideGround::Beside;
  std::string about = {};  // the thing a SaidOf value is said of, when known

  bool operator==(const Aside&) const = default;
};

// A single number placed in an input, and whether its own words tie it there.
struct NumberSource {
  std::string input;
  std::size_t token = 0;
  std::size_t end = 0;  // the token after its unit ("2+345.60" is one value)
  bool tied = false;

  bool operator==(const NumberSource&) const = default;
};

// A unit the question asks a result in ("in feet", "-> hp?", "how many
// kW"): the result the answer gives in it, and how to convert its value.
struct AskedUnit {
  std::string unit = {};              // as the unit parser reads it ("ft")
  std::optional<std::string> symbol = {};  // the result asked in it; none when no result is named or of its kind
  bool of_kind = false;               // the result is of the unit's kind: its value is given in the unit
  double factor = 1.0;                // SI = value in the unit x factor + offset
  double offset = 0.0;
  double value_factor = 1.0;          // the same for the unit the answer's values give the result in
  double value_offset = 0.0;

  bool operator==(const AskedUnit&) const = default;
};

// One reading of a question by one capability. It owns its texts and lists;
// destroying it releases them.
struct Reading {
  std::string key;
  InputList inputs;  // in the order placed
  std::vector<std::string> needs;
  std::vector<Doubt> doubts;
  std::optional<std::string> target;
  std::uint64_t unread = 0;  // stated values placed in no input
  std::vector<std::string> unplaced;  // those values as written, when known
  std::vector<std::string> compared_aside;  // values a check compares a result with, left out, as written
  // Of those, the ones given to a result by its symbol ("assumed Pa = 50 kN/m"),
  // as (result symbol, value as written).
  std::vector<std::pair<std::string, std::string>> figured_results;
  std::vector<std::string> read_aside;  // values of what its stated inputs were read for, as written
  std::vector<std::string> unknown_units;  // units among them that the unit table does not know
  std::uint64_t unfit = 0;  // values among them of a kind no input of the capability takes
  // Values read and left aside, each with its ground: context ("a reservoir
  // of 45 million m³"), or left over once every input has its value ("a
  // 20 mm thick specimen" beside its drainage path).
  std::vector<Aside> aside;
  std::vector<std::pair<std::string, Dimension>> result_figures;  // see ReadingState
  // Values placed by their kind alone, as (input symbol, value as written).
  std::vector<std::pair<std::string, std::string>> wordless;
  float score = 0.0f;
  float fit = 0.0f;
  // The share of the capability's name words that the question says.
  float named = 0.0f;
  // How many of those name words the question says.
  std::size_t named_words = 0;
  // Whether the question says a word of one of the capability's results.
  bool result_said = false;
  // Tokens of negation words the reading read as a value ("no end contractions").
  std::vector<std::size_t> negations_read;
  // By token: taken by a pass that reads values by their symbols, their
  // place in a list or a record, or the model's words for them.
  std::vector<bool> claimed;
  // Single numbers placed by their words or kind.
  std::vector<NumberSource> sources;
  // The unit the question asks the result in, once the audit has read it.
  std::optional<AskedUnit> asked_unit;
};

// Adds the doubt unless the reading holds it already.
void add_doubt(Reading& reading, Doubt doubt);

// Nothing lacking, nothing doubted and nothing left unplaced.
bool reading_complete(const Reading& reading);

// Best score first, ties by key, stable otherwise.
void sort_readings_by_score(std::vector<Reading>& list);

}  // namespace qv
