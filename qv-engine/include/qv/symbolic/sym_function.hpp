#pragma once

// Expression functions: a Function value that evaluates a captured
// expression at its arguments, and the per-thread registry that lets the
// derivative and series functions recover the expression behind one.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "qv/numeric/differentiable.hpp"
#include "qv/numeric/mp_context.hpp"
#include "qv/runtime/py_value.hpp"
#include "qv/symbolic/expr.hpp"

namespace qv {

// The payload of a Function value made by expr_to_function; never changed
// after it is made. Its derivatives and series come from its expression
// while the calling thread's registry holds it (see function_expr_lookup).
class ExprClosure final : public DifferentiableFunction {
 public:
  ExprClosure(std::vector<std::string> names, Expr e, uint64_t precision)
      : parameters(std::move(names)), expression(std::move(e)), leaf_precision(precision) {}

  PyResult call(std::span<const PyValue> args) const override;
  std::optional<PyResult> derivative_at(std::span<const PyValue> arguments, const std::vector<double>& point,
                                        const std::vector<uint64_t>& orders) const override;
  std::optional<PyResult> taylor_at(double x, uint64_t n) const override;

  std::vector<std::string> parameters;
  Expr expression;
  uint64_t leaf_precision = DEFAULT_WORKING_PRECISION;
  bool real = true;
  // Expires with the closure: the registry's weak reference.
  std::shared_ptr<const char> alive = std::make_shared<const char>('\0');
};

// The call of an expression function (the numeric kernel's evaluation).
PyResult expr_closure_call(const ExprClosure& closure, std::span<const PyValue> args);

// At most this many live expression functions are recorded per thread.
inline constexpr std::size_t FUNCTION_EXPR_REGISTRY_CAP = 4096;

PyResult expr_to_function(const Expr& e, const std::vector<std::string>& parameters);

struct FunctionExpr {
  Expr expression;
  std::vector<std::string> parameters;
};
// The expression and names behind a live expression function of this thread.
std::optional<FunctionExpr> function_expr_lookup(const PyValue& value);

// "ComplexInfinity" or "NaN" for the first such node of a walk; nothing otherwise.
std::optional<std::string> find_unevaluable(const Expr& e);

// Entries of the calling thread's registry (dead ones included until purged).
std::size_t function_expr_registry_size();

}  // namespace qv
