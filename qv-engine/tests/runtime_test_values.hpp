/*
 * Lets a test write a nested runtime value as one expression and compare an outcome as one string.
 * The `show` functions turn a success and an error alike into text, so a single table of expected
 * strings can cover both.
 */
#pragma once

// Short constructors and texts of runtime values for the runtime's tests.

#include <functional>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "qv/runtime/py_compare.hpp"
#include "qv/runtime/py_text.hpp"
#include "qv/runtime/py_value.hpp"

namespace qv::test_values {

inline const double NaN = std::numeric_limits<double>::quiet_NaN();
inline const double Inf = std::numeric_limits<double>::infinity();
// A 1 followed by 400 zeros, that is 10 ** 400, far above the largest double of about 1.8e308.
inline const std::string TEN_400 = "1" + std::string(400, '0');

inline PyValue I(int64_t n) { return PyValue::integer(n); }
inline PyValue F(double x) { return PyValue::floating(x); }
inline PyValue B(bool b) { return PyValue::boolean(b); }
inline PyValue S(const char* t) { return py_new_str(t); }
// The value gets the big-integer kind whatever its size, so even "5" is stored as one. The parse
// result is unwrapped unchecked, so the text has to be a valid decimal integer.
inline PyValue Big(const char* decimal) { return PyValue::shared(PyValueKind::BigInt, new BigIntObject(*BigInt::from_decimal(decimal))); }
inline PyValue Q(int64_t n, int64_t d) { return py_new_fraction(Rational(BigInt(n), BigInt(d))); }
inline PyValue L(std::vector<PyValue> v) { return py_new_list(std::move(v)); }
inline PyValue T(std::vector<PyValue> v) { return py_new_tuple(std::move(v)); }
inline PyValue St(std::vector<PyValue> v) { return py_new_set(std::move(v)); }
inline PyValue D(std::vector<std::pair<PyValue, PyValue>> p) { return py_new_dict(std::move(p)); }

// base ** exp as a big integer.
inline BigInt power(unsigned long base, unsigned long exp) {
  BigInt n;
  mpz_ui_pow_ui(n.get(), base, exp);
  return n;
}

class Fn : public PyFunction {
 public:
  // The callable lives as long as the runtime value does, so whatever it captures by reference has
  // to outlive that value.
  explicit Fn(std::function<PyResult(std::span<const PyValue>)> f) : f_(std::move(f)) {}
  PyResult call(std::span<const PyValue> args) const override { return f_(args); }

 private:
  std::function<PyResult(std::span<const PyValue>)> f_;
};
inline PyValue Func(std::function<PyResult(std::span<const PyValue>)> f) { return py_new_function(new Fn(std::move(f))); }

inline std::string show_error(const PyError& e) {
  // Indexed by the numeric value of the error kind, so the names have to stand in the order of the
  // enum. A kind inserted in the middle would shift the later names.
  const char* kinds[] = {"Value", "ZeroDivision", "Overflow", "Type", "Key", "Index", "Unsupported", "Other"};
  std::string text = kinds[static_cast<int>(e.kind)];
  // Gives "Type: an integer is required" with a message, and just "Index" without one.
  return e.message.empty() ? text : text + ": " + e.message;
}
inline std::string show(const PyResult& r) { return r.ok() ? py_repr(*r) : show_error(r.error()); }
inline std::string show_order(const Result<Ordering, PyError>& r) {
  if (!r.ok()) return show_error(r.error());
  // Indexed like the error kinds: the order has to match the values of `Ordering`.
  const char* names[] = {"Less", "Equal", "Greater", "Unordered"};
  return names[static_cast<int>(*r)];
}

}  // namespace qv::test_values
