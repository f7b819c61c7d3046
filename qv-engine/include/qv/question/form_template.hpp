#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/question/tokens.hpp"
#include "qv/solver/model_data.hpp"

// Documented questions: a self-test form of the model data made into a
// template that a question worded the same way is read against.
namespace qv {

// How a value is written at its token.
struct ValueForm {
  enum class Kind { Plain, Percent, TextWithUnit, NumberWithUnit, ListElement, ListJson, ListText };
  Kind kind = Kind::Plain;
  bool integer = false;   // Plain, ListElement: the value is a whole number
  std::string unit;       // TextWithUnit, NumberWithUnit
  bool negated = false;   // TextWithUnit
  std::size_t index = 0;  // ListElement
  bool brackets = false;  // ListText

  bool operator==(const ValueForm&) const = default;
};

struct SlotSource {
  ValueForm form;
  std::size_t token = 0;
};

struct FixedSource {
  Json value;
};

struct TemplateInput {
  std::string symbol;
  std::variant<SlotSource, FixedSource> source;
};

struct FormTemplate {
  std::vector<Token> tokens;     // the trimmed tokens of the form's question
  std::vector<bool> unit_marks;  // tokens of a slot's unit, compared as written
  std::string outcome;
  std::string key;  // empty unless the outcome is "SOLVED"
  std::vector<TemplateInput> inputs;
  std::optional<std::string> target;
};

// The template of one self-test form, or nothing. Reads the Model's
// relations and kinds for a formula capability.
std::optional<FormTemplate> form_template(const Model& model, const Json& form);

// The input symbols whose recorded values differ between a form and one of
// its checks, in the order first met.
std::vector<std::string> changed_input_names(const Json& form_inputs, const Json& check_inputs, bool formula);

}  // namespace qv
