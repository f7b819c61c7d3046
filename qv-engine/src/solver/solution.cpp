#include "qv/solver/solution.hpp"

#include <cmath>
#include <limits>

#include "qv/base/number_text.hpp"
#include "qv/solver/py_boundary.hpp"
#include "qv/solver/value_text.hpp"

namespace qv {

namespace {

std::string with_blanks(std::string_view kind_name) {
  std::string out(kind_name);
  for (char& c : out) {
    if (c == '_') c = ' ';
  }
  return out;
}

const OutputSpec* declared_output(const ProcedureSpec& capability, std::string_view symbol) {
  for (const OutputSpec& output : capability.outputs) {
    if (output.symbol == symbol) return &output;
  }
  return nullptr;
}

Json json_double(double x) { return std::isfinite(x) ? Json::number(json_double_text(x)) : Json(); }

const InputSpec* declared_input(const ProcedureSpec& capability, std::string_view symbol) {
  for (const InputSpec& input : capability.inputs) {
    if (input.symbol == symbol) return &input;
  }
  return nullptr;
}

}  // namespace

Solution error_solution(std::string_view outcome, std::string message) {
  Solution solution;
  solution.outcome = std::string(outcome);
  solution.message = std::move(message);
  return solution;
}

Solution invalid_input_solution(const ProcedureSpec& capability, const SiList& si, std::string_view message) {
  Solution solution = error_solution(OUTCOME_INVALID_INPUT, capability.name + ": " + std::string(message) + ".");
  solution.si = si;
  solution.solved_for = capability.primary;
  return solution;
}

Solution internal_error_solution() {
  return error_solution(OUTCOME_INTERNAL_ERROR,
                        "Internal error: this is a defect in the engine, not a property of your question. "
                        "Please report it with the question.");
}

Solution unreadable_quantity_solution(std::string_view name, const InputValue& value, const QuantityKind& kind) {
  return error_solution(OUTCOME_INVALID_INPUT, "cannot read " + std::string(name) + "=" + input_value_text(value) +
                                                   ": give a number and a unit of " + with_blanks(kind.name) +
                                                   " (e.g. '3 " + kind.unit + "').");
}

std::string kind_unit(const Model& model, std::string_view kind) {
  if (kind == "number") return std::string();
  auto found = model.kinds.find(std::string(kind));
  return found == model.kinds.end() ? std::string() : found->second.unit;
}

std::vector<SolutionValue> native_outputs_to_values(std::vector<std::pair<std::string, Json>> outputs,
                                                    const ProcedureSpec& capability, const Model& model) {
  std::vector<SolutionValue> values;
  values.reserve(outputs.size());
  for (auto& [symbol, value] : outputs) {
    const OutputSpec* declared = declared_output(capability, symbol);
    std::string unit = kind_unit(model, declared ? std::string_view(declared->kind) : std::string_view());
    values.push_back(SolutionValue{std::move(symbol), std::move(value), std::move(unit)});
  }
  return values;
}

Solution finish_solution(const ProcedureSpec& capability, std::vector<SolutionValue> values, double residual,
                         const SiList& si, const std::vector<std::string>& quantity_order, const SymbolEnv& si_map,
                         const TextMap& text_map, const Model& model) {
  const OutputSpec* primary_output = declared_output(capability, capability.primary);
  const std::string primary_kind = primary_output ? primary_output->kind : std::string();

  std::optional<double> primary_value;
  for (const SolutionValue& v : values) {
    if (v.symbol != capability.primary) continue;
    if (v.value.is_number()) {
      auto read = parse_double(v.value.number_text());
      if (read && std::isfinite(*read)) primary_value = *read;
    }
    break;
  }

  Solution solution;
  // The threshold is inclusive; a NaN residual fails.
  if (residual <= 1e-9) {
    solution.outcome = std::string(OUTCOME_SOLVED);
    solution.value = primary_value;
    solution.values = std::move(values);
  } else {
    solution.outcome = std::string(OUTCOME_INTERNAL_ERROR);
    solution.message = "I computed a value but it did not pass the checks, so I am not showing it.";
  }
  solution.unit = kind_unit(model, primary_kind);
  solution.solved_for = capability.primary;
  solution.target = capability.primary;
  solution.si = si;
  solution.phrase = capability.outputs.empty() ? std::string() : capability.outputs.front().meaning;
  solution.name = capability.name;
  solution.equation = capability.method;
  solution.assumptions = capability.assumptions;

  for (const std::string& symbol : quantity_order) {
    const InputSpec* input = declared_input(capability, symbol);
    auto found = si_map.find(std::string_view(symbol));
    double value = found == si_map.end() ? std::numeric_limits<double>::quiet_NaN() : found->second;
    solution.texts.push_back(GivenText{symbol, input ? kind_unit(model, input->kind) : std::string(), value, {}});
  }
  for (const auto& [symbol, text] : text_map) {
    solution.texts.push_back(GivenText{symbol, {}, std::numeric_limits<double>::quiet_NaN(), text});
  }
  return solution;
}

std::string solution_to_json(const Solution& solution) {
  Json out = Json::object();
  out.set("outcome", Json(solution.outcome));
  out.set("message", Json(solution.message));
  out.set("value", solution.value ? json_double(*solution.value) : Json());
  out.set("unit", solution.unit ? Json(*solution.unit) : Json());
  if (solution.solved_for) out.set("solved_for", Json(*solution.solved_for));
  if (!solution.si.empty()) {
    Json si = Json::array();
    for (const auto& [symbol, value] : solution.si) {
      Json pair = Json::array();
      pair.push_back(Json(symbol));
      pair.push_back(json_double(value));
      si.push_back(std::move(pair));
    }
    out.set("si", std::move(si));
  }
  if (!solution.values.empty()) {
    Json values = Json::array();
    for (const SolutionValue& v : solution.values) {
      Json triple = Json::array();
      triple.push_back(Json(v.symbol));
      triple.push_back(v.value);
      triple.push_back(Json(v.unit));
      values.push_back(std::move(triple));
    }
    out.set("values", std::move(values));
  }
  if (solution.target) out.set("target", Json(*solution.target));
  if (!solution.phrase.empty()) out.set("phrase", Json(solution.phrase));
  if (!solution.assumptions.empty()) {
    Json assumptions = Json::array();
    for (const std::string& a : solution.assumptions) assumptions.push_back(Json(a));
    out.set("assumptions", std::move(assumptions));
  }
  if (!solution.name.empty()) out.set("name", Json(solution.name));
  if (!solution.equation.empty()) out.set("equation", Json(solution.equation));
  return json_write(out);
}

}  // namespace qv
