#pragma once

// What the runtime needs of the numeric kernel (mpf values) and of the
// symbolic algebra (Expr and Poly values); those subsystems answer them.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qv/runtime/binary_op.hpp"
#include "qv/runtime/py_value.hpp"

namespace qv {

// Numeric kernel.
std::optional<PyResult> mp_binop(const PyValue& a, const PyValue& b, BinaryOp op);
double mpf_to_f64(const PyValue& mpf);
// Three-way order (-1, 0, 1) of two values read as mpf (py_to_mpf at
// max(working precision, 64) bits); nothing when either side has no mpf
// value or is NaN.
std::optional<int> mpf_compare_values(const PyValue& a, const PyValue& b);
bool mpf_truthy(const PyValue& mpf);
PyValue mpf_negate(const PyValue& mpf);
PyValue mpf_absolute(const PyValue& mpf);

// Symbolic algebra.
std::optional<PyResult> sym_binop(const PyValue& a, const PyValue& b, BinaryOp op);
PyValue expr_neg_value(const PyValue& expr);
PyValue poly_neg_value(const PyValue& poly);
bool expr_truthy(const PyValue& expr);
bool poly_truthy(const PyValue& poly);
bool expr_values_eq(const PyValue& a, const PyValue& b);   // both Expr
bool poly_values_eq(const PyValue& a, const PyValue& b);   // both Poly
std::optional<PyValue> py_expr_opt(const PyValue& v);      // the Expr view of a value
std::optional<Rational> expr_exact_rational(const PyValue& expr);  // when it is a rational number
std::optional<double> expr_value_evalf(const PyValue& expr);  // no symbol bound
bool expr_has_free_symbols(const PyValue& expr);
std::string expr_value_text(const PyValue& expr);
std::string poly_value_repr(const PyValue& poly);
std::string poly_value_expr_text(const PyValue& poly);

// Methods of Expr and Poly receivers.
bool sym_has(const PyValue& expr, const PyValue& part);  // both Expr
// collect_subs_pairs of the dict's pairs, then sym_subs; or its Type error.
PyResult sym_subs_dict(const PyValue& expr, const PyValue& dict);
// sym_subs with the one pair (py_symbol_name(symbol), py_to_expr(value)).
PyResult sym_subs_pair(const PyValue& expr, const PyValue& symbol, const PyValue& value);
PyResult sym_call(std::string_view name, std::span<const PyValue> args);
PyResult sym_expand_value(const PyValue& expr);
Rational sym_fold(const std::vector<Rational>& coefficients, const Rational& point);
PyValue expr_from_rational(const Rational& r);
PyError eval_needs_point_error();
// A Poly with a list of Expr coefficients (irrational coefficients).
bool poly_has_expr_coefficients(const PyValue& poly);
// The number of coefficients (of the Expr list when there is one).
uint64_t poly_coefficient_count(const PyValue& poly);
std::vector<Rational> poly_rational_coefficients(const PyValue& poly);  // index = degree
// poly_to_expr, or for irrational coefficients the sum of c_i * g**i.
PyValue poly_as_expr_value(const PyValue& poly);
PyValue poly_diff_value(const PyValue& poly);
PyValue poly_monic_value(const PyValue& poly);

}  // namespace qv
