#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qv/question/model_words.hpp"
#include "qv/question/tokens.hpp"
#include "qv/reader/doubt.hpp"
#include "qv/reader/named_revision.hpp"
#include "qv/reader/reading_state.hpp"

// A question that corrects itself ("85 m³/s (make that 106.2 m³/s)", "I
// mean 56 mm/h", "Correction: the 2.5 m should read 2.75 m", "use 225 kPa
// instead of 180 kPa", a later "PS: n is 0.013") or states several cases
// ("Case A: ... Case B: ...") is read as the question it means: the
// corrected value, or the asked case's, written in place of the one it
// replaces, the correction's words taken out. What cannot be matched is
// left for the audit to refuse.
namespace qv {

struct Revisions {
  std::vector<std::string> replaced;  // left aside: "85 m³/s (replaced by 106.2 m³/s)"
  std::vector<Doubt> unread;          // corrections or cases the reader could not match
  std::vector<NamedRevision> named;   // taken out of the tokens, for the readings to match
};

// Rewrites `tokens` (before their units are marked) as the question means them.
Revisions read_revisions(std::vector<Token>& tokens, const ModelWords& words);

// "Case A: ... Case B: ... I only need case B": the values of the case
// asked replace those of its kind in the other cases; the other cases'
// own values are left aside. Several cases and none asked: unread.
Revisions read_cases(std::vector<Token>& tokens, const ModelWords& words);

// A reading pass: each named revision replaces the value of the one input
// of the capability whose words it says; said of none or of several, the
// reading cannot tell which value it replaces.
void place_named_revisions(ReadingState& state);

// Whether a text holds the number written `number` as a number of its own:
// "300" in "100 / 200 / 300", not in "1300" or "300.5".
bool said_within(std::string_view text, std::string_view number);

}  // namespace qv
