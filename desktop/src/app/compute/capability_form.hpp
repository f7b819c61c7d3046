#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qv/solver/model_data.hpp"

namespace desktop {

// One input row of a capability form.
struct FormInput {
  std::string symbol;
  std::string meaning;
  std::string si_unit;  // empty when the declared kind is not a quantity kind
  // The unit a list's numbers are in, as its meaning names it; empty for
  // plain numbers and for other inputs.
  std::string list_unit;
  std::string input_type;
  std::vector<std::string> choices;
  std::string value;
  std::string unit;
  std::string example_value;
  std::string example_unit;
  bool required = true;
};

struct CapabilityForm {
  std::string key;
  std::vector<FormInput> inputs;
  std::optional<std::string> target;
  std::optional<std::string> default_target;
  // The result a question asked for: shown first among the results.
  std::optional<std::string> asked;
  // The unit a question asked a result in (symbol, unit text): that result
  // shows in it first, its own unit beside.
  std::optional<std::pair<std::string, std::string>> asked_unit;
  std::string model_id;
  bool choose_target = false;
};

// What a user typed and chose in a form. A result belongs to the form while
// the form holds the entries it was computed from.
struct FormEntries {
  std::vector<std::pair<std::string, std::string>> rows;  // value, unit
  std::optional<std::string> target;
  bool operator==(const FormEntries&) const = default;
};
FormEntries form_entries(const CapabilityForm& form);
bool holds_entries(const CapabilityForm& form, const FormEntries& entries);

// The form of a capability of the program's model, filled with its worked
// example; none when the model data has no such capability.
std::optional<CapabilityForm> build_capability_form(std::string_view key);

// The same for a given model and document (the program's own, or a fixture).
struct ModelDocument;
std::optional<CapabilityForm> build_capability_form(const qv::Model& model, const ModelDocument* document,
                                                    std::string_view model_id, std::string_view key);

// The SI unit text of the kind with this name; empty when there is none.
std::string lookup_model_data_text(const qv::Model& model, std::string_view name);

}  // namespace desktop
