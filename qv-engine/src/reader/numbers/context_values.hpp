#pragma once

#include "number_reading.hpp"

namespace qv {

// "irrigates about 4,800 ha", "holds 45 million m³", "a 6 m layer" where no
// input takes a thickness: a value left over whose unit or words say it
// measures what no input or result of the capability measures is context.
// It leaves the reading complete and is listed as left aside. A value that
// could be the value of an input still empty stays unread.
void set_aside_context_values(NumberReading& s);

// "60 m of wall" beside "retained height 3.8 m", "a 14 km reach", "28 km
// downstream": the free number sizes or places a thing of the story and its
// words name input `c` less than those of the number placed there by its
// own words; it is no rival to that value.
bool beside_an_own_value(const NumberReading& s, std::size_t free, std::size_t placed, std::size_t c);

// "850 m long" beside "drainage path 3 m": a value a measuring word alone
// says is of the input's quantity is no rival to the value the input's own
// phrase names.
bool measured_beside_named(const NumberReading& s, std::size_t free, std::size_t placed, std::size_t c);

// "the bridge opening is 4 m wide" beside "a channel 5 m wide": a value
// measured of a thing no word of the capability names is no rival to one
// that is not.
bool measures_another_thing(const NumberReading& s, std::size_t free, std::size_t placed);

// "the old 1931 arch", "$14.6 million", "180 trailer bays" beside "C =
// 0.85": a bare number that dates, prices or counts a thing of the story,
// which no word of input `c` names, is no rival to the value words placed.
bool story_figure_beside(const NumberReading& s, std::size_t free, std::size_t placed, std::size_t c);

// The sentence of the token asks ("... 12 m below the tank base?") or holds
// the asking clause: a value there may say what is asked.
bool in_asking_sentence(const NumberReading& s, std::size_t token);

// "The site compound is 45 m from the road.", "We spent 2 hours on site.":
// a value said in a sentence of the story, which asks nothing and says no
// word of the capability, is tied to no input by its words, and where no
// input takes it otherwise, left aside as said of what the sentence is
// about ("We plan to stay for 30 years" may still give a design life).
void hold_story_sentences(NumberReading& s);
void set_aside_story_values(NumberReading& s);

// What a value left aside is said of, for its ground: the thing its words
// measure, else up to two words before it in its sentence, else the first
// after it ("The site compound is 45 m from the road": site compound).
std::string said_of(const NumberReading& s, const StatedNumber& number);

// An input or a result is of the kind, a pure number's by the unit its meaning counts in.
bool of_kind(const NumberReading& s, const std::string& kind, std::string_view meaning, const Dimension& dim);

// Every input the capability needs has its value.
bool all_required_placed(const NumberReading& s);

// A result of the capability is of the kind; with `primary`, its main result.
bool of_result_kind(const NumberReading& s, const Dimension& dim, bool primary = false);

}  // namespace qv
