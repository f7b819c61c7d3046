// The fifteen elementary functions with their exact values and symmetries.

#include "qv/symbolic/expr.hpp"

namespace qv {

namespace {

// k when the argument is exactly k*pi.
std::optional<Rational> pi_coefficient(const Expr& a) {
  // A bare pi is 1*pi, and zero is 0*pi on the next line, so both reach the same table of exact
  // values in trig as 3/4*pi does.
  if (a.is(ExprKind::Pi)) return rat_int(1);
  if (a.is_zero()) return Rational();
  if (a.is(ExprKind::Mul) && a.args().size() == 2 && a.args()[0].is(ExprKind::Rational) &&
      a.args()[1].is(ExprKind::Pi))
    return a.args()[0].rational();
  return std::nullopt;
}

bool rational_equals(const Expr& a, int64_t n) {
  return a.is(ExprKind::Rational) && mpz_cmp_ui(mpq_denref(a.rational().get()), 1) == 0 &&
         mpz_cmp_si(mpq_numref(a.rational().get()), n) == 0;
}

Expr pi_over(int64_t n) { return expr_div(expr_pi(), expr_integer(n)); }

// Looks for an exact value first, then moves a minus sign out of the argument, and builds a plain
// function node when neither applies. With k = 2/3 the sine is sqrt(3)/2 and the cosine, looked up
// at 7/6, is -1/2, so Tan divides the two.
Expr trig(FuncKind f, Expr arg) {
  if (auto k = pi_coefficient(arg)) {
    auto s = sin_pi_rational(*k);
    // cos(pi*k) equals sin(pi*(k + 1/2)), so one table serves both functions.
    auto c = sin_pi_rational(rat_add(*k, rational_from_ints(1, 2)));
    if (s && c) {
      switch (f) {
        case FuncKind::Sin: return *s;
        case FuncKind::Cos: return *c;
        // A zero divisor marks a pole: at k = 1/2 the cosine is 0 and Tan gives complex infinity
        // instead of dividing.
        case FuncKind::Tan: return c->is_zero() ? expr_zoo() : expr_div(*s, *c);
        case FuncKind::Sec: return c->is_zero() ? expr_zoo() : expr_div(expr_integer(1), *c);
        case FuncKind::Csc: return s->is_zero() ? expr_zoo() : expr_div(expr_integer(1), *s);
        // Cot is the one kind left here, as expr_func sends just the six trigonometric kinds to
        // this function.
        default: return s->is_zero() ? expr_zoo() : expr_div(*c, *s);
      }
    }
  }
  if (auto n = expr_extract_minus(arg)) {
    // Cos and Sec are even, so the sign disappears; the other four are odd and carry it outside.
    if (f == FuncKind::Cos || f == FuncKind::Sec) return expr_func(f, std::move(*n));
    return expr_neg(expr_func(f, std::move(*n)));
  }
  return raw_function(f, std::move(arg));
}

// Handles functions with f(-x) = -f(x) and f(0) = 0. Asin(1) is pi/2 and Atan(1) is pi/4, hence
// the divisors 2 and 4.
Expr odd_inverse_or_hyperbolic(FuncKind f, Expr arg) {
  if (arg.is_zero()) return expr_integer(0);
  if (f == FuncKind::Atan || f == FuncKind::Asin) {
    const int64_t d = f == FuncKind::Atan ? 4 : 2;
    if (rational_equals(arg, 1)) return pi_over(d);
    if (rational_equals(arg, -1)) return expr_neg(pi_over(d));
  }
  if (auto n = expr_extract_minus(arg)) return expr_neg(expr_func(f, std::move(*n)));
  return raw_function(f, std::move(arg));
}

Expr absolute(Expr arg) {
  if (arg.is(ExprKind::Rational)) {
    Rational r;
    mpq_abs(r.get(), arg.rational().get());
    return expr_rational(std::move(r));
  }
  // The sign is dropped by calling expr_func again, so Abs(-x) and Abs(x) end up as the same node.
  if (auto n = expr_extract_minus(arg)) return expr_func(FuncKind::Abs, std::move(*n));
  if (arg.is_function(FuncKind::Abs)) return arg;
  // An even integer power of a real base cannot be negative, so Abs(x**2) stays x**2.
  if (arg.is(ExprKind::Pow) && arg.exponent().is_integer() &&
      mpz_even_p(mpq_numref(arg.exponent().rational().get())) != 0)
    return arg;
  return raw_function(FuncKind::Abs, std::move(arg));
}

}  // namespace

// Folds k into [0, 1/2] by the symmetries of the sine and looks the rest up; nullopt means the
// angle is not in the table. For k = -1/6, r becomes 11/6, then 5/6 with sign -1, then 1/6, which
// gives -1/2.
std::optional<Expr> sin_pi_rational(const Rational& k) {
  // r = k mod 2 in [0, 2)
  Rational two = rat_int(2);
  Rational quotient = rat_div(k, two);
  BigInt fl;
  // Floor division, unlike truncation, keeps r non-negative for a negative k.
  mpz_fdiv_q(fl.get(), mpq_numref(quotient.get()), mpq_denref(quotient.get()));
  Rational r = rat_sub(k, rat_mul(two, Rational(fl)));
  int64_t sign = 1;
  // sin(x + pi) = -sin(x) takes away the upper half turn.
  if (compare(r, rat_int(1)) >= 0) {
    r = rat_sub(r, rat_int(1));
    sign = -1;
  }
  // sin(pi - x) = sin(x) mirrors the second quarter onto the first.
  if (compare(r, rational_from_ints(1, 2)) > 0) r = rat_sub(rat_int(1), r);
  Expr value;
  if (r.sign() == 0) {
    value = expr_integer(0);
  } else if (r == rational_from_ints(1, 6)) {
    value = expr_rational(rational_from_ints(1, 2));
  } else if (r == rational_from_ints(1, 4)) {
    value = expr_mul({expr_sqrt(expr_integer(2)), expr_pow(expr_integer(2), expr_integer(-1))});
  } else if (r == rational_from_ints(1, 3)) {
    value = expr_mul({expr_sqrt(expr_integer(3)), expr_pow(expr_integer(2), expr_integer(-1))});
  } else if (r == rational_from_ints(1, 2)) {
    value = expr_integer(1);
  } else {
    return std::nullopt;
  }
  return expr_mul({expr_integer(sign), std::move(value)});
}

bool expr_could_extract_minus(const Expr& x) {
  auto [c, rest] = expr_split_coefficient(x);
  if (c.sign() < 0) return true;
  if (x.is(ExprKind::Add)) {
    for (const Expr& t : x.args()) {
      // The constant has no say in a sum: in 3 - x the first other term is -x, so the sum counts
      // as negative.
      if (t.is(ExprKind::Rational)) continue;
      return expr_split_coefficient(t).first.sign() < 0;
    }
  }
  return false;
}

std::optional<Expr> expr_extract_minus(const Expr& x) {
  if (!expr_could_extract_minus(x)) return std::nullopt;
  Expr n = expr_mul({expr_integer(-1), x});
  // Negating a sum can leave x and -x both looking negative. The ordering then picks one of them;
  // without this test, expr_func would flip the sign back and forth without end.
  if (expr_could_extract_minus(n) && expr_cmp(n, x) > 0) return std::nullopt;
  return n;
}

Expr expr_func(FuncKind f, Expr arg) {
  if (arg.is(ExprKind::ComplexInfinity))
    return f == FuncKind::Log || f == FuncKind::Abs ? expr_zoo() : expr_nan();
  if (arg.is(ExprKind::NaN)) return expr_nan();
  switch (f) {
    case FuncKind::Sin:
    case FuncKind::Cos:
    case FuncKind::Tan:
    case FuncKind::Sec:
    case FuncKind::Csc:
    case FuncKind::Cot: return trig(f, std::move(arg));
    case FuncKind::Asin:
    case FuncKind::Atan:
    case FuncKind::Sinh:
    case FuncKind::Tanh: return odd_inverse_or_hyperbolic(f, std::move(arg));
    // Acos is neither odd nor even, so no minus sign is taken out and -1 needs its own case.
    case FuncKind::Acos:
      if (arg.is_zero()) return pi_over(2);
      if (rational_equals(arg, 1)) return expr_integer(0);
      if (rational_equals(arg, -1)) return expr_pi();
      return raw_function(f, std::move(arg));
    case FuncKind::Cosh:
      if (arg.is_zero()) return expr_integer(1);
      if (auto n = expr_extract_minus(arg)) return expr_func(f, std::move(*n));
      return raw_function(f, std::move(arg));
    case FuncKind::Exp:
      if (arg.is_zero()) return expr_integer(1);
      if (arg.is_one()) return expr_e();
      if (arg.is_function(FuncKind::Log)) return arg.argument();
      return raw_function(f, std::move(arg));
    case FuncKind::Log:
      if (arg.is_one()) return expr_integer(0);
      if (arg.is_zero()) return expr_zoo();
      if (arg.is(ExprKind::E)) return expr_integer(1);
      // log(exp(a)) = a is an identity for real a.
      if (arg.is_function(FuncKind::Exp)) return arg.argument();
      return raw_function(f, std::move(arg));
    case FuncKind::Abs: return absolute(std::move(arg));
  }
  return raw_function(f, std::move(arg));
}

}  // namespace qv
