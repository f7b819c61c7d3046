#pragma once

#include <cstdint>
#include <utility>

#include "qv/runtime/py_value.hpp"
#include "qv/runtime/work_limit.hpp"

namespace qv {

// The four counted operators count one unit of work first, then decide the
// pairs of machine integers and doubles inline; everything else (promotion
// to big integers, complex, fractions, sequences, errors) is the ladder's.
namespace detail {
PyResult add_ladder(const PyValue& a, const PyValue& b);
PyResult sub_ladder(const PyValue& a, const PyValue& b);
PyResult mul_ladder(const PyValue& a, const PyValue& b);
PyResult truediv_ladder(const PyValue& a, const PyValue& b);

[[gnu::always_inline]] inline bool both_machine(const PyValue& a, const PyValue& b) {
  const bool ai = a.is(PyValueKind::Int), bi = b.is(PyValueKind::Int);
  return (ai || a.is(PyValueKind::Float)) && (bi || b.is(PyValueKind::Float));
}
[[gnu::always_inline]] inline double machine_double(const PyValue& v) {
  return v.is(PyValueKind::Int) ? static_cast<double>(v.as_int()) : v.as_float();
}

// One counted operator of + - *: the unit of work, then the machine pairs
// (an Int pair unless it overflows), then the ladder.
template <class IntOp, class FloatOp>
[[gnu::always_inline]] inline PyResult counted_arith(const PyValue& a, const PyValue& b, IntOp int_op,
                                                     FloatOp float_op,
                                                     PyResult (*ladder)(const PyValue&, const PyValue&)) {
  if (auto e = work_limit_check()) [[unlikely]] return std::move(*e);
  if (both_machine(a, b)) [[likely]] {
    if (!a.is(PyValueKind::Int) || !b.is(PyValueKind::Int))
      return PyValue::floating(float_op(machine_double(a), machine_double(b)));
    int64_t r;
    if (!int_op(a.as_int(), b.as_int(), &r)) return PyValue::integer(r);
  }
  return ladder(a, b);
}
}  // namespace detail

[[gnu::always_inline]] inline PyResult py_add(const PyValue& a, const PyValue& b) {
  return detail::counted_arith(
      a, b, [](int64_t x, int64_t y, int64_t* r) { return __builtin_add_overflow(x, y, r); },
      [](double x, double y) { return x + y; }, detail::add_ladder);
}

[[gnu::always_inline]] inline PyResult py_sub(const PyValue& a, const PyValue& b) {
  return detail::counted_arith(
      a, b, [](int64_t x, int64_t y, int64_t* r) { return __builtin_sub_overflow(x, y, r); },
      [](double x, double y) { return x - y; }, detail::sub_ladder);
}

[[gnu::always_inline]] inline PyResult py_mul(const PyValue& a, const PyValue& b) {
  return detail::counted_arith(
      a, b, [](int64_t x, int64_t y, int64_t* r) { return __builtin_mul_overflow(x, y, r); },
      [](double x, double y) { return x * y; }, detail::mul_ladder);
}

// Two Ints divide as doubles, each rounded first; a BigInt pair divides
// exactly and is rounded once (in the ladder).
[[gnu::always_inline]] inline PyResult py_truediv(const PyValue& a, const PyValue& b) {
  if (auto e = work_limit_check()) [[unlikely]] return std::move(*e);
  if (detail::both_machine(a, b)) [[likely]] {
    const double y = detail::machine_double(b);
    if (y != 0.0) return PyValue::floating(detail::machine_double(a) / y);
  }
  return detail::truediv_ladder(a, b);
}

PyResult py_mod(const PyValue& a, const PyValue& b);
PyResult py_pow(const PyValue& a, const PyValue& b);
PyResult py_neg(const PyValue& a);
PyResult py_abs(const PyValue& a);

}  // namespace qv
