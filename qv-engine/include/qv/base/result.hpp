#pragma once

#include <cassert>
#include <type_traits>
#include <utility>
#include <new>
#include <variant>

namespace qv {

// A value or the error that took its place (g++ 12 has no std::expected).
// T and E must be distinct types; both convert implicitly, so a function
// returning Result<T, E> can `return value;` or `return error;`.
template <class T, class E>
class [[nodiscard]] Result {
  static_assert(!std::is_same_v<T, E>, "Result needs distinct value and error types");

 public:
  // A plain tagged union rather than std::variant: copies, moves and the
  // destructor inline to a test of the tag, which the runtime's hot paths
  // (one Result per operation) depend on.
  [[gnu::always_inline]] Result(T value) : ok_(true) { new (&value_) T(std::move(value)); }
  Result(E error) : ok_(false) { new (&error_) E(std::move(error)); }

  // Anything that converts to exactly one of the two sides, such as a string
  // literal for a std::string value.
  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, Result> &&
             !std::is_same_v<std::remove_cvref_t<U>, T> && !std::is_same_v<std::remove_cvref_t<U>, E> &&
             std::is_convertible_v<U &&, T> && !std::is_convertible_v<U &&, E>)
  Result(U&& value) : ok_(true) {
    new (&value_) T(std::forward<U>(value));
  }

  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, Result> &&
             !std::is_same_v<std::remove_cvref_t<U>, T> && !std::is_same_v<std::remove_cvref_t<U>, E> &&
             std::is_convertible_v<U &&, E> && !std::is_convertible_v<U &&, T>)
  Result(U&& error) : ok_(false) {
    new (&error_) E(std::forward<U>(error));
  }

  [[gnu::always_inline]] Result(const Result& other) : ok_(other.ok_) {
    if (ok_) new (&value_) T(other.value_);
    else copy_error(other.error_);
  }
  [[gnu::always_inline]] Result(Result&& other) noexcept(std::is_nothrow_move_constructible_v<T> && std::is_nothrow_move_constructible_v<E>)
      : ok_(other.ok_) {
    if (ok_) new (&value_) T(std::move(other.value_));
    else move_error(std::move(other.error_));
  }
  [[gnu::always_inline]] Result& operator=(const Result& other) {
    if (this == &other) return *this;
    if (ok_ && other.ok_) {
      value_ = other.value_;
    } else if (!ok_ && !other.ok_) {
      assign_error(other.error_);
    } else {
      // Copied first: a copy that throws leaves this one as it was.
      Result copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  [[gnu::always_inline]] Result& operator=(Result&& other) noexcept(std::is_nothrow_move_assignable_v<T> &&
                                             std::is_nothrow_move_assignable_v<E> &&
                                             std::is_nothrow_move_constructible_v<T> &&
                                             std::is_nothrow_move_constructible_v<E>) {
    if (this == &other) return *this;
    if (ok_ && other.ok_) {
      value_ = std::move(other.value_);
    } else if (!ok_ && !other.ok_) {
      assign_error(std::move(other.error_));
    } else {
      destroy();
      ok_ = other.ok_;
      if (ok_) new (&value_) T(std::move(other.value_));
      else move_error(std::move(other.error_));
    }
    return *this;
  }
  [[gnu::always_inline]] ~Result() { destroy(); }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return value_;
  }
  const T& value() const& {
    assert(ok());
    return value_;
  }
  T&& value() && {
    assert(ok());
    return std::move(value_);
  }

  E& error() & {
    assert(!ok());
    return error_;
  }
  const E& error() const& {
    assert(!ok());
    return error_;
  }
  E&& error() && {
    assert(!ok());
    return std::move(error_);
  }

  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }

 private:
  // Errors are the cold side; out of line, they also keep g++'s
  // maybe-uninitialized analysis off the union's inactive member (inlined,
  // an assignment from a Result just made with a value read its error side
  // on a path the tags rule out).
  [[gnu::noinline]] void copy_error(const E& e) { new (&error_) E(e); }
  [[gnu::noinline]] void move_error(E&& e) { new (&error_) E(std::move(e)); }
  [[gnu::noinline]] void assign_error(const E& e) { error_ = e; }
  [[gnu::noinline]] void assign_error(E&& e) { error_ = std::move(e); }

  [[gnu::noinline]] void destroy_error() { error_.~E(); }
  [[gnu::always_inline]] void destroy() {
    if (ok_) [[likely]] value_.~T();
    else destroy_error();
  }

  union {
    T value_;
    E error_;
  };
  bool ok_;
};

}  // namespace qv

#define QV_TRY_CONCAT_INNER(a, b) a##b
#define QV_TRY_CONCAT(a, b) QV_TRY_CONCAT_INNER(a, b)
#define QV_TRY_IMPL(var, expr, tmp)                      \
  auto tmp = (expr);                                     \
  if (!tmp.ok()) return std::move(tmp).error();          \
  auto var = std::move(tmp).value()

// QV_TRY(x, f()) declares `auto x` holding f()'s value, or returns f()'s
// error from the enclosing function when f() failed.
#define QV_TRY(var, expr) QV_TRY_IMPL(var, expr, QV_TRY_CONCAT(qv_try_result_, __COUNTER__))
