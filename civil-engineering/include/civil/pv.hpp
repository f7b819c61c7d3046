#pragma once

// Pv: the value procedures compute with. It holds a runtime value or the
// error that took its place, and its operators call the runtime's counted
// operations, so a procedure reads like its formula while keeping Int/Float
// semantics, error kinds and the thread's work limit. An operation on an
// error gives that error (the left operand's first) without calling the
// runtime, so a chain of arithmetic needs one check at its end; control flow
// asks for the error explicitly with PV_TRY / PV_LET / truth().
//
//   qv::PyResult manning_velocity(Pv R, Pv S, Pv n) {
//     PV_TRY(require_positive(dict({{"R", R}})));
//     PV_TRY(check_manning(S, n));
//     return dict({{"V", clean(manning_v(R, S, n))}});
//   }
//   Pv manning_v(const Pv& R, const Pv& S, const Pv& n) {
//     return pow(R, Pv(2.0) / 3.0) * sqrt(S) / n;  // 3.0 a Float, 2 would be the Int 2
//   }
//   QV_TRY(full, (y == D).truth());   // a Python `if y == D:`
//   if (full) ...
//
// Literals convert as Python reads them: 2 is the Int 2, 2.0 the Float, "R"
// a Str; a C++ bool does not convert (write Pv::boolean(b)). Arithmetic on
// two C++ literals is C++'s own and uncounted: keep a Pv on one side
// (Pv(2.0) / 3.0) where the formula has a runtime operation. C++ may evaluate
// the right operand first: the left operand's error is still the one
// reported, only the work count after a failure can differ. Short-circuit
// `and` / `or` take the right side as a lambda: and_(0.005 <= n, [&] { return n <= 0.2; }).

#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "qv/base/result.hpp"
#include "qv/numeric/math_module.hpp"
#include "qv/runtime/py_arith.hpp"
#include "qv/runtime/py_value.hpp"
#include "qv/runtime/work_limit.hpp"

namespace civil {

class Pv {
 public:
  [[gnu::always_inline]] Pv() noexcept : r_(qv::PyValue()) {}
  [[gnu::always_inline]] Pv(qv::PyValue v) : r_(std::move(v)) {}
  Pv(qv::PyResult r) : r_(std::move(r)) {}
  Pv(qv::PyError e) : r_(std::move(e)) {}
  template <std::integral T>
    requires(!std::same_as<T, bool>)
  Pv(T n) : r_(from_integer(n)) {}
  template <std::floating_point T>
  Pv(T x) : r_(qv::PyValue::floating(static_cast<double>(x))) {}
  // A string literal: the thread keeps one Str per literal, so the keys and
  // messages a procedure writes on every call are not allocated each time.
  template <std::size_t N>
  Pv(const char (&text)[N]) : r_(literal_str(text)) {}
  // Any other C string (deduced through a reference, so a literal does not
  // match here).
  template <class T>
    requires std::same_as<T, const char*> || std::same_as<T, char*>
  Pv(const T& text) : Pv(std::string_view(text)) {}
  Pv(std::string_view text);
  Pv(const std::string& text);
  Pv(bool) = delete;

  // Inlined: procedures make and drop a Pv per operation.
  [[gnu::always_inline]] Pv(const Pv&) = default;
  [[gnu::always_inline]] Pv(Pv&&) noexcept = default;
  [[gnu::always_inline]] Pv& operator=(const Pv&) = default;
  [[gnu::always_inline]] Pv& operator=(Pv&&) noexcept = default;
  [[gnu::always_inline]] ~Pv() = default;

  static Pv none() { return Pv(); }
  // The thread's Str of a literal array of `capacity` chars, the last its
  // zero, as Pv(literal) holds it.
  static qv::PyValue literal(const char* text, std::size_t capacity);
  static Pv boolean(bool b) { return Pv(qv::PyValue::boolean(b)); }

  bool ok() const { return r_.ok(); }
  const qv::PyValue& value() const& { return r_.value(); }
  qv::PyValue value() && { return std::move(r_).value(); }
  const qv::PyError& error() const& { return r_.error(); }
  qv::PyError error() && { return std::move(r_).error(); }
  const qv::PyResult& result() const& { return r_; }
  qv::PyResult result() && { return std::move(r_); }
  operator qv::PyResult() const& { return r_; }
  operator qv::PyResult() && { return std::move(r_); }

