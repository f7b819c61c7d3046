/*
 * Builds the input form of one capability from the model data and compares a form's entries with a
 * saved snapshot of them. A key is looked up among the relations first and then among the
 * procedures, so a key found in both gives the relation's form. Each input becomes one row:
 * symbol, meaning and SI unit come from the model, value and unit from the document's worked
 * example where it has one. A relation's form also gets a target that can be changed, while a
 * procedure's form leaves the target unset.
 */
#include "capability_form.hpp"

#include <algorithm>

#include "civil/model.hpp"
#include "civil/model_instance.hpp"
#include "model_document.hpp"
#include "qv/solver/units.hpp"

namespace desktop {

namespace {

// The worked example's texts of one input: its value, and its unit or else
// the SI unit.
void fill_example(const CapData* cap, FormInput& row) {
  // Set before the lookup, so an input that the example leaves out, or gives without a unit, still
  // has the SI unit selected.
  row.unit = row.si_unit;
  if (cap != nullptr) {
    const auto found = cap->example.find(row.symbol);
    if (found != cap->example.end()) {
      row.value = found->second.first;
      if (!found->second.second.empty()) row.unit = found->second.second;
    }
  }
  row.example_value = row.value;
  row.example_unit = row.unit;
}

}  // namespace

FormEntries form_entries(const CapabilityForm& form) {
  FormEntries entries;
  entries.rows.reserve(form.inputs.size());
  for (const FormInput& input : form.inputs) entries.rows.emplace_back(input.value, input.unit);
  entries.target = form.target;
  return entries;
}

// Compared in place: the page asks every frame.
bool holds_entries(const CapabilityForm& form, const FormEntries& entries) {
  // The row counts must agree before the loop, which indexes the saved rows by the form's count.
  if (form.target != entries.target || form.inputs.size() != entries.rows.size()) return false;
  for (std::size_t i = 0; i < form.inputs.size(); ++i)
    if (form.inputs[i].value != entries.rows[i].first || form.inputs[i].unit != entries.rows[i].second) return false;
  return true;
}

std::string lookup_model_data_text(const qv::Model& model, std::string_view name) {
  const auto found = model.kinds.find(std::string(name));
  return found == model.kinds.end() ? std::string() : found->second.unit;
}

std::optional<CapabilityForm> build_capability_form(const qv::Model& model, const ModelDocument* document,
                                                    std::string_view model_id, std::string_view key) {
  const CapData* cap = nullptr;
  if (document != nullptr) {
    const auto found = document->caps.find(std::string(key));
    if (found != document->caps.end()) cap = &found->second;
  }
  CapabilityForm form;
  form.key = std::string(key);
  form.model_id = std::string(model_id);

  const auto relation = std::find_if(model.relations.begin(), model.relations.end(),
                                     [&](const qv::RelationSpec& r) { return r.key == key; });
  if (relation != model.relations.end()) {
    for (const qv::RelationSymbol& symbol : relation->symbols) {
      FormInput row;
      row.symbol = symbol.name;
      row.meaning = symbol.desc;
      if (row.meaning.empty()) {
        // Without a description the kind serves as the label, so "flow_rate" reads "flow rate".
        row.meaning = symbol.kind;
        std::replace(row.meaning.begin(), row.meaning.end(), '_', ' ');
      }
      row.si_unit = lookup_model_data_text(model, symbol.kind);
      row.input_type = "number";
      // A symbol with a default may stay blank: page_message does not ask the user to fill it in.
      row.required = !symbol.default_value.has_value();
      fill_example(cap, row);
      form.inputs.push_back(std::move(row));
    }
    // The document's target counts when the relation has a symbol of that name; otherwise the form
    // solves for the relation's left-hand side.
    const bool document_target = cap != nullptr && cap->target &&
                                 std::any_of(relation->symbols.begin(), relation->symbols.end(),
                                             [&](const qv::RelationSymbol& s) { return s.name == *cap->target; });
    form.target = document_target ? *cap->target : relation->lhs;
    form.default_target = form.target;
    form.choose_target = true;
    return form;
  }

  const auto procedure = std::find_if(model.procedures.begin(), model.procedures.end(),
                                      [&](const qv::ProcedureSpec& p) { return p.key == key; });
  if (procedure == model.procedures.end()) return std::nullopt;
  for (const qv::InputSpec& input : procedure->inputs) {
    FormInput row;
    row.symbol = input.symbol;
    row.meaning = input.meaning;
    row.si_unit = lookup_model_data_text(model, input.kind);
    row.input_type = input.type.empty() ? "number" : input.type;
    row.choices = input.choices;
    row.required = input.required;
    // Read from the meaning, so the meaning must be set first; a meaning that names no unit leaves
    // this empty.
    if (row.input_type == "vector") row.list_unit = qv::meaning_unit_text(row.meaning).value_or("");
    fill_example(cap, row);
    form.inputs.push_back(std::move(row));
  }
  return form;
}

// The shared model must be loaded before it is read, so the loading call stays first.
std::optional<CapabilityForm> build_capability_form(std::string_view key) {
  civil::ensure_model_loaded();
  return build_capability_form(civil::shared_model(), model_document(civil::MODEL_ID), civil::MODEL_ID, key);
}

}  // namespace desktop
