#pragma once

// What the runtime needs of the numeric kernel (mpf values) and of the
// symbolic algebra (Expr and Poly values). Until those subsystems are built,
// src/services_pending.cpp answers for them: no Mpf, Expr or Poly value can
// exist yet, so the answers are the ones for "not that kind".

#include <optional>
#include <string>
#include <string_view>

#include "qv/py_value.hpp"

namespace qv {

// Numeric kernel.
std::optional<PyResult> mp_binop(const PyValue& a, const PyValue& b, std::string_view op);
double mpf_to_f64(const PyValue& mpf);
// Three-way order (-1, 0, 1) of two values read as mpf (py_to_mpf at
// max(working precision, 64) bits); nothing when either side has no mpf
// value or is NaN.
std::optional<int> mpf_compare_values(const PyValue& a, const PyValue& b);
bool mpf_truthy(const PyValue& mpf);
PyValue mpf_negate(const PyValue& mpf);
PyValue mpf_absolute(const PyValue& mpf);

// Symbolic algebra.
std::optional<PyResult> sym_binop(const PyValue& a, const PyValue& b, std::string_view op);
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

}  // namespace qv
