#pragma once

#include <optional>
#include <string>
#include <vector>

#include "qv/question/capability_index.hpp"
#include "qv/reader/doubt.hpp"
#include "qv/reader/question.hpp"
#include "qv/reader/reading.hpp"
#include "qv/solver/model_data.hpp"

// The last word on a reading about to be answered. The passes propose; the
// audit checks the result, not how they got there, and keeps a reading
// from being SOLVED unless every value the question states is placed or
// left aside on a ground that rules it out, no word names what this
// capability lacks and another has, and it was not chosen over a better
// reading merely because it is complete.
namespace qv {

struct AuditContext {
  const Model& model;
  const CapabilityIndex& index;
  const Question& question;
  const std::vector<Reading>& readings;  // every reading, best first
  // What the question says that no reading reads: a correction not matched
  // to its value, cases none of which is asked.
  const std::vector<Doubt>& unread;
};

// The reading as it may be answered: unchanged when it passes; else with
// the doubts that refuse it, and the values it set aside on grounds that do
// not rule them out counted unplaced.
Reading audit_reading(const AuditContext& context, const Reading& reading);

// A question out of the model's reach: the words it says that the model
// does not know (a method it lacks, "reinforced concrete beam"), when the
// capability `shown` matches it by none of the telling words of its name,
// topic and keywords and places one value at most, or the question names a
// method no capability has. None otherwise.
std::optional<std::vector<std::string>> out_of_reach(const AuditContext& context, const Reading& shown);

}  // namespace qv
