// Powers and exact roots.

#include <cassert>

#include "qv/symbolic/expr.hpp"

namespace qv {

namespace {

bool fits_i64(mpz_srcptr z) { return mpz_fits_slong_p(z) != 0; }

// Whether |a|**|k| would exceed the exact-power bound.
bool power_too_large(const Rational& a, uint64_t k) {
  uint64_t num_bits = mpz_sizeinbase(mpq_numref(a.get()), 2);
  uint64_t den_bits = mpz_sizeinbase(mpq_denref(a.get()), 2);
  uint64_t bits = std::max(num_bits, den_bits) - 1;  // about log2 of the larger part
  if (bits == 0) return false;                       // |a| is 1 or 1/1-like: the result stays small
  return k > EXACT_POWER_MAX_BITS / bits;
}

// a**k for a signed k, a non-zero when k < 0; by repeated squaring inside GMP.
Rational rational_pow(const Rational& a, int64_t k) {
  Rational r;
  // power_too_large lets any k through when |a| is 1, so these bases are settled by the parity of
  // k alone.
  if (mpz_cmpabs_ui(mpq_numref(a.get()), 1) == 0 && mpz_cmp_ui(mpq_denref(a.get()), 1) == 0) {
    // (-1)**k and 1**k without computing
    mpz_set_si(mpq_numref(r.get()), a.sign() < 0 && (k & 1) ? -1 : 1);
    return r;
  }
  // Negating INT64_MIN directly would overflow; adding 1 before the negation and again after it
  // yields the magnitude 2**63 correctly.
  uint64_t m = k < 0 ? static_cast<uint64_t>(-(k + 1)) + 1 : static_cast<uint64_t>(k);
  // Numerator and denominator share no factor, and neither do their powers, so the result needs no
  // reduction.
  mpz_pow_ui(mpq_numref(r.get()), mpq_numref(a.get()), m);
  mpz_pow_ui(mpq_denref(r.get()), mpq_denref(a.get()), m);
  if (k < 0) mpq_inv(r.get(), r.get());
  return r;
}

bool is_even_integer(const Expr& e) {
  return e.is_integer() && mpz_even_p(mpq_numref(e.rational().get())) != 0;
}

// Comparing the parts with 1 and 2 relies on r being in lowest terms.
bool is_half(const Rational& r) {
  return mpz_cmp_ui(mpq_numref(r.get()), 1) == 0 && mpz_cmp_ui(mpq_denref(r.get()), 2) == 0;
}

}  // namespace

// Writes n as s**q * t and returns s and t. For n = 72 and q = 2, dividing by 4 gives s = 2, t =
// 18, dividing by 9 gives s = 6, t = 2, and the loop ends at d = 4. Composite divisors do no harm,
// because the powers of their primes have already been taken out.
std::pair<BigInt, BigInt> split_perfect_power(const BigInt& n, uint64_t q) {
  assert(n.sign() > 0 && q >= 1);
  BigInt s(1), t = n, dq;
  for (unsigned long d = 2; d < 100000; ++d) {
    if (mpz_cmp_ui(t.get(), d * d) < 0) break;
    // Once d**q exceeds t no larger divisor can divide it either.
    if (q >= mpz_sizeinbase(t.get(), 2)) break;
    mpz_ui_pow_ui(dq.get(), d, q);
    if (mpz_cmp(dq.get(), t.get()) > 0) break;
    while (mpz_divisible_p(t.get(), dq.get())) {
      mpz_divexact(t.get(), t.get(), dq.get());
      mpz_mul_ui(s.get(), s.get(), d);
    }
  }
  BigInt w;
  // What is left may itself be an exact power of a factor beyond the trial range; mpz_root returns
  // non-zero when the root is exact.
  if (mpz_root(w.get(), t.get(), q) != 0) {
    mpz_mul(s.get(), s.get(), w.get());
    t = BigInt(1);
  }
  return {std::move(s), std::move(t)};
}

// Splits e = p/q into a whole part k and a fraction r/q, then pulls exact roots out of numerator
// and denominator. For 8**(-1/2), k = -1 and r = 1 give c = 1/8; 8 splits into 2**2 * 2, so c
// becomes 1/4 and the result is sqrt(2)/4. nullopt tells expr_pow to go on without an exact value.
std::optional<Expr> exact_rational_power(const Rational& a, const Rational& e) {
  mpz_srcptr p = mpq_numref(e.get());
  mpz_srcptr q = mpq_denref(e.get());
  if (mpz_cmp_ui(q, 1) == 0) {
    if (!fits_i64(p)) return std::nullopt;
    const int64_t k = mpz_get_si(p);
    if (a.sign() == 0) return k < 1 ? expr_zoo() : expr_integer(0);
    if (power_too_large(a, k < 0 ? static_cast<uint64_t>(-(k + 1)) + 1 : static_cast<uint64_t>(k)))
      return std::nullopt;
    return expr_rational(rational_pow(a, k));
  }
  if (a.sign() == 0) return mpz_sgn(p) > 0 ? expr_integer(0) : expr_zoo();
  // A fractional power of a negative number has no exact form here, so expr_pow keeps it as a
  // power.
  if (a.sign() < 0) return std::nullopt;
  if (mpz_sizeinbase(q, 2) > 32) return std::nullopt;
  const uint64_t qq = mpz_get_ui(q);
  BigInt k, r;
  // Floor division puts r strictly between 0 and q even for a negative p, so the fractional
  // exponent left over is always positive.
  mpz_fdiv_qr(k.get(), r.get(), p, q);
  if (!k.fits_i64()) return std::nullopt;
  const int64_t kk = k.to_i64();
  if (power_too_large(a, kk < 0 ? static_cast<uint64_t>(-(kk + 1)) + 1 : static_cast<uint64_t>(kk)))
    return std::nullopt;
  Rational c = rational_pow(a, kk);
  auto [s_u, t_u] = split_perfect_power(a.numerator(), qq);
  auto [s_v, t_v] = split_perfect_power(a.denominator(), qq);
  const unsigned long rr = mpz_get_ui(r.get());
  BigInt su_r, sv_r;
  // No size check is needed: s_u**q is at most the numerator and r is below q, so s_u**r cannot be
  // larger than the numerator.
  mpz_pow_ui(su_r.get(), s_u.get(), rr);
  mpz_pow_ui(sv_r.get(), s_v.get(), rr);
  c = rat_mul(c, Rational(su_r, sv_r));
  Rational f(r, BigInt(static_cast<int64_t>(qq)));
  std::vector<Expr> remaining;
  // These must be raw nodes. Going through expr_pow would lead back into this function with the
  // same irreducible root and never end.
  if (mpz_cmp_ui(t_u.get(), 1) != 0) remaining.push_back(raw_pow(expr_rational(Rational(t_u)), expr_rational(f)));
  if (mpz_cmp_ui(t_v.get(), 1) != 0)
    remaining.push_back(raw_pow(expr_rational(Rational(t_v)), expr_rational(rat_neg(f))));
  if (remaining.empty()) return expr_rational(std::move(c));
  if (remaining.size() == 1) return expr_scaled_term(std::move(c), std::move(remaining[0]));
  return expr_scaled_term(std::move(c), raw_mul(std::move(remaining)));
}

// The order of the tests decides the overlapping cases: nan**0 is nan because the NaN test comes
// first, and zoo**0 is 1 because the zero exponent is settled before the infinite base.
Expr expr_pow(Expr base, Expr exponent) {
  // nan absorbs everything
  if (base.is(ExprKind::NaN) || exponent.is(ExprKind::NaN)) return expr_nan();
  // x**0 is 1, 0**0 and zoo**0 included
  if (exponent.is_zero()) return expr_integer(1);
  if (exponent.is_one()) return base;
  if (base.is_one()) return expr_integer(1);
  // E**x is exp(x)
  if (base.is(ExprKind::E)) return expr_func(FuncKind::Exp, std::move(exponent));
  if (base.is(ExprKind::ComplexInfinity)) {
    // Without a known sign of the exponent, the power could grow or vanish, so it is nan.
    if (!exponent.is(ExprKind::Rational)) return expr_nan();
    return exponent.rational().sign() > 0 ? expr_zoo() : expr_integer(0);
  }
  const bool rational_exponent = exponent.is(ExprKind::Rational);
  // Abs(x)**(2k) is x**(2k)
  if (rational_exponent && base.is_function(FuncKind::Abs) && is_even_integer(exponent))
    return expr_pow(base.argument(), std::move(exponent));
  bool skip_numbers = false;
  if (rational_exponent && base.is(ExprKind::Pow)) {
    // sqrt(x**(2k)) is Abs(x)**k when x has symbols
    const Expr& m = base.exponent();
    if (is_half(exponent.rational()) && is_even_integer(m) && m.rational().sign() > 0) {
      std::vector<std::string> names;
      expr_free_symbols(base.base(), names);
      if (!names.empty()) {
        Rational half_m = rat_div(m.rational(), rat_int(2));
        // The recursive call simplifies further: sqrt(x**6) becomes Abs(x)**3, while sqrt(x**4)
        // becomes Abs(x)**2 and then x**2.
        return expr_pow(expr_func(FuncKind::Abs, base.base()), expr_rational(std::move(half_m)));
      }
    }
    skip_numbers = true;
  }
  if (!skip_numbers && rational_exponent && base.is(ExprKind::Rational)) {
    if (auto exact = exact_rational_power(base.rational(), exponent.rational())) return std::move(*exact);
    // Reached for a zero base whose integer exponent does not fit in 64 bits; the sign still
    // decides the result.
    if (base.is_zero()) return exponent.rational().sign() > 0 ? expr_integer(0) : expr_zoo();
  }
  // These rewrites hold for integer exponents but not in general: ((-1)**2)**(1/2) is 1, while
  // multiplying the exponents would give -1.
  if (exponent.is_integer()) {
    // (b**m)**n is b**(m*n)
    if (base.is(ExprKind::Pow)) return expr_pow(base.base(), expr_mul2(base.exponent(), exponent));
    // (a*b)**n is a**n * b**n
    if (base.is(ExprKind::Mul)) {
      std::vector<Expr> factors;
      factors.reserve(base.args().size());
      // Each factor is simplified on its own, so (2*x)**3 becomes 8*x**3.
      for (const Expr& f : base.args()) factors.push_back(expr_pow(f, exponent));
      return expr_mul(std::move(factors));
    }
    // exp(a)**n is exp(n*a)
    if (base.is_function(FuncKind::Exp))
      return expr_func(FuncKind::Exp, expr_mul2(base.argument(), std::move(exponent)));
  }
  return raw_pow(std::move(base), std::move(exponent));
}

// Square roots are powers with exponent 1/2, so sqrt(12) is reduced to 2*sqrt(3) by the exact-root
// path.
Expr expr_sqrt(Expr x) { return expr_pow(std::move(x), expr_rational(rational_from_ints(1, 2))); }

}  // namespace qv
