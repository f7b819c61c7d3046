// The answers of the numeric kernel and the symbolic algebra until those
// subsystems are built. No Mpf, Expr or Poly value can exist yet, so every
// answer is the one for "not that kind", and the functions that take such a
// value are never reached.

#include <cmath>

#include "qv/py_services.hpp"
#include "qv/py_text.hpp"

namespace qv {

std::optional<PyResult> mp_binop(const PyValue&, const PyValue&, std::string_view) {
  return std::nullopt;
}

double mpf_to_f64(const PyValue&) { return NAN; }

std::optional<int> mpf_compare_values(const PyValue&, const PyValue&) { return std::nullopt; }

bool mpf_truthy(const PyValue&) { return true; }

PyValue mpf_negate(const PyValue& mpf) { return mpf; }

PyValue mpf_absolute(const PyValue& mpf) { return mpf; }

std::optional<PyResult> sym_binop(const PyValue&, const PyValue&, std::string_view) {
  return std::nullopt;
}

PyValue expr_neg_value(const PyValue& expr) { return expr; }

PyValue poly_neg_value(const PyValue& poly) { return poly; }

bool expr_truthy(const PyValue&) { return true; }

bool poly_truthy(const PyValue&) { return true; }

bool expr_values_eq(const PyValue&, const PyValue&) { return false; }

bool poly_values_eq(const PyValue&, const PyValue&) { return false; }

std::optional<PyValue> py_expr_opt(const PyValue&) { return std::nullopt; }

std::optional<Rational> expr_exact_rational(const PyValue&) { return std::nullopt; }

std::optional<double> expr_value_evalf(const PyValue&) { return std::nullopt; }

bool expr_has_free_symbols(const PyValue&) { return false; }

std::string expr_value_text(const PyValue&) { return {}; }

std::string poly_value_repr(const PyValue&) { return {}; }

std::string poly_value_expr_text(const PyValue&) { return {}; }

// Methods of Expr and Poly receivers.
bool sym_has(const PyValue&, const PyValue&) { return false; }

PyResult sym_subs_dict(const PyValue& expr, const PyValue&) { return expr; }

PyResult sym_subs_pair(const PyValue& expr, const PyValue&, const PyValue&) { return expr; }

PyResult sym_call(std::string_view name, std::span<const PyValue>) {
  return PyError::unsupported("sympy." + std::string(name));
}

PyValue sym_expand_value(const PyValue& expr) { return expr; }

Rational sym_fold(const std::vector<Rational>&, const Rational&) { return Rational(); }

PyValue expr_from_rational(const Rational& r) { return py_new_fraction(r); }

PyError eval_needs_point_error() { return PyError::type("eval() needs a point"); }

bool poly_has_expr_coefficients(const PyValue&) { return false; }

uint64_t poly_coefficient_count(const PyValue&) { return 0; }

std::vector<Rational> poly_rational_coefficients(const PyValue&) { return {}; }

PyValue poly_as_expr_value(const PyValue& poly) { return poly; }

PyValue poly_diff_value(const PyValue& poly) { return poly; }

PyValue poly_monic_value(const PyValue& poly) { return poly; }

}  // namespace qv
