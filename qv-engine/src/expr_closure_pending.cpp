// Stand-in for the call of an expression function until the numeric
// kernel's evaluation exists: doubles only, at any working precision.

#include "qv/py_numeric.hpp"
#include "qv/sym.hpp"
#include "qv/sym_function.hpp"

namespace qv {

PyResult expr_closure_call(const ExprClosure& closure, std::span<const PyValue> args) {
  std::vector<double> values;
  for (const PyValue& a : args) {
    QV_TRY(v, py_to_float(a));
    values.push_back(v);
  }
  const auto& names = closure.parameters;
  auto r = sym_eval_float(closure.expression, [&](std::string_view name) -> std::optional<double> {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return i < values.size() ? std::optional<double>(values[i]) : std::nullopt;
    }
    return std::nullopt;
  });
  if (r.ok()) return PyValue::floating(*r);
  static constexpr const char* NAMES[] = {"ZeroDivisionError", "OverflowError", "ValueError", "ValueError"};
  if (r.error() == EvalReason::NotReal) return PyError::value("the expression is not real there");
  return PyError::value(std::string("the expression is not defined there (") + NAMES[static_cast<int>(r.error())] + ")");
}

}  // namespace qv
