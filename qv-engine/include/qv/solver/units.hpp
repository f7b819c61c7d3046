#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qv/base/result.hpp"
#include "qv/solver/dimension.hpp"
#include "qv/solver/solve_request.hpp"

namespace qv {

// What a unit text means: SI value = value * factor + offset. Only the degree
// Celsius has an offset.
struct ParsedUnit {
  Dimension dim;
  double factor = 1.0;
  double offset = 0.0;
};

// An entry of the unit table.
struct UnitDef {
  std::array<std::int8_t, DIMENSION_COUNT> exponents{};
  double factor = 1.0;
  bool takes_prefix = false;
};

// The table entry of a whole unit name, or nothing for an unknown name.
std::optional<UnitDef> unit_lookup(std::string_view name);

// The one unit name of the table that a name typed in lower case ("kpa",
// "kn", "l") stands for, in its own case ("kPa", "kN", "L"); nothing when
// the name is a unit as typed or stands for none or several ("mpa": MPa or
// mPa).
std::optional<std::string> unit_name_in_case(std::string_view lower);

// The replacement text of one character of a unit text: superscripts two and
// three, the middle dot, the dot operator and the minus sign are spelled out.
std::string normalize_unit_char(char32_t c);

// Up to four units a message names as examples for a kind: its own unit
// first, then common ones of the same dimension ("m, mm, ft, in").
std::vector<std::string> example_units(std::string_view own_unit, const Dimension& dim);

// Reads a unit text such as "kN/m^2", "m³/s" or "J/(mol*K)".
Result<ParsedUnit, std::string> parse_unit(std::string_view text);
// The same answer from the thread's cache of unit texts; valid until the
// thread reads another unit text.
const Result<ParsedUnit, std::string>& parse_unit_cached(std::string_view text);

// Splits a quantity into its number and unit text ("3m" gives 3 and "m");
// a bare number, or a text without a unit, takes the default unit.
std::optional<std::pair<double, std::string>> read_quantity_text(const InputValue& value,
                                                                 std::string_view default_unit);
// The same, with the unit text a view into the value or into default_unit.
std::optional<std::pair<double, std::string_view>> read_quantity_view(const InputValue& value,
                                                                      std::string_view default_unit);

// A station as surveyors write it, "1+000" (1000) or "10+00 ft" (1000 ft):
// the two or three digits after '+' count within a station, the digits
// before it whole stations of ten to the power of that count. The unit is
// `default_unit` when none follows; nothing for a text that is no station.
std::optional<std::pair<double, std::string_view>> read_station_view(const InputValue& value,
                                                                     std::string_view default_unit);
// Whether an input's meaning makes its value a station ("station of the
// intersection point", "chainage of ...").
bool names_station(std::string_view meaning);

// A number without a unit: blanks anywhere are ignored, a text may be a
// quotient ("1/4"), letters other than an exponent's e are refused unless the
// text is a quotient, and JSON true and false read as 1 and 0.
std::optional<double> read_plain_number(const InputValue& value);

// The unit that the meaning of a pure-number input counts in ("friction
// angle (degrees)", "return period (years)", "pipe lengths in m"), when it
// names one; not "%", which the percent rules handle.
struct MeaningUnit {
  std::string text;
  ParsedUnit parsed;
};
std::optional<MeaningUnit> meaning_unit(std::string_view meaning);

// The unit the numbers of such an input are in, as its meaning names it:
// meaning_unit's text, or "%"; none for plain numbers.
std::optional<std::string> meaning_unit_text(std::string_view meaning);

// A stated number with its unit in the unit of such a meaning, or nothing
// when the unit is not of that kind.
std::optional<double> in_meaning_unit(const MeaningUnit& meaning, double number, std::string_view unit_text,
                                      const ParsedUnit& unit);

// A plain-number input written with the unit its meaning names: where the
// meaning says degrees, "30°", "30 deg" or "30 degrees" (30) and any other
// angle such as "0.5 rad" (converted to degrees); where it says %, "18 %"
// (18, or 0.18 when the meaning says "fraction, or %"). Nothing otherwise.
std::optional<double> read_number_in_meaning_unit(std::string_view meaning, const InputValue& value);

}  // namespace qv
