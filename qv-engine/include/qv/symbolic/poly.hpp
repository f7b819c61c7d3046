#pragma once

// Polynomials in one generator with exact rational coefficients, lowest
// degree first. A polynomial read from an expression whose coefficients are
// not all rational keeps them as expressions instead (printable and
// convertible back, not for arithmetic).

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qv/runtime/py_value.hpp"
#include "qv/symbolic/expr.hpp"

namespace qv {

class Poly final : public PyObject {
 public:
  Poly(std::vector<Rational> c, std::string g, std::optional<std::vector<Expr>> irr = std::nullopt)
      : coefficients(std::move(c)), generator(std::move(g)), irrational(std::move(irr)) {}

  const std::vector<Rational> coefficients;  // never ends in a zero
  const std::string generator;
  const std::optional<std::vector<Expr>> irrational;  // then coefficients is empty
};

// A shared reference to a polynomial.
class PolyRef {
 public:
  explicit PolyRef(Poly* p) : p_(p) { ++p_->refs; }
  PolyRef(const PolyRef& o) : PolyRef(o.p_) {}
  PolyRef& operator=(const PolyRef& o) {
    PolyRef copy(o);
    std::swap(p_, copy.p_);
    return *this;
  }
  ~PolyRef() {
    if (--p_->refs == 0) delete p_;
  }
  const Poly& operator*() const { return *p_; }
  const Poly* operator->() const { return p_; }
  Poly* get() const { return p_; }

 private:
  Poly* p_;
};

void trim_coefficients(std::vector<Rational>& c);
PolyRef poly_from_coefficients(std::string generator, std::vector<Rational> c);
PolyRef poly_with_expr_coefficients(std::string generator, std::vector<Expr> c);

Expr poly_to_expr(const Poly& p);
PolyRef poly_add(const Poly& p, const std::vector<Rational>& c);
PolyRef poly_neg(const Poly& p);
PolyRef poly_mul(const Poly& p, const std::vector<Rational>& c);
PolyRef poly_pow(const Poly& p, uint64_t n);
PolyRef poly_monic(const Poly& p);
PolyRef poly_diff(const Poly& p);
Rational poly_eval_rational(const std::vector<Rational>& c, const Rational& x);

// Coefficients of an expression read as a polynomial in `generator`.
std::optional<std::vector<Expr>> expr_coefficients(const Expr& e, const std::string& generator);
std::vector<Expr> coefficient_product(const std::vector<Expr>& a, const std::vector<Expr>& b);
enum class PolyRefusal { NotPolynomial, IrrationalCoefficients };
Result<PolyRef, PolyRefusal> expr_to_poly(const Expr& e, const std::string& generator);

// Powers of a polynomial through the operators go no higher.
inline constexpr uint64_t POLY_MAX_POWER = 512;

}  // namespace qv
