/*
 * Evaluates symbolic expressions numerically, either in doubles or in MPFR numbers, by walking the
 * tree from the leaves up. Symbols are resolved by position: the index of a name in one list
 * selects the value in the other. A failure at any node travels up unchanged as an EvalReason and
 * becomes a Python error only in expr_closure_call. That function also picks the evaluator, using
 * MPFR for real closures when the working precision is above the default. The MPFR walk reads the
 * current working precision at each node, so the precision must be set before the call and stay
 * the same throughout.
 */
#include "symbolic/mpf_eval.hpp"

#include <climits>
#include <cmath>
#include <limits>

#include "qv/numeric/mp_context.hpp"
#include "qv/numeric/mpf.hpp"
#include "qv/numeric/mpf_value.hpp"
#include "qv/runtime/py_numeric.hpp"

namespace qv {

namespace {

using F = EvalReason;

Result<double, EvalReason> loose(const Expr& e, const std::vector<std::string>& names,
                                 const std::vector<double>& values);

// The first matching name wins. A name listed without a value is treated like an unknown one.
Result<double, EvalReason> loose_symbol(const std::string& name, const std::vector<std::string>& names,
                                        const std::vector<double>& values) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) {
      if (i < values.size()) return values[i];
      return F::NoValue;
    }
  }
  return F::NoValue;
}

// Integer exponents, the exponent 1/2 and general exponents take separate paths, so the first two
// never evaluate the exponent as an expression.
Result<double, EvalReason> loose_pow(const Expr& e, const std::vector<std::string>& names,
                                     const std::vector<double>& values) {
  QV_TRY(t, loose(e.base(), names, values));
  const Expr& exponent = e.exponent();
  if (exponent.is_integer()) {
    const BigInt n = exponent.rational().numerator();
    int k;
    if (n.fits_i64() && n.to_i64() >= INT_MIN && n.to_i64() <= INT_MAX) {
      k = static_cast<int>(n.to_i64());
    } else {
      // Exponents beyond the int range are clamped to its ends: 2**(10**12) is computed with
      // INT_MAX, gives infinity and is reported as an overflow.
      k = n.sign() > 0 ? INT_MAX : INT_MIN;
    }
    if (t == 0.0 && k < 0) return F::DivisionByZero;
    const double r = std::pow(t, static_cast<double>(k));
    // An infinite result is an overflow only if the base was finite; an infinite base may rightly
    // give infinity.
    if (std::isfinite(t) && std::isinf(r)) return F::Overflow;
    return r;
  }
  if (exponent.is(ExprKind::Rational) && exponent.rational() == Rational(BigInt(1), BigInt(2))) {
    if (t < 0.0) return F::NoValue;
    return std::sqrt(t);
  }
  QV_TRY(u, loose(exponent, names, values));
  if (t == 0.0 && u < 0.0) return F::DivisionByZero;
  // A negative base with a fractional exponent has no real value, as in (-8)**(1/3). An exponent
  // that evaluates to a whole number passes on to std::pow.
  if (std::isfinite(u) && std::trunc(u) != u && t < 0.0) return F::NoValue;
  const double r = std::pow(t, u);
  if (std::isfinite(t) && std::isfinite(u) && std::isinf(r)) return F::Overflow;
  return r;
}

// Applies one function to an evaluated argument and reports poles and domain errors as reasons. A
// NaN argument fails the comparisons used as guards, so it passes through as NaN.
Result<double, EvalReason> loose_function(FuncKind kind, double g) {
  const bool infinite = std::isinf(g);
  switch (kind) {
    case FuncKind::Sin: return infinite ? Result<double, EvalReason>(F::NoValue) : std::sin(g);
    case FuncKind::Cos: return infinite ? Result<double, EvalReason>(F::NoValue) : std::cos(g);
    case FuncKind::Tan: return infinite ? Result<double, EvalReason>(F::NoValue) : std::tan(g);
    case FuncKind::Sec:
      if (infinite) return F::NoValue;
      // The test precedes the division, so a pole is reported as a division by zero instead of
      // returning infinity.
      if (std::cos(g) == 0.0) return F::DivisionByZero;
      return 1.0 / std::cos(g);
    case FuncKind::Csc:
      if (infinite) return F::NoValue;
      if (std::sin(g) == 0.0) return F::DivisionByZero;
      return 1.0 / std::sin(g);
    case FuncKind::Cot:
      if (infinite) return F::NoValue;
      if (std::sin(g) == 0.0) return F::DivisionByZero;
      return std::cos(g) / std::sin(g);
    case FuncKind::Asin: return std::fabs(g) > 1.0 ? Result<double, EvalReason>(F::NoValue) : std::asin(g);
    case FuncKind::Acos: return std::fabs(g) > 1.0 ? Result<double, EvalReason>(F::NoValue) : std::acos(g);
    case FuncKind::Atan: return std::atan(g);
    case FuncKind::Tanh: return std::tanh(g);
    case FuncKind::Sinh:
    case FuncKind::Cosh:
    case FuncKind::Exp: {
      const double r = kind == FuncKind::Sinh ? std::sinh(g) : kind == FuncKind::Cosh ? std::cosh(g) : std::exp(g);
      // exp(710) exceeds the double range and is an overflow, whereas exp of infinity is infinity
      // and is returned.
      if (std::isfinite(g) && std::isinf(r)) return F::Overflow;
      return r;
    }
    case FuncKind::Log:
      if (g <= 0.0) return F::NoValue;
      return std::log(g);
    case FuncKind::Abs: return std::fabs(g);
  }
  return F::NoValue;
}

