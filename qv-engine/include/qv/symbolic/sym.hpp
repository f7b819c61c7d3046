#pragma once

// Operations over whole expressions: numeric evaluation, the derivative,
// substitution, containment and expansion.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "qv/runtime/py_value.hpp"
#include "qv/symbolic/expr.hpp"

namespace qv {

// The value of a symbol during numeric evaluation, or none.
using SymbolLookup = std::function<std::optional<double>(std::string_view)>;
std::optional<double> lookup_nothing(std::string_view);

// Why expr_evalf has no value.
enum class EvalFailure : uint8_t { Undefined, Complex };
// Why sym_eval_float has no value.
enum class EvalReason : uint8_t { DivisionByZero = 0, Overflow = 1, NoValue = 2, NotReal = 3 };

// The runtime's conversion evaluator: every result must be finite, except a
// whole power, which is returned as computed.
Result<double, EvalFailure> expr_evalf(const Expr& e, const SymbolLookup& lookup);
// The evaluator of functions of expressions: infinities and NaN are values.
Result<double, EvalReason> sym_eval_float(const Expr& e, const SymbolLookup& lookup);
PyError eval_failure_error(uint8_t reason);
std::vector<PyValue> floats_to_values(std::vector<double> values);

Expr sym_diff(const Expr& e, std::string_view name);
inline Expr sym_derivative(const Expr& e, std::string_view name) { return sym_diff(e, name); }

using SubsPair = std::pair<std::string, Expr>;
Expr sym_subs(const Expr& e, const std::vector<SubsPair>& pairs);
bool sym_has(const Expr& e, const Expr& target);
// Expansion multiplies out products and whole powers (up to 64) of sums.
// Its work is counted over the whole expansion, before each product of two
// sums: every pair of terms costs the factors of both. An expansion whose
// work would pass EXPAND_MAX_WORK gives nothing, before that product is
// made: "the expression is too complex".
inline constexpr uint64_t EXPAND_MAX_WORK = 1'000'000;
std::optional<Expr> sym_expand(const Expr& e, uint64_t max_work = EXPAND_MAX_WORK);
// One product of two sums under the same bound.
std::optional<Expr> expr_mul_sums(const Expr& a, const Expr& b);
bool expr_has_undefined(const Expr& e);

// Bound on the derivative order of "diff".
inline constexpr uint64_t DIFF_MAX_ORDER = 1000;
// Each derivative walks the whole tree of the one before, which may grow
// at every step: the nodes walked for one derivative of high order are
// bounded too.
inline constexpr uint64_t DIFF_MAX_WORK = 20'000;
// The derivative of the given order by `name`, the tree walked at each step
// taken from `work_left` (its nodes, a subtree counted wherever it
// appears); nothing when that would pass it.
std::optional<Expr> sym_derivative_within(Expr e, std::string_view name, uint64_t order, uint64_t& work_left);

}  // namespace qv