  // False for an error.
  bool is(qv::PyValueKind kind) const { return ok() && value().is(kind); }

  // Python's truth of the value (py_truthy).
  [[gnu::always_inline]] qv::Result<bool, qv::PyError> truth() const {
    if (!ok()) [[unlikely]] return error();
    const qv::PyValue& v = value();
    switch (v.kind()) {
      case qv::PyValueKind::Bool: return v.as_bool();
      case qv::PyValueKind::Int: return v.as_int() != 0;
      case qv::PyValueKind::Float: return v.as_float() != 0.0;
      default: return qv::py_truthy(v);
    }
  }
  // py_as_int: a Bool or an Int.
  qv::Result<int64_t, qv::PyError> as_int() const;
  // py_to_float.
  qv::Result<double, qv::PyError> as_double() const;

  // x[key]; an Int index within a List or Tuple is read in place.
  Pv operator[](const Pv& key) const {
    if (ok() && key.is(qv::PyValueKind::Int)) {
      if (const std::vector<qv::PyValue>* items = sequence_items(value())) {
        const auto size = static_cast<int64_t>(items->size());
        const int64_t i = key.value().as_int();
        if (i >= -size && i < size) return (*items)[static_cast<std::size_t>(i < 0 ? i + size : i)];
      }
    }
    return index_slow(key);
  }
  // The items of a List (readable now) or a Tuple; null for any other value.
  static const std::vector<qv::PyValue>* sequence_items(const qv::PyValue& v) {
    if (v.is(qv::PyValueKind::Tuple)) return &v.payload<qv::TupleObject>().items;
    if (v.is(qv::PyValueKind::List) && v.payload<qv::ListObject>().borrow >= 0) {
      return &v.payload<qv::ListObject>().items;
    }
    return nullptr;
  }
  // x[start:stop:step].
  Pv slice(std::optional<int64_t> start, std::optional<int64_t> stop,
           std::optional<int64_t> step = std::nullopt) const;
  // x[key] = item; None or the error.
  Pv set(const Pv& key, const Pv& item) const;
  // x.name(args...).
  template <class... A>
  Pv method(std::string_view name, const A&... args) const {
    return call_method(name, {Pv(args)...});
  }
  // x(args...) for a Function value.
  template <class... A>
  Pv operator()(const A&... args) const {
    return call({Pv(args)...});
  }
  // The solvers' closures take one argument: it is passed in place.
  Pv operator()(const Pv& arg) const;

  Pv call_method(std::string_view name, std::initializer_list<Pv> args) const;
  Pv call(std::initializer_list<Pv> args) const;

  // In-place forms; += is Python's (a List grows in place).
  Pv& operator+=(const Pv& b);
  Pv& operator-=(const Pv& b);
  Pv& operator*=(const Pv& b);
  Pv& operator/=(const Pv& b);

  friend Pv operator+(const Pv& a, const Pv& b);
  friend Pv operator-(const Pv& a, const Pv& b);
  friend Pv operator*(const Pv& a, const Pv& b);
  friend Pv operator/(const Pv& a, const Pv& b);
  friend Pv operator%(const Pv& a, const Pv& b);
  friend Pv operator-(const Pv& a);
  friend Pv pow(const Pv& a, const Pv& b);
  // Comparisons give Bool values; a > b is b < a and a >= b is b <= a.
  friend Pv operator<(const Pv& a, const Pv& b);
  friend Pv operator<=(const Pv& a, const Pv& b);
  friend Pv operator>(const Pv& a, const Pv& b);
  friend Pv operator>=(const Pv& a, const Pv& b);
  friend Pv operator==(const Pv& a, const Pv& b);
  friend Pv operator!=(const Pv& a, const Pv& b);