// Fails as soon as one operand fails, even if another factor is zero. Sums and products run from
// left to right, which fixes how rounding errors build up.
Result<double, EvalReason> loose(const Expr& e, const std::vector<std::string>& names,
                                 const std::vector<double>& values) {
  switch (e.kind()) {
    case ExprKind::Rational: return e.rational().to_double();
    case ExprKind::Pi: return 3.141592653589793;
    case ExprKind::E: return 2.718281828459045;
    case ExprKind::Symbol: return loose_symbol(e.name(), names, values);
    case ExprKind::Add:
    case ExprKind::Mul: {
      const bool add = e.is(ExprKind::Add);
      // The first operand seeds the accumulator, so a sum or product must have at least one
      // operand.
      QV_TRY(acc, loose(e.args()[0], names, values));
      for (size_t i = 1; i < e.args().size(); ++i) {
        QV_TRY(v, loose(e.args()[i], names, values));
        acc = add ? acc + v : acc * v;
      }
      return acc;
    }
    case ExprKind::Pow: return loose_pow(e, names, values);
    case ExprKind::Function: {
      QV_TRY(g, loose(e.argument(), names, values));
      return loose_function(e.func(), g);
    }
    case ExprKind::ComplexInfinity:
    case ExprKind::NaN: return F::NoValue;
  }
  return F::NoValue;
}

// The Python exception name serves as text inside the message; closure_error raises a value error
// whichever name is chosen.
const char* failure_name(EvalReason r) {
  switch (r) {
    case F::DivisionByZero: return "ZeroDivisionError";
    case F::Overflow: return "OverflowError";
    default: return "ValueError";
  }
}

PyError closure_error(EvalReason r, bool real) {
  // NotReal gets its own wording for real closures alone; otherwise it falls under the general
  // message as ValueError.
  if (real && r == F::NotReal) return PyError::value("the expression is not real there");
  return PyError::value(std::string("the expression is not defined there (") + failure_name(r) + ")");
}

Mpf round_to(Mpf x, uint64_t bits) { return mpf_round_to_prec(x, bits); }

// b to the whole power n at p bits: |n| by the library, the reciprocal for
// n < 0, each rounded to p.
Mpf whole_power(const Mpf& b, int64_t n, uint64_t p) {
  // Subtracting from zero in unsigned arithmetic also gives the right magnitude for INT64_MIN,
  // where a signed negation would overflow.
  const uint64_t magnitude = n < 0 ? uint64_t{0} - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  Mpf r(p);
  mpfr_pow_ui(r.get(), b.get(), magnitude, MPFR_RNDN);
  if (n >= 0) return r;
  Mpf one = mpf_from_i64(1, p);
  Mpf q(p);
  mpfr_div(q.get(), one.get(), r.get(), MPFR_RNDN);
  return q;
}

MpfEvalResult eval_node(const Expr& e, const MpBindings& bindings, uint64_t q);

