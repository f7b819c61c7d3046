#pragma once

// Symbolic values in the runtime: conversions between runtime values and
// expressions or polynomials, and the "sympy." functions by name. The
// services the runtime calls (sym_binop, texts, equality ...) are declared in
// qv/py_services.hpp.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qv/runtime/py_value.hpp"
#include "qv/symbolic/expr.hpp"
#include "qv/symbolic/poly.hpp"
#include "qv/symbolic/sym.hpp"

namespace qv {

PyValue py_from_expr(Expr e);
PyValue py_from_poly(PolyRef p);
// The expression held by a value of kind Expr; the polynomial of kind Poly.
Expr expr_of(const PyValue& v);
PolyRef poly_of(const PyValue& v);

// Numbers (exact, floats by their exact value) and Expr values; none otherwise.
std::optional<Expr> expr_view(const PyValue& v);
Result<Expr, PyError> py_to_expr(const PyValue& v);
Result<std::string, PyError> py_symbol_name(const PyValue& v);
std::optional<PolyRef> py_to_poly_in(const PyValue& v, const std::string& generator);
Result<std::vector<SubsPair>, PyError> collect_subs_pairs(const std::vector<std::pair<PyValue, PyValue>>& items);

Result<PyValue, PyError> sym_first_argument(std::span<const PyValue> args, std::string_view name);
PyError type_error(std::string text);
PyError unsupported_error(std::string text);
PyError poly_without_generator_error();

}  // namespace qv