 private:
  template <class T>
  static qv::PyResult from_integer(T n) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t)) {
      if (n > static_cast<T>(INT64_MAX)) return big_unsigned(static_cast<uint64_t>(n));
    }
    return qv::PyValue::integer(static_cast<int64_t>(n));
  }
  static qv::PyResult big_unsigned(uint64_t n);
  // The thread's slot of a literal's address; the text is compared too,
  // since an array on the stack can reuse an address with other contents.
  struct LiteralSlot {
    const char* address = nullptr;
    qv::PyValue value;
  };
  static LiteralSlot& literal_slot(const char* text);
  static qv::PyValue literal_fill(LiteralSlot& slot, const char* text, std::size_t capacity);
  // A literal fills its array: the text, then one terminating zero, which
  // the held string also has; the comparison of a known length inlines.
  template <std::size_t N>
  static qv::PyValue literal_str(const char (&text)[N]) {
    LiteralSlot& slot = literal_slot(text);
    if (slot.address == text) {
      const std::string& held = slot.value.payload<qv::StrObject>().text;
      if (held.size() + 1 == N && std::memcmp(held.data(), text, N) == 0) return slot.value;
    }
    return literal_fill(slot, text, N);
  }
  Pv index_slow(const Pv& key) const;

  qv::PyResult r_;
};

// The operators below inline the runtime's Int and Float paths (the same
// counted unit of work, the same result); an error operand and every other
// pair go out of line.
namespace detail {

enum class ArithOp : uint8_t { Add, Sub, Mul, Div };
enum class CompareOp : uint8_t { Lt, Le, Eq, Ne };

Pv arith_slow(ArithOp op, const Pv& a, const Pv& b);
Pv compare_slow(CompareOp op, const Pv& a, const Pv& b);
Pv neg_slow(const Pv& a);

template <ArithOp Op>
[[gnu::always_inline]] inline Pv arith(const Pv& a, const Pv& b) {
  if (a.ok() && b.ok()) [[likely]] {
    if constexpr (Op == ArithOp::Add) return Pv(qv::py_add(a.value(), b.value()));
    else if constexpr (Op == ArithOp::Sub) return Pv(qv::py_sub(a.value(), b.value()));
    else if constexpr (Op == ArithOp::Mul) return Pv(qv::py_mul(a.value(), b.value()));
    else return Pv(qv::py_truediv(a.value(), b.value()));
  }
  return arith_slow(Op, a, b);
}

// Doubles compare an Int exactly only within 2^53; a larger Int against a
// Float is compared exactly out of line.
inline bool exact_double(const qv::PyValue& v) {
  return v.is(qv::PyValueKind::Float) ||
         (v.is(qv::PyValueKind::Int) && v.as_int() >= -(int64_t{1} << 53) && v.as_int() <= (int64_t{1} << 53));
}

inline bool int_like(const qv::PyValue& v) { return v.is(qv::PyValueKind::Int) || v.is(qv::PyValueKind::Bool); }

template <CompareOp Op>
[[gnu::always_inline]] inline Pv compare(const Pv& a, const Pv& b) {
  if (a.ok() && b.ok()) [[likely]] {
    const qv::PyValue& x = a.value();
    const qv::PyValue& y = b.value();
    // A Bool compares as the Int 0 or 1.
    const bool ints = int_like(x) && int_like(y);
    if (ints || (exact_double(x) && exact_double(y))) [[likely]] {
      if constexpr (Op == CompareOp::Lt || Op == CompareOp::Le) {
        if (auto e = qv::work_limit_check()) [[unlikely]] return Pv(std::move(*e));
      }
      bool r;
      if (ints) {
        if constexpr (Op == CompareOp::Lt) r = x.as_int() < y.as_int();
        else if constexpr (Op == CompareOp::Le) r = x.as_int() <= y.as_int();
        else if constexpr (Op == CompareOp::Eq) r = x.as_int() == y.as_int();
        else r = x.as_int() != y.as_int();
      } else {
        const double u = qv::detail::machine_double(x);
        const double v = qv::detail::machine_double(y);
        if constexpr (Op == CompareOp::Lt) r = u < v;
        else if constexpr (Op == CompareOp::Le) r = u <= v;
        else if constexpr (Op == CompareOp::Eq) r = u == v;
        else r = !(u == v);
      }
      return Pv(qv::PyValue::boolean(r));
    }
  }
  return compare_slow(Op, a, b);
}

}  // namespace detail