// Evaluates the base first and looks at the form of the exponent before its value, so integer
// powers and square roots avoid the general power routine. q is handed down to the leaves, while
// results computed here are rounded to p.
MpfEvalResult eval_pow(const Expr& e, const MpBindings& bindings, uint64_t q, uint64_t p) {
  MpfEvalResult base = eval_node(e.base(), bindings, q);
  if (std::holds_alternative<EvalReason>(base)) return base;
  const Mpf& b = std::get<Mpf>(base);
  const Expr& exponent = e.exponent();
  if (exponent.is_integer()) {
    const BigInt n = exponent.rational().numerator();
    // An exponent outside the 64-bit range is reported as an overflow without being computed.
    if (!n.fits_i64()) return F::Overflow;
    if (b.is_zero() && n.sign() < 0) return F::DivisionByZero;
    return whole_power(b, n.to_i64(), p);
  }
  if (exponent.is(ExprKind::Rational) && exponent.rational() == Rational(BigInt(1), BigInt(2))) {
    // NaN has to be caught before the sign test, because a NaN can carry a sign bit and would then
    // be called not real.
    if (b.is_nan() || (b.is_inf() && !b.sign_bit())) return Mpf(b);
    if (b.sign_bit()) return F::NotReal;
    Mpf r(p);
    mpfr_sqrt(r.get(), b.get(), MPFR_RNDN);
    return r;
  }
  MpfEvalResult power = eval_node(exponent, bindings, q);
  if (std::holds_alternative<EvalReason>(power)) return power;
  const Mpf& x = std::get<Mpf>(power);
  if (b.is_finite() && b.is_zero()) {
    if (x.sign_bit()) return F::DivisionByZero;
    // A zero base gives 1 for a zero exponent and 0 for a positive one; a negative exponent was
    // already turned into a division by zero.
    return mpf_from_i64(x.is_zero() ? 1 : 0, p);
  }
  if (b.sign_bit()) {
    // A negative base has a real power only for a whole exponent, which is then computed by
    // repeated multiplication.
    if (!x.is_finite() || mpfr_integer_p(x.get()) == 0) return F::NotReal;
    const double d = mpf_to_f64(x);
    int64_t n;
    // As a double this literal is 2**63, so each value that gets as far as the cast lies within
    // the int64 range; casting one outside it would be undefined behaviour.
    if (d >= 9223372036854775807.0) {
      n = INT64_MAX;
    } else if (d <= -9223372036854775808.0) {
      n = INT64_MIN;
    } else {
      n = static_cast<int64_t>(d);
    }
    return whole_power(b, n, p);
  }
  return mpf_pow(b, x, p);
}

// Uses two precisions: q applies to rational leaves, p to constants and to the results of
// operations. Bound values come back at the precision they already have.
MpfEvalResult eval_node(const Expr& e, const MpBindings& bindings, uint64_t q) {
  const uint64_t p = working_precision();
  switch (e.kind()) {
    case ExprKind::Rational: {
      const Rational& r = e.rational();
      // The numerator is rounded to q before the division, and the denominator is not. An integer
      // therefore already has its final form on the next line.
      Mpf n = round_to(bigint_to_mpf(r.numerator(), p), q);
      if (r.is_integer()) return n;
      const Mpf d = bigint_to_mpf(r.denominator(), p);
      // The 64 extra bits keep the division error far below the last bit kept by the final
      // rounding to q.
      Mpf quotient(q + 64);
      mpfr_div(quotient.get(), n.get(), d.get(), MPFR_RNDN);
      return round_to(std::move(quotient), q);
    }
    case ExprKind::Pi: return mp_const_pi(p);
    case ExprKind::E: return mp_const_e(p);
    case ExprKind::Symbol: {
      for (size_t i = 0; i < bindings.names.size(); ++i) {
        if (bindings.names[i] == e.name()) {
          if (i < bindings.values.size()) return bindings.values[i];
          return F::NoValue;
        }
      }
      return F::NoValue;
    }
    case ExprKind::Add:
    case ExprKind::Mul: {
      const bool add = e.is(ExprKind::Add);
      MpfEvalResult first = eval_node(e.args()[0], bindings, q);
      if (std::holds_alternative<EvalReason>(first)) return first;
      Mpf acc = std::get<Mpf>(std::move(first));
      for (size_t i = 1; i < e.args().size(); ++i) {
        MpfEvalResult next = eval_node(e.args()[i], bindings, q);
        if (std::holds_alternative<EvalReason>(next)) return next;
        // Each step writes into a fresh number at p bits, so every partial result is rounded once,
        // whatever the precision of its operands.
        Mpf r(p);
        if (add) {
          mpfr_add(r.get(), acc.get(), std::get<Mpf>(next).get(), MPFR_RNDN);
        } else {
          mpfr_mul(r.get(), acc.get(), std::get<Mpf>(next).get(), MPFR_RNDN);
        }
        acc = std::move(r);
      }
      return acc;
    }
    case ExprKind::Pow: return eval_pow(e, bindings, q, p);
    case ExprKind::Function: {
      MpfEvalResult a = eval_node(e.argument(), bindings, q);
      if (std::holds_alternative<EvalReason>(a)) return a;
      MpfEvalResult r = mpf_apply_function(e.func(), std::get<Mpf>(a), p);
      if (std::holds_alternative<EvalReason>(r)) return r;
      // Rounding again guarantees p bits, whatever precision the function result arrives with.
      return round_to(std::get<Mpf>(std::move(r)), p);
    }
    case ExprKind::ComplexInfinity:
    case ExprKind::NaN: return F::NoValue;
  }
  return F::NoValue;
}

}  // namespace

