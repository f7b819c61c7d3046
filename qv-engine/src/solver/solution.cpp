#include "qv/solver/solution.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/json_bytes.hpp"
#include "base/small_copy.hpp"
#include "qv/base/number_text.hpp"
#include "qv/solver/native_hook.hpp"
#include "qv/solver/py_boundary.hpp"
#include "qv/solver/units.hpp"
#include "qv/solver/value_text.hpp"
#include "solver/solution_reuse.hpp"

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
    if (same_symbol(output.symbol, symbol)) return &output;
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
  return error_solution(OUTCOME_INVALID_INPUT, "cannot read " + echo_text(name) + "=" + input_echo_text(value) +
                                                   ": give a number and a unit of " + with_blanks(kind.name) +
                                                   " (e.g. '3 " + kind.unit + "').");
}

Solution unknown_unit_solution(std::string_view name, const InputValue& value, std::string_view unit,
                               const QuantityKind& kind) {
  std::string examples;
  for (const std::string& example : example_units(kind.unit, kind.dim)) {
    examples += (examples.empty() ? "" : ", ") + example;
  }
  return error_solution(OUTCOME_INVALID_INPUT, "cannot read " + echo_text(name) + "=" + input_echo_text(value) + ": '" +
                                                   echo_text(unit) + "' is not a unit of " + with_blanks(kind.name) +
                                                   " here; e.g. " + examples + ".");
}

const std::string* kind_unit_text(const Model& model, const std::string& kind) {
  if (kind.size() == 6 && std::memcmp(kind.data(), "number", 6) == 0) return nullptr;
  auto found = model.kinds.find(kind);
  return found == model.kinds.end() ? nullptr : &found->second.unit;
}

std::string kind_unit(const Model& model, std::string_view kind) {
  const std::string* unit = kind_unit_text(model, std::string(kind));
  return unit ? *unit : std::string();
}

namespace {

// The SI unit text of a declared output (null for none): as the model found
// it at load, or looked up for a spec made by hand.
const std::string* output_unit(const Model& model, const OutputSpec* output) {
  static const std::string NO_KIND;
  if (output == nullptr) return kind_unit_text(model, NO_KIND);
  if (output->unit) return &*output->unit;
  return kind_unit_text(model, output->kind);
}

}  // namespace

// The values an earlier answer left are refilled in place, and the list of
// outputs goes back to the thread for the next procedure result.
void native_outputs_into(std::vector<std::pair<std::string, Json>>& outputs, const ProcedureSpec& capability,
                         const Model& model, std::vector<SolutionValue>& values) {
  values.resize(outputs.size());
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    auto& [symbol, value] = outputs[i];
    // A procedure mostly gives its outputs in their declared order.
    const OutputSpec* declared = i < capability.outputs.size() && same_symbol(capability.outputs[i].symbol, symbol)
                                     ? &capability.outputs[i]
                                     : declared_output(capability, symbol);
    // The unit the model found at load, the usual case, without a call.
    const std::string* unit = declared != nullptr && declared->unit ? &*declared->unit : output_unit(model, declared);
    SolutionValue& slot = values[i];
    // Short texts are copied, so that both the slot and the list keep their
    // storage for the next result: a symbol and a number's text; the items
    // of arrays are traded; anything else moves.
    copy_text(slot.symbol, symbol);
    if (value.is_number()) slot.value.assign_number(value.number_text());
    else if (value.is_array() && slot.value.is_array()) slot.value.items().swap(value.items());
    else slot.value = std::move(value);
    if (unit) copy_text(slot.unit, *unit);
    else slot.unit.clear();
  }
  give_back_named_list(outputs);
}

std::vector<SolutionValue> native_outputs_to_values(std::vector<std::pair<std::string, Json>> outputs,
                                                    const ProcedureSpec& capability, const Model& model) {
  std::vector<SolutionValue> values;
  native_outputs_into(outputs, capability, model, values);
  return values;
}

namespace {

void set_text(std::optional<std::string>& field, std::string_view text) {
  if (field) copy_text(*field, text);
  else field.emplace(text);
}

void copy_texts(std::vector<std::string>& to, const std::vector<std::string>& from) {
  if (to.size() != from.size()) {
    to = from;
    return;
  }
  for (std::size_t i = 0; i < from.size(); ++i) copy_text(to[i], from[i]);
}

void copy_si(SiList& to, const SiList& from) {
  if (to.size() != from.size()) {
    to = from;
    return;
  }
  for (std::size_t i = 0; i < from.size(); ++i) {
    copy_text(to[i].first, from[i].first);
    to[i].second = from[i].second;
  }
}

}  // namespace

