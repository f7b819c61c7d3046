#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "qv/base/json.hpp"
#include "search.hpp"

namespace desktop {

// One reading the answer offers, the one read among them: what it read and
// what keeps it from being solved, in the reader's words (empty: nothing).
struct OfferedReading {
  std::string key;
  std::vector<std::array<std::string, 3>> inputs;  // symbol, value, unit
  std::vector<std::string> needs;
  std::string message;
  std::vector<std::string> left_aside;
  bool complete() const { return needs.empty() && message.empty(); }
};

// A question read as a capability.
struct AskReading {
  SearchEntry capability;
  std::vector<std::array<std::string, 3>> inputs;  // symbol, value, unit
  std::vector<SearchEntry> alternatives;           // at most 6, score 0
  std::string outcome;
  std::string message;
  std::vector<std::string> needs;
  std::optional<std::string> target;
  // The result the question asks for, which the answer shows first.
  std::optional<std::string> asked;
  // The unit the question asks a result in: the result's symbol and the
  // unit's text. The window shows its own computed value in that unit; the
  // reader's converted value, when it solved the reading, is its check.
  std::optional<std::pair<std::string, std::string>> asked_unit;
  std::optional<double> asked_unit_value;
  // Numbers of the question that name, date or count something no input takes.
  std::vector<std::string> left_aside;
  // Per reading offered, when the answer says: the one read first.
  std::vector<OfferedReading> offered;
  bool answered = false;
};

// The reading of `key` the answer offered; none when it said nothing of it.
const OfferedReading* reading_offered(const AskReading& reading, std::string_view key);

// A question read as no capability.
struct AskMiss {
  std::string message;
  std::vector<SearchEntry> closest;
};

using AskResult = std::variant<AskReading, AskMiss>;

inline constexpr const char* EMPTY_QUESTION_MESSAGE = "Type a question, e.g. one of the worked examples.";
// Said instead of the reader's own refusal of a question over its limits;
// the question itself is not quoted.
std::string too_long_message();
inline constexpr const char* NO_READING_MESSAGE =
    "No model reads this question. Try other words, use a worked example's wording, or search on the left.";

// "3 kg" -> 3, kg. A text that does not start with a number followed by a
// blank and more stays whole, with an empty unit.
std::pair<std::string, std::string> split_number_unit(std::string_view text);

// A value the reader wrote as a float, as a user types it: "8.0" is "8",
// "1e-05" is "1e-5"; each item of a list "1.0, 2.5" alike. Any other text
// stays as it is.
std::string typed_number_text(std::string_view text);

// A list the reader gives as JSON in the notation a form's field of this
// input type takes: items "1, 2.5, a"; node pairs "1-2, 2-3" (edges); rows
// "[[1, 2], [3, 4]]" (matrix). A list of another shape stays JSON.
std::string form_list_text(const qv::Json& list, std::string_view type);

// What turning an answer into a record may search: the ranking's JSON text
// (for the read capability's score) and the desktop search (for a miss that
// offers nothing).
struct AskSearches {
  std::function<std::string(std::string_view query, std::size_t count)> ranking;
  std::function<std::vector<SearchEntry>(std::string_view query, std::size_t limit)> closest;
};

// The reader's answer to the trimmed question as a reading or a miss.
AskResult ask_result_from_answer(std::string_view question, const qv::Json& answer, const AskSearches& searches);

// Reads the question with the process's model; never fails.
AskResult ask_in_words(std::string_view question);

}  // namespace desktop
