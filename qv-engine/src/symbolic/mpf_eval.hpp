#pragma once

// Numeric evaluation of expressions: the call of an expression function
// (doubles at 53 bits or fewer, mpf above), the loose double evaluator, and
// the mpf evaluator with its constants.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "qv/numeric/mp_backend.hpp"
#include "qv/runtime/py_value.hpp"
#include "qv/symbolic/expr.hpp"
#include "qv/symbolic/mpf_functions.hpp"
#include "qv/symbolic/numdiff_expr.hpp"
#include "qv/symbolic/sym.hpp"

namespace qv {

// The double evaluator of closures that are not real-valued: no separate
// "not real" failure (a square root of a negative number is NoValue).
Result<double, EvalReason> sym_eval_float_loose(const Expr& e, const std::vector<std::string>& names,
                                                const std::vector<double>& values);
// The value bound to the first parameter of that name, if it has one.
SymbolLookup lookup_float_binding(const std::vector<std::string>& names, const std::vector<double>& values);

Result<std::vector<double>, PyError> floats_from_values(std::span<const PyValue> values);
Result<std::vector<Mpf>, PyError> mpfs_from_values(std::span<const PyValue> values);

// What the symbols stand for; values may be fewer than names.
struct MpBindings {
  const std::vector<std::string>& names;
  const std::vector<Mpf>& values;
};

// The value at the working precision, rational leaves rounded to the leaf
// precision q (1 when 0 is given).
MpfEvalResult mpf_eval_expr(const Expr& e, const MpBindings& bindings, uint64_t q);

Mpf mp_const_pi(uint64_t p);
Mpf mp_const_e(uint64_t p);
Mpf mpf_pow(const Mpf& x, const Mpf& y, uint64_t p);
// Exact when n fits 64 bits, else rounded to p bits.
Mpf bigint_to_mpf(const BigInt& n, uint64_t p);

}  // namespace qv
