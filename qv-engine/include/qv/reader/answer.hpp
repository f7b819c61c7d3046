#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/reader/reading.hpp"
#include "qv/solver/model_data.hpp"

// The JSON answers of the question reader: the plain outcome, the answer
// made from a reading (solved when it is complete) and the alternatives.
namespace qv {

// {"outcome", "capability": null, "inputs": {}, "target": null, "message"}.
Json outcome_value(std::string_view code, std::string message);

struct KindName {
  std::string name;
  std::string_view kind;  // "formula", "procedure", or empty for no capability
};

// Relations are looked up first.
KindName capability_kind_name(const Model& model, std::string_view key);

// [{"capability", "name"}, ...] in the order given.
std::vector<Json> alternatives_list(const Model& model, const std::vector<std::string>& keys);

// `reading_kind` is "reader" or "form". Only a complete reading is solved.
Json answer_from_reading(const Model& model, const Reading& reading, std::string_view reading_kind,
                         std::vector<Json> alternatives);

// A reading offered beside an answer that is not solved, as the asker may
// choose it: {"capability", "name", "inputs", "needs", "message"}, the
// message saying what keeps it from being solved (empty when nothing does),
// and "left_aside" when it set values aside.
Json offered_reading(const Model& model, const Reading& reading);

// Moves "asked_unit" to the answer's end, where the window reads it, and
// keeps its value only in a SOLVED answer.
void asked_unit_last(Json& answer);

// Drops the member; the object's last member takes its place.
void remove_member(Json& object, std::string_view key);

// "0412 555 019 (a phone number)": a value left aside as written, with its
// ground, as "left_aside" lists it.
std::string aside_entry(std::string_view value, std::string_view ground);

// Appends "left_aside", the values the question says and the answer does
// not use, each with its ground, when there are any.
void add_left_aside(Json& answer, const std::vector<std::string>& aside);

}  // namespace qv
