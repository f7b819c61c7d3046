#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/reader/reading.hpp"
#include "qv/solver/model_data.hpp"

// Which of the sorted readings of a question is answered, and when the
// answer is that the question is ambiguous.
namespace qv {

struct Question;

// Only the best-scoring capability's reading, clearly ahead of the next, may
// set values aside as context, and only where they leave it complete and no
// reading is complete without asides: an aside must never make another
// capability than the one the question names win, nor another form be
// shown. Elsewhere the asides are values left unread. `readings` is sorted
// best first.
void hold_asides_of_others(std::vector<Reading>& readings);

// The last check of a reading about to be answered: the reading as it may
// be answered, with the doubts that keep it from being solved.
using ReadingAudit = std::function<Reading(const Reading&)>;

// `readings` is not empty and sorted best first. Every reading answered
// goes through `audit` first, when there is one; the `question`, when given,
// tells the sentences its numbers are said in.
Json choose_reading(const Model& model, const std::vector<Reading>& readings, const ReadingAudit& audit = {},
                    const Question* question = nullptr);

// The normalised head words of an output's meaning: the quantity it names
// (the last) and the words that qualify it.
std::vector<std::string> output_head(const OutputSpec& output);

// The normalised head words of the meaning of the reading's target output.
std::optional<std::vector<std::string>> target_words(const Model& model, const Reading& reading);

}  // namespace qv