void finish_solution_fields(Solution& out, const ProcedureSpec& capability, double residual, const SiList& si,
                            const Model& model) {
  std::optional<double> primary_value;
  for (const SolutionValue& v : out.values) {
    if (!same_symbol(v.symbol, capability.primary)) continue;
    if (v.value.is_number()) {
      const std::string& text = v.value.number_text();
      auto read = recent_json_number(text);
      if (!read) read = parse_double(text);
      if (read && std::isfinite(*read)) primary_value = *read;
    }
    break;
  }

  // The threshold is inclusive; a NaN residual fails.
  if (residual <= 1e-9) {
    copy_text(out.outcome, OUTCOME_SOLVED);
    out.message.clear();
    out.value = primary_value;
  } else {
    out.outcome.assign(OUTCOME_INTERNAL_ERROR);
    out.message.assign("I computed a value but it did not pass the checks, so I am not showing it.");
    out.value.reset();
    out.values.clear();
  }
  // A loaded model found the unit once.
  if (capability.solved_answer) {
    set_text(out.unit, capability.solved_answer->primary_unit);
  } else {
    const std::string* unit = output_unit(model, declared_output(capability, capability.primary));
    set_text(out.unit, unit ? std::string_view(*unit) : std::string_view());
  }
  set_text(out.solved_for, capability.primary);
  set_text(out.target, capability.primary);
  copy_si(out.si, si);
  copy_text(out.phrase, capability.outputs.empty() ? std::string_view() : std::string_view(capability.outputs.front().meaning));
  copy_text(out.name, capability.name);
  copy_text(out.equation, capability.method);
  copy_texts(out.assumptions, capability.assumptions);
}

namespace {

template <class Texts>
void append_texts(std::vector<GivenText>& texts, const Texts& text_inputs) {
  for (const auto& [symbol, text] : text_inputs) {
    texts.push_back(GivenText{symbol, {}, std::numeric_limits<double>::quiet_NaN(), text});
  }
}

}  // namespace

void append_text_inputs(std::vector<GivenText>& texts, const TextMap& text_map) { append_texts(texts, text_map); }

void append_text_inputs(std::vector<GivenText>& texts, const TextInputs& text_inputs) {
  append_texts(texts, text_inputs);
}

Solution finish_solution(const ProcedureSpec& capability, std::vector<SolutionValue> values, double residual,
                         const SiList& si, const std::vector<std::string>& quantity_order, const SymbolEnv& si_map,
                         const TextMap& text_map, const Model& model) {
  Solution solution;
  solution.values = std::move(values);
  finish_solution_fields(solution, capability, residual, si, model);
  for (const std::string& symbol : quantity_order) {
    const InputSpec* input = declared_input(capability, symbol);
    auto found = si_map.find(std::string_view(symbol));
    double value = found == si_map.end() ? std::numeric_limits<double>::quiet_NaN() : found->second;
    solution.texts.push_back(GivenText{symbol, input ? kind_unit(model, input->kind) : std::string(), value, {}});
  }
  append_text_inputs(solution.texts, text_map);
  return solution;
}

