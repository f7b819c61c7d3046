#include "civil/dispatch.hpp"

#include <cstdint>
#include <utility>
#include <vector>

#include "civil/finish.hpp"
#include "procedures/procedures.hpp"
#include "qv/base/thread.hpp"
#include "qv/solver/py_boundary.hpp"

namespace civil {

namespace {

constexpr std::size_t LONGEST_KEY = [] {
  std::size_t longest = 0;
  for (const DispatchEntry& e : DISPATCH_TABLE) longest = e.key.size() > longest ? e.key.size() : longest;
  return longest;
}();

// The candidates of each key length, in table order.
struct KeysByLength {
  std::array<std::size_t, LONGEST_KEY + 2> start{};
  std::array<std::size_t, CAPABILITY_COUNT> order{};

  constexpr KeysByLength() {
    for (const DispatchEntry& e : DISPATCH_TABLE) ++start[e.key.size() + 1];
    for (std::size_t n = 1; n < start.size(); ++n) start[n] += start[n - 1];
    std::array<std::size_t, LONGEST_KEY + 2> next = start;
    for (std::size_t i = 0; i < CAPABILITY_COUNT; ++i) order[next[DISPATCH_TABLE[i].key.size()]++] = i;
  }
};

constexpr KeysByLength KEYS_BY_LENGTH;

constexpr std::size_t MOST_INPUTS = [] {
  std::size_t most = 0;
  for (const DispatchEntry& e : DISPATCH_TABLE) most = e.count > most ? e.count : most;
  return most;
}();

// Where each declared input stood among the typed inputs at the thread's
// last call of a procedure: requests for one capability mostly give their
// inputs in one order (often not the declared one). Only a hint, checked
// before use.
struct InputPlaces {
  std::size_t capability = CAPABILITY_COUNT;
  std::array<std::size_t, MOST_INPUTS> place{};
};
thread_local InputPlaces last_places;

// The given input of each declared one in declared order, null for one
// that takes its default; false when a required one is missing.
bool find_inputs(std::size_t index, const qv::TypedInputs& inputs, const qv::CoercedValue** given) {
  const DispatchEntry& entry = DISPATCH_TABLE[index];
  InputPlaces& last = last_places;
  if (last.capability != index) {
    // Inputs usually come in their declared order when no request came before.
    for (std::size_t place = 0; place < entry.count; ++place) last.place[place] = place;
    last.capability = index;
  }
  for (std::size_t place = 0; place < entry.count; ++place) {
    const DispatchInput& input = DISPATCH_INPUTS[entry.first + place];
    const std::size_t guess = last.place[place];
    auto found = guess < inputs.size() && qv::same_symbol(inputs.begin()[guess].first, input.symbol)
                     ? inputs.begin() + static_cast<std::ptrdiff_t>(guess)
                     : inputs.find(input.symbol);
    if (found != inputs.end()) {
      given[place] = &found->second;
      last.place[place] = static_cast<std::size_t>(found - inputs.begin());
    } else if (input.default_kind != InputDefault::Required) {
      given[place] = nullptr;
    } else {
      return false;
    }
  }
  return true;
}

// The result of a procedure registered without a direct form: its arguments
// go through the thread's list of values.
qv::PyResult call_through_list(ProcedureCall call, const DispatchEntry& entry, const qv::CoercedValue* const* given) {
  // The list is reused from call to call; a procedure that solves again gets
  // a list of its own.
  thread_local std::vector<qv::PyValue> spare_args;
  thread_local bool spare_in_use = false;
  const qv::SpareClaim claim(spare_in_use);
  std::vector<qv::PyValue> own_args;
  std::vector<qv::PyValue>& args = claim.taken() ? spare_args : own_args;
  args.clear();
  for (std::size_t place = 0; place < entry.count; ++place) {
    args.push_back(detail::argument(given[place], DISPATCH_INPUTS[entry.first + place]).value());
  }
  qv::PyResult result = call(args);
  // The arguments go with the call, not with the next one.
  args.clear();
  return result;
}

}  // namespace

qv::PyValue detail::default_value(const DispatchInput& input) {
  switch (input.default_kind) {
    case InputDefault::Float: return qv::PyValue::floating(input.default_number);
    case InputDefault::Int: return qv::PyValue::integer(static_cast<int64_t>(input.default_number));
    case InputDefault::Str: return qv::py_new_str(input.default_text);
    case InputDefault::None:
    case InputDefault::Required: break;
  }
  return qv::PyValue::none();
}

std::size_t capability_index(std::string_view key) {
  // Figures and re-solves ask for one key many times over.
  thread_local std::size_t last = CAPABILITY_COUNT;
  if (last < CAPABILITY_COUNT && DISPATCH_TABLE[last].key == key) return last;
  if (key.size() > LONGEST_KEY) return CAPABILITY_COUNT;
  for (std::size_t k = KEYS_BY_LENGTH.start[key.size()]; k < KEYS_BY_LENGTH.start[key.size() + 1]; ++k) {
    const std::size_t i = KEYS_BY_LENGTH.order[k];
    if (DISPATCH_TABLE[i].key == key) return last = i;
  }
  return CAPABILITY_COUNT;
}

ProcedureRegistry::ProcedureRegistry() {
  finishers_.fill(finish_native_result);
  const std::pair<std::string_view, Finisher> checked[] = {
      {"normal_depth_rectangular", finish_with_manning_check},
      {"critical_depth_trapezoidal", finish_with_critical_check},
      {"hardy_cross_network", finish_with_network_check},
  };
  for (const auto& [key, finisher] : checked) {
    const std::size_t i = capability_index(key);
    if (i < CAPABILITY_COUNT) finishers_[i] = finisher;
  }
}

void ProcedureRegistry::add_call(std::string_view key, ProcedureCall call, std::size_t parameters, DirectCall direct) {
  const std::size_t i = capability_index(key);
  if (i == CAPABILITY_COUNT) {
    faults_.push_back(std::string(key) + ": not a capability key");
  } else if (procedures_[i] != nullptr) {
    faults_.push_back(std::string(key) + ": registered twice");
  } else if (parameters != DISPATCH_TABLE[i].count) {
    faults_.push_back(std::string(key) + ": takes " + std::to_string(parameters) + " values, declares " +
                      std::to_string(DISPATCH_TABLE[i].count) + " inputs");
  } else {
    procedures_[i] = call;
    direct_[i] = direct;
  }
}

std::size_t ProcedureRegistry::registered() const {
  std::size_t n = 0;
  for (ProcedureCall p : procedures_) n += p != nullptr;
  return n;
}

const ProcedureRegistry& procedure_registry() {
  static const ProcedureRegistry registry = [] {
    ProcedureRegistry r;
    add_all_procedures(r);
    return r;
  }();
  return registry;
}

void dispatch_with(const ProcedureRegistry& registry, qv::NativeResult& out, std::string_view key,
                   const qv::TypedInputs& inputs) {
  const std::size_t index = capability_index(key);
  if (index == CAPABILITY_COUNT || registry.procedure(index) == nullptr) {
    out = qv::NativeResult::no_answer();
    return;
  }
  const DispatchEntry& entry = DISPATCH_TABLE[index];
  std::array<const qv::CoercedValue*, MOST_INPUTS> given;
  if (!find_inputs(index, inputs, given.data())) {
    out = qv::NativeResult::no_answer();
    return;
  }
  const DirectCall direct = registry.direct(index);
  qv::PyResult result = direct ? direct(given.data(), &DISPATCH_INPUTS[entry.first])
                               : call_through_list(registry.procedure(index), entry, given.data());
  registry.finisher(index)(out, std::move(result), inputs);
}

void dispatch_native(qv::NativeResult& out, const std::string& key, const qv::TypedInputs& inputs) {
  dispatch_with(procedure_registry(), out, key, inputs);
}

}  // namespace civil
