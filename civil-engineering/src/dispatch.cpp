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

qv::PyValue default_value(const DispatchInput& input) {
  switch (input.default_kind) {
    case InputDefault::Float: return qv::PyValue::floating(input.default_number);
    case InputDefault::Int: return qv::PyValue::integer(static_cast<int64_t>(input.default_number));
    case InputDefault::Str: return qv::py_new_str(input.default_text);
    case InputDefault::None:
    case InputDefault::Required: break;
  }
  return qv::PyValue::none();
}

// The procedure's arguments from the inputs, in its parameters' order;
// false when a required one is missing.
bool fill_args(const DispatchEntry& entry, const qv::TypedInputs& inputs, std::vector<qv::PyValue>& args) {
  args.clear();
  args.reserve(entry.count);
  for (std::size_t k = entry.first; k < entry.first + entry.count; ++k) {
    const DispatchInput& input = DISPATCH_INPUTS[k];
    // Inputs usually come in their declared order: that place is tried first.
    const std::size_t place = k - entry.first;
    auto found = place < inputs.size() && qv::same_symbol(inputs.begin()[place].first, input.symbol)
                     ? inputs.begin() + static_cast<std::ptrdiff_t>(place)
                     : inputs.find(input.symbol);
    if (found != inputs.end()) {
      // Quantities, the usual inputs, are Floats.
      const qv::CoercedValue& value = found->second;
      args.push_back(value.kind() == qv::CoercedValue::Kind::Float ? qv::PyValue::floating(value.as_float())
                                                                    : qv::py_from_input(value));
    } else if (input.default_kind != InputDefault::Required) {
      args.push_back(default_value(input));
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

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

void ProcedureRegistry::add_call(std::string_view key, ProcedureCall call, std::size_t parameters) {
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
  // The thread's argument list is reused from call to call; a procedure
  // that solves again gets a list of its own.
  thread_local std::vector<qv::PyValue> spare_args;
  thread_local bool spare_in_use = false;
  const qv::SpareClaim claim(spare_in_use);
  std::vector<qv::PyValue> own_args;
  std::vector<qv::PyValue>& args = claim.taken() ? spare_args : own_args;
  if (!fill_args(entry, inputs, args)) {
    args.clear();
    out = qv::NativeResult::no_answer();
    return;
  }
  qv::PyResult result = registry.procedure(index)(args);
  // The arguments go with the call, not with the next one.
  args.clear();
  registry.finisher(index)(out, std::move(result), inputs);
}

void dispatch_native(qv::NativeResult& out, const std::string& key, const qv::TypedInputs& inputs) {
  dispatch_with(procedure_registry(), out, key, inputs);
}

}  // namespace civil
