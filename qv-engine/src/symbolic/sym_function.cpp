// Expression functions and the per-thread registry of their expressions.

#include <algorithm>

#include "qv/runtime/py_builtins.hpp"
#include "qv/symbolic/sym.hpp"
#include "qv/symbolic/sym_function.hpp"
#include "qv/symbolic/sym_series.hpp"

namespace qv {

namespace {

// The expression and names are read from the closure while it lives: an
// entry keeps nothing of a dead one but a few words.
struct RegistryEntry {
  std::weak_ptr<const char> alive;
  const ExprClosure* closure;  // read only while `alive` has not expired
};

// One per thread; entries die with the thread.
struct FunctionExprRegistry {
  std::vector<RegistryEntry> entries;
};

// The list belongs to the calling thread, so a function created on one thread counts as
// unregistered on another.
std::vector<RegistryEntry>& registry() {
  thread_local FunctionExprRegistry registry;
  return registry.entries;
}

const ExprClosure* closure_of(const PyValue& value) {
  if (!value.is(PyValueKind::Function)) return nullptr;
  return dynamic_cast<const ExprClosure*>(&value.payload<PyFunction>());
}

// The expiry test is needed besides the pointer comparison: a new closure can be allocated at the
// address of a dead one and would otherwise match its old entry.
bool registered(const ExprClosure* closure) {
  return std::any_of(registry().begin(), registry().end(), [closure](const RegistryEntry& entry) {
    return !entry.alive.expired() && entry.closure == closure;
  });
}

}  // namespace

PyResult ExprClosure::call(std::span<const PyValue> args) const { return expr_closure_call(*this, args); }

// An empty optional means that this closure does not handle the request, whereas a PyResult
// holding an error is a final answer. At double precision the derivative is evaluated at the point
// directly; above it, the expression is differentiated symbolically, one parameter after another.
// orders must not be longer than parameters, as it indexes them.
std::optional<PyResult> ExprClosure::derivative_at(std::span<const PyValue> arguments, const std::vector<double>& point,
                                                   const std::vector<uint64_t>& orders) const {
  if (!registered(this) || parameters.size() != point.size()) return std::nullopt;
  if (!precision_above_double()) {
    Result<double, PyError> v = sym_eval_at(expression, parameters, point, orders);
    if (!v.ok()) return PyResult(std::move(v).error());
    return PyValue::floating(*v);
  }
  Expr derivative = expression;
  // Each step differentiates a whole tree; the symbolic "diff" has the
  // same bounds.
  uint64_t work_left = DIFF_MAX_WORK;
  for (size_t i = 0; i < orders.size(); ++i) {
    if (orders[i] > DIFF_MAX_ORDER) return PyError::unsupported("mpmath.diff of an order above 1000");
    std::optional<Expr> next = sym_derivative_within(std::move(derivative), parameters[i], orders[i], work_left);
    if (!next) return PyError::unsupported("mpmath.diff of a derivative too large");
    derivative = std::move(*next);
  }
  PyResult g = expr_to_function(derivative, parameters);
  if (!g.ok()) return g;
  // Calls with the original arguments and not with point, whose doubles would lose the digits the
  // higher precision is meant to keep.
  return py_call(*g, arguments);
}

// Expands around x with the single parameter as the series variable. Being unregistered gives an
// empty optional, while a wrong parameter count or too high an order is an error.
std::optional<PyResult> ExprClosure::taylor_at(double x, uint64_t n) const {
  if (!registered(this)) return std::nullopt;
  if (parameters.size() != 1) return PyError::unsupported("mpmath.taylor of several variables");
  if (n > TAYLOR_MAX_ORDER) return PyError::unsupported("mpmath.taylor of an order above 10000");
  auto series = sym_power_series(expression, lookup_jet_seed(parameters, x), n);
  if (!series.ok()) return eval_failure_error(static_cast<uint8_t>(series.error()));
  return py_new_float_list(*series);
}

// Searches depth first and returns the name of the first undefined leaf, which expr_to_function
// puts into its message.
std::optional<std::string> find_unevaluable(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::ComplexInfinity:
      return "ComplexInfinity";
    case ExprKind::NaN:
      return "NaN";
    case ExprKind::Add:
    case ExprKind::Mul:
    case ExprKind::Pow:
    case ExprKind::Function:
      for (const Expr& a : e.args()) {
        if (auto found = find_unevaluable(a)) return found;
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

// Refuses free symbols that are not parameters, and undefined leaves, before anything is
// allocated, so a closure made here can find a value for each symbol when given all its arguments.
// The working precision is captured now, at creation.
PyResult expr_to_function(const Expr& e, const std::vector<std::string>& parameters) {
  std::vector<std::string> symbols;
  expr_free_symbols(e, symbols);
  for (const std::string& name : symbols) {
    if (std::find(parameters.begin(), parameters.end(), name) == parameters.end()) {
      return PyError::value("unexpected variable " + name);
    }
  }
  if (auto name = find_unevaluable(e)) return PyError::value("cannot evaluate " + *name);

  auto* closure = new ExprClosure(parameters, e, working_precision());
  PyValue function = py_new_function(closure);

  std::vector<RegistryEntry>& entries = registry();
  auto dead = [](const RegistryEntry& entry) { return entry.alive.expired(); };
  // Dead entries are swept only here, and before the cap is tested, so they do not take the place
  // of living ones. Searching first avoids rewriting the list when nothing has died.
  auto first_dead = std::find_if(entries.begin(), entries.end(), dead);
  if (first_dead != entries.end()) entries.erase(std::remove_if(first_dead, entries.end(), dead), entries.end());
  // At the cap the function is still returned and can be called, but it stays unregistered:
  // function_expr_lookup, derivative_at and taylor_at then give nothing for it.
  if (entries.size() < FUNCTION_EXPR_REGISTRY_CAP) {
    entries.push_back({closure->alive, closure});
  }
  return function;
}

std::optional<FunctionExpr> function_expr_lookup(const PyValue& value) {
  const ExprClosure* closure = closure_of(value);
  if (closure == nullptr || !registered(closure)) return std::nullopt;
  return FunctionExpr{closure->expression, closure->parameters};
}

// Counts entries whose closure has died since the last sweep as well, so it can exceed the number
// of living functions.
std::size_t function_expr_registry_size() { return registry().size(); }

}  // namespace qv