[[gnu::always_inline]] inline Pv operator+(const Pv& a, const Pv& b) { return detail::arith<detail::ArithOp::Add>(a, b); }
[[gnu::always_inline]] inline Pv operator-(const Pv& a, const Pv& b) { return detail::arith<detail::ArithOp::Sub>(a, b); }
[[gnu::always_inline]] inline Pv operator*(const Pv& a, const Pv& b) { return detail::arith<detail::ArithOp::Mul>(a, b); }
[[gnu::always_inline]] inline Pv operator/(const Pv& a, const Pv& b) { return detail::arith<detail::ArithOp::Div>(a, b); }
[[gnu::always_inline]] inline Pv operator<(const Pv& a, const Pv& b) { return detail::compare<detail::CompareOp::Lt>(a, b); }
[[gnu::always_inline]] inline Pv operator<=(const Pv& a, const Pv& b) { return detail::compare<detail::CompareOp::Le>(a, b); }
[[gnu::always_inline]] inline Pv operator>(const Pv& a, const Pv& b) {
  if (!a.ok()) return a;
  return detail::compare<detail::CompareOp::Lt>(b, a);
}
[[gnu::always_inline]] inline Pv operator>=(const Pv& a, const Pv& b) {
  if (!a.ok()) return a;
  return detail::compare<detail::CompareOp::Le>(b, a);
}
[[gnu::always_inline]] inline Pv operator==(const Pv& a, const Pv& b) { return detail::compare<detail::CompareOp::Eq>(a, b); }
[[gnu::always_inline]] inline Pv operator!=(const Pv& a, const Pv& b) { return detail::compare<detail::CompareOp::Ne>(a, b); }
inline Pv operator-(const Pv& a) {
  if (a.is(qv::PyValueKind::Float)) return Pv(qv::PyValue::floating(-a.value().as_float()));
  if (a.is(qv::PyValueKind::Int) && a.value().as_int() != INT64_MIN) return Pv(qv::PyValue::integer(-a.value().as_int()));
  return detail::neg_slow(a);
}
inline Pv& Pv::operator-=(const Pv& b) { return *this = *this - b; }
inline Pv& Pv::operator*=(const Pv& b) { return *this = *this * b; }
inline Pv& Pv::operator/=(const Pv& b) { return *this = *this / b; }

namespace detail {
// The runtime's float power x ** y where it gives a Float; false for a zero
// to a negative power, a complex result or an overflow (errors of the
// general path).
[[gnu::always_inline]] inline bool float_power(double x, double y, double& r) {
  if (y == 0.0) r = 1.0;
  else if (std::isnan(x)) r = x;
  else if (std::isnan(y)) r = x == 1.0 ? 1.0 : y;
  else if (x == 0.0 && y < 0.0 && std::isfinite(y)) return false;
  else if (x < 0.0 && std::isfinite(y) && std::floor(y) != y) return false;
  else {
    r = std::pow(x, y);
    if (std::isfinite(x) && std::isfinite(y) && std::isinf(r)) return false;
  }
  return true;
}
Pv pow_slow(const Pv& a, const Pv& b);
}  // namespace detail

// a ** b: a Float with a Float or Int (powers count no work) inline; an Int
// pair and every other pair out of line.
[[gnu::always_inline]] inline Pv pow(const Pv& a, const Pv& b) {
  if (a.ok() && b.ok()) [[likely]] {
    const qv::PyValue& x = a.value();
    const qv::PyValue& y = b.value();
    if (qv::detail::both_machine(x, y) && (x.is(qv::PyValueKind::Float) || y.is(qv::PyValueKind::Float))) {
      double r;
      if (detail::float_power(qv::detail::machine_double(x), qv::detail::machine_double(y), r)) {
        return Pv(qv::PyValue::floating(r));
      }
    }
  }
  return detail::pow_slow(a, b);
}

