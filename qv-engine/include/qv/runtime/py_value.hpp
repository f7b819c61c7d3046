#pragma once

// The runtime value: a kind tag with an inline payload (None, Bool, Int,
// Float, Complex) or a pointer to a shared payload whose reference count is
// a plain integer. Values never cross threads, so no atomics are needed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qv/base/bigint.hpp"
#include "qv/base/complex_pair.hpp"
#include "qv/base/memory.hpp"
#include "qv/base/result.hpp"

namespace qv {

enum class PyValueKind : uint8_t {
  None, Bool, Int, BigInt, Float, Complex, Fraction, Str, List, Tuple,
  Dict, Set, Function, Pattern, Match, Expr, Poly, Mpf,
};
inline constexpr int PY_VALUE_KIND_COUNT = 18;

inline constexpr const char* TYPE_NAMES[PY_VALUE_KIND_COUNT] = {
    "NoneType", "bool", "int", "int", "float", "complex", "Fraction", "str", "list", "tuple",
    "dict", "set", "function", "re.Pattern", "re.Match", "Expr", "Poly", "mpf",
};

// Base of every shared payload. A payload is made with refs 0 and adopted
// by the first PyValue that holds it.
class PyObject {
 public:
  PyObject() = default;
  PyObject(const PyObject&) = delete;
  PyObject& operator=(const PyObject&) = delete;
  virtual ~PyObject() = default;

  uint64_t refs = 0;
};

class PyValue {
 public:
  [[gnu::always_inline]] PyValue() noexcept : kind_(PyValueKind::None) { u_.obj = nullptr; }

  static PyValue none() { return PyValue(); }
  static PyValue boolean(bool b) { PyValue v(PyValueKind::Bool); v.u_.i = b ? 1 : 0; return v; }
  static PyValue integer(int64_t i) { PyValue v(PyValueKind::Int); v.u_.i = i; return v; }
  static PyValue floating(double f) { PyValue v(PyValueKind::Float); v.u_.f = f; return v; }
  static PyValue complex(double re, double im) {
    PyValue v(PyValueKind::Complex);
    v.u_.c = {re, im};
    return v;
  }
  // Holds `payload` (one more reference) under a shared kind.
  static PyValue shared(PyValueKind kind, PyObject* payload) {
    PyValue v(kind);
    v.u_.obj = payload;
    ++payload->refs;
    return v;
  }

  [[gnu::always_inline]] PyValue(const PyValue& other) noexcept : kind_(other.kind_) {
    copy_payload(other);
    if (is_shared_kind(kind_)) ++u_.obj->refs;
  }
  [[gnu::always_inline]] PyValue(PyValue&& other) noexcept : kind_(other.kind_) {
    copy_payload(other);
    other.kind_ = PyValueKind::None;
    other.u_.obj = nullptr;
  }
  // The old payload is released last: `other` may live inside it.
  PyValue& operator=(const PyValue& other) noexcept {
    if (this == &other) return *this;
    if (is_shared_kind(other.kind_)) ++other.u_.obj->refs;
    PyValue old(std::move(*this));
    kind_ = other.kind_;
    copy_payload(other);
    return *this;
  }
  PyValue& operator=(PyValue&& other) noexcept {
    if (this == &other) return *this;
    PyValue old(std::move(*this));
    kind_ = other.kind_;
    copy_payload(other);
    other.kind_ = PyValueKind::None;
    other.u_.obj = nullptr;
    return *this;
  }
  [[gnu::always_inline]] ~PyValue() { release(); }

  void swap(PyValue& other) noexcept {
    PyValue held(std::move(other));
    other.kind_ = kind_;
    other.copy_payload(*this);
    kind_ = held.kind_;
    copy_payload(held);
    held.kind_ = PyValueKind::None;
  }

  PyValueKind kind() const { return kind_; }
  bool is(PyValueKind k) const { return kind_ == k; }
  const char* type_name() const { return TYPE_NAMES[static_cast<int>(kind_)]; }

  bool as_bool() const { return u_.i != 0; }
  int64_t as_int() const { return u_.i; }
  double as_float() const { return u_.f; }
  double real() const { return u_.c.re; }
  double imag() const { return u_.c.im; }
  PyObject* object() const { return is_shared_kind(kind_) ? u_.obj : nullptr; }
  template <class T>
  T& payload() const { return *static_cast<T*>(u_.obj); }

  [[gnu::always_inline]] static constexpr bool is_shared_kind(PyValueKind k) {
    return !(k == PyValueKind::None || k == PyValueKind::Bool || k == PyValueKind::Int ||
             k == PyValueKind::Float || k == PyValueKind::Complex);
  }

 private:
  explicit PyValue(PyValueKind kind) : kind_(kind) { u_.obj = nullptr; }

  // Only a Complex uses the second word. Copying the first alone also lets
  // the load take the value straight from a just-made result's store; a
  // 16-byte load over an 8-byte store stalls the pipeline.
  // Inlined into a result made of an error, g++ 12 follows the value's
  // path it never takes and warns that the payload may be unset.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
  void copy_payload(const PyValue& from) noexcept {
    if (from.kind_ == PyValueKind::Complex) u_.c = from.u_.c;
    else u_.i = from.u_.i;
  }
#pragma GCC diagnostic pop

  // Inlined into every caller, g++ 12 can follow a moved-from value's path
  // into the payload branch it never takes and warn of a bound it cannot see.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
  [[gnu::always_inline]] void release() noexcept {
    if (is_shared_kind(kind_) && --u_.obj->refs == 0) free_payload(u_.obj);
  }
#pragma GCC diagnostic pop
  [[gnu::noinline]] static void free_payload(PyObject* payload) noexcept { delete payload; }

