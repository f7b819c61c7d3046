#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/solver/coerced_value.hpp"

namespace qv {

// Every input the caller gave, under its declared symbol, converted to its
// declared type (quantities as Float in SI units).
using TypedInputs = std::unordered_map<std::string, CoercedValue>;

// What the model's native hook answers for one capability.
class NativeResult {
 public:
  struct NoAnswer {
    friend bool operator==(const NoAnswer&, const NoAnswer&) = default;
  };
  // The sentence of the procedure's Value error, without the capability
  // name and without a final full stop.
  struct Invalid {
    std::string message;
    friend bool operator==(const Invalid&, const Invalid&) = default;
  };
  // The outputs in the order the procedure produced them, and the relative
  // residual of its self-check (0 when none ran).
  struct Outputs {
    std::vector<std::pair<std::string, Json>> values;
    double residual = 0.0;
    friend bool operator==(const Outputs&, const Outputs&) = default;
  };

  NativeResult() = default;
  static NativeResult no_answer() { return NativeResult(); }
  static NativeResult invalid(std::string message) { return NativeResult(Invalid{std::move(message)}); }
  static NativeResult outputs(std::vector<std::pair<std::string, Json>> values, double residual) {
    return NativeResult(Outputs{std::move(values), residual});
  }

  bool is_no_answer() const { return std::holds_alternative<NoAnswer>(value_); }
  bool is_invalid() const { return std::holds_alternative<Invalid>(value_); }
  bool is_outputs() const { return std::holds_alternative<Outputs>(value_); }
  const Invalid& as_invalid() const { return std::get<Invalid>(value_); }
  const Outputs& as_outputs() const { return std::get<Outputs>(value_); }
  Outputs& as_outputs() { return std::get<Outputs>(value_); }

  friend bool operator==(const NativeResult&, const NativeResult&) = default;

 private:
  template <class T>
  explicit NativeResult(T value) : value_(std::move(value)) {}

  std::variant<NoAnswer, Invalid, Outputs> value_;
};

// The model's one native entry: writes exactly one result for the capability
// key and its typed inputs (NoAnswer for an unknown key). Runs on the
// calling thread.
using NativeHook = void (*)(NativeResult& result, const std::string& key, const TypedInputs& inputs);

}  // namespace qv
