/*
 * Solves one relation, an equation over named symbols, for the single symbol left unknown.
 * solve_relation resolves each given name to a symbol, reads its value into SI units in a
 * RelationInputs, fills the remaining gaps from defaults, settles which symbol is the goal and has
 * evaluate_form compute it. The result is put back into the relation before it is accepted, and
 * its relative uncertainty decides between a full answer and a refusal that says how many digits
 * are certain. Each refusal is itself a Solution with its outcome code and message.
 * resolve_input_name serves given names and the target alike, so both accept the same spellings.
 */
#include "solver/solve_relation.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "base/plain_text.hpp"
#include "qv/base/unicode.hpp"
#include "qv/runtime/py_format.hpp"
#include "qv/runtime/py_text.hpp"
#include "qv/solver/units.hpp"
#include "qv/solver/value_text.hpp"
#include "solver/relation_form.hpp"

namespace qv {

namespace {

// Null when the model does not define the symbol's kind; read_input then takes the value as a
// plain number, and unit_of gives an empty text.
const QuantityKind* kind_of(const Model& model, const RelationSymbol& symbol) {
  auto found = model.kinds.find(symbol.kind);
  return found == model.kinds.end() ? nullptr : &found->second;
}

std::string unit_of(const Model& model, const RelationSymbol& symbol) {
  const QuantityKind* kind = kind_of(model, symbol);
  return kind ? kind->unit : std::string();
}

// " m" for messages; nothing for an empty or dimensionless unit.
std::string unit_suffix(const std::string& unit) { return unit.empty() || unit == "1" ? "" : " " + unit; }

// Null when no symbol has the name. Names that come from resolve_input_name are names of these
// same symbols, which is why solve_relation dereferences the result without a test.
const RelationSymbol* symbol_named(const RelationSpec& relation, std::string_view name) {
  for (const RelationSymbol& symbol : relation.symbols) {
    if (symbol.name == name) return &symbol;
  }
  return nullptr;
}

// The one symbol that passes the test, or nothing.
template <class Test>
const RelationSymbol* only(const std::vector<RelationSymbol>& symbols, Test test) {
  const RelationSymbol* found = nullptr;
  for (const RelationSymbol& symbol : symbols) {
    if (!test(symbol)) continue;
    // A second match makes the name ambiguous, and the caller sees the same null as for no match
    // at all.
    if (found != nullptr) return nullptr;
    found = &symbol;
  }
  return found;
}

// Text that is not valid UTF-8 stays as it is, since case mapping needs whole code points; such a
// name can still match, but with its case as written.
std::string lower(std::string_view text) { return utf8_valid(text) ? to_lower_full(text) : std::string(text); }

// "h (length/upstream, m), Q (volume flow rate, m^3/s)".
std::string symbols_text(const Model& model, const RelationSpec& relation) {
  std::string out;
  for (const RelationSymbol& symbol : relation.symbols) {
    if (!out.empty()) out += ", ";
    out += symbol.name + " (" + plain_text::replace_all(symbol.kind, "_", " ") +
           (symbol.role == "plain" ? "" : "/" + symbol.role) + ", " + unit_of(model, symbol) + ")";
  }
  return out;
}

// The working state of one relation solve.
struct RelationInputs {
  // The three members change together in record: each symbol in `order` has an entry in both maps.
  // `order` exists because the lists shown to the user follow the order of recording, which the
  // unordered text_map cannot give.
  SymbolEnv si_map;
  std::vector<std::string> order;
  std::unordered_map<std::string, std::string> text_map;

  void record(const std::string& symbol, double si_value, std::string text) {
    // Tested before the value is stored, because afterwards every symbol would look known and
    // `order` would stay empty. A symbol given twice, perhaps under two spellings, keeps its first
    // place and takes the later value and text.
    if (si_map.find(std::string_view(symbol)) == si_map.end()) order.push_back(symbol);
    si_map[symbol] = si_value;
    text_map[symbol] = std::move(text);
  }

