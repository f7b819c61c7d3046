// Minimal answers for the services of qv/numdiff_expr.hpp while the
// expression functions are not built: closures without a registry, Ridders'
// extrapolation, and no power series.

#include "qv/numdiff_expr.hpp"

#if !(__has_include("qv/sym_function.hpp") && __has_include("qv/sym_series.hpp"))

#include <cmath>
#include <limits>

#include "qv/mp_context.hpp"
#include "qv/py_numeric.hpp"

namespace qv {

PyResult ExprClosure::call(std::span<const PyValue> args) const { return expr_closure_call(*this, args); }

// The closure takes the working precision in force now, when it is created, not the one in force
// when it is called.
PyResult expr_to_function(const Expr& e, const std::vector<std::string>& parameters) {
  return py_new_function(new ExprClosure(parameters, e, working_precision()));
}

// The kind is tested first because payload is read as a PyFunction. A function that is not an
// ExprClosure has no expression to hand out and gives nullopt.
std::optional<FunctionExpr> function_expr_lookup(const PyValue& value) {
  if (!value.is(PyValueKind::Function)) return std::nullopt;
  const auto* closure = dynamic_cast<const ExprClosure*>(&value.payload<PyFunction>());
  if (closure == nullptr) return std::nullopt;
  return FunctionExpr{closure->expression, closure->parameters};
}

Result<Jet, EvalReason> sym_power_series(const Expr&, const JetLookup&, uint64_t) { return EvalReason::NoValue; }

// Parameters and point are ignored: the returned lookup finds no seed for any name.
JetLookup lookup_jet_seed(std::vector<std::string>, double) {
  return [](std::string_view) -> std::optional<std::pair<double, double>> { return std::nullopt; };
}

Result<double, PyError> sym_eval_at(const Expr&, const std::vector<std::string>&, const std::vector<double>&,
                                    const std::vector<uint64_t>&) {
  return PyError::unsupported("power series of expressions");
}

// Ridders' method: central differences with a step shrinking by 1.4 fill row 0 of a triangular
// table, and each further row extrapolates towards step zero. The answer is the entry with the
// smallest estimated error, not simply the last one. f is called at most 24 times.
Result<double, PyError> ridders_derivative(const std::function<Result<double, PyError>(double)>& f, double x) {
  constexpr int COLUMNS = 12;
  double a[COLUMNS][COLUMNS];
  double h = 0.1 * std::fmax(std::fabs(x), 1.0);
  QV_TRY(p0, f(x + h));
  QV_TRY(m0, f(x - h));
  a[0][0] = (p0 - m0) / (2.0 * h);
  double answer = a[0][0];
  double error = std::numeric_limits<double>::infinity();
  for (int i = 1; i < COLUMNS; ++i) {
    h = h / 1.4;
    QV_TRY(p, f(x + h));
    QV_TRY(m, f(x - h));
    a[0][i] = (p - m) / (2.0 * h);
    // The error of a central difference runs in even powers of h, so each order removes a factor
    // of 1.4 squared = 1.96.
    double fac = 1.96;
    for (int j = 1; j <= i; ++j) {
      a[j][i] = (a[j - 1][i] * fac - a[j - 1][i - 1]) / (fac - 1.0);
      fac = fac * 1.96;
      const double errt = std::fmax(std::fabs(a[j][i] - a[j - 1][i]), std::fabs(a[j][i] - a[j - 1][i - 1]));
      if (errt <= error) {
        error = errt;
        answer = a[j][i];
      }
    }
    const double change = std::fabs(a[i][i] - a[i - 1][i - 1]);
    // Stops once the diagonal moves by twice the best error or more, as rounding then outweighs
    // the gain. Written negated so that NaN stops it too. A constant function has error 0 and
    // stops at i = 1.
    if (!(change < 2.0 * error)) break;
  }
  return answer;
}

Result<std::vector<uint64_t>, PyError> collect_derivative_orders(std::span<const PyValue> items) {
  std::vector<uint64_t> orders;
  for (const PyValue& item : items) {
    QV_TRY(v, py_to_float(item));
    orders.push_back(whole(v));
  }
  return orders;
}

}  // namespace qv

#endif
