#pragma once

#include "number_reading.hpp"

// Passes that give each stated number its candidates: which free inputs can
// take it, and how well its words name each of them.
namespace qv {

// Whether each free input can take each number: by its kind and unit, and
// by the quantity its words state (a thickness, a side slope, "of head").
void judge_fits(NumberReading& s);
// Whether free input c can take number r.
bool number_fits(const NumberReading& s, std::size_t r, std::size_t c);
// The score of each number's words for each input that can take it.
void score_windows(NumberReading& s);
// A number with a unit that only one free input can take goes there when
// the words right next to it name no other quantity ("carrying 80 L/s").
void favour_only_taker(NumberReading& s);
// "Depth at section 2: 2.5 m": a label's number goes to the input whose
// meaning says that ordinal ("depth at the second section") and to none
// that says another.
void favour_label_ordinals(NumberReading& s);
// A value written right next to an input's own phrase goes to that input:
// its row keeps only that input, and the input keeps only the values its
// phrase names.
void favour_named_phrases(NumberReading& s);
// The free input whose symbol is the word right before number r, unless the
// word is an English word or stands between two values ("2.4 m x 3.6 m").
std::optional<std::size_t> symbol_before(const NumberReading& s, std::size_t r);
// "S .0008 n 0.017": an input's symbol written right before a value names
// that input as its phrase would.
void favour_symbols_before(NumberReading& s);
// The one station an asking sentence states goes to the station input
// that is the place the result is wanted at.
void favour_asked_station(NumberReading& s);

}  // namespace qv
