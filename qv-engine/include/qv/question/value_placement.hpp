#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/question/capability_index.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/reading_state.hpp"
#include "qv/question/tokens.hpp"
#include "qv/solver/model_data.hpp"

// The passes that place the values a question states, in the order a
// reading runs them: symbol = value, lists, then single numbers. Each later
// pass takes only what the earlier ones left.
namespace qv {

// Slopes written as ratios ("1 in 2500", "1:2500", "2:1", "2H:1V"), placed
// only on slope inputs whose reading of them is certain; their tokens are
// taken whether or not they are placed.
void place_stated_ratios(ReadingState& state);

// The input that a symbol as people write it names ("Nγ" Ngamma, "σ'0"
// s0, "Δσ" ds, "e_p" ep), when it names exactly one.
const InputSpec* input_named_by(const ProcedureSpec& procedure, std::string_view written, const ModelWords& words);
// The output whose symbol `written` spells exactly as people write symbols
// ("φ" is phi, "σ1" is s1), when exactly one output's symbol is spelled so.
const OutputSpec* output_named_by(const ProcedureSpec& procedure, std::string_view written, const ModelWords& words);

// Values written right after "symbol =" or "symbol:".
void assign_symbol_values(ReadingState& state);

struct StatedList {
  std::size_t token = 0;  // the list token, or the first number of a run
  Json value;
  // A run written in running text: its number tokens, the unit of its items
  // ("500 m, 700 m and 900 m", "300, 250 and 200 mm") and the tokens after
  // its last number that the unit takes.
  std::vector<std::size_t> items;
  std::optional<UnitReading> unit;
  std::size_t tail = 0;
};

// Bracket lists, and runs of numbers when the procedure takes lists: three
// or more, or two that the words before or after them name as a list input.
std::vector<StatedList> read_stated_lists(ReadingState& state);

void place_stated_lists(const std::vector<StatedList>& lists, ReadingState& state);

// Both, one after the other.
void place_lists(ReadingState& state);

// Values written record by record for list inputs: layers ("1.2 m of
// sand (K = 3e-4 m/s), 0.8 m of silt (K = 6e-7 m/s)"), tests ("cell
// pressure 70 kPa gave σ1 = 262 kPa, cell pressure 210 kPa gave σ1 = 605
// kPa"), pipes ("AJ (1,500 m, 400 mm), BJ (1,000 m, 300 mm)"). Each place
// of a record goes to the one free list input its unit or its symbol names.
void place_stated_records(ReadingState& state);

// Words that state a value without a number: "cohesionless" is a cohesion
// of 0, "no end contractions" none, "level ground" a backfill slope of 0.
// Only inputs still free take them.
void place_worded_values(ReadingState& state);

// Values each written with a tag that a text input of the capability lists
// after a colon ("sight type of each reading: BS, IS or FS"): "BS 1.625, IS
// 2.040" or "1.385 (BS), 2.040 (IS)" give the one free list input the values
// and the text input their tags, in order.
void place_tagged_values(ReadingState& state);

// Points written as pairs ("wells at (0, 0), (400, 0) and (200, 350) m",
// "the point (120, 80) m") or as axis lists ("x = [..], y = [..] km") go to
// the inputs that take their x and y coordinates, named by the words before
// them; lists in the unit their meaning counts in.
void place_stated_points(ReadingState& state);

// A number that states no value: a label "1)" of a numbered statement,
// "no. 12", "BH-3", "a 2-lane road", a calendar year "in 1998".
bool label_number(std::span<const Token> tokens, std::size_t at);

// Every number still free, placed by its unit and the words around it.
void place_single_numbers(ReadingState& state);

// 1 for an empty list or one whose first element is no list, one more for
// each level of first elements that are lists; 0 for anything not a list.
std::size_t list_depth(const Json& value);

// A double as a 64-bit integer: toward zero, clamped, NaN as 0.
std::int64_t saturating_int(double x);

}  // namespace qv