// Python's `not`, `a and b`, `a or b`; the right side runs only when needed.
Pv not_(const Pv& a);
template <class F>
Pv and_(const Pv& a, F&& rest) {
  if (!a.ok()) return a;
  QV_TRY(t, a.truth());
  if (!t) return a;
  return Pv(rest());
}
template <class F>
Pv or_(const Pv& a, F&& rest) {
  if (!a.ok()) return a;
  QV_TRY(t, a.truth());
  if (t) return a;
  return Pv(rest());
}
// a is b (py_is), as a Bool.
Pv is_(const Pv& a, const Pv& b);

// Containers; the first failed item is the result.
Pv list(std::initializer_list<Pv> items);
Pv list(std::vector<qv::PyValue> items);
Pv tuple(std::initializer_list<Pv> items);
// An entry of dict(). It refers to its key and value, as Named does: it is
// made only in the braces of a dict() call. A literal key stays its text
// until dict() finds it among the keys of the Dict it refills.
class DictEntry {
 public:
  template <std::size_t N>
  [[gnu::always_inline]] DictEntry(const char (&key)[N], const Pv& value) : literal_(key), size_(N), value_(value) {}
  [[gnu::always_inline]] DictEntry(const Pv& key, const Pv& value) : key_(&key), value_(value) {}

  // The literal's array (text and its zero) and its size; null for a key
  // given as a Pv.
  const char* literal() const { return literal_; }
  std::size_t literal_size() const { return size_; }
  const Pv& key() const { return *key_; }
  const Pv& value() const { return value_; }

 private:
  const char* literal_ = nullptr;
  std::size_t size_ = 0;
  const Pv* key_ = nullptr;
  const Pv& value_;
};
// Keys distinct, in the order written.
Pv dict(std::initializer_list<DictEntry> entries);
// Gives the thread a Dict back for the next dict() to fill when nothing else
// holds it: a procedure's Dict of outputs lives only until the finisher has
// read it, and each call would otherwise allocate one anew. Its values go;
// its keys stay, since the next call mostly writes the same ones.
void recycle_dict(qv::PyValue&& d);
// An empty List with room for `capacity` items, to be filled in place: a
// List that recycle_dict found among the values and nothing else held, or a
// new one.
qv::PyValue new_list(std::size_t capacity);

// Builtins.
Pv len(const Pv& x);
Pv sum(const Pv& iterable);
namespace detail {
Pv abs_slow(const Pv& x);
Pv float_slow(const Pv& x);
}  // namespace detail
// abs() and float() of an Int or Float inline; neither counts work.
[[gnu::always_inline]] inline Pv abs(const Pv& x) {
  if (x.is(qv::PyValueKind::Float)) return Pv(qv::PyValue::floating(std::fabs(x.value().as_float())));
  return detail::abs_slow(x);
}
[[gnu::always_inline]] inline Pv float_(const Pv& x) {
  if (x.is(qv::PyValueKind::Float)) return x;
  if (x.is(qv::PyValueKind::Int)) return Pv(qv::PyValue::floating(static_cast<double>(x.value().as_int())));
  return detail::float_slow(x);
}
Pv int_(const Pv& x);
Pv str(const Pv& x);
Pv min(const Pv& a, const Pv& b);
Pv max(const Pv& a, const Pv& b);
// max(iterable, key=key): the first of equal keys wins.
Pv max_by(const Pv& iterable, const Pv& key);
// max(iterable) and min(iterable) over the items of one iterable: the first
// of equal values wins.
Pv max_of(const Pv& iterable);
Pv min_of(const Pv& iterable);
// sorted(iterable, reverse=reverse): a stable sort, reversed afterwards.
Pv sorted(const Pv& iterable, bool reverse);
// set(iterable): the items in first-seen order, repeats (by ==) dropped.
Pv set_(const Pv& iterable);
// item in container, as a Bool.
Pv in_(const Pv& item, const Pv& container);
Pv zip(const Pv& a, const Pv& b);
Pv enumerate(const Pv& iterable);
// format(x, spec).
Pv format(const Pv& x, std::string_view spec);
// An f-string: each part rendered by format with an empty spec, joined.
Pv fstr(std::initializer_list<Pv> parts);
template <class... A>
Pv fstr(const A&... parts) {
  return fstr({Pv(parts)...});
}