namespace {

// A constant piece, stored with a copy of known size.
template <std::size_t N>
void put(JsonWriter& w, const char (&text)[N]) {
  char* p = w.room(N - 1);
  std::memcpy(p, text, N - 1);
  w.advance(p + N - 1);
}

void put_number(JsonWriter& w, double x) {
  if (std::isfinite(x)) {
    char* p = w.room(JSON_DOUBLE_CHARS);
    w.advance(p + json_double_into(x, p));
  } else {
    put(w, "null");
  }
}

void put_value(JsonWriter& w, const std::optional<double>& value) {
  if (!value) return put(w, "null");
  // The value is most often a result just converted: its text is at hand.
  char* p = w.room(JSON_DOUBLE_CHARS);
  if (std::size_t size = recent_json_text(*value, p)) w.advance(p + size);
  else put_number(w, *value);
}

// A piece copied as it stands, without a call for a short one (inlined:
// the call would cost about as much as the copy).
[[gnu::always_inline]] inline void put_raw(JsonWriter& w, std::string_view text) {
  char* p = w.room(text.size());
  copy_bytes(p, text.data(), text.size());
  w.advance(p + text.size());
}

// An output value as json_write writes it. Numbers, alone or in a list (the
// most common outputs), are written as their texts without the general
// writer's dispatch on every item; a number in a list goes in with the
// bracket or comma before it.
void put_output(JsonWriter& w, const Json& value) {
  if (value.is_number()) return put_raw(w, value.number_text());
  if (!value.is_array()) return w.value(value);
  char before = '[';
  for (const Json& item : value.items()) {
    if (item.is_number()) {
      const std::string& text = item.number_text();
      char* p = w.room(text.size() + 1);
      p[0] = before;
      copy_bytes(p + 1, text.data(), text.size());
      w.advance(p + 1 + text.size());
    } else {
      w.raw(before);
      w.value(item);
    }
    before = ',';
  }
  if (before == '[') w.raw('[');  // an empty list
  w.raw(']');
}

// `before`, the text in quotes and `after`, into room the caller made for
// them (text.size() + 4 bytes), for a text that needs no escapes; gives the
// end.
[[gnu::always_inline]] inline char* put_plain_quoted(char* p, char before, std::string_view text, char after) {
  p[0] = before;
  p[1] = '"';
  copy_bytes(p + 2, text.data(), text.size());
  p += 2 + text.size();
  p[0] = '"';
  p[1] = after;
  return p + 2;
}

// The "si" and "values" members, each only when it has items. With the
// capability's prepared texts, the input symbols go in without a look for
// escapes, and an entry of "values" that is a declared output in its place
// (its symbol and unit those of the spec) is copied around its value.
void put_si_and_values(JsonWriter& w, const Solution& solution, const ProcedureSpec* prepared) {
  if (!solution.si.empty()) {
    const bool plain_names = prepared != nullptr && prepared->solved_answer->plain_input_symbols;
    put(w, R"(,"si":[)");
    for (std::size_t i = 0; i < solution.si.size(); ++i) {
      const auto& [name, value] = solution.si[i];
      if (plain_names && std::isfinite(value)) {
        // The whole entry in the room made for it, comma included.
        char* p = w.room(name.size() + 6 + JSON_DOUBLE_CHARS);
        if (i > 0) *p++ = ',';
        p = put_plain_quoted(p, '[', name, ',');
        p += json_double_into(value, p);
        *p++ = ']';
        w.advance(p);
        continue;
      }
      if (i > 0) w.raw(',');
      w.raw('[');
      w.string(name);
      w.raw(',');
      put_number(w, value);
      w.raw(']');
    }
    w.raw(']');
  }
  if (!solution.values.empty()) {
    const std::uint64_t plain_outputs = prepared != nullptr ? prepared->solved_answer->plain_outputs : 0;
    put(w, R"(,"values":[)");
    for (std::size_t i = 0; i < solution.values.size(); ++i) {
      const SolutionValue& v = solution.values[i];
      if (i > 0) w.raw(',');
      if (i < 64 && (plain_outputs >> i & 1) != 0) {
        // The bit is set only for an output whose unit the model found.
        const OutputSpec& output = prepared->outputs[i];
        const std::string& unit = *output.unit;
        if (same_symbol(v.symbol, output.symbol) && same_symbol(v.unit, unit)) {
          w.advance(put_plain_quoted(w.room(output.symbol.size() + 4), '[', output.symbol, ','));
          put_output(w, v.value);
          w.advance(put_plain_quoted(w.room(unit.size() + 4), ',', unit, ']'));
          continue;
        }
      }
      w.raw('[');
      w.string(v.symbol);
      w.raw(',');
      put_output(w, v.value);
      w.raw(',');
      w.string(v.unit);
      w.raw(']');
    }
    w.raw(']');
  }
}

// The members from "target" on, closing brace included.
void put_from_target(JsonWriter& w, const std::optional<std::string>& target, std::string_view phrase,
                     const std::vector<std::string>& assumptions, std::string_view name, std::string_view equation) {
  if (target) {
    put(w, R"(,"target":)");
    w.string(*target);
  }
  if (!phrase.empty()) {
    put(w, R"(,"phrase":)");
    w.string(phrase);
  }
  if (!assumptions.empty()) {
    put(w, R"(,"assumptions":[)");
    for (std::size_t i = 0; i < assumptions.size(); ++i) {
      if (i > 0) w.raw(',');
      w.string(assumptions[i]);
    }
    w.raw(']');
  }
  if (!name.empty()) {
    put(w, R"(,"name":)");
    w.string(name);
  }
  if (!equation.empty()) {
    put(w, R"(,"equation":)");
    w.string(equation);
  }
  w.raw('}');
}

}  // namespace

