#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app_state.hpp"

// What the card of a question says of it: the values read, those carried to
// another reading, what is missing, and what the user entered since.
namespace desktop {

// What a question's reading put in the form, long lists shortened; a bare
// number in the unit the form gives it.
std::string read_inputs_text(const AskReading& reading, const std::vector<FormInput>& form_inputs);
// The numbers of a question that the reading did not use, each with its
// ground; empty when there are none.
std::string left_aside_text(const AskReading& reading);
// What the user entered in a form a question filled, by the entries an
// outcome was computed from: "Added by you: H = 0.5 m. Changed by you: …";
// an entry among `unread` (the solver could read no value in it) is said
// to be unreadable instead. Empty when the entries are the question's.
std::string user_entries_text(const std::vector<FormInput>& inputs, const FormEntries& question,
                              const FormEntries& computed, const std::vector<std::string>& unread);

// The reader's refusal of a question taken apart: "This looks like …, but
// the question could not be read completely (PART; PART). Check …". Parts
// of other kinds are left to the message itself.
struct SecondValue {
  std::string symbol;
  std::string value;  // as quoted
  std::string held;   // the value the input holds besides; may be empty
};
struct RefusalParts {
  // What could not be placed, as the reader wrote it ("'2', '0.62'", or a
  // count), and the values it quotes.
  std::string unplaced;
  std::vector<std::string> unplaced_values;
  std::vector<SecondValue> second_values;
  // The reasons that the question is not this calculation's: a result it
  // does not give, a method it lacks, another's words ("'pass' is not a
  // result of this calculation").
  std::vector<std::string> not_this;
  // The reader's other reasons, as it wrote them; what it needs is not
  // among them.
  std::vector<std::string> others;
};
RefusalParts read_refusal(std::string_view message);

// Why a refused reading is refused, in short sentences ahead of the reader's
// long one. `reasons`: that the question is not this calculation's, alone;
// else what of the question could not be used, two values given for one
// input and values that could not be placed (quoted), or else the reader's
// other reasons; they stay true once the form computes.
// `missing`: the inputs the reading still needs, "Missing" only when no
// value of the question was left unplaced. Both empty when nothing is named.
struct Headline {
  std::string reasons;
  std::string missing;
  // How many of the question's values could not be placed, as the reader
  // counts them (less those the headline says are second values).
  std::size_t unplaced = 0;
  std::string whole() const;
};
Headline refusal_headline(const AskReading& reading, const std::vector<FormInput>& form_inputs);

// "Asked for: hf in cfs." of the unit a question asks its result in.
std::string asked_unit_text(const std::pair<std::string, std::string>& asked_unit);

// The form's line where a question's values were read but none placed:
// "2 values were read from your question but could not be placed: …".
std::string unplaced_hint(std::size_t count);

// The reader's message as the card says it under the headline: without the
// parts the headline already says, each other part once.
std::string message_below_headline(std::string_view message, const Headline& headline,
                                   const std::vector<FormInput>& form_inputs);

// The question asked as the card quotes it, "Your question: …": whole up to
// the length the reader takes; a longer one up to its last word within that
// length, and " …".
struct QuestionQuote {
  std::string text;
  bool cut = false;
};
QuestionQuote question_quote(std::string_view question);

// The question's reading as the answer offered it for another capability:
// the values it read, what it lacks and why, and what it left aside.
AskReading as_offered(const AskReading& reading, const OfferedReading& offered);

// On another capability than the one read: the values carried from the
// reading into its form by their symbols ("Carried from the reading as …:
// b = 3 m."), those its form does not take, and the required inputs that
// nothing was carried to ("Not read" when the question had values the
// reading could not place). All empty when nothing was carried: the form
// keeps its worked example.
struct CarriedTexts {
  std::string carried;
  std::string not_taken;
  std::string missing;
};
CarriedTexts carried_texts(const AskReading& reading, const CapabilityForm& form);
inline constexpr const char* NOTHING_CARRIED_NOTE =
    "Nothing read from your question fits this form: it shows its worked example.";

}  // namespace desktop
