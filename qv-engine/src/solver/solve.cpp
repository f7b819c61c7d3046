#include "qv/solver/solve.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "qv/base/number_text.hpp"
#include "qv/base/thread.hpp"
#include "qv/solver/py_boundary.hpp"
#include "qv/solver/units.hpp"
#include "qv/solver/value_text.hpp"
#include "solver/coerce.hpp"
#include "solver/solution_reuse.hpp"
#include "solver/solve_relation.hpp"

namespace qv {

namespace {

Solution unknown_capability(std::string_view key) {
  return error_solution(OUTCOME_INVALID_INPUT, "unknown capability '" + echo_text(key) + "'");
}

const InputSpec* declared_input(const ProcedureSpec& capability, std::string_view symbol) {
  for (const InputSpec& input : capability.inputs) {
    if (same_symbol(input.symbol, symbol)) return &input;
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

// The working state of one procedure solve; nothing of it outlives the call
// but its storage.
struct ReadInputs {
  SiList si;  // quantities in SI units, in the order first given
  std::vector<const std::string*> si_units;  // the SI unit of each; null for none
  TextInputs text_map;
  TypedInputs typed;
  // Bit i: the capability's input i (of its first 64) has been read.
  std::uint64_t given = 0;

  // Marks the capability's input `index` read; false when it certainly was
  // not read before, so that its name is in none of the lists yet.
  bool mark_given(std::size_t index) {
    if (index >= 64) return true;
    const std::uint64_t bit = std::uint64_t{1} << index;
    const bool before = (given & bit) != 0;
    given |= bit;
    return before;
  }
  bool was_given(std::size_t index) const { return index < 64 && (given >> index & 1) != 0; }

  // A repeated name keeps its place and takes the later value. A name is
  // read as a quantity every time or never: one not among the quantities is
  // not among the typed inputs either.
  void record_quantity(const std::string& name, const std::string* unit, double si_value, bool may_repeat) {
    if (double* known = may_repeat ? quantity(name) : nullptr) {
      *known = si_value;
      typed.insert_or_assign(name, CoercedValue::real(si_value));
    } else {
      si.emplace_back(name, si_value);
      si_units.push_back(unit);
      typed.append_real(name, si_value);
    }
  }

  // A repeated name keeps its place and takes the later text.
  void record_text(const std::string& name, const std::string& text) {
    for (auto& [symbol, known] : text_map) {
      if (same_symbol(symbol, name)) {
        known = text;
        return;
      }
    }
    text_map.emplace_back(name, text);
  }

  double* quantity(std::string_view name) {
    for (auto& [symbol, value] : si) {
      if (same_symbol(symbol, name)) return &value;
    }
    return nullptr;
  }

  // Empty, with the storage kept.
  void clear() {
    si.clear();
    si_units.clear();
    text_map.clear();
    typed.clear();
    given = 0;
  }

  SymbolEnv symbol_env() const {
    SymbolEnv env;
    for (const auto& [symbol, value] : si) env.emplace(symbol, value);
    return env;
  }
};

// Reads one quantity input into `state`; a refusal is the failing Solution.
std::optional<Solution> read_quantity(const Model& model, const InputSpec& spec, const std::string& name,
                                      const InputValue& value, bool may_repeat, ReadInputs& state) {
  // A loaded model found the kind and read its unit once; a spec made by
  // hand is looked up here.
  const QuantityKind* quantity_kind = nullptr;
  const ParsedUnit* si_unit = nullptr;
  if (spec.quantity) {
    if (spec.quantity->kind) quantity_kind = &*spec.quantity->kind;
    if (spec.quantity->si_unit) si_unit = &*spec.quantity->si_unit;
  } else if (std::string_view(spec.kind) != "number") {
    if (auto kind = model.kinds.find(spec.kind); kind != model.kinds.end()) quantity_kind = &kind->second;
  }
  if (quantity_kind == nullptr) {
    auto number = read_plain_number(value);
    if (!number) number = read_number_in_meaning_unit(spec.meaning, value);
    if (!number) return error_solution(OUTCOME_INVALID_INPUT, name + "=" + input_echo_text(value) + " is not a number.");
    state.record_quantity(name, nullptr, *number, may_repeat);
    return std::nullopt;
  }
  auto quantity = read_quantity_view(value, quantity_kind->unit);
  // "1+000" reads as the number 1 and the unit "+000".
  if (names_station(spec.meaning))
    if (auto station = read_station_view(value, quantity_kind->unit)) quantity = station;
  if (!quantity) return unreadable_quantity_solution(name, value, *quantity_kind);
  const auto& [number, unit_text] = *quantity;
  // Most values come in the kind's own unit, or without one.
  const ParsedUnit* unit = si_unit != nullptr && unit_text == quantity_kind->unit ? si_unit : nullptr;
  if (unit == nullptr) {
    const auto& parsed = parse_unit_cached(unit_text);
    if (!parsed.ok()) return unknown_unit_solution(name, value, unit_text, *quantity_kind);
    unit = &parsed.value();
  }
  if (!(unit->dim == quantity_kind->dim)) {
    return error_solution(OUTCOME_INVALID_INPUT, name + " is a " + with_blanks(quantity_kind->name) +
                                                     ": its unit must be like " + quantity_kind->unit + ", not '" +
                                                     echo_text(unit_text) + "'.");
  }
  const double offset = quantity_kind->difference ? 0.0 : unit->offset;
  state.record_quantity(name, &quantity_kind->unit, number * unit->factor + offset, may_repeat);
  return std::nullopt;
}

std::optional<Solution> read_coerced(const InputSpec& spec, const std::string& name, const InputValue& value,
                                     bool may_repeat, ReadInputs& state) {
  auto coerced = coerce_input(spec, value);
  if (!coerced.ok()) {
    const CoerceFailure& failure = coerced.error();
    if (failure.message) return error_solution(OUTCOME_INVALID_INPUT, *failure.message + ".");
    return error_solution(OUTCOME_INVALID_INPUT,
                          name + ": expected a " + spec.type + ", got " + input_echo_text(value) + ".");
  }
  if (coerced.value().kind() == CoercedValue::Kind::Text) state.record_text(name, coerced.value().as_text());
  if (may_repeat) {
    state.typed.insert_or_assign(name, std::move(coerced).value());
  } else {
    state.typed.append(name, std::move(coerced).value());
  }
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

// The capability's fields around out.values, then the texts of the inputs read.
void finish_from_inputs(Solution& out, const ProcedureSpec& capability, double residual, const ReadInputs& state,
                        const Model& model) {
  static const std::string NO_UNIT;
  finish_solution_fields(out, capability, residual, state.si, model);
  // An earlier answer's texts are written over in place.
  out.texts.resize(state.si.size());
  for (std::size_t i = 0; i < state.si.size(); ++i) {
    const std::string* unit = state.si_units[i];
    GivenText& text = out.texts[i];
    copy_text(text.symbol, state.si[i].first);
    copy_text(text.unit, unit ? *unit : NO_UNIT);
    text.value = state.si[i].second;
    text.text.clear();
  }
  if (!state.text_map.empty()) append_text_inputs(out.texts, state.text_map);
}

// Fills `out`, or gives the refusal.
std::optional<Solution> compute_native(Solution& out, const Model& model, const ProcedureSpec& capability,
                                       const ReadInputs& state) {
  if (model.native_hook == nullptr) return internal_error_solution();
  NativeResult result;
  model.native_hook(result, capability.key, state.typed);
  if (result.is_invalid()) return invalid_input_solution(capability, state.si, result.as_invalid().message);
  if (!result.is_outputs()) return internal_error_solution();
  NativeResult::Outputs& outputs = result.as_outputs();
  native_outputs_into(outputs.values, capability, model, out.values);
  finish_from_inputs(out, capability, outputs.residual, state, model);
  return std::nullopt;
}

double complex_modulus(ComplexPair v) { return std::hypot(v.re, v.im); }

std::optional<Solution> compute_expressions(Solution& out, const Model& model, const ProcedureSpec& capability,
                                            const ReadInputs& state, const SymbolEnv& si_map) {
  const SiList& si = state.si;
  std::vector<SolutionValue> values;
  for (const OutputSpec& output : capability.outputs) {
    if (!output.expr) return internal_error_solution();
    auto value = eval_complex(*output.expr, si_map);
    if (!value.ok() || !std::isfinite(value.value().re) || !std::isfinite(value.value().im)) {
      return internal_error_solution();
    }
    const ComplexPair v = value.value();
    if (!is_real(v)) return invalid_input_solution(capability, si, output.symbol + " has no real value for these inputs");
    const int category = std::fpclassify(v.re);
    if (category == FP_ZERO || category == FP_SUBNORMAL) {
      // The full stop comes from invalid_input_solution; a second one would double it.
      auto magnitude = log10_magnitude(*output.expr, si_map);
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

  SymbolEnv env = si_map;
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
  out.values = std::move(values);
  finish_from_inputs(out, capability, residual, state, model);
  return std::nullopt;
}

// The procedure path into `out`, or the refusal.
std::optional<Solution> read_and_compute(Solution& out, const Model& model, const ProcedureSpec& capability,
                                         const InputList& inputs, ReadInputs& state) {
  state.si.reserve(inputs.size());
  state.si_units.reserve(inputs.size());

  for (const auto& [name, value] : inputs) {
    const InputSpec* spec = declared_input(capability, name);
    if (spec == nullptr) {
      return error_solution(OUTCOME_INVALID_INPUT, "'" + echo_text(name) + "' is not an input of " + capability.key +
                                                       ". It takes: " + declared_inputs_text(capability) + ".");
    }
    const bool may_repeat = state.mark_given(static_cast<std::size_t>(spec - capability.inputs.data()));
    const std::string_view type = spec->type;
    // A loaded model marked its quantity inputs.
    if (spec->quantity || type.empty() || type == "number") {
      if (auto refused = read_quantity(model, *spec, name, value, may_repeat, state)) return refused;
    } else if (type == "choice" || capability.native) {
      if (auto refused = read_coerced(*spec, name, value, may_repeat, state)) return refused;
    } else {
      return error_solution(OUTCOME_INVALID_INPUT,
                            name + ": a " + spec->type + " input is not supported by this build.");
    }
  }

  std::string missing_symbols;
  std::string missing_meanings;
  for (std::size_t i = 0; i < capability.inputs.size(); ++i) {
    const InputSpec& input = capability.inputs[i];
    // A symbol declared twice is given under its first declaration.
    if (!input.required || state.was_given(i) || state.typed.contains(input.symbol)) continue;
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

  for (const InputSpec& input : capability.inputs) {
    if (std::string_view(input.kind) != "integer") continue;
    const double* found_value = state.quantity(input.symbol);
    if (found_value == nullptr) continue;
    const double v = *found_value;
    // Infinities pass: they equal their own truncation.
    if (std::isnan(v) || v != std::trunc(v)) {
      return invalid_input_solution(capability, state.si, input.symbol + " must be a whole number");
    }
  }

  // Conditions and expressions look symbols up by name.
  const bool by_name = !capability.conditions.empty() || !capability.native;
  const SymbolEnv si_map = by_name ? state.symbol_env() : SymbolEnv();
  for (const ConditionSpec& condition : capability.conditions) {
    if (!condition_holds(condition, si_map)) {
      return invalid_input_solution(capability, state.si,
                                    "the condition " + condition.text + " does not hold for these inputs");
    }
  }

  return capability.native ? compute_native(out, model, capability, state)
                           : compute_expressions(out, model, capability, state, si_map);
}

std::optional<Solution> procedure_into(Solution& out, const Model& model, const ProcedureSpec& capability,
                                       const InputList& inputs) {
  // The thread's working state keeps its storage from call to call; a
  // solve from inside this one has its own.
  thread_local ReadInputs spare;
  thread_local bool spare_in_use = false;
  const SpareClaim claim(spare_in_use);
  if (!claim.taken()) {
    ReadInputs own;
    return read_and_compute(out, model, capability, inputs, own);
  }
  std::optional<Solution> refused = read_and_compute(out, model, capability, inputs, spare);
  spare.clear();
  return refused;
}

}  // namespace

namespace {

// The first capability of that key. A thread asks for the same few keys
// over and over (figures re-solve one capability): where the last answer
// found in this same list has the key, it is the answer again.
template <class Spec>
const Spec* find_first(const std::vector<Spec>& capabilities, std::string_view key) {
  thread_local const Spec* last_list = nullptr;
  thread_local std::size_t last_size = 0;
  thread_local std::size_t last_index = 0;
  if (last_list == capabilities.data() && last_size == capabilities.size() && last_index < capabilities.size() &&
      capabilities[last_index].key == key) {
    return &capabilities[last_index];
  }
  for (std::size_t i = 0; i < capabilities.size(); ++i) {
    if (capabilities[i].key != key) continue;
    last_list = capabilities.data();
    last_size = capabilities.size();
    last_index = i;
    return &capabilities[i];
  }
  return nullptr;
}

}  // namespace

const ProcedureSpec* find_capability(const std::vector<ProcedureSpec>& capabilities, std::string_view key) {
  return find_first(capabilities, key);
}

const RelationSpec* find_capability(const std::vector<RelationSpec>& capabilities, std::string_view key) {
  return find_first(capabilities, key);
}

const ProcedureSpec* solve_into(Solution& out, const Model& model, std::string_view key, const InputList& inputs,
                                const std::optional<std::string>& target) {
  if (const ProcedureSpec* capability = find_capability(model.procedures, key)) {
    if (auto refused = procedure_into(out, model, *capability, inputs)) out = std::move(*refused);
    return capability;
  }
  if (const RelationSpec* relation = find_capability(model.relations, key)) {
    out = solve_relation(model, *relation, key, inputs, target);
  } else {
    out = unknown_capability(key);
  }
  return nullptr;
}

Solution solve(const Model& model, std::string_view key, const InputList& inputs,
               const std::optional<std::string>& target) {
  Solution out;
  solve_into(out, model, key, inputs, target);
  return out;
}

Solution solve_procedure(const Model& model, std::string_view key, const InputList& inputs,
                         const std::optional<std::string>&) {
  const ProcedureSpec* capability = find_capability(model.procedures, key);
  if (capability == nullptr) return unknown_capability(key);
  Solution out;
  if (auto refused = procedure_into(out, model, *capability, inputs)) return std::move(*refused);
  return out;
}

}  // namespace qv
