#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/solver/coerced_value.hpp"

namespace qv {

// Symbols are a character or a few: compared byte by byte in place, without
// a call to compare.
inline bool same_symbol(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Every input the caller gave, under its declared symbol, converted to its
// declared type (quantities as Float in SI units). A capability takes a
// handful of inputs: a flat list searched in order is faster than hashing,
// and cleared it keeps its storage for the next solve. Order of insertion.
class TypedInputs {
 public:
  using value_type = std::pair<std::string, CoercedValue>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  TypedInputs() = default;
  TypedInputs(std::initializer_list<value_type> inputs) {
    for (const value_type& input : inputs) insert_or_assign(input.first, input.second);
  }

  iterator begin() { return items_.begin(); }
  iterator end() { return items_.end(); }
  const_iterator begin() const { return items_.begin(); }
  const_iterator end() const { return items_.end(); }
  std::size_t size() const { return items_.size(); }
  bool empty() const { return items_.empty(); }
  void clear() { items_.clear(); }

  iterator find(std::string_view symbol) {
    for (auto it = items_.begin(); it != items_.end(); ++it) {
      if (same_symbol(it->first, symbol)) return it;
    }
    return items_.end();
  }
  const_iterator find(std::string_view symbol) const { return const_cast<TypedInputs*>(this)->find(symbol); }
  bool contains(std::string_view symbol) const { return find(symbol) != end(); }
  const CoercedValue& at(std::string_view symbol) const {
    auto found = find(symbol);
    if (found == end()) throw std::out_of_range("no input " + std::string(symbol));
    return found->second;
  }

  void insert_or_assign(std::string_view symbol, CoercedValue value) {
    if (auto found = find(symbol); found != end()) {
      found->second = std::move(value);
    } else {
      items_.emplace_back(std::string(symbol), std::move(value));
    }
  }
  // For a symbol the caller knows is not there yet: no search.
  void append(std::string_view symbol, CoercedValue value) { items_.emplace_back(std::string(symbol), std::move(value)); }
  // The same for a quantity, its value made where the list keeps it rather
  // than made and then moved in.
  void append_real(std::string_view symbol, double value) {
    struct Real {
      double value;
      operator CoercedValue() const { return CoercedValue::real(value); }
    };
    items_.emplace_back(std::piecewise_construct, std::forward_as_tuple(symbol), std::forward_as_tuple(Real{value}));
  }
  // As a map's emplace: an input already there stays.
  std::pair<iterator, bool> emplace(std::string_view symbol, CoercedValue value) {
    if (auto found = find(symbol); found != end()) return {found, false};
    items_.emplace_back(std::string(symbol), std::move(value));
    return {items_.end() - 1, true};
  }
  std::size_t erase(std::string_view symbol) {
    auto found = find(symbol);
    if (found == end()) return 0;
    items_.erase(found);
    return 1;
  }

  // The same inputs, whatever their order.
  friend bool operator==(const TypedInputs& a, const TypedInputs& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [symbol, value] : a) {
      auto found = b.find(symbol);
      if (found == b.end() || !(found->second == value)) return false;
    }
    return true;
  }

 private:
  std::vector<value_type> items_;
};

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
  // As *this = outputs(values, residual), made in place.
  Outputs& set_outputs(std::vector<std::pair<std::string, Json>> values, double residual) {
    return value_.emplace<Outputs>(Outputs{std::move(values), residual});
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
