#pragma once

#include "number_reading.hpp"

// Passes that pair the stated numbers with the free inputs: the one-to-one
// assignment by the scores, then the values it leaves that the question
// still places beyond doubt.
namespace qv {

// The pairs that the scores make beyond doubt.
void assign_numbers(NumberReading& s);
// "nearer observation well 25 m away, saturated thickness 14.2 m": a value
// whose words name a family alike goes with the member linked to the value
// placed right before it in the same statement.
void place_linked_members(NumberReading& s);
// One number and one required input left over, the number scoring nowhere:
// they belong together when the input's meaning names nothing and the
// number's words speak of no result.
void place_lone_number(NumberReading& s);
// A number with a unit and the one free input of its kind pair up when
// neither has a rival left and the words next to the number name no other
// quantity ("Pipe 600 m long, 300 mm diameter" once the length is placed).
void place_by_elimination(NumberReading& s);
// A value goes to an optional input only when its own words name it; one
// placed there for want of another taker stays unread.
void free_wordless_optionals(NumberReading& s);
// "the 50-year flood zone ... the 50-year flood": a number whose words name
// best the input an earlier number of the same value names best repeats it.
void mark_repeated_values(NumberReading& s);
// The same value stated twice for one input ("at 6-hour intervals", "a
// 6-hour routing period") is one statement: placed once, no rival to itself.
void merge_repeated_values(NumberReading& s);
// Number r is tied to input c by words: named, in a run, after the input's
// symbol, or with a word of the input near it.
bool tied_by_words(const NumberReading& s, std::size_t r, std::size_t c);
// "4 m of clay ... a 4 m drainage path": free number r says again the value
// of the placed inputs it fits, and fits no input still empty.
bool said_again(const NumberReading& s, std::size_t r);

}  // namespace qv
