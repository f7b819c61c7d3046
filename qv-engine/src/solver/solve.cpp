#include "qv/solver/solve.hpp"

#include <cmath>
#include <limits>

#include "qv/base/number_text.hpp"
#include "qv/solver/py_boundary.hpp"
#include "qv/solver/units.hpp"
#include "qv/solver/value_text.hpp"
#include "solver/coerce.hpp"
#include "solver/solve_relation.hpp"

namespace qv {

namespace {

Solution unknown_capability(std::string_view key) {
  return error_solution(OUTCOME_INVALID_INPUT, "unknown capability '" + std::string(key) + "'");
}

const InputSpec* declared_input(const ProcedureSpec& capability, std::string_view symbol) {
  for (const InputSpec& input : capability.inputs) {
    if (input.symbol == symbol) return &input;
  }
  return nullptr;
}

std::string declared_inputs_text(const ProcedureSpec& capability) {
  std::string out;
  for (const InputSpec& input : capability.inputs) {
    if (!out.empty()) out += ", ";
    out += input.symbol + " (" + input.meaning + ")";
  }
  return out;
}

std::string with_blanks(std::string_view kind_name) {
  std::string out(kind_name);
  for (char& c : out) {
    if (c == '_') c = ' ';
  }
  return out;
}

// The working state of one procedure solve; nothing of it outlives the call.
struct ReadInputs {
  SymbolEnv si_map;
  std::vector<std::string> quantity_order;
  TextMap text_map;
  TypedInputs typed;

