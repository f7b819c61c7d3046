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

// Written straight into the text (the same bytes json_write gives for the
// object in this member order): an answer builds no Json tree.
std::string solution_to_json(const Solution& solution) {
  std::string out;
  JsonWriter w(out, 1024);
  bool first_member = true;
  auto member = [&](std::string_view key) {
    if (!first_member) w.raw(',');
    first_member = false;
    w.string(key);
    w.raw(':');
  };
  auto number = [&w](double x) {
    if (std::isfinite(x)) {
      char* p = w.room(JSON_DOUBLE_CHARS);
      w.advance(p + json_double_into(x, p));
    } else {
      w.raw("null");
    }
  };
  w.raw('{');
  member("outcome");
  w.string(solution.outcome);
  member("message");
  w.string(solution.message);
  member("value");
  if (solution.value) number(*solution.value);
  else w.raw("null");
  member("unit");
  if (solution.unit) w.string(*solution.unit);
  else w.raw("null");
  if (solution.solved_for) {
    member("solved_for");
    w.string(*solution.solved_for);
  }
  if (!solution.si.empty()) {
    member("si");
    w.raw('[');
    for (std::size_t i = 0; i < solution.si.size(); ++i) {
      if (i > 0) w.raw(',');
      w.raw('[');
      w.string(solution.si[i].first);
      w.raw(',');
      number(solution.si[i].second);
      w.raw(']');
    }
    w.raw(']');
  }
  if (!solution.values.empty()) {
    member("values");
    w.raw('[');
    for (std::size_t i = 0; i < solution.values.size(); ++i) {
      const SolutionValue& v = solution.values[i];
      if (i > 0) w.raw(',');
      w.raw('[');
      w.string(v.symbol);
      w.raw(',');
      w.value(v.value);
      w.raw(',');
      w.string(v.unit);
      w.raw(']');
    }
    w.raw(']');
  }
  if (solution.target) {
    member("target");
    w.string(*solution.target);
  }
  if (!solution.phrase.empty()) {
    member("phrase");
    w.string(solution.phrase);
  }
  if (!solution.assumptions.empty()) {
    member("assumptions");
    w.raw('[');
    for (std::size_t i = 0; i < solution.assumptions.size(); ++i) {
      if (i > 0) w.raw(',');
      w.string(solution.assumptions[i]);
    }
    w.raw(']');
  }
  if (!solution.name.empty()) {
    member("name");
    w.string(solution.name);
  }
  if (!solution.equation.empty()) {
    member("equation");
    w.string(solution.equation);
  }
  w.raw('}');
  w.finish();
  return out;
}

}  // namespace qv
