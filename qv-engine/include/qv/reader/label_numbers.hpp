#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "qv/question/capability_index.hpp"
#include "qv/question/tokens.hpp"

namespace qv {

// A number that states no value: a label "1)" of a numbered statement,
// "no. 12", "BH-3", "a 2-lane road", a calendar year "in 1998".
bool label_number(std::span<const Token> tokens, std::size_t at);

// Every number of the question that labels rather than states a value, by
// token: those above, ordinals ("2nd"), dates ("14 March", "the 2019
// flood"), a number after a noun that only labels ("Dam 3", "pump station
// 4", "Route 66"), and the numbers joined to a label ("Lots 1 to 48").
std::vector<bool> label_numbers(std::span<const Token> tokens, const CapabilityIndex& index);

// "2nd", "3rd", "14th": the number at `at` glued to its ordinal ending.
bool ordinal(std::span<const Token> tokens, std::size_t at);

// "P2", "OW1", "F4": the code of a thing of the story, a capital, then
// letters and digits, a digit among them.
bool thing_code(const Token& t);

// "17/03", "2023/41": the digits on either side of one slash; none where
// either side is not digits alone.
std::optional<std::pair<std::string_view, std::string_view>> slashed_digits(std::string_view text);

// "3+400", "10+00": a station as surveyors write it, from the number at
// `at`; gives the token after it, or 0 when none starts there.
std::size_t station_end(std::span<const Token> tokens, std::size_t at);

// "(1 in X)", "(1 in ?)": the "1 in" of a ratio the question asks for,
// with `at` on the 1; no value and no inch.
bool asked_ratio(std::span<const Token> tokens, std::size_t at);

}  // namespace qv