  void record_quantity(const std::string& name, double si_value) {
    if (si_map.find(std::string_view(name)) == si_map.end()) quantity_order.push_back(name);
    si_map[name] = si_value;
    typed.insert_or_assign(name, CoercedValue::real(si_value));
  }
};

// Reads one quantity input into `state`; a refusal is the failing Solution.
std::optional<Solution> read_quantity(const Model& model, const InputSpec& spec, const std::string& name,
                                      const InputValue& value, ReadInputs& state) {
  auto kind = model.kinds.end();
  if (spec.kind != "number") kind = model.kinds.find(spec.kind);
  if (kind == model.kinds.end()) {
    auto number = read_plain_number(value);
    if (!number) return error_solution(OUTCOME_INVALID_INPUT, name + "=" + input_value_text(value) + " is not a number.");
    state.record_quantity(name, *number);
    return std::nullopt;
  }
  const QuantityKind& quantity_kind = kind->second;
  auto quantity = read_quantity_text(value, quantity_kind.unit);
  if (!quantity) return unreadable_quantity_solution(name, value, quantity_kind);
  const auto& [number, unit_text] = *quantity;
  auto unit = parse_unit(unit_text);
  if (!unit.ok()) return unreadable_quantity_solution(name, value, quantity_kind);
  if (!(unit.value().dim == quantity_kind.dim)) {
    return error_solution(OUTCOME_INVALID_INPUT, name + " is a " + with_blanks(quantity_kind.name) +
                                                     ": its unit must be like " + quantity_kind.unit + ", not '" +
                                                     unit_text + "'.");
  }
  const double offset = quantity_kind.difference ? 0.0 : unit.value().offset;
  state.record_quantity(name, number * unit.value().factor + offset);
  return std::nullopt;
}

std::optional<Solution> read_coerced(const InputSpec& spec, const std::string& name, const InputValue& value,
                                     ReadInputs& state) {
  auto coerced = coerce_input(spec, value);
  if (!coerced.ok()) {
    const CoerceFailure& failure = coerced.error();
    if (failure.message) return error_solution(OUTCOME_INVALID_INPUT, *failure.message + ".");
    return error_solution(OUTCOME_INVALID_INPUT,
                          name + ": expected a " + spec.type + ", got " + input_value_text(value) + ".");
  }
  if (coerced.value().kind() == CoercedValue::Kind::Text) state.text_map[name] = coerced.value().as_text();
  state.typed.insert_or_assign(name, std::move(coerced).value());
  return std::nullopt;
}

// A complex value counts as real when its imaginary part is negligible.
bool is_real(ComplexPair v) { return std::fabs(v.im) <= 1e-12 * std::max(std::fabs(v.re), 1.0); }

bool condition_holds(const ConditionSpec& condition, const SymbolEnv& si_map) {
  double v = std::numeric_limits<double>::quiet_NaN();
  auto value = eval_complex(condition.diff, si_map);
  if (value.ok() && is_real(value.value())) v = value.value().re;
  if (condition.op == ">") return v > 0;
  if (condition.op == "<") return v < 0;
  if (condition.op == ">=") return v >= 0;
  if (condition.op == "<=") return v <= 0;
  if (condition.op == "!=") return std::fabs(v) > 1e-12;
  return false;
}

Solution compute_native(const Model& model, const ProcedureSpec& capability, const SiList& si,
                        const ReadInputs& state) {
  if (model.native_hook == nullptr) return internal_error_solution();
  NativeResult result;
  model.native_hook(result, capability.key, state.typed);
  if (result.is_invalid()) return invalid_input_solution(capability, si, result.as_invalid().message);
  if (!result.is_outputs()) return internal_error_solution();
  NativeResult::Outputs& outputs = result.as_outputs();
  std::vector<SolutionValue> values = native_outputs_to_values(std::move(outputs.values), capability, model);
  return finish_solution(capability, std::move(values), outputs.residual, si, state.quantity_order, state.si_map,
                         state.text_map, model);
}

double complex_modulus(ComplexPair v) { return std::hypot(v.re, v.im); }

Solution compute_expressions(const Model& model, const ProcedureSpec& capability, const SiList& si,
                             const ReadInputs& state) {
  std::vector<SolutionValue> values;
  for (const OutputSpec& output : capability.outputs) {
    if (!output.expr) return internal_error_solution();
    auto value = eval_complex(*output.expr, state.si_map);
    if (!value.ok() || !std::isfinite(value.value().re) || !std::isfinite(value.value().im)) {
      return internal_error_solution();
    }
    const ComplexPair v = value.value();
    if (!is_real(v)) return invalid_input_solution(capability, si, output.symbol + " has no real value for these inputs");
    const int category = std::fpclassify(v.re);
    if (category == FP_ZERO || category == FP_SUBNORMAL) {
      // The full stop comes from invalid_input_solution; a second one would double it.
      auto magnitude = log10_magnitude(*output.expr, state.si_map);
      if (magnitude && std::isfinite(*magnitude) && *magnitude < -307.0) {
        return invalid_input_solution(
            capability, si,
            "with these inputs, " + output.symbol + " comes out at about 1e" + fixed_digits(std::floor(*magnitude), 0) +
                ", smaller than the smallest number this program can represent (about 1e-308): it is effectively "
                "zero");
      }
    }
    values.push_back(SolutionValue{output.symbol, Json::number(json_double_text(v.re + 0.0)),
                                   kind_unit(model, output.kind)});
  }

  SymbolEnv env = state.si_map;
  for (const SolutionValue& value : values) {
    std::optional<double> number = value.value.is_number() ? parse_double(value.value.number_text()) : std::nullopt;
    env[value.symbol] = number && std::isfinite(*number) ? *number : std::numeric_limits<double>::quiet_NaN();
  }

  double residual = 0.0;
  for (const EquationSpec& equation : capability.equations) {
    auto l = eval_complex(equation.lhs, env);
    auto r = eval_complex(equation.rhs, env);
    if (!l.ok() || !r.ok()) {
      residual = std::numeric_limits<double>::infinity();
      continue;
    }
    const ComplexPair difference{l.value().re - r.value().re, l.value().im - r.value().im};
    const double rel = complex_modulus(difference) /
                       std::max(complex_modulus(l.value()) + complex_modulus(r.value()), 1.0);
    // A NaN rel leaves the residual as it was.
    if (rel > residual) residual = rel;
  }
  return finish_solution(capability, std::move(values), residual, si, state.quantity_order, state.si_map,
                         state.text_map, model);
}

}  // namespace

const ProcedureSpec* find_capability(const std::vector<ProcedureSpec>& capabilities, std::string_view key) {
  for (const ProcedureSpec& capability : capabilities) {
    if (capability.key == key) return &capability;
  }
  return nullptr;
}

const RelationSpec* find_capability(const std::vector<RelationSpec>& capabilities, std::string_view key) {
  for (const RelationSpec& capability : capabilities) {
    if (capability.key == key) return &capability;
  }
  return nullptr;
}

Solution solve(const Model& model, std::string_view key, const InputList& inputs,
               const std::optional<std::string>& target) {
  if (find_capability(model.procedures, key) != nullptr) return solve_procedure(model, key, inputs, target);
  if (const RelationSpec* relation = find_capability(model.relations, key)) {
    return solve_relation(model, *relation, key, inputs, target);
  }
  return unknown_capability(key);
}

Solution solve_procedure(const Model& model, std::string_view key, const InputList& inputs,
                         const std::optional<std::string>&) {
  const ProcedureSpec* found = find_capability(model.procedures, key);
  if (found == nullptr) return unknown_capability(key);
  const ProcedureSpec& capability = *found;
  ReadInputs state;

  for (const auto& [name, value] : inputs) {
    const InputSpec* spec = declared_input(capability, name);
    if (spec == nullptr) {
      return error_solution(OUTCOME_INVALID_INPUT, "'" + name + "' is not an input of " + capability.key +
                                                       ". It takes: " + declared_inputs_text(capability) + ".");
    }
    std::optional<Solution> refused;
    if (spec->type.empty() || spec->type == "number") {
      refused = read_quantity(model, *spec, name, value, state);
    } else if (spec->type == "choice" || capability.native) {
      refused = read_coerced(*spec, name, value, state);
    } else {
      refused = error_solution(OUTCOME_INVALID_INPUT,
                               name + ": a " + spec->type + " input is not supported by this build.");
    }
    if (refused) return std::move(*refused);
  }

  std::string missing_symbols;
  std::string missing_meanings;
  for (const InputSpec& input : capability.inputs) {
    if (!input.required || state.typed.contains(input.symbol)) continue;
    if (!missing_symbols.empty()) {
      missing_symbols += ", ";
      missing_meanings += "; ";
    }
    missing_symbols += input.symbol;
    missing_meanings += input.meaning;
  }
  if (!missing_symbols.empty()) {
    return error_solution(OUTCOME_NEEDS_INPUT, capability.key + " needs " + missing_symbols + " (" +
                                                   missing_meanings + "). Example: " +
                                                   capability.structured_example + ".");
  }

  SiList si;
  si.reserve(state.quantity_order.size());
  for (const std::string& name : state.quantity_order) si.emplace_back(name, state.si_map.find(name)->second);

  for (const InputSpec& input : capability.inputs) {
    if (input.kind != "integer") continue;
    auto found_value = state.si_map.find(std::string_view(input.symbol));
    if (found_value == state.si_map.end()) continue;
    const double v = found_value->second;
    // Infinities pass: they equal their own truncation.
    if (std::isnan(v) || v != std::trunc(v)) {
      return invalid_input_solution(capability, si, input.symbol + " must be a whole number");
    }
  }

  for (const ConditionSpec& condition : capability.conditions) {
    if (!condition_holds(condition, state.si_map)) {
      return invalid_input_solution(capability, si, "the condition " + condition.text + " does not hold for these inputs");
    }
  }

  return capability.native ? compute_native(model, capability, si, state)
                           : compute_expressions(model, capability, si, state);
}

}  // namespace qv
