#pragma once

// Short texts of the figure engine: shortened labels, values the user typed,
// numbers with units, truth assignments and boolean formulas, and the sorts
// of its samples. Characters are Unicode scalar values; none of these fails,
// a text that does not fit a pattern gives nothing.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/solver/solve_request.hpp"

namespace qv {

// A text of more than n characters cut after its last word that fits in
// n - 3, then "..." (", ..." for a list cut after a separator); a first word
// longer than that is cut inside. A text that fits is returned as it is.
// n >= 3.
std::string truncate_text(std::string_view text, std::size_t n);

// "yes"/"no" for a boolean, a string of 1 to 48 characters as it is.
std::optional<std::string> short_value_label(const Json& value);

// The text that stands for an input value as the user gave it.
std::optional<std::string> input_text(const InputValue& value);

struct NumberWithUnit {
  double value = 0.0;
  std::string unit;

  bool operator==(const NumberWithUnit&) const = default;
};

// "12.5 kN", "−3e2 m", "7": a finite number and the trimmed rest as its unit.
std::optional<NumberWithUnit> split_number_unit(std::string_view text);

// One "name = value" of an assignment text; the value as a byte span.
struct TextAssignment {
  std::string name;
  std::size_t value_start = 0;
  std::size_t value_end = 0;

  bool operator==(const TextAssignment&) const = default;
};

// "a=1, b: false; c = T": at most six distinct names, values true, false, 1,
// 0, t or f in any case.
std::optional<std::vector<TextAssignment>> parse_assignment_text(std::string_view text);

struct VariableOccurrence {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string name;

  bool operator==(const VariableOccurrence&) const = default;
};

struct FormulaVariables {
  std::vector<std::string> names;               // distinct, in byte order
  std::vector<VariableOccurrence> occurrences;  // in text order
};

// The variables of a boolean formula with at least one operator and one to
// six distinct variables.
std::optional<FormulaVariables> formula_variables(std::string_view text);

std::string capitalize_first(std::string_view text);

// "Discharge of a pipe" becomes "discharge of a pipe"; acronyms, single
// letters and words with digits stay as they are.
std::string lowercase_first_word(std::string_view text);

// "Flow rate (per metre)" becomes "Flow rate".
std::string strip_trailing_parenthetical(std::string_view text);

// An input's meaning as an axis title: hints on how to enter it dropped, a
// unit kept.
std::string meaning_for_axis(std::string_view meaning);

// "label: value" for each index in [first, end), "no answer" where the
// value is missing.
std::vector<std::string> choice_value_texts(const std::vector<std::string>& labels,
                                            const std::vector<std::optional<double>>& values, std::size_t first,
                                            std::size_t end);

// Stable ascending sorts on finite keys.
void sort_keyed_texts(std::vector<std::pair<double, std::string>>& records);
void sort_floats(std::vector<double>& values);
template <class SweepPoint>
void sort_sweep_points(std::vector<SweepPoint>& points) {
  std::stable_sort(points.begin(), points.end(), [](const SweepPoint& a, const SweepPoint& b) { return a.x < b.x; });
}

}  // namespace qv
