// Expr and Poly values in the runtime: operators, conversions, texts and the
// services behind their methods.

#include "qv/symbolic/sym_runtime.hpp"

#include <cmath>
#include <limits>

#include "qv/runtime/py_numeric.hpp"
#include "qv/runtime/py_services.hpp"

namespace qv {

PyValue py_from_expr(Expr e) { return PyValue::shared(PyValueKind::Expr, e.node()); }
PyValue py_from_poly(PolyRef p) { return PyValue::shared(PyValueKind::Poly, p.get()); }
// Neither expr_of nor poly_of looks at the kind of v, so the caller must know that it holds the
// matching payload.
Expr expr_of(const PyValue& v) { return Expr(&v.payload<ExprNode>()); }
PolyRef poly_of(const PyValue& v) { return PolyRef(&v.payload<Poly>()); }

// Gives the exact expression for a number or an existing Expr. A Poly is not covered and yields
// nullopt like any other kind, so callers that accept polynomials must deal with them separately.
std::optional<Expr> expr_view(const PyValue& v) {
  switch (v.kind()) {
    case PyValueKind::Bool: return expr_integer(v.as_bool() ? 1 : 0);
    case PyValueKind::Int: return expr_integer(v.as_int());
    case PyValueKind::BigInt: return expr_rational(Rational(v.payload<BigIntObject>().value));
    case PyValueKind::Float: {
      // The float is taken at its exact binary value and not rounded to a short decimal: 0.5
      // becomes 1/2, while 0.1 becomes a fraction whose denominator is a power of two. Infinities
      // and NaN have no such ratio, so they have no view.
      auto r = float_as_integer_ratio(v.as_float());
      if (!r.ok()) return std::nullopt;
      return expr_rational(std::move(r).value());
    }
    case PyValueKind::Fraction: return expr_rational(v.payload<FractionObject>().value);
    case PyValueKind::Expr: return expr_of(v);
    default: return std::nullopt;
  }
}

// Widens expr_view by the Poly case and turns a missing view into a TypeError that names the type
// of the value.
Result<Expr, PyError> py_to_expr(const PyValue& v) {
  if (v.is(PyValueKind::Poly)) return poly_to_expr(v.payload<Poly>());
  if (auto e = expr_view(v)) return std::move(*e);
  return type_error(std::string("cannot use ") + v.type_name() + " as an expression");
}

// Accepts a string or an expression that is a bare symbol. A string is passed on as it is, without
// a check that it could be a variable name; an expression such as x + 1 is refused.
Result<std::string, PyError> py_symbol_name(const PyValue& v) {
  if (v.is(PyValueKind::Str)) return v.payload<StrObject>().text;
  if (v.is(PyValueKind::Expr)) {
    Expr e = expr_of(v);
    if (e.is(ExprKind::Symbol)) return e.name();
  }
  return type_error("a variable is expected");
}

// Expresses v as a polynomial in the given generator with rational coefficients where it can.
// Nullopt is no error for the caller here: poly_road then computes with expressions instead.
std::optional<PolyRef> py_to_poly_in(const PyValue& v, const std::string& generator) {
  if (v.is(PyValueKind::Poly)) {
    const Poly& p = v.payload<Poly>();
    // A polynomial that already fits is shared and not rebuilt. One in another generator, or with
    // expression coefficients, takes the detour through an expression below.
    if (p.generator == generator && !p.irrational) return poly_of(v);
  }
  std::optional<Expr> e;
  if (v.is(PyValueKind::Poly)) {
    e = poly_to_expr(v.payload<Poly>());
  } else {
    e = expr_view(v);
  }
  if (!e) return std::nullopt;
  auto p = expr_to_poly(*e, generator);
  // The reason for the failure is dropped on purpose of the return type: the caller sees only that
  // no polynomial form was found.
  if (!p.ok()) return std::nullopt;
  return std::move(p).value();
}

// Keeps the order of the items and stops at the first bad key or value. Duplicates stay in the
// list: a string key and a symbol key of the same name give two pairs.
Result<std::vector<SubsPair>, PyError> collect_subs_pairs(const std::vector<std::pair<PyValue, PyValue>>& items) {
  std::vector<SubsPair> out;
  out.reserve(items.size());
  for (const auto& [key, value] : items) {
    QV_TRY(name, py_symbol_name(key));
    QV_TRY(e, py_to_expr(value));
    out.emplace_back(std::move(name), std::move(e));
  }
  return out;
}

PyError type_error(std::string text) { return PyError::type(std::move(text)); }
PyError unsupported_error(std::string text) { return PyError::unsupported(std::move(text)); }
PyError poly_without_generator_error() { return PyError::unsupported("Poly without a generator"); }
PyError eval_needs_point_error() { return PyError::type("eval() needs a point"); }

// Returns the first argument and ignores the others; counting them is left to the caller. For
// expand the message reads: sympy.expand() missing an argument.
Result<PyValue, PyError> sym_first_argument(std::span<const PyValue> args, std::string_view name) {
  if (args.empty()) return type_error("sympy." + std::string(name) + "() missing an argument");
  return args[0];
}

// ---- operators

namespace {

// op is not Mod: expressions have no %.
Expr combine(const Expr& a, const Expr& b, BinaryOp op) {
  switch (op) {
    case BinaryOp::Mul: return expr_mul2(a, b);
    case BinaryOp::Add: return expr_add_pair(a, b);
    case BinaryOp::Sub: return expr_sub(a, b);
    // The zero divisor is caught before expr_div, and the result is complex infinity whatever the
    // dividend is; no error is raised.
    case BinaryOp::Div: return b.is_zero() ? expr_zoo() : expr_div(a, b);
    case BinaryOp::Mod:
    // Power is computed after the switch. Mod leaves by the same exit and would come out as a
    // power, which is why the precondition above matters.
    case BinaryOp::Pow: break;
  }
  return expr_pow(a, b);
}

// Tries to stay within polynomials and falls back to expressions, so the result is a Poly or an
// Expr depending on the operands. At least one side must be a Poly, which sym_binop ensures before
// the call. Division goes straight to the fallback, so a Poly divided by 2 comes back as an Expr.
PyResult poly_road(const PyValue& left, const PyValue& right, BinaryOp op) {
  // The left polynomial decides the generator when both sides are one; the right one is then
  // converted to it if possible.
  const std::string generator =
      left.is(PyValueKind::Poly) ? left.payload<Poly>().generator : right.payload<Poly>().generator;
  if (op == BinaryOp::Add || op == BinaryOp::Sub || op == BinaryOp::Mul) {
    auto a = py_to_poly_in(left, generator);
    // The right side is not converted when the left has already failed, since both are needed.
    auto b = a ? py_to_poly_in(right, generator) : std::nullopt;
    if (a && b) {
      if (op == BinaryOp::Add) return py_from_poly(poly_add(**a, (*b)->coefficients));
      // Subtraction is done as adding the negated right side.
      if (op == BinaryOp::Sub) return py_from_poly(poly_add(**a, poly_neg(**b)->coefficients));
      return py_from_poly(poly_mul(**a, (*b)->coefficients));
    }
  } else if (op != BinaryOp::Div && left.is(PyValueKind::Poly)) {
    // What is left here is the power. A polynomial as exponent has no view and goes on to the
    // fallback; 2.0 has the view 2 and counts as a whole number.
    std::optional<Expr> n = expr_view(right);
    // The order of the tests matters. An integer has denominator 1, so its numerator is the value;
    // the sign and the upper bound must hold before mpz_get_ui, which ignores the sign and cuts
    // off what does not fit.
    if (n && n->is_integer() && n->rational().sign() >= 0 &&
        mpz_cmp_ui(mpq_numref(n->rational().get()), POLY_MAX_POWER) <= 0) {
      const Poly& p = left.payload<Poly>();
      if (!p.irrational) return py_from_poly(poly_pow(p, mpz_get_ui(mpq_numref(n->rational().get()))));
    }
  }
  // Reached by division, by negative, fractional or too large exponents, and by operands without a
  // rational polynomial form. Both sides are turned into expressions and the result stays one.
  QV_TRY(a, py_to_expr(left));
  QV_TRY(b, py_to_expr(right));
  return py_from_expr(combine(a, b, op));
}

}  // namespace

// There are two levels of result. The outer nullopt means that neither operand is an Expr or a
// Poly, so the operation is not handled here; an inner error means that it is, but the other
// operand does not fit.
std::optional<PyResult> sym_binop(const PyValue& a, const PyValue& b, BinaryOp op) {
  const bool poly = a.is(PyValueKind::Poly) || b.is(PyValueKind::Poly);
  if (!poly && !a.is(PyValueKind::Expr) && !b.is(PyValueKind::Expr)) return std::nullopt;
  // Polynomials branch off before expr_view, which has no case for them.
  if (poly) return poly_road(a, b, op);
  std::optional<Expr> x = expr_view(a);
  std::optional<Expr> y = expr_view(b);
  // Reached by an Expr with, for example, a string, or with a float that has no exact ratio.
  if (!x || !y) return PyResult(type_error("unsupported operand for " + std::string(binary_op_text(op))));
  return PyResult(py_from_expr(combine(*x, *y, op)));
}

// ---- services of the runtime

PyValue expr_neg_value(const PyValue& expr) { return py_from_expr(expr_neg(expr_of(expr))); }

PyValue poly_neg_value(const PyValue& poly) { return py_from_poly(poly_neg(poly.payload<Poly>())); }

bool expr_truthy(const PyValue& expr) { return !expr_of(expr).is_zero(); }

// A polynomial with expression coefficients is not zero either.
bool poly_truthy(const PyValue& poly) {
  const Poly& p = poly.payload<Poly>();
  return !p.coefficients.empty() || (p.irrational && !p.irrational->empty());
}

bool expr_values_eq(const PyValue& a, const PyValue& b) { return expr_eq(expr_of(a), expr_of(b)); }

// Compares the stored form: generator, rational coefficients, then expression coefficients.
// Polynomials in different variables differ even with equal coefficients, and a Poly is not
// compared through its expression.
bool poly_values_eq(const PyValue& a, const PyValue& b) {
  const Poly& p = a.payload<Poly>();
  const Poly& q = b.payload<Poly>();
  if (p.generator != q.generator || p.coefficients.size() != q.coefficients.size()) return false;
  for (std::size_t i = 0; i < p.coefficients.size(); ++i)
    if (!(p.coefficients[i] == q.coefficients[i])) return false;
  // After this both sides either have expression coefficients or lack them, so the accesses below
  // are valid for both.
  if (p.irrational.has_value() != q.irrational.has_value()) return false;
  if (!p.irrational) return true;
  if (p.irrational->size() != q.irrational->size()) return false;
  for (std::size_t i = 0; i < p.irrational->size(); ++i)
    if (!expr_eq((*p.irrational)[i], (*q.irrational)[i])) return false;
  return true;
}

// An Expr comes back as the same value, other numbers are wrapped as exact rationals, and the
// rest, Poly included, gives nullopt.
std::optional<PyValue> py_expr_opt(const PyValue& v) {
  if (v.is(PyValueKind::Expr)) return v;
  if (auto e = expr_view(v)) return py_from_expr(std::move(*e));
  return std::nullopt;
}

// Looks at the top node only and evaluates nothing, so an expression that is not already a
// rational node yields nullopt.
std::optional<Rational> expr_exact_rational(const PyValue& expr) {
  Expr e = expr_of(expr);
  if (e.is(ExprKind::Rational)) return e.rational();
  return std::nullopt;
}

std::optional<double> expr_value_evalf(const PyValue& expr) {
  auto r = expr_evalf(expr_of(expr), lookup_nothing);
  // The reason why the evaluation failed is lost here; callers see only that there is no number.
  if (!r.ok()) return std::nullopt;
  return *r;
}

bool expr_has_free_symbols(const PyValue& expr) {
  std::vector<std::string> names;
  expr_free_symbols(expr_of(expr), names);
  return !names.empty();
}

std::string expr_value_text(const PyValue& expr) { return expr_to_text(expr_of(expr)); }

std::string poly_value_expr_text(const PyValue& poly) { return expr_to_text(poly_to_expr(poly.payload<Poly>())); }

std::string poly_value_repr(const PyValue& poly) {
  return "Poly(" + poly_value_expr_text(poly) + ", " + poly.payload<Poly>().generator + ", domain='QQ')";
}

// Passes on to the overload that takes two Expr; the argument types differ, so this is no
// recursion.
bool sym_has(const PyValue& expr, const PyValue& part) { return sym_has(expr_of(expr), expr_of(part)); }

PyResult sym_subs_dict(const PyValue& expr, const PyValue& dict) {
  std::vector<std::pair<PyValue, PyValue>> items;
  {
    QV_TRY(guard, borrow_shared(dict));
    items = dict.payload<DictObject>().pairs;
  }
  QV_TRY(pairs, collect_subs_pairs(items));
  return py_from_expr(sym_subs(expr_of(expr), pairs));
}

// The single-pair form of sym_subs_dict. The symbol is checked before the value, so when both are
// bad the error is about the symbol.
PyResult sym_subs_pair(const PyValue& expr, const PyValue& symbol, const PyValue& value) {
  QV_TRY(name, py_symbol_name(symbol));
  QV_TRY(e, py_to_expr(value));
  std::vector<SubsPair> pairs;
  pairs.emplace_back(std::move(name), std::move(e));
  return py_from_expr(sym_subs(expr_of(expr), pairs));
}

PyResult sym_expand_value(const PyValue& expr) {
  std::optional<Expr> expanded = sym_expand(expr_of(expr));
  // A missing expansion becomes a ValueError and the unexpanded expression is not returned in its
  // place.
  if (!expanded) return PyError::value("the expression is too complex");
  return py_from_expr(std::move(*expanded));
}

Rational sym_fold(const std::vector<Rational>& coefficients, const Rational& point) {
  return poly_eval_rational(coefficients, point);
}

PyValue expr_from_rational(const Rational& r) { return py_from_expr(expr_rational(r)); }

bool poly_has_expr_coefficients(const PyValue& poly) { return poly.payload<Poly>().irrational.has_value(); }

uint64_t poly_coefficient_count(const PyValue& poly) {
  const Poly& p = poly.payload<Poly>();
  // When expression coefficients are present they are the ones counted, and the rational list is
  // left out of account.
  return p.irrational ? p.irrational->size() : p.coefficients.size();
}

// Returns a copy of the rational list alone. For a Poly with expression coefficients it need not
// match poly_coefficient_count, so ask poly_has_expr_coefficients first.
std::vector<Rational> poly_rational_coefficients(const PyValue& poly) { return poly.payload<Poly>().coefficients; }

PyValue poly_as_expr_value(const PyValue& poly) { return py_from_expr(poly_to_expr(poly.payload<Poly>())); }

PyValue poly_diff_value(const PyValue& poly) { return py_from_poly(poly_diff(poly.payload<Poly>())); }

PyValue poly_monic_value(const PyValue& poly) { return py_from_poly(poly_monic(poly.payload<Poly>())); }

}  // namespace qv
