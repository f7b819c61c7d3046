#pragma once

#include "number_reading.hpp"

// The last passes over the single numbers: what speaks against a pair, what
// is left over, the values the pairs give, and what stays unread.
namespace qv {

// A value the words state that no input of the capability is: the noun of a
// compound ("a 24-h rainfall") or measure no input of its kind holds.
bool only_describes(const NumberReading& s, const StatedNumber& number);
// Some input of the capability could take the value by its kind.
bool any_input_takes(const NumberReading& s, const StatedNumber& number);
// The value as written, with its unit or percent sign.
std::string written_value(const NumberReading& s, const StatedNumber& number);

// A zero that no input's words name ("wall batter 0°") states a quantity
// the capability leaves out, as it assumes it absent: no value is left over.
void drop_absent_zeros(NumberReading& s);
// "Take g = 9.81 m/s^2", "γw = 9.81 kN/m^3": a constant the capability
// assumes, stated with the words that name it, is no value left over.
void drop_stated_constants(NumberReading& s);
// While a stated number is left over, a value it could stand in for is not
// sure either: it stays out of the form.
void hold_rivals(NumberReading& s);
// "ponded from t = 0 ... after 2.5 h": a zero without a unit is an instant the
// question counts from when a value of the input's kind is left over.
void unplace_origin_zeros(NumberReading& s);
// Each pair's value in the input map, in the input's kind and unit.
void write_values(NumberReading& s);
// Once every required input has its value, a value left over that only
// describes ("a 20 mm thick specimen" beside its drainage path) names a
// quantity no input of the capability is: it leaves nothing unread.
void drop_describing_values(NumberReading& s);
// The numbers left over: unread, as written, with their unknown units, the
// doubts of those no reading can place, and those of a kind no input takes.
void count_unread(NumberReading& s);

}  // namespace qv
