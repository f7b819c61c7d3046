#pragma once

// The model's native hook: a capability key selects its procedure, the typed
// inputs become runtime values in the declared order (absent optional inputs
// take their defaults), and a finisher turns the procedure's result into the
// NativeResult.
//
// Each topic registers its procedures in its own file under src/procedures:
//
//   qv::PyResult manning_velocity(Pv R, Pv S, Pv n) { ... }
//   void add_open_channel_procedures(ProcedureRegistry& registry) {
//     registry.add<manning_velocity>("manning_velocity");
//   }
//
// A key whose procedure is not registered yet gives no answer.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "civil/dispatch_table.hpp"
#include "civil/pv.hpp"
#include "qv/solver/native_hook.hpp"
#include "qv/solver/py_boundary.hpp"

namespace civil {

inline constexpr std::size_t CAPABILITY_COUNT = std::size(DISPATCH_TABLE);

// The runtime values of one call, in declared order; the procedure takes them.
using ProcedureCall = qv::PyResult (*)(std::vector<qv::PyValue>& args);
// The same call made straight from the inputs: given[i] is the input of the
// declared input declared[i], or null for one that takes its default.
using DirectCall = qv::PyResult (*)(const qv::CoercedValue* const* given, const DispatchInput* declared);
using Finisher = void (*)(qv::NativeResult& out, qv::PyResult result, const qv::TypedInputs& inputs);

namespace detail {

template <class R, class... P>
constexpr std::size_t parameter_count(R (*)(P...)) {
  return sizeof...(P);
}

template <auto F, std::size_t... I>
qv::PyResult call_procedure(std::vector<qv::PyValue>& args, std::index_sequence<I...>) {
  return qv::PyResult(F(Pv(std::move(args[I]))...));
}

template <auto F>
qv::PyResult call_procedure(std::vector<qv::PyValue>& args) {
  return call_procedure<F>(args, std::make_index_sequence<parameter_count(F)>());
}

// The value of an absent input that is not required.
qv::PyValue default_value(const DispatchInput& input);

// One argument of a direct call; quantities, the usual inputs, are Floats.
inline Pv argument(const qv::CoercedValue* given, const DispatchInput& declared) {
  if (given == nullptr) return Pv(default_value(declared));
  if (given->kind() == qv::CoercedValue::Kind::Float) return Pv(qv::PyValue::floating(given->as_float()));
  return Pv(qv::py_from_input(*given));
}

template <auto F, std::size_t... I>
qv::PyResult call_direct(const qv::CoercedValue* const* given, const DispatchInput* declared,
                         std::index_sequence<I...>) {
  return qv::PyResult(F(argument(given[I], declared[I])...));
}

// Each argument is made in the parameter it goes to: no list of values in
// between.
template <auto F>
qv::PyResult call_direct(const qv::CoercedValue* const* given, const DispatchInput* declared) {
  return call_direct<F>(given, declared, std::make_index_sequence<parameter_count(F)>());
}

}  // namespace detail

// The index of a key in DISPATCH_TABLE, by exact bytes; CAPABILITY_COUNT when
// it is none of the 88.
std::size_t capability_index(std::string_view key);

class ProcedureRegistry {
 public:
  ProcedureRegistry();

  // The procedure of `key`: a function of Pv parameters, one per declared
  // input, returning a PyResult or a Pv.
  template <auto F>
  void add(std::string_view key) {
    add_call(key, &detail::call_procedure<F>, detail::parameter_count(F), &detail::call_direct<F>);
  }
  // A call without a direct form goes through a list of values.
  void add_call(std::string_view key, ProcedureCall call, std::size_t parameters, DirectCall direct = nullptr);

  ProcedureCall procedure(std::size_t index) const { return procedures_[index]; }
  DirectCall direct(std::size_t index) const { return direct_[index]; }
  Finisher finisher(std::size_t index) const { return finishers_[index]; }
  std::size_t registered() const;
  // Registrations that named an unknown key, a key twice, or the wrong
  // number of parameters; they are left out.
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  std::array<ProcedureCall, CAPABILITY_COUNT> procedures_{};
  std::array<DirectCall, CAPABILITY_COUNT> direct_{};
  std::array<Finisher, CAPABILITY_COUNT> finishers_{};
  std::vector<std::string> faults_;
};

// The registry of the built procedures, made once per process.
const ProcedureRegistry& procedure_registry();

// The native hook of the model.
void dispatch_native(qv::NativeResult& out, const std::string& key, const qv::TypedInputs& inputs);
// The same with a given registry (tests run fixture procedures through it).
void dispatch_with(const ProcedureRegistry& registry, qv::NativeResult& out, std::string_view key,
                   const qv::TypedInputs& inputs);

}  // namespace civil
