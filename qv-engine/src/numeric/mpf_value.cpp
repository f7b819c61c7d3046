/*
 * Connects Python values with MPFR-backed Mpf numbers: conversion in, arithmetic and comparison,
 * and rounding on the way out. Binary operations compute with extra bits and then round to the
 * working precision, which is per-thread state read anew on each call. At or below
 * DEFAULT_WORKING_PRECISION the results leave as plain floats, so a caller must not assume that an
 * operation on Mpf values yields another Mpf.
 */
#include "qv/numeric/mpf_value.hpp"

#include <algorithm>
#include <string>

#include "qv/base/unicode.hpp"
#include "qv/numeric/mpf.hpp"
#include "qv/runtime/py_numeric.hpp"
#include "qv/runtime/py_services.hpp"
#include "qv/runtime/py_text.hpp"

namespace qv {

namespace {

// The floor of 64 bits lets an Int or a double convert exactly even when the working precision is
// lower.
uint64_t conversion_precision() { return std::max<uint64_t>(working_precision(), 64); }

// The caller must have checked the kind. The reference points into the object v holds and must not
// outlive it.
const Mpf& mpf_of(const PyValue& v) { return v.payload<MpfObject>().value; }

// Trims by code point, since one white-space character can take several UTF-8 bytes; text of
// nothing but white space becomes empty.
std::string strip_white_space(std::string_view utf8) {
  std::u32string cps = utf8_decode(utf8);
  size_t begin = 0;
  size_t end = cps.size();
  while (begin < end && is_white_space(cps[begin])) ++begin;
  while (end > begin && is_white_space(cps[end - 1])) --end;
  return utf8_encode(std::u32string_view(cps).substr(begin, end - begin));
}

}  // namespace

PyValue py_new_mpf(Mpf v) { return PyValue::shared(PyValueKind::Mpf, new MpfObject(std::move(v))); }

std::optional<Mpf> py_to_mpf(const PyValue& v) {
  const uint64_t p = conversion_precision();
  switch (v.kind()) {
    case PyValueKind::Bool: return mpf_from_i64(v.as_bool() ? 1 : 0, p);
    case PyValueKind::Int: return mpf_from_i64(v.as_int(), p);
    // Rounding the integer directly equals reading its decimal text.
    case PyValueKind::BigInt: return mpf_from_bigint(v.payload<BigIntObject>().value, p);
    case PyValueKind::Float: return mpf_from_f64(v.as_float(), p);
    // Numerator and denominator are each rounded to p bits before the division, so a long fraction
    // is rounded three times.
    case PyValueKind::Fraction: return mpf_from_rational(v.payload<FractionObject>().value, p);
    // Copied with its own precision, which may be above or below p.
    case PyValueKind::Mpf: return mpf_of(v);
    default: return std::nullopt;
  }
}

PyValue py_from_mpf(const Mpf& v) {
  const uint64_t wp = working_precision();
  if (wp <= DEFAULT_WORKING_PRECISION) return PyValue::floating(mpf_to_f64(v));
  // This only ever narrows: a value with fewer bits than wp keeps its precision.
  return py_new_mpf(mpf_round_to_prec(v, wp));
}

PyResult mpf_new(const PyValue& x) {
  const uint64_t wp = working_precision();
  if (wp <= DEFAULT_WORKING_PRECISION) {
    QV_TRY(d, py_to_float(x));
    return PyValue::floating(d);
  }
  if (x.is(PyValueKind::Str)) {
    // The text is read at the full working precision; going through a double would fix "0.1" to 53
    // bits.
    Mpf parsed = mpf_parse(strip_white_space(x.payload<StrObject>().text), wp);
    // NaN is how mpf_parse reports text without a number, such as an empty string.
    if (parsed.is_nan()) return PyError::value("cannot create mpf from " + py_repr(x));
    return py_from_mpf(parsed);
  }
  std::optional<Mpf> m = py_to_mpf(x);
  if (!m) return PyError::type("cannot create mpf from this value");
  return py_from_mpf(*m);
}

// Returns the precision that was in force before, for the caller to restore later. On an error the
// precision is left unchanged.
Result<uint64_t, PyError> mp_context_enter(std::string_view name, const PyValue& n) {
  QV_TRY(x, py_to_float(n));
  std::optional<uint64_t> previous = mp_context_enter_f64(name, x);
  if (!previous) {
    return PyError::unsupported("working precision above " + std::to_string(MAX_WORKING_PRECISION) +
                                " bits");
  }
  return *previous;
}

namespace {

// +, - and * of two Mpf values: the same two roundings as mpf_arith then
// py_from_mpf (to the operator precision, then to the working precision),
// with the first in the thread's scratch value instead of a new one.
std::optional<PyResult> mpf_pair_arith(const Mpf& x, const Mpf& y, BinaryOp op) {
  int (*fn)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t) = nullptr;
  if (op == BinaryOp::Add) fn = mpfr_add;
  else if (op == BinaryOp::Sub) fn = mpfr_sub;
  else if (op == BinaryOp::Mul) fn = mpfr_mul;
  else return std::nullopt;
  // This call also sets MPFR's exponent range on a thread's first use, so it must come before the
  // arithmetic.
  const uint64_t wp = working_precision();
  // A working precision of 100 gives max(100, 53) + 64 = 164 bits here.
  const mpfr_prec_t p = Mpf::clamp_prec(mpf_operator_precision(wp));
  thread_local Mpf scratch(p);
  // The scratch outlives changes of the working precision. Resetting its size discards its value,
  // which the next operation overwrites anyway.
  if (mpfr_get_prec(scratch.get()) != p) mpfr_set_prec(scratch.get(), p);
  fn(scratch.get(), x.get(), y.get(), MPFR_RNDN);
  if (wp <= DEFAULT_WORKING_PRECISION) return PyResult(PyValue::floating(mpf_to_f64(scratch)));
  // A zero, an infinity or a NaN keeps the operator precision, as
  // mpf_round_to_prec leaves it.
  const bool special = !scratch.is_finite() || scratch.is_zero();
  Mpf result(special ? static_cast<uint64_t>(p) : wp);
  mpfr_set(result.get(), scratch.get(), MPFR_RNDN);
  return PyResult(py_new_mpf(std::move(result)));
}

}  // namespace

