// The "sympy." functions by name.

#include <cmath>
#include <limits>

#include "qv/runtime/py_arith.hpp"
#include "qv/runtime/py_iter.hpp"
#include "qv/runtime/py_numeric.hpp"
#include "qv/runtime/py_services.hpp"
#include "qv/symbolic/sym_reader.hpp"
#include "qv/symbolic/sym_runtime.hpp"

namespace qv {

namespace {

// Failures become NaN values instead of errors: NotReal gives a complex NaN, so it stays
// distinguishable, and every other reason gives a real one. As no symbol has a value here, an
// expression with a free symbol ends as NaN too.
PyResult numeric_value(const PyValue& arg) {
  if (arg.is(PyValueKind::Int) || arg.is(PyValueKind::Float)) {
    QV_TRY(x, py_to_float(arg));
    return PyValue::floating(x);
  }
  QV_TRY(e, py_to_expr(arg));
  auto r = sym_eval_float(e, lookup_nothing);
  if (r.ok()) return PyValue::floating(*r);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (r.error() == EvalReason::NotReal) return PyValue::complex(nan, nan);
  return PyValue::floating(nan);
}

PyResult sign_of(const PyValue& arg) {
  std::optional<Expr> e = expr_view(arg);
  if (!e) return type_error("sign() of this value");
  // A rational gives its exact sign, so one too small for a double does not turn into 0. Other
  // expressions are judged by their double value.
  if (e->is(ExprKind::Rational)) return py_from_expr(expr_integer(e->rational().sign()));
  auto r = sym_eval_float(*e, lookup_nothing);
  if (!r.ok()) return unsupported_error("sign");
  const double v = *r;
  return py_from_expr(expr_integer(v > 0 ? 1 : v < 0 ? -1 : 0));
}

// Multiplies with py_mul from left to right, so the items may be of any kind it accepts. An empty
// iterable gives 1.
PyResult product_of(std::span<const PyValue> args) {
  QV_TRY(first, sym_first_argument(args, "prod"));
  QV_TRY(items, py_iter(first));
  PyValue acc = py_from_expr(expr_integer(1));
  for (const PyValue& item : items) {
    QV_TRY(next, py_mul(acc, item));
    acc = std::move(next);
  }
  return acc;
}

// A derivative order: truncated toward zero, negative and NaN giving 0.
uint64_t whole_order(double v) {
  if (!(v > 0)) return 0;
  // The constant is 2**64. Converting a double that large to uint64_t is undefined behaviour, so
  // it saturates; a smaller one is truncated, 2.9 giving 2.
  if (v >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(v);
}

// Reads variables, each optionally followed by a numeric order: the arguments (f, x, 2, y)
// differentiate twice by x and then once by y. All the steps draw on one work budget, so splitting
// a derivative over several variables does not gain it more work.
PyResult derivative(std::span<const PyValue> args) {
  QV_TRY(first, sym_first_argument(args, "diff"));
  QV_TRY(e, py_to_expr(first));
  if (args.size() < 2) return type_error("diff() needs a variable");
  uint64_t work_left = DIFF_MAX_WORK;
  for (std::size_t i = 1; i < args.size(); ++i) {
    QV_TRY(name, py_symbol_name(args[i]));
    uint64_t order = 1;
    if (i + 1 < args.size() && (args[i + 1].is(PyValueKind::Int) || args[i + 1].is(PyValueKind::Float))) {
      QV_TRY(v, py_to_float(args[i + 1]));
      order = whole_order(v);
      ++i;
    }
    // Each order is one more walk over a result that may keep growing.
    if (order > DIFF_MAX_ORDER) return PyError::value("the derivative order is too large");
    // The call takes e by move, so e must not be read again until the result is assigned back to
    // it.
    std::optional<Expr> derivative = sym_derivative_within(std::move(e), name, order, work_left);
    if (!derivative) return PyError::value("the expression is too complex");
    e = std::move(*derivative);
  }
  return py_from_expr(std::move(e));
}

PyResult make_poly(std::span<const PyValue> args) {
  QV_TRY(first, sym_first_argument(args, "Poly"));
  if (args.size() == 1) return poly_without_generator_error();
  QV_TRY(generator, py_symbol_name(args[1]));
  if (first.is(PyValueKind::Poly)) {
    const Poly& p = first.payload<Poly>();
    // Relabelled, not re-expressed; expression coefficients are kept.
    if (p.irrational) return py_from_poly(poly_with_expr_coefficients(generator, *p.irrational));
    return py_from_poly(poly_from_coefficients(generator, p.coefficients));
  }
  QV_TRY(e, py_to_expr(first));
  auto p = expr_to_poly(e, generator);
  if (p.ok()) return py_from_poly(std::move(p).value());
  if (p.error() == PolyRefusal::NotPolynomial) return PyError::other("PolynomialError");
  // This cannot come back empty: the remaining refusal, IrrationalCoefficients, is given only
  // after the same call has produced a list.
  auto c = expr_coefficients(e, generator);
  return py_from_poly(poly_with_expr_coefficients(generator, std::move(*c)));
}

}  // namespace

// The first three names take their whole argument list themselves; the rest use just the first
// argument. An unknown name is refused before its arguments are looked at.
PyResult sym_call(std::string_view name, std::span<const PyValue> args) {
  if (name == "diff") return derivative(args);
  if (name == "Poly") return make_poly(args);
  if (name == "prod") return product_of(args);
  const bool known = name == "N" || name == "S" || name == "sqrt" || name == "sign" || func_kind_from_name(name);
  if (!known) return unsupported_error("sympy." + std::string(name));
  QV_TRY(arg, sym_first_argument(args, name));
  if (name == "N") return numeric_value(arg);
  if (name == "sign") return sign_of(arg);
  if (name == "S") {
    if (arg.is(PyValueKind::Str)) {
      auto read = parse_expr_text(arg.payload<StrObject>().text);
      if (!read.ok()) return PyError::value(std::move(read).error());
      return py_from_expr(std::move(read).value());
    }
    if (arg.is(PyValueKind::Poly)) return arg;
    QV_TRY(e, py_to_expr(arg));
    return py_from_expr(std::move(e));
  }
  QV_TRY(e, py_to_expr(arg));
  if (name == "sqrt") return py_from_expr(expr_sqrt(std::move(e)));
  // The dereference holds because a name that passed the known test and matched none of the
  // branches above is a function name.
  return py_from_expr(expr_func(*func_kind_from_name(name), std::move(e)));
}

}  // namespace qv
