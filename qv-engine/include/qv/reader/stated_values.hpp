#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "qv/question/tokens.hpp"
#include "qv/solver/dimension.hpp"

// Every number a question states, read once with what is attached to it:
// its unit, the value it says again in brackets, the tolerance or the other
// end of a range it belongs to. The audit accounts for each of them.
namespace qv {

struct StatedValue {
  static constexpr std::size_t NONE = static_cast<std::size_t>(-1);

  std::size_t at = 0;   // the number's token
  std::size_t end = 0;  // the token after its unit or percent sign
  // The unit's dimension; none for a bare number. A range's first end and
  // a tolerance's nominal value take the unit written after the other.
  std::optional<Dimension> dim;
  double si = 0.0;  // in SI units ("%" as a fraction); the number itself when bare
  bool percent = false;
  bool list = false;  // a list written in brackets
  bool time_of_day = false;  // "4 pm"
  // "21..3", "inf", "NaN": written where a value stands, read as none.
  bool unreadable = false;
  std::string written;  // "14 m³/s", as the form would show it
  // "5 m (16.4 ft)": the value this one says again in brackets, by index.
  std::size_t twin = NONE;
  // "150 ± 3 kPa": the tolerance of the value at this index.
  std::size_t tolerance_of = NONE;
  // "4.5–6 m", "between 4 and 6 m": the other end of the range.
  std::size_t range_with = NONE;
  // "1.5 m or 1.2 m", "5 m (or maybe 6 m?)": the other value it is offered
  // beside, neither of them picked.
  std::size_t alternative_to = NONE;
  // The sentence it stands in: [from, to) tokens.
  std::size_t sentence_from = 0;
  std::size_t sentence_to = 0;

  bool bare() const { return !dim.has_value(); }
};

std::vector<StatedValue> stated_values(std::span<const Token> tokens);

// Whether two SI values are one quantity written in two units, to the
// rounding a converted figure carries.
bool same_quantity(double a, double b, double rounding);

}  // namespace qv
