#pragma once

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace qv {

// A value or an error; errors users can cause travel as values.
template <class T, class E>
class Result {
  static_assert(!std::is_same_v<T, E>, "Result needs distinct value and error types");

 public:
  Result(const T& value) : v_(std::in_place_index<0>, value) {}
  Result(T&& value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(const E& error) : v_(std::in_place_index<1>, error) {}
  Result(E&& error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { assert(ok()); return *std::get_if<0>(&v_); }
  const T& value() const& { assert(ok()); return *std::get_if<0>(&v_); }
  T&& value() && { assert(ok()); return std::move(*std::get_if<0>(&v_)); }

  E& error() & { assert(!ok()); return *std::get_if<1>(&v_); }
  const E& error() const& { assert(!ok()); return *std::get_if<1>(&v_); }
  E&& error() && { assert(!ok()); return std::move(*std::get_if<1>(&v_)); }

  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

 private:
  std::variant<T, E> v_;
};

}  // namespace qv

#define QV_TRY_CONCAT_INNER(a, b) a##b
#define QV_TRY_CONCAT(a, b) QV_TRY_CONCAT_INNER(a, b)

// QV_TRY(x, expr): evaluates expr (a Result); on failure returns its error
// from the enclosing function, else declares `auto x` holding the value.
#define QV_TRY(var, expr)                                        \
  auto QV_TRY_CONCAT(qv_try_, __LINE__) = (expr);                \
  if (!QV_TRY_CONCAT(qv_try_, __LINE__).ok())                    \
    return std::move(QV_TRY_CONCAT(qv_try_, __LINE__)).error();  \
  auto var = std::move(QV_TRY_CONCAT(qv_try_, __LINE__)).value()
