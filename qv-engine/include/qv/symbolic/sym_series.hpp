#pragma once

// Truncated power series (jets) of expressions in doubles, and the
// derivatives at a point built on them: value, directional and mixed partial
// derivatives.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qv/base/result.hpp"
#include "qv/runtime/py_value.hpp"
#include "qv/symbolic/expr.hpp"
#include "qv/symbolic/sym.hpp"

namespace qv {

// c0 ... cN: the value and the Taylor coefficients f^(k)(t0)/k!.
using Jet = std::vector<double>;
// A symbol's (value, first-order coefficient), or nothing.
using JetLookup = std::function<std::optional<std::pair<double, double>>(std::string_view)>;

// Integer powers of jets are formed by repeated products; exponents above
// this overflow (reason 1) instead of taking very long.
inline constexpr uint64_t JET_POWER_MAX_EXPONENT = 4096;

Result<Jet, EvalReason> sym_power_series(const Expr& e, const JetLookup& lookup, uint64_t order);

// The first parameter gives (x, 1); nothing else has a value.
JetLookup lookup_jet_seed(std::vector<std::string> parameters, double x);
// (value, 0) at the first equal name.
JetLookup lookup_point_binding(std::vector<std::string> names, std::vector<double> values);
// (value, direction component) at the first equal name.
JetLookup lookup_value_binding(std::vector<std::string> names, std::vector<double> values,
                               std::vector<double> direction);

// Jet kernels; every loop runs in increasing index.
Jet jet_constant(uint64_t order, double v);
Jet jet_zeros(std::size_t n);
Jet jet_mul(const Jet& a, const Jet& b);
std::optional<Jet> jet_reciprocal(const Jet& u);
std::optional<Jet> jet_pow_real(const Jet& u, double a);
Jet jet_chain_integral(const Jet& u, const Jet& v, double w0);
std::pair<Jet, Jet> jet_sin_cos(const Jet& u, bool hyperbolic);
Jet jet_neg(const Jet& u);
Jet jet_scale(const Jet& u, double x);

// The error of a failed jet or evaluation: eval_failure_error of the reason.
PyError eval_reason_error(EvalReason reason);

// The derivative of the given orders (one per name) at the point; all
// orders 0 give the value. names, values and orders have the same length.
Result<double, PyError> sym_eval_at(const Expr& e, const std::vector<std::string>& names,
                                    const std::vector<double>& values, const std::vector<uint64_t>& orders);
// The order-th derivative of t -> e(values + t*direction) at 0.
Result<double, PyError> directional_derivative(const Expr& e, const std::vector<std::string>& names,
                                               const std::vector<double>& values,
                                               const std::vector<double>& direction, uint64_t order);
// Every list of k whole numbers with sum total, in lexicographic order.
std::vector<std::vector<uint64_t>> enumerate_compositions(std::size_t k, uint64_t total);

}  // namespace qv
