#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "capability_form.hpp"
#include "model_document.hpp"
#include "qv/base/json.hpp"

namespace desktop {

// One computed value as the page shows it.
struct ValueLine {
  std::string symbol;
  std::string meaning;
  std::string shown;   // six significant digits for a fraction
  std::string digits;  // every digit the answer has
  std::string unit;    // empty for "1"
  // The value in the unit a question asked it in, shown first with the
  // value above beside it; or, when it cannot be given in that unit, why.
  struct InUnit {
    std::string unit;
    std::string shown;
    std::string digits;
  };
  std::optional<InUnit> asked;
  std::string asked_refused;
};

// A value in one unit in another of the same kind, rounded to 12
// significant digits; none for units of other kinds, units that do not
// read, or units with an offset (a temperature). An empty unit is "1".
std::optional<double> value_in_unit(double value, std::string_view from, std::string_view to);

// What one computation yields for display. Unanswered: no lines, method
// line, assumptions or explanation, whatever the engine sent.
struct ComputeOutcome {
  std::string code;
  std::string message;
  std::vector<ValueLine> lines;
  std::string method_line;
  std::vector<std::string> assumptions;
  std::optional<std::string> explanation;
  // The inputs of a refused computation that cannot be read at all (a
  // number such as "32.42.4"), as against values the capability refuses.
  std::vector<std::string> unread;
  double ms = 0;
  bool answered = false;
};

// The solve request text of a form and, beside it, the typed values of the
// sent inputs that explanations are filled from. A value that carries its own
// unit ("200 mm"), or reads as no number at all, is sent as typed, without
// the unit field's text; a number with its thousands grouped by commas
// ("1,200") is sent without them.
struct SolveRequestText {
  std::string text;
  qv::Json explanation_inputs;
  // Why a number field cannot be read when a comma is the reason: the page
  // says so in place of the engine's refusal.
  std::optional<std::string> comma_refusal;
};
SolveRequestText build_solve_request(const CapabilityForm& form);

// The unit a row's value carries itself: the text after its number ("380
// mm" gives "mm"), empty for a bare number (and for a station such as 14+50
// where the row takes one); none for a value that starts with no number.
std::optional<std::string> own_unit_text(const FormInput& row, std::string_view value);
// The value is sent as typed, without the unit field's text: it carries a
// unit of its own, or reads as no number at all.
bool value_stands_alone(const FormInput& row, std::string_view value);

// The value of a row as an explanation shows it: a boolean, a number or the
// text itself, a long list shortened.
qv::Json typed_input_value(const FormInput& row);

// A list as a form or a question writes it ("0, 40, 50, 30 L/s", "[1-2,
// 2-3]", "1 2 3"), shortened as people read it: the ends and the count of
// the others. A list short enough comes back as it is.
std::string short_list_value(std::string_view list);

// A number written with its thousands grouped by commas ("1,200",
// "-12,345.5 m"), without them; none for any other text.
std::optional<std::string> without_thousands_commas(std::string_view value);

// What the page says for an engine's outcome of a form: the outcome's own
// message as a sentence, but for inputs left empty the form's words ("Fill
// in f0, initial infiltration capacity.") in place of the engine's, which
// shows a solve call.
std::string page_message(std::string_view code, const std::string& message, const CapabilityForm& form);

// A message as a sentence: its first letter in capitals, unless it begins
// with a name whose case counts, one of `inputs`' symbols or a name with
// "_" ("n must be positive", "manning_velocity needs ...").
std::string as_sentence(std::string_view message, const std::vector<FormInput>& inputs);

// Solves a form on the calling thread; its request text goes with it, for
// the figures that follow on the same thread.
std::pair<ComputeOutcome, std::string> compute_outcome(const ModelEntry& model, const CapabilityForm& form);

// The outcome of an outcome JSON text, given the request's explanation
// inputs and the model document (or none).
ComputeOutcome read_outcome(std::string_view outcome_json, const CapabilityForm& form,
                            const qv::Json& explanation_inputs, const ModelDocument* document);

}  // namespace desktop