  SiList si_list() const {
    SiList si;
    si.reserve(order.size());
    // The lookup needs no test for a miss: a name enters `order` only in record, which also stores
    // its value.
    for (const std::string& name : order) si.emplace_back(name, si_map.find(std::string_view(name))->second);
    return si;
  }
};

// Reads one given value into `state`; a refusal is the failing Solution.
std::optional<Solution> read_input(const Model& model, const RelationSymbol& symbol, const std::string& name,
                                   const InputValue& value, RelationInputs& state) {
  const QuantityKind* kind = kind_of(model, symbol);
  if (kind == nullptr) {
    // A kind the model does not define: a plain number, as on the procedure path.
    auto number = read_plain_number(value);
    if (!number)
      return error_solution(OUTCOME_INVALID_INPUT, echo_text(name) + "=" + input_echo_text(value) + " is not a number.");
    state.record(symbol.name, *number, format_sig(*number, 6));
    return std::nullopt;
  }
  auto quantity = read_quantity_text(value, kind->unit);
  if (!quantity) return unreadable_quantity_solution(name, value, *kind);
  const auto& [number, unit_text] = *quantity;
  auto unit = parse_unit(unit_text);
  if (!unit.ok()) return unknown_unit_solution(name, value, unit_text, *kind);
  if (!(unit.value().dim == kind->dim)) {
    return error_solution(OUTCOME_INVALID_INPUT, name + " is a " + plain_text::replace_all(kind->name, "_", " ") +
                                                     ": its unit must be like " + kind->unit + ", not '" + echo_text(unit_text) +
                                                     "'.");
  }
  // A kind that is a difference takes the unit's factor but not its offset. With factor 1 and
  // offset 273.15, a given 10 becomes 283.15 for an ordinary kind and stays 10 for a difference.
  const double offset = kind->difference ? 0.0 : unit.value().offset;
  // Recorded under the symbol's own name, not the spelling given, so later steps can look it up.
  // The text keeps the number in the unit it was given in; trimming removes the trailing blank
  // when there is no unit.
  state.record(symbol.name, number * unit.value().factor + offset,
               std::string(plain_text::trim(format_sig(number, 6) + " " + unit_text)));
  return std::nullopt;
}

// `missing` is not empty here: solve_relation calls this either with no goal settled, when it
// holds every unknown, or with a goal and at least one other unknown.
Solution needs_input(const Model& model, const RelationSpec& relation, std::string_view key,
                     const std::vector<const RelationSymbol*>& missing, const std::optional<std::string>& target) {
  std::string needed;
  for (const RelationSymbol* symbol : missing) {
    if (!needed.empty()) needed += ", ";
    needed += symbol->name + " (" + (symbol->desc.empty() ? symbol->kind : symbol->desc) + ", " +
              unit_of(model, *symbol) + ")";
  }
  // The example call leaves out the symbol to be computed: the settled goal or, without one, the
  // relation's left-hand side. Every other symbol is listed, also those already given.
  const std::string& left_out = target ? *target : relation.lhs;
  std::string example;
  for (const RelationSymbol& symbol : relation.symbols) {
    if (symbol.name == left_out) continue;
    if (!example.empty()) example += ", ";
    example += symbol.name + "='... " + unit_of(model, symbol) + "'";
  }
  return error_solution(OUTCOME_NEEDS_INPUT, std::string(key) + " needs " + needed + ". Example: solve(" +
                                                 str_repr(key) + ", " + example + ").");
}

// The short text of a failure that check_conditions cannot word.
std::string short_text(const RelationSpec& relation, const FormOutcome& outcome) {
  const std::string& symbol = outcome.symbol;
  switch (outcome.kind) {
    case FormOutcome::Kind::InputSign: {
      const RelationSymbol* found = symbol_named(relation, symbol);
      return symbol + " = " + format_sig(outcome.value, 6) + " violates '" + (found ? found->sign : "") + "'.";
    }
    case FormOutcome::Kind::Several: {
      std::string values;
      for (double v : outcome.values) {
        if (!values.empty()) values += ", ";
        values += format_sig(v, 6);
      }
      return std::to_string(outcome.values.size()) + " admissible values for " + symbol + " (" + values +
             "); the branch is not determined.";
    }
    case FormOutcome::Kind::Cancellation: return symbol + " cannot be computed reliably.";
    // Covers the kinds without a wording of their own, among them the NoRealValue that
    // solve_relation builds when the residual cannot be computed.
    default: return "no admissible real value for " + symbol + ".";
  }
}

std::string_view failure_code(FormOutcome::Kind kind) {
  switch (kind) {
    case FormOutcome::Kind::Several: return OUTCOME_AMBIGUOUS;
    case FormOutcome::Kind::OutOfRange:
    // Both kinds concern what can be computed rather than a wrong input, so they are kept apart
    // from the INVALID_INPUT that the remaining kinds get.
    case FormOutcome::Kind::Cancellation: return OUTCOME_OUT_OF_SCOPE;
    default: return OUTCOME_INVALID_INPUT;
  }
}

Solution failure(const Model& model, const RelationSpec& relation, const RelationSymbol& target,
                 const FormOutcome& outcome, const RelationInputs& state) {
  // The model's own wording comes first; short_text steps in only when this gives an empty
  // message.
  std::string message = check_conditions(relation.symbols, model, outcome, state.text_map);
  if (message.empty()) message = short_text(relation, outcome);
  Solution solution = error_solution(failure_code(outcome.kind), relation.name + ": " + message);
  // The quantity asked for, also when an input's sign broke the formula.
  solution.solved_for = target.name;
  solution.si = state.si_list();
  return solution;
}

// Fewer than five certain digits: say how many there are.
Solution uncertain_digits(const Model& model, const RelationSpec& relation, const RelationSymbol& target, double x,
                          double relative, const RelationInputs& state) {
  // The count of certain digits is the whole part of -log10 of the relative uncertainty: 3e-4
  // gives about 3.52, so 3 digits, and the message shows x rounded to those 3.
  const double digits = std::floor(-std::log10(relative));
  // The test comes before the cast because converting a negative double to unsigned is undefined;
  // a relative uncertainty above 1 gives such a negative count.
  const unsigned d = digits >= 0.0 ? static_cast<unsigned>(digits) : 0U;  // NaN counts as none
  const std::string desc = symbol_description(target);
  std::string message;
  // With no digit or one digit certain the message shows no value at all, since even a rounded one
  // would mislead.
  if (d < 2) {
    message = relation.name + ": with these inputs " + desc + " (" + target.name +
              ") cannot be computed reliably: nearly equal quantities cancel in the formula. Give the inputs with "
              "more significant digits, or check that they are not almost equal by mistake.";
  } else {
    message = relation.name + ": with these inputs only about " + std::to_string(d) + " significant digits of " + desc +
              " (" + target.name + ") are certain (nearly equal quantities cancel in the formula): " + desc +
              " \u2248 " + format_sig(x, d) + unit_suffix(unit_of(model, target)) +
              ". Give the inputs with more significant digits, or check that they are not almost equal by mistake.";
  }
  Solution solution = error_solution(OUTCOME_OUT_OF_SCOPE, std::move(message));
  solution.solved_for = target.name;
  solution.si = state.si_list();
  return solution;
}

// Used for SOLVED and for INTERNAL_ERROR alike; the latter passes no value but still carries the
// unit, the inputs and the equation.
Solution full_solution(const Model& model, const RelationSpec& relation, const RelationSymbol& target,
                       std::string_view outcome, std::optional<double> value, std::vector<std::string> assumptions,
                       const RelationInputs& state) {
  Solution solution;
  solution.outcome = std::string(outcome);
  solution.value = value;
  solution.unit = unit_of(model, target);
  solution.solved_for = target.name;
  solution.si = state.si_list();
  solution.target = target.name;
  solution.phrase = symbol_description(target);
  solution.assumptions = std::move(assumptions);
  if (!relation.requirements.empty()) {
    std::string situation;
    for (const std::string& tag : relation.requirements) {
      if (!situation.empty()) situation += ", ";
      situation += plain_text::replace_all(tag, "_", " ");
    }
    solution.assumptions.push_back("the situation is: " + situation);
  }
  solution.name = relation.name;
  solution.equation = relation.equation;
  // Defaults were recorded like inputs, so they are listed here too, with their "default: ..."
  // text. The goal is absent because it is never recorded in `state`.
  for (const std::string& name : state.order) {
    const RelationSymbol* symbol = symbol_named(relation, name);
    auto text = state.text_map.find(name);
    solution.texts.push_back(GivenText{name, symbol ? unit_of(model, *symbol) : std::string(),
                                       state.si_map.find(std::string_view(name))->second,
                                       text != state.text_map.end() ? text->second : std::string()});
  }
  return solution;
}

}  // namespace

// Tries the exact symbol name first, then "kind/role", the kind alone, a label of the model and
// last a symbol's description. A stage counts only when exactly one symbol fits. An ambiguous kind
// falls through to the next stage, while a name with a slash or a known label ends the search even
// without a match.
std::optional<std::string> resolve_input_name(const std::vector<RelationSymbol>& symbols, const Model& model,
                                              std::string_view name) {
  if (auto s = only(symbols, [&](const RelationSymbol& x) { return x.name == name; })) return s->name;
  // The loose form for the later stages: " Flow_Rate " becomes "flow rate".
  const std::string n = plain_text::replace_all(lower(plain_text::trim(name)), "_", " ");

  if (const std::size_t slash = name.find('/'); slash != std::string_view::npos) {
    const std::string_view head = name.substr(0, slash);
    std::string_view tail = name.substr(slash + 1);
    // "length/" means the same as "length/plain". Head and tail come from the name as given, so
    // case and blanks count here.
    if (tail.empty()) tail = "plain";
    auto s = only(symbols, [&](const RelationSymbol& x) { return x.kind == head && x.role == tail; });
    if (s) return s->name;
    return std::nullopt;
  }

  // Kinds are written with underscores, so "flow rate" is turned back into "flow_rate" for the
  // comparison. The role is ignored, and two symbols of one kind leave the question to the stages
  // below.
  const std::string k = plain_text::replace_all(n, " ", "_");
  if (auto s = only(symbols, [&](const RelationSymbol& x) { return x.kind == k; })) return s->name;

  if (auto label = model.labels.find(n); label != model.labels.end()) {
    const Label& l = label->second;
    // The label's role matters only if some symbol has it together with the kind; otherwise the
    // kind alone decides. Two symbols with both kind and role stay ambiguous and do not fall back
    // to the kind.
    const bool any_with_role = std::any_of(
        symbols.begin(), symbols.end(), [&](const RelationSymbol& x) { return x.kind == l.kind && x.role == l.role; });
    const RelationSymbol* s =
        any_with_role ? only(symbols, [&](const RelationSymbol& x) { return x.kind == l.kind && x.role == l.role; })
                      : only(symbols, [&](const RelationSymbol& x) { return x.kind == l.kind; });
    if (s) return s->name;
    return std::nullopt;
  }

  if (auto s = only(symbols, [&](const RelationSymbol& x) { return !x.desc.empty() && lower(x.desc) == n; })) {
    return s->name;
  }
  return std::nullopt;
}

Solution solve_relation(const Model& model, const RelationSpec& relation, std::string_view key, const InputList& inputs,
                        const std::optional<std::string>& target) {
  // A copy, because each default used below adds its own assumption to the relation's.
  std::vector<std::string> assumptions = relation.assumptions;
  RelationInputs state;

  for (const auto& [name, value] : inputs) {
    auto s = resolve_input_name(relation.symbols, model, name);
    if (!s) {
      return error_solution(OUTCOME_INVALID_INPUT, "'" + echo_text(name) + "' is not an input of " + std::string(key) +
                                                       ". It takes: " + symbols_text(model, relation) + ".");
    }
    if (auto refused = read_input(model, *symbol_named(relation, *s), name, value, state)) return std::move(*refused);
  }

  std::optional<std::string> chosen;
  if (target) {
    chosen = resolve_input_name(relation.symbols, model, *target);
    if (!chosen) {
      return error_solution(OUTCOME_INVALID_INPUT, "target '" + echo_text(*target) + "' is not a quantity of " + std::string(key) +
                                                       ". It has: " + symbols_text(model, relation) + ".");
    }
    // Must come before the defaults are filled in: at this point si_map holds only what the caller
    // gave, so a target that has a default is not mistaken for an input.
    if (state.si_map.contains(*chosen)) {
      return error_solution(OUTCOME_INVALID_INPUT, *chosen + " is given as an input and asked for as the target.");
    }
  }

  for (const RelationSymbol& symbol : relation.symbols) {
    // The chosen target is left unknown even when it has a default. Without a target, `chosen` is
    // empty and equals no name, so every symbol with a usable default is filled in.
    if (state.si_map.contains(symbol.name) || symbol.name == chosen || !symbol.default_value) continue;
    const SymbolDefault& fallback = *symbol.default_value;
    auto unit = parse_unit(fallback.unit);
    // A default whose unit cannot be parsed is passed over; its symbol stays unknown and may then
    // be asked for as missing.
    if (!unit.ok()) continue;
    // The default's offset applies whatever the kind.
    state.record(symbol.name, unit.value().offset + unit.value().factor * fallback.value,
                 "default: " + fallback.assumption.value_or(""));
    assumptions.push_back(fallback.assumption ? *fallback.assumption : "default " + symbol.name);
  }

  std::vector<const RelationSymbol*> unknowns;
  for (const RelationSymbol& symbol : relation.symbols) {
    if (!state.si_map.contains(symbol.name)) unknowns.push_back(&symbol);
  }
  // Without a target, a sole unknown is the goal. Among several, the left-hand side is taken if it
  // is one of them, and the others are then reported as missing.
  if (!chosen) {
    if (unknowns.size() == 1) {
      chosen = unknowns.front()->name;
    } else {
      for (const RelationSymbol* symbol : unknowns) {
        if (symbol->name == relation.lhs) chosen = symbol->name;
      }
    }
  }
  // Reached only without a target, since a chosen target is neither given nor defaulted and so is
  // always among the unknowns.
  if (unknowns.empty()) {
    return error_solution(OUTCOME_INVALID_INPUT, "every quantity of " + std::string(key) +
                                                     " is given; leave out the one to compute (or pass target=).");
  }
  std::vector<const RelationSymbol*> missing;
  for (const RelationSymbol* symbol : unknowns) {
    if (symbol->name != chosen) missing.push_back(symbol);
  }
  // `chosen` is still empty when several symbols are unknown and the left-hand side is not one of
  // them; `missing` then names all of them.
  if (!chosen || !missing.empty()) return needs_input(model, relation, key, missing, chosen);

  const RelationSymbol& goal = *symbol_named(relation, *chosen);
  const FormOutcome outcome = evaluate_form(relation, goal.name, state.si_map);
  if (outcome.kind != FormOutcome::Kind::Solved) return failure(model, relation, goal, outcome, state);

  const double x = outcome.value;
  // A copy, so that `state` keeps the inputs alone and the goal does not appear among the given
  // values of the answer.
  SymbolEnv at_x = state.si_map;
  at_x[goal.name] = x;
  auto residual = relation_residual(relation, at_x);
  if (!residual) {
    FormOutcome none;
    none.kind = FormOutcome::Kind::NoRealValue;
    none.symbol = goal.name;
    return failure(model, relation, goal, none, state);
  }
  // Either bound is enough: a residual of 3e-8 fails the fixed one but passes when the second
  // figure is 1e-8, as 4 times that is 4e-8. A NaN residual fails both and ends as an internal
  // error.
  const bool holds = residual->first <= 1e-9 || residual->first <= 4.0 * residual->second;
  // Zero is treated as certain, which avoids dividing by it. For x = 200, an uncertainty of 0.001
  // gives 5e-6 and is answered; 0.06 gives 3e-4 and goes to uncertain_digits.
  const double relative = x == 0.0 ? 0.0 : outcome.uncertainty / std::fabs(x);
  if (!holds)
    return full_solution(model, relation, goal, OUTCOME_INTERNAL_ERROR, std::nullopt, std::move(assumptions), state);
  if (relative <= 1e-5) {
    // A relation whose dimensions do not agree gives no value, however well x fits. The same test
    // is repeated below so that such a relation is not reported as a mere loss of digits.
    if (relation.dimensions_consistent) {
      return full_solution(model, relation, goal, OUTCOME_SOLVED, x, std::move(assumptions), state);
    }
    return full_solution(model, relation, goal, OUTCOME_INTERNAL_ERROR, std::nullopt, std::move(assumptions), state);
  }
  // A NaN relative uncertainty lands here: no digit is certain.
  if (!relation.dimensions_consistent) {
    return full_solution(model, relation, goal, OUTCOME_INTERNAL_ERROR, std::nullopt, std::move(assumptions), state);
  }
  return uncertain_digits(model, relation, goal, x, relative, state);
}

}  // namespace qv
