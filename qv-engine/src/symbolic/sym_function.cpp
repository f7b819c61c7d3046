// Expression functions and the per-thread registry of their expressions.

#include <algorithm>

#include "qv/symbolic/sym.hpp"
#include "qv/symbolic/sym_function.hpp"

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

std::vector<RegistryEntry>& registry() {
  thread_local FunctionExprRegistry registry;
  return registry.entries;
}

const ExprClosure* closure_of(const PyValue& value) {
  if (!value.is(PyValueKind::Function)) return nullptr;
  return dynamic_cast<const ExprClosure*>(&value.payload<PyFunction>());
}

}  // namespace

PyResult ExprClosure::call(std::span<const PyValue> args) const { return expr_closure_call(*this, args); }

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
  auto first_dead = std::find_if(entries.begin(), entries.end(), dead);
  if (first_dead != entries.end()) entries.erase(std::remove_if(first_dead, entries.end(), dead), entries.end());
  if (entries.size() < FUNCTION_EXPR_REGISTRY_CAP) {
    entries.push_back({closure->alive, closure});
  }
  return function;
}

std::optional<FunctionExpr> function_expr_lookup(const PyValue& value) {
  const ExprClosure* closure = closure_of(value);
  if (closure == nullptr) return std::nullopt;
  for (const RegistryEntry& entry : registry()) {
    if (!entry.alive.expired() && entry.closure == closure) return FunctionExpr{closure->expression, closure->parameters};
  }
  return std::nullopt;
}

std::size_t function_expr_registry_size() { return registry().size(); }

}  // namespace qv