// An empty result means that this layer does not handle the pair, unlike a PyError, which is a
// final answer.
std::optional<PyResult> mp_binop(const PyValue& a, const PyValue& b, BinaryOp op) {
  if (!a.is(PyValueKind::Mpf) && !b.is(PyValueKind::Mpf)) return std::nullopt;
  if (a.is(PyValueKind::Mpf) && b.is(PyValueKind::Mpf)) {
    if (auto r = mpf_pair_arith(mpf_of(a), mpf_of(b), op)) return r;
  }
  if (a.is(PyValueKind::Complex) || b.is(PyValueKind::Complex)) return std::nullopt;
  std::optional<Mpf> x = py_to_mpf(a);
  // y stays empty when x failed too, so the test of y below covers both operands.
  std::optional<Mpf> y = x ? py_to_mpf(b) : std::nullopt;
  if (op == BinaryOp::Mod || !y) {
    return PyError::type("unsupported operand type(s) for " + std::string(binary_op_text(op)));
  }
  MpfResult r = mpf_arith(op, *x, *y, mpf_operator_precision(working_precision()));
  if (const MpFault* fault = std::get_if<MpFault>(&r)) {
    // Raised for a zero divisor and for a zero base with a negative exponent.
    if (*fault == MpFault::ZeroDivision) return PyError::zero_division();
    return PyError::unsupported("a complex power (mpc) of a negative mpf");
  }
  return py_from_mpf(std::get<Mpf>(r));
}

double mpf_to_f64(const PyValue& mpf) { return mpf_to_f64(mpf_of(mpf)); }

// Empty both for a value that is no real number and for a NaN, so the caller cannot tell these
// apart.
std::optional<int> mpf_compare_values(const PyValue& a, const PyValue& b) {
  std::optional<Mpf> x = py_to_mpf(a);
  if (!x) return std::nullopt;
  std::optional<Mpf> y = py_to_mpf(b);
  if (!y) return std::nullopt;
  return mpf_compare(*x, *y);
}

// A NaN counts as true, as it does in Python.
bool mpf_truthy(const PyValue& mpf) { return !mpf_of(mpf).is_zero(); }

// The result is rounded to the current working precision, so negating a value made under a higher
// one can drop bits.
PyValue mpf_negate(const PyValue& mpf) { return py_from_mpf(mpf_neg(mpf_of(mpf))); }

PyValue mpf_absolute(const PyValue& mpf) { return py_from_mpf(mpf_abs(mpf_of(mpf))); }

}  // namespace qv
