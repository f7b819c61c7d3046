// Polynomial arithmetic and the coefficients of an expression.

#include "qv/symbolic/poly.hpp"

namespace qv {

namespace {

Expr generator_power(const std::string& generator, std::size_t i) {
  return expr_pow(expr_symbol(generator), expr_integer(static_cast<int64_t>(i)));
}

}  // namespace

// Index i holds the coefficient of generator**i, so trailing zeros are vanished leading terms: [1,
// 0, 0] becomes [1]. After trimming, back() is the nonzero leading coefficient, and the zero
// polynomial is the empty list.
void trim_coefficients(std::vector<Rational>& c) {
  while (!c.empty() && c.back().sign() == 0) c.pop_back();
}

PolyRef poly_from_coefficients(std::string generator, std::vector<Rational> c) {
  trim_coefficients(c);
  return PolyRef(new Poly(std::move(c), std::move(generator)));
}

// The rational list stays empty and the coefficients go into the irrational list instead, so a
// reader has to look at p.irrational before trusting p.coefficients.
PolyRef poly_with_expr_coefficients(std::string generator, std::vector<Expr> c) {
  while (!c.empty() && c.back().is_zero()) c.pop_back();
  return PolyRef(new Poly({}, std::move(generator), std::move(c)));
}

// Terms are built in ascending powers, so [3, 0, 2] in x becomes the sum of 3 and 2*x**2. Zero
// rational coefficients are skipped, and the zero polynomial passes an empty list to expr_add.
Expr poly_to_expr(const Poly& p) {
  std::vector<Expr> terms;
  if (p.irrational) {
    for (std::size_t i = 0; i < p.irrational->size(); ++i)
      terms.push_back(expr_mul({(*p.irrational)[i], generator_power(p.generator, i)}));
  } else {
    for (std::size_t i = 0; i < p.coefficients.size(); ++i) {
      if (p.coefficients[i].sign() == 0) continue;
      terms.push_back(expr_mul({expr_rational(p.coefficients[i]), generator_power(p.generator, i)}));
    }
  }
  return expr_add(std::move(terms));
}

// The result is as long as the longer operand, and missing entries count as zero. Leading terms
// may cancel, which is why it is trimmed: [1, 2] plus [0, -2] gives [1].
PolyRef poly_add(const Poly& p, const std::vector<Rational>& c) {
  std::vector<Rational> out(std::max(p.coefficients.size(), c.size()));
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (i < p.coefficients.size()) out[i] = p.coefficients[i];
    if (i < c.size()) out[i] = rat_add(out[i], c[i]);
  }
  return poly_from_coefficients(p.generator, std::move(out));
}

PolyRef poly_neg(const Poly& p) {
  if (p.irrational) {
    // Keep the expression coefficients: negating the empty rational list would give zero.
    std::vector<Expr> negated;
    negated.reserve(p.irrational->size());
    for (const Expr& c : *p.irrational) negated.push_back(expr_neg(c));
    return poly_with_expr_coefficients(p.generator, std::move(negated));
  }
  std::vector<Rational> out;
  out.reserve(p.coefficients.size());
  for (const Rational& c : p.coefficients) out.push_back(rat_neg(c));
  // Negation never makes a nonzero coefficient zero, so the list stays trimmed if p's was and
  // needs no second pass.
  return PolyRef(new Poly(std::move(out), p.generator));
}

PolyRef poly_mul(const Poly& p, const std::vector<Rational>& c) {
  // The zero polynomial has to leave here: with two empty lists the size computed below would wrap
  // round to the largest size_t.
  if (p.coefficients.empty() || c.empty()) return poly_from_coefficients(p.generator, {});
  std::vector<Rational> out(p.coefficients.size() + c.size() - 1);
  Rational product;
  for (std::size_t i = 0; i < p.coefficients.size(); ++i) {
    for (std::size_t j = 0; j < c.size(); ++j) {
      // Works in place on the GMP values, reusing one product, so that the inner loop does not
      // build a new Rational for each pair.
      mpq_mul(product.get(), p.coefficients[i].get(), c[j].get());
      mpq_add(out[i + j].get(), out[i + j].get(), product.get());
    }
  }
  return poly_from_coefficients(p.generator, std::move(out));
}

// Multiplies n times, starting from 1, so the power 0 gives 1 even for the zero polynomial.
PolyRef poly_pow(const Poly& p, uint64_t n) {
  PolyRef acc = poly_from_coefficients(p.generator, {rat_int(1)});
  for (uint64_t i = 0; i < n; ++i) acc = poly_mul(*acc, p.coefficients);
  return acc;
}

// Scales by the inverse of the leading coefficient: [2, 4] gives [1/2, 1]. The zero polynomial has
// no leading coefficient and is returned as zero, since back() on an empty list is undefined.
PolyRef poly_monic(const Poly& p) {
  if (p.coefficients.empty()) return poly_from_coefficients(p.generator, {});
  const Rational r = rat_div(rat_int(1), p.coefficients.back());
  std::vector<Rational> out;
  out.reserve(p.coefficients.size());
  for (const Rational& c : p.coefficients) out.push_back(rat_mul(c, r));
  return poly_from_coefficients(p.generator, std::move(out));
}