  union Payload {
    int64_t i;  // also a Bool's 0 or 1
    double f;
    ComplexPair c;
    PyObject* obj;
  };

  PyValueKind kind_;
  Payload u_;
};

// A copy shares a payload (one more reference); dropping releases one.
inline PyValue clone_runtime_value(const PyValue& v) { return v; }
inline void drop_runtime_value(PyValue&& v) { PyValue gone(std::move(v)); }

enum class PyErrorKind : uint8_t { Value, ZeroDivision, Overflow, Type, Key, Index, Unsupported, Other };

// The failure of a runtime operation. ZeroDivision, Overflow and Index carry
// no message.
struct PyError {
  PyErrorKind kind;
  std::string message;

  static PyError value(std::string m) { return {PyErrorKind::Value, std::move(m)}; }
  static PyError zero_division() { return {PyErrorKind::ZeroDivision, {}}; }
  static PyError overflow() { return {PyErrorKind::Overflow, {}}; }
  static PyError type(std::string m) { return {PyErrorKind::Type, std::move(m)}; }
  static PyError key(std::string m) { return {PyErrorKind::Key, std::move(m)}; }
  static PyError index() { return {PyErrorKind::Index, {}}; }
  static PyError unsupported(std::string m) { return {PyErrorKind::Unsupported, std::move(m)}; }
  static PyError other(std::string m) { return {PyErrorKind::Other, std::move(m)}; }

  bool operator==(const PyError&) const = default;
};

using PyResult = Result<PyValue, PyError>;
// One stage of an operator ladder: nullopt is the not-handled signal.
using PyStage = std::optional<PyResult>;

// Shared payloads of the runtime's own kinds. List, Dict and Set carry a
// borrow word: 0 free, n > 0 readers, -1 one writer.
class BigIntObject : public PyObject {
 public:
  explicit BigIntObject(BigInt v) : value(std::move(v)) {}
  BigInt value;
};

class FractionObject : public PyObject {
 public:
  explicit FractionObject(Rational v) : value(std::move(v)) {}
  Rational value;
};

class StrObject : public PyObject {
 public:
  explicit StrObject(std::string t) : text(std::move(t)) {}
  std::string text;  // valid UTF-8
};

class ListObject : public PyObject {
 public:
  explicit ListObject(std::vector<PyValue> v) : items(std::move(v)) {}
  int64_t borrow = 0;
  std::vector<PyValue> items;
};

class TupleObject : public PyObject {
 public:
  explicit TupleObject(std::vector<PyValue> v) : items(std::move(v)) {}
  std::vector<PyValue> items;
};

class DictObject : public PyObject {
 public:
  explicit DictObject(std::vector<std::pair<PyValue, PyValue>> p) : pairs(std::move(p)) {}
  int64_t borrow = 0;
  std::vector<std::pair<PyValue, PyValue>> pairs;
};

class SetObject : public PyObject {
 public:
  explicit SetObject(std::vector<PyValue> v) : items(std::move(v)) {}
  int64_t borrow = 0;
  std::vector<PyValue> items;  // each value once under py_eq, first-seen order
};

// The callable of the Function kind.
class PyFunction : public PyObject {
 public:
  virtual PyResult call(std::span<const PyValue> args) const = 0;
};

// A borrow of the contents of a List, Dict or Set (their `borrow` word),
// given back when the guard goes. A refused borrow is the error Unsupported
// "container already borrowed"; for any other kind the guard does nothing.
class Borrow {
 public:
  Borrow(Borrow&& other) noexcept : word_(other.word_), exclusive_(other.exclusive_) {
    other.word_ = nullptr;
  }
  Borrow(const Borrow&) = delete;
  Borrow& operator=(const Borrow&) = delete;
  Borrow& operator=(Borrow&&) = delete;
  ~Borrow() {
    if (word_ != nullptr) *word_ = exclusive_ ? 0 : *word_ - 1;
  }

 private:
  friend Result<Borrow, PyError> borrow_shared(const PyValue& container);
  friend Result<Borrow, PyError> borrow_exclusive(const PyValue& container);
  Borrow(int64_t* word, bool exclusive) : word_(word), exclusive_(exclusive) {}
  int64_t* word_;
  bool exclusive_;
};

// Readers: refused while a writer holds the word.
Result<Borrow, PyError> borrow_shared(const PyValue& container);
// Writers: refused unless the word is free.
Result<Borrow, PyError> borrow_exclusive(const PyValue& container);
PyError borrow_refused_error();

// Texts and lists whose size a count gives (a repeat, a padding width, a
// number of points) are refused past this many bytes, with an Overflow error
// or the caller's own, instead of trying to allocate them.
inline constexpr uint64_t COUNTED_RESULT_MAX_BYTES = uint64_t{1} << 30;

// Constructors; they fail only on exhausted memory, which ends the process.
PyValue py_new_str(std::string_view utf8);
PyValue py_new_list(std::vector<PyValue> items);
PyValue py_new_tuple(std::vector<PyValue> items);
PyValue py_new_dict(std::vector<std::pair<PyValue, PyValue>> pairs);  // keys distinct, unchecked
PyValue py_new_set(std::vector<PyValue> distinct_items);
PyValue py_new_float_list(std::span<const double> values);
PyValue py_new_fraction(Rational value);
PyValue py_new_function(PyFunction* fn);

Result<int64_t, PyError> py_as_int(const PyValue& v);
bool py_truthy(const PyValue& v);
std::string fmt_py_error_debug(const PyError& e);

}  // namespace qv