Result<double, EvalReason> sym_eval_float_loose(const Expr& e, const std::vector<std::string>& names,
                                                const std::vector<double>& values) {
  return loose(e, names, values);
}

// The returned function keeps references to both vectors, so they must outlive it;
// expr_closure_call uses it up while its values are still in scope.
SymbolLookup lookup_float_binding(const std::vector<std::string>& names, const std::vector<double>& values) {
  return [&names, &values](std::string_view name) -> std::optional<double> {
    for (size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) {
        if (i < values.size()) return values[i];
        return std::nullopt;
      }
    }
    return std::nullopt;
  };
}

// Stops at the first value that cannot be converted and returns that conversion's error, so a
// partly filled list never reaches the caller.
Result<std::vector<double>, PyError> floats_from_values(std::span<const PyValue> values) {
  std::vector<double> out;
  out.reserve(values.size());
  for (const PyValue& v : values) {
    QV_TRY(d, py_to_float(v));
    out.push_back(d);
  }
  return out;
}

// A failed conversion carries no error of its own, so the type error is made here.
Result<std::vector<Mpf>, PyError> mpfs_from_values(std::span<const PyValue> values) {
  std::vector<Mpf> out;
  out.reserve(values.size());
  for (const PyValue& v : values) {
    std::optional<Mpf> m = py_to_mpf(v);
    if (!m) return PyError::type("a number is required");
    out.push_back(std::move(*m));
  }
  return out;
}

MpfEvalResult mpf_eval_expr(const Expr& e, const MpBindings& bindings, uint64_t q) {
  // A leaf precision of zero is raised to 1, since MPFR has no numbers of zero bits.
  return eval_node(e, bindings, q == 0 ? 1 : q);
}

Mpf mp_const_pi(uint64_t p) {
  Mpf r(p);
  mpfr_const_pi(r.get(), MPFR_RNDN);
  return r;
}

// Computed as exp(1). The argument 1 is exact at 64 bits, so the only rounding is the one to p.
Mpf mp_const_e(uint64_t p) {
  Mpf r(p);
  Mpf one = mpf_from_i64(1, 64);
  mpfr_exp(r.get(), one.get(), MPFR_RNDN);
  return r;
}

Mpf mpf_pow(const Mpf& x, const Mpf& y, uint64_t p) {
  Mpf r(p);
  mpfr_pow(r.get(), x.get(), y.get(), MPFR_RNDN);
  return r;
}

Mpf bigint_to_mpf(const BigInt& n, uint64_t p) {
  // At 64 bits or more, any int64 value is held exactly. The result can thus be wider than p, and
  // a caller that needs fewer bits has to round it, as eval_node does for numerators.
  if (n.fits_i64()) return mpf_from_i64(n.to_i64(), std::max<uint64_t>(p, 64));
  // Rounding the integer directly equals reading its decimal text at p bits.
  return mpf_from_bigint(n, p);
}

// Chooses between three evaluators: MPFR for a real closure above the default precision, the
// sym_eval_float path for other real closures, and the loose double walk for the rest. Arguments
// are converted first, so a value of the wrong type fails before any evaluation starts.
PyResult expr_closure_call(const ExprClosure& closure, std::span<const PyValue> args) {
  if (closure.real && working_precision() > DEFAULT_WORKING_PRECISION) {
    QV_TRY(values, mpfs_from_values(args));
    MpfEvalResult r = mpf_eval_expr(closure.expression, MpBindings{closure.parameters, values},
                                    closure.leaf_precision);
    // The flag is true because this branch is entered for real closures only.
    if (const EvalReason* failure = std::get_if<EvalReason>(&r)) return closure_error(*failure, true);
    return py_from_mpf(std::get<Mpf>(r));
  }
  QV_TRY(values, floats_from_values(args));
  Result<double, EvalReason> r = closure.real
                                     ? sym_eval_float(closure.expression, lookup_float_binding(closure.parameters, values))
                                     : sym_eval_float_loose(closure.expression, closure.parameters, values);
  if (!r.ok()) return closure_error(r.error(), closure.real);
  return PyValue::floating(*r);
}

}  // namespace qv