// A Value error carrying str(message), as `raise ValueError(message)`.
Pv value_error(const Pv& message);

// The math module's functions (math.sqrt, math.isfinite, ...), each the
// runtime's counted call. Inside namespace civil they hide <cmath>'s, so
// sqrt(2.0) is the runtime's too.
namespace detail {
Pv math(std::string_view name, const Pv& x);
Pv math(qv::MathFn fn, const Pv& x);
}  // namespace detail
// math.sqrt of a Float or Int at or above zero inline (it counts no work);
// a domain error, NaN and the other kinds go out of line.
[[gnu::always_inline]] inline Pv sqrt(const Pv& x) {
  if (x.ok()) [[likely]] {
    const qv::PyValue& v = x.value();
    if (v.is(qv::PyValueKind::Float) || v.is(qv::PyValueKind::Int)) {
      const double d = qv::detail::machine_double(v);
      if (d >= 0.0) return Pv(qv::PyValue::floating(std::sqrt(d)));
    }
  }
  return detail::math(qv::MathFn::Sqrt, x);
}
inline Pv exp(const Pv& x) { return detail::math(qv::MathFn::Exp, x); }
inline Pv expm1(const Pv& x) { return detail::math(qv::MathFn::Expm1, x); }
inline Pv log(const Pv& x) { return detail::math(qv::MathFn::Log, x); }
inline Pv log2(const Pv& x) { return detail::math(qv::MathFn::Log2, x); }
inline Pv log10(const Pv& x) { return detail::math(qv::MathFn::Log10, x); }
inline Pv log1p(const Pv& x) { return detail::math(qv::MathFn::Log1p, x); }
inline Pv sin(const Pv& x) { return detail::math(qv::MathFn::Sin, x); }
inline Pv cos(const Pv& x) { return detail::math(qv::MathFn::Cos, x); }
inline Pv tan(const Pv& x) { return detail::math(qv::MathFn::Tan, x); }
inline Pv asin(const Pv& x) { return detail::math(qv::MathFn::Asin, x); }
inline Pv acos(const Pv& x) { return detail::math(qv::MathFn::Acos, x); }
inline Pv atan(const Pv& x) { return detail::math(qv::MathFn::Atan, x); }
inline Pv sinh(const Pv& x) { return detail::math(qv::MathFn::Sinh, x); }
inline Pv cosh(const Pv& x) { return detail::math(qv::MathFn::Cosh, x); }
inline Pv tanh(const Pv& x) { return detail::math(qv::MathFn::Tanh, x); }
inline Pv asinh(const Pv& x) { return detail::math(qv::MathFn::Asinh, x); }
inline Pv acosh(const Pv& x) { return detail::math(qv::MathFn::Acosh, x); }
inline Pv atanh(const Pv& x) { return detail::math(qv::MathFn::Atanh, x); }
inline Pv erf(const Pv& x) { return detail::math(qv::MathFn::Erf, x); }
inline Pv erfc(const Pv& x) { return detail::math(qv::MathFn::Erfc, x); }
inline Pv gamma(const Pv& x) { return detail::math(qv::MathFn::Gamma, x); }
inline Pv lgamma(const Pv& x) { return detail::math(qv::MathFn::Lgamma, x); }
inline Pv fabs(const Pv& x) { return detail::math(qv::MathFn::Fabs, x); }
inline Pv radians(const Pv& x) { return detail::math(qv::MathFn::Radians, x); }
inline Pv degrees(const Pv& x) { return detail::math(qv::MathFn::Degrees, x); }
inline Pv floor(const Pv& x) { return detail::math(qv::MathFn::Floor, x); }
inline Pv ceil(const Pv& x) { return detail::math(qv::MathFn::Ceil, x); }
inline Pv trunc(const Pv& x) { return detail::math(qv::MathFn::Trunc, x); }
inline Pv isnan(const Pv& x) { return detail::math(qv::MathFn::Isnan, x); }
inline Pv isinf(const Pv& x) { return detail::math(qv::MathFn::Isinf, x); }
inline Pv isfinite(const Pv& x) { return detail::math(qv::MathFn::Isfinite, x); }
Pv atan2(const Pv& y, const Pv& x);
// math.copysign: float(magnitude) with the sign of float(sign).
Pv copysign(const Pv& magnitude, const Pv& sign);
// statistics.NormalDist().inv_cdf(p): the standard normal quantile (AS 241).
Pv normal_inv_cdf(const Pv& p);
// mpmath.gammainc(a, 0, x, regularized=True): the regularised lower
// incomplete gamma function P(a, x), a Float.
Pv gammainc_regularized(const Pv& a, const Pv& x);
Pv hypot(const Pv& x, const Pv& y);

