#pragma once

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace qv {

// A value or the error that took its place (g++ 12 has no std::expected).
// T and E must be distinct types; both convert implicitly, so a function
// returning Result<T, E> can `return value;` or `return error;`.
template <class T, class E>
class [[nodiscard]] Result {
  static_assert(!std::is_same_v<T, E>, "Result needs distinct value and error types");

 public:
  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : data_(std::in_place_index<1>, std::move(error)) {}

  // Anything that converts to exactly one of the two sides, such as a string
  // literal for a std::string value.
  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, Result> &&
             !std::is_same_v<std::remove_cvref_t<U>, T> && !std::is_same_v<std::remove_cvref_t<U>, E> &&
             std::is_convertible_v<U &&, T> && !std::is_convertible_v<U &&, E>)
  Result(U&& value) : data_(std::in_place_index<0>, std::forward<U>(value)) {}

  template <class U>
    requires(!std::is_same_v<std::remove_cvref_t<U>, Result> &&
             !std::is_same_v<std::remove_cvref_t<U>, T> && !std::is_same_v<std::remove_cvref_t<U>, E> &&
             std::is_convertible_v<U &&, E> && !std::is_convertible_v<U &&, T>)
  Result(U&& error) : data_(std::in_place_index<1>, std::forward<U>(error)) {}

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return *std::get_if<0>(&data_);
  }
  const T& value() const& {
    assert(ok());
    return *std::get_if<0>(&data_);
  }
  T&& value() && {
    assert(ok());
    return std::move(*std::get_if<0>(&data_));
  }

  E& error() & {
    assert(!ok());
    return *std::get_if<1>(&data_);
  }
  const E& error() const& {
    assert(!ok());
    return *std::get_if<1>(&data_);
  }
  E&& error() && {
    assert(!ok());
    return std::move(*std::get_if<1>(&data_));
  }

  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }

 private:
  std::variant<T, E> data_;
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
