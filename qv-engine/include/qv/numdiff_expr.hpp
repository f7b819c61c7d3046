/*
 * Selects at compile time one of two sources for the same names: the symbolic headers if both can
 * be found, otherwise the declarations below; finding just one of them still selects the fallback.
 * In the fallback, an expression travels with its parameter names, either as the callable
 * ExprClosure or as a plain FunctionExpr, while the series and evaluation functions take the bare
 * Expr.
 */
#pragma once

// What differentiation, taylor and the calls of expression functions use of
// the expression functions and their power series. Where those headers are
// present they are the declarations; otherwise the same declarations stand
// here, answered by src/numdiff_expr_pending.cpp.

#if __has_include("qv/sym_function.hpp") && __has_include("qv/sym_series.hpp")
#include "qv/sym_function.hpp"
#include "qv/sym_series.hpp"
#else

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qv/expr.hpp"
#include "qv/mp_context.hpp"
#include "qv/py_value.hpp"
#include "qv/sym.hpp"

namespace qv {

class ExprClosure final : public PyFunction {
 public:
  ExprClosure(std::vector<std::string> names, Expr e, uint64_t precision)
      : parameters(std::move(names)), expression(std::move(e)), leaf_precision(precision) {}

  PyResult call(std::span<const PyValue> args) const override;

  std::vector<std::string> parameters;
  Expr expression;
  // The constructor overrides this default, so the maker has to pass the precision explicitly.
  uint64_t leaf_precision = DEFAULT_WORKING_PRECISION;
  // Not a constructor argument: a closure starts out true, and a maker that needs false sets it
  // afterwards.
  bool real = true;
};

PyResult expr_closure_call(const ExprClosure& closure, std::span<const PyValue> args);
PyResult expr_to_function(const Expr& e, const std::vector<std::string>& parameters);

struct FunctionExpr {
  Expr expression;
  std::vector<std::string> parameters;
};
std::optional<FunctionExpr> function_expr_lookup(const PyValue& value);

using Jet = std::vector<double>;
using JetLookup = std::function<std::optional<std::pair<double, double>>(std::string_view)>;
// Fails with an EvalReason, unlike the PyError of the functions below, so callers returning
// PyError must convert it.
Result<Jet, EvalReason> sym_power_series(const Expr& e, const JetLookup& lookup, uint64_t order);
JetLookup lookup_jet_seed(std::vector<std::string> parameters, double x);
Result<double, PyError> sym_eval_at(const Expr& e, const std::vector<std::string>& names,
                                    const std::vector<double>& values, const std::vector<uint64_t>& orders);
Result<double, PyError> ridders_derivative(const std::function<Result<double, PyError>(double)>& f, double x);
Result<std::vector<uint64_t>, PyError> collect_derivative_orders(std::span<const PyValue> items);

}  // namespace qv

#endif