// The items of any iterable, for a C++ for loop.
qv::Result<std::vector<Pv>, qv::PyError> iterate(const Pv& iterable);
// The items of an unpacked sequence; up to four are held in place, since a
// procedure unpacks small tuples in its loops.
class Unpacked {
 public:
  explicit Unpacked(std::size_t n) : size_(n) {
    if (n > IN_PLACE) large_.resize(n);
  }
  std::size_t size() const { return size_; }
  Pv* begin() { return size_ > IN_PLACE ? large_.data() : small_; }
  Pv* end() { return begin() + size_; }
  const Pv* begin() const { return size_ > IN_PLACE ? large_.data() : small_; }
  const Pv* end() const { return begin() + size_; }
  Pv& operator[](std::size_t i) { return begin()[i]; }
  const Pv& operator[](std::size_t i) const { return begin()[i]; }

 private:
  static constexpr std::size_t IN_PLACE = 4;
  std::size_t size_;
  Pv small_[IN_PLACE];
  std::vector<Pv> large_;
};

// The items of a sequence that must hold exactly n of them (Value "unpack").
qv::Result<Unpacked, qv::PyError> unpack(const Pv& sequence, std::size_t n);

namespace detail {

// A C++ callable as a runtime Function value of a fixed number of arguments.
template <class F, std::size_t N>
class PvFunction final : public qv::PyFunction {
 public:
  explicit PvFunction(F f) : f_(std::move(f)) {}
  qv::PyResult call(std::span<const qv::PyValue> args) const override {
    if (args.size() != N) return qv::PyError::type("the function takes " + std::to_string(N) + " arguments");
    return invoke(args, std::make_index_sequence<N>());
  }

 private:
  template <std::size_t... I>
  qv::PyResult invoke(std::span<const qv::PyValue> args, std::index_sequence<I...>) const {
    return qv::PyResult(Pv(f_(Pv(args[I])...)));
  }
  F f_;
};

template <std::size_t>
using PvArg = const Pv&;

template <class F, std::size_t... I>
constexpr bool invocable_with(std::index_sequence<I...>) {
  return std::is_invocable_v<F&, PvArg<I>...>;
}

template <class F>
constexpr std::size_t function_arity() {
  if constexpr (invocable_with<F>(std::make_index_sequence<0>())) return 0;
  else if constexpr (invocable_with<F>(std::make_index_sequence<1>())) return 1;
  else if constexpr (invocable_with<F>(std::make_index_sequence<2>())) return 2;
  else if constexpr (invocable_with<F>(std::make_index_sequence<3>())) return 3;
  else static_assert(invocable_with<F>(std::make_index_sequence<4>()), "a function of 0 to 4 Pv arguments");
  return 4;
}

}  // namespace detail

// A lambda of Pv arguments as a runtime Function value (for bisect and for
// key functions). It captures by value what it needs: it may outlive the
// scope that made it.
template <class F>
Pv function(F f) {
  using Fn = detail::PvFunction<F, detail::function_arity<F>()>;
  return Pv(qv::py_new_function(new Fn(std::move(f))));
}

}  // namespace civil

// Returns the error of a failed Pv or PyResult from the enclosing function.
#define PV_TRY(expr)                                                         \
  do {                                                                       \
    auto&& pv_try_value_ = (expr);                                           \
    if (!pv_try_value_.ok()) return std::move(pv_try_value_).error();        \
  } while (false)

// Declares the Pv `name`, returning its error from the enclosing function
// when it failed.
#define PV_LET(name, expr)                         \
  ::civil::Pv name = (expr);                       \
  if (!name.ok()) return std::move(name).error()