// Written straight into the text (the same bytes json_write gives for the
// object in this member order): an answer builds no Json tree.
std::string solution_to_json(const Solution& solution) {
  std::string out;
  JsonWriter w(out, 1024);
  // The keys need no escapes. The first member is always there, so every
  // later key carries its comma.
  put(w, R"({"outcome":)");
  w.string(solution.outcome);
  put(w, R"(,"message":)");
  w.string(solution.message);
  put(w, R"(,"value":)");
  put_value(w, solution.value);
  put(w, R"(,"unit":)");
  if (solution.unit) w.string(*solution.unit);
  else put(w, "null");
  if (solution.solved_for) {
    put(w, R"(,"solved_for":)");
    w.string(*solution.solved_for);
  }
  put_si_and_values(w, solution, nullptr);
  put_from_target(w, solution.target, solution.phrase, solution.assumptions, solution.name, solution.equation);
  w.finish();
  return out;
}

namespace {

// The writer copies such a text between its quotes as it stands.
bool needs_no_escape(std::string_view text) { return !has_escape(text.data(), text.size()); }

}  // namespace

void prepare_solved_answer(ProcedureSpec& capability, const Model& model) {
  // As finish_solution_fields fills a SOLVED answer.
  ProcedureSpec::SolvedAnswerText text;
  const std::string* unit = output_unit(model, declared_output(capability, capability.primary));
  text.primary_unit = unit ? *unit : std::string();
  // Each text is sized for the common case of no escapes: a load makes 176.
  JsonWriter middle(text.unit_and_solved_for, 32 + text.primary_unit.size() + capability.primary.size());
  put(middle, R"(,"unit":)");
  middle.string(text.primary_unit);
  put(middle, R"(,"solved_for":)");
  middle.string(capability.primary);
  middle.finish();
  std::size_t rest_size = 96 + 2 * capability.primary.size() + capability.name.size() + capability.method.size();
  if (!capability.outputs.empty()) rest_size += capability.outputs.front().meaning.size();
  for (const std::string& assumption : capability.assumptions) rest_size += assumption.size() + 3;
  JsonWriter rest(text.from_target, rest_size);
  put_from_target(rest, capability.primary,
                  capability.outputs.empty() ? std::string_view() : std::string_view(capability.outputs.front().meaning),
                  capability.assumptions, capability.name, capability.method);
  rest.finish();
  const std::size_t marked = std::min<std::size_t>(capability.outputs.size(), 64);
  for (std::size_t i = 0; i < marked; ++i) {
    const OutputSpec& output = capability.outputs[i];
    if (output.unit && needs_no_escape(output.symbol) && needs_no_escape(*output.unit)) {
      text.plain_outputs |= std::uint64_t{1} << i;
    }
  }
  text.plain_input_symbols = std::all_of(capability.inputs.begin(), capability.inputs.end(),
                                         [](const InputSpec& input) { return needs_no_escape(input.symbol); });
  capability.solved_answer = std::move(text);
}

std::string solved_answer_to_json(const Solution& solution, const ProcedureSpec& capability) {
  const ProcedureSpec::SolvedAnswerText& prepared = *capability.solved_answer;
  std::string out;
  // Room for the whole answer but for long lists, so that it seldom grows.
  JsonWriter w(out, 96 + prepared.unit_and_solved_for.size() + prepared.from_target.size() +
                        48 * (solution.si.size() + solution.values.size()));
  put(w, R"({"outcome":"SOLVED","message":"","value":)");
  put_value(w, solution.value);
  w.raw(prepared.unit_and_solved_for);
  put_si_and_values(w, solution, &capability);
  w.raw(prepared.from_target);
  w.finish();
  return out;
}

}  // namespace qv