// The constant term is dropped and each later coefficient moves down one place, multiplied by its
// old index: [5, 3, 2] gives [3, 4].
PolyRef poly_diff(const Poly& p) {
  std::vector<Rational> out;
  for (std::size_t i = 1; i < p.coefficients.size(); ++i)
    out.push_back(rat_mul(rat_int(static_cast<int64_t>(i)), p.coefficients[i]));
  return poly_from_coefficients(p.generator, std::move(out));
}

// Horner's scheme from the highest power down. With c = [1, 2, 3] and x = 2, v runs through 3, 8
// and 17. An empty list gives 0.
Rational poly_eval_rational(const std::vector<Rational>& c, const Rational& x) {
  Rational v;
  for (auto it = c.rbegin(); it != c.rend(); ++it) {
    mpq_mul(v.get(), v.get(), x.get());
    mpq_add(v.get(), v.get(), it->get());
  }
  return v;
}

// Convolves two coefficient lists, so [1, 1] times itself gives [1, 2, 1]. Both lists must be
// non-empty, or the size is wrong; expr_coefficients keeps this by returning at least one entry
// whenever it succeeds.
std::vector<Expr> coefficient_product(const std::vector<Expr>& a, const std::vector<Expr>& b) {
  std::vector<Expr> out(a.size() + b.size() - 1, expr_integer(0));
  Rational product;
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < b.size(); ++j) {
      if (a[i].is(ExprKind::Rational) && b[j].is(ExprKind::Rational) && out[i + j].is(ExprKind::Rational)) {
        // Numbers only: the builders would give the same rational.
        mpq_mul(product.get(), a[i].rational().get(), b[j].rational().get());
        out[i + j] = expr_rational(rat_add(out[i + j].rational(), product));
      } else {
        out[i + j] = expr_add_pair(out[i + j], expr_mul2(a[i], b[j]));
      }
    }
  }
  return out;
}

// Returns the coefficients by ascending power, or nothing when the generator sits inside a
// function or under a power that is not a whole number from 0 to POLY_MAX_POWER. A part free of
// the generator is a constant whatever its form, so with generator x the coefficient list of
// sin(y) is just [sin(y)]. The list is not trimmed here; the builders of Poly do that.
std::optional<std::vector<Expr>> expr_coefficients(const Expr& e, const std::string& generator) {
  if (!expr_has_symbol(e, generator)) return std::vector<Expr>{e};
  switch (e.kind()) {
    case ExprKind::Symbol: return std::vector<Expr>{expr_integer(0), expr_integer(1)};
    case ExprKind::Add: {
      std::vector<Expr> acc{expr_integer(0)};
      for (const Expr& t : e.args()) {
        auto c = expr_coefficients(t, generator);
        if (!c) return std::nullopt;
        if (c->size() > acc.size()) acc.resize(c->size(), expr_integer(0));
        for (std::size_t i = 0; i < c->size(); ++i) acc[i] = expr_add_pair(acc[i], (*c)[i]);
      }
      return acc;
    }
    case ExprKind::Mul: {
      std::vector<Expr> acc{expr_integer(1)};
      for (const Expr& f : e.args()) {
        auto c = expr_coefficients(f, generator);
        if (!c) return std::nullopt;
        acc = coefficient_product(acc, *c);
      }
      return acc;
    }
    case ExprKind::Pow: {
      const Expr& x = e.exponent();
      // The numerator is the whole value because the exponent is an integer. The bound limits the
      // list length and the number of products below, and makes the conversion to unsigned long
      // exact.
      if (!x.is_integer() || x.rational().sign() < 0 ||
          mpz_cmp_ui(mpq_numref(x.rational().get()), POLY_MAX_POWER) > 0)
        return std::nullopt;
      const unsigned long n = mpz_get_ui(mpq_numref(x.rational().get()));
      // This symbol can only be the generator: e contains it, and the exponent has just been shown
      // to be a number.
      if (e.base().is(ExprKind::Symbol)) {
        // g**n: the products of [0, 1] need not be formed one by one.
        std::vector<Expr> power(n + 1, expr_integer(0));
        power[n] = expr_integer(1);
        return power;
      }
      auto base = expr_coefficients(e.base(), generator);
      if (!base) return std::nullopt;
      std::vector<Expr> acc{expr_integer(1)};
      for (unsigned long i = 0; i < n; ++i) acc = coefficient_product(acc, *base);
      return acc;
    }
    default: return std::nullopt;
  }
}

// Tells two refusals apart: NotPolynomial when no coefficient list exists, IrrationalCoefficients
// when one exists but holds something other than a rational. For pi*x + 1 the list is [1, pi], so
// the second applies, and make_poly can still build a Poly from it.
Result<PolyRef, PolyRefusal> expr_to_poly(const Expr& e, const std::string& generator) {
  auto c = expr_coefficients(e, generator);
  if (!c) return PolyRefusal::NotPolynomial;
  std::vector<Rational> out;
  out.reserve(c->size());
  for (const Expr& x : *c) {
    if (!x.is(ExprKind::Rational)) return PolyRefusal::IrrationalCoefficients;
    out.push_back(x.rational());
  }
  return poly_from_coefficients(generator, std::move(out));
}

}  // namespace qv
