// The derivative, substitution, containment and expansion: plain recursive
// walks that rebuild through the canonical builders.

#include "qv/symbolic/sym.hpp"

#include <map>

namespace qv {

namespace {

Expr square(const Expr& u) { return expr_pow(u, expr_integer(2)); }
Expr fn(FuncKind f, const Expr& u) { return expr_func(f, u); }

// f'(u) for each function kind.
Expr function_derivative(FuncKind f, const Expr& u) {
  const Expr one = expr_integer(1);
  switch (f) {
    case FuncKind::Sin: return fn(FuncKind::Cos, u);
    case FuncKind::Cos: return expr_neg(fn(FuncKind::Sin, u));
    case FuncKind::Tan: return expr_add_pair(one, square(fn(FuncKind::Tan, u)));
    case FuncKind::Sec: return expr_mul2(fn(FuncKind::Sec, u), fn(FuncKind::Tan, u));
    case FuncKind::Csc: return expr_neg(expr_mul2(fn(FuncKind::Cot, u), fn(FuncKind::Csc, u)));
    case FuncKind::Cot: return expr_neg(expr_add_pair(one, square(fn(FuncKind::Cot, u))));
    case FuncKind::Asin: return expr_pow(expr_sub(one, square(u)), expr_rational(rational_from_ints(-1, 2)));
    case FuncKind::Acos:
      return expr_neg(expr_pow(expr_sub(one, square(u)), expr_rational(rational_from_ints(-1, 2))));
    case FuncKind::Atan: return expr_pow(expr_add_pair(one, square(u)), expr_integer(-1));
    case FuncKind::Sinh: return fn(FuncKind::Cosh, u);
    case FuncKind::Cosh: return fn(FuncKind::Sinh, u);
    case FuncKind::Tanh: return expr_sub(one, square(fn(FuncKind::Tanh, u)));
    case FuncKind::Exp: return fn(FuncKind::Exp, u);
    case FuncKind::Log: return expr_pow(u, expr_integer(-1));
    case FuncKind::Abs: return expr_mul2(u, expr_pow(fn(FuncKind::Abs, u), expr_integer(-1)));
  }
  return expr_nan();
}

}  // namespace

Expr sym_diff(const Expr& e, std::string_view name) {
  switch (e.kind()) {
    case ExprKind::Rational:
    case ExprKind::Pi:
    case ExprKind::E: return expr_integer(0);
    case ExprKind::Symbol: return expr_integer(e.name() == name ? 1 : 0);
    case ExprKind::Add: {
      std::vector<Expr> terms;
      terms.reserve(e.args().size());
      for (const Expr& t : e.args()) terms.push_back(sym_diff(t, name));
      return expr_add(std::move(terms));
    }
    case ExprKind::Mul: {
      const auto& f = e.args();
      std::vector<Expr> contributions;
      for (std::size_t j = 0; j < f.size(); ++j) {
        Expr d = sym_diff(f[j], name);
        if (d.is_zero()) continue;
        std::vector<Expr> factors;
        factors.reserve(f.size());
        for (std::size_t i = 0; i < f.size(); ++i)
          if (i != j) factors.push_back(f[i]);
        factors.push_back(std::move(d));
        contributions.push_back(expr_mul(std::move(factors)));
      }
      return expr_add(std::move(contributions));
    }
    case ExprKind::Pow: {
      const Expr& u = e.base();
      const Expr& v = e.exponent();
      Expr du = sym_diff(u, name);
      Expr dv = sym_diff(v, name);
      if (dv.is_zero())
        return expr_mul({v, expr_pow(u, expr_add({v, expr_integer(-1)})), std::move(du)});
      // u**v * (v' log u + v u'/u)
      Expr inner = expr_add({expr_mul({std::move(dv), fn(FuncKind::Log, u)}), expr_div(expr_mul({v, std::move(du)}), u)});
      return expr_mul({expr_pow(u, v), std::move(inner)});
    }
    case ExprKind::Function: {
      Expr du = sym_diff(e.argument(), name);
      if (du.is_zero()) return du;
      return expr_mul({function_derivative(e.func(), e.argument()), std::move(du)});
    }
    case ExprKind::ComplexInfinity:
    case ExprKind::NaN: return expr_nan();
  }
  return expr_nan();
}

Expr sym_subs(const Expr& e, const std::vector<SubsPair>& pairs) {
  switch (e.kind()) {
    case ExprKind::Symbol:
      for (const auto& [name, value] : pairs)
        if (name == e.name()) return value;
      return e;
    case ExprKind::Add:
    case ExprKind::Mul: {
      std::vector<Expr> items;
      items.reserve(e.args().size());
      for (const Expr& a : e.args()) items.push_back(sym_subs(a, pairs));
      return e.is(ExprKind::Add) ? expr_add(std::move(items)) : expr_mul(std::move(items));
    }
    case ExprKind::Pow: return expr_pow(sym_subs(e.base(), pairs), sym_subs(e.exponent(), pairs));
    case ExprKind::Function: return expr_func(e.func(), sym_subs(e.argument(), pairs));
    default: return e;
  }
}

bool sym_has(const Expr& e, const Expr& target) {
  if (expr_eq(e, target)) return true;
  switch (e.kind()) {
    case ExprKind::Add:
    case ExprKind::Mul:
    case ExprKind::Pow:
    case ExprKind::Function:
      for (const Expr& a : e.args())
        if (sym_has(a, target)) return true;
      return false;
    default: return false;
  }
}

namespace {

// A sum collected term by term: like terms meet as they are produced, so
// memory follows the size of the result, not the number of products.
class TermCollector {
 public:
  void add(const Expr& term) {
    if (term.is(ExprKind::Add)) {
      for (const Expr& t : term.args()) add(t);
    } else if (term.is(ExprKind::Rational)) {
      mpq_add(constant_.get(), constant_.get(), term.rational().get());
    } else if (term.is(ExprKind::NaN) || term.is(ExprKind::ComplexInfinity)) {
      undefined_.push_back(term);
    } else {
      auto [c, rest] = expr_split_coefficient(term);
      auto [it, fresh] = collected_.try_emplace(std::move(rest));
      mpq_add(it->second.get(), it->second.get(), c.get());
    }
  }

  // The canonical sum of what was added.
  Expr sum() && {
    std::vector<Expr> terms = std::move(undefined_);
    terms.reserve(terms.size() + collected_.size() + 1);
    if (constant_.sign() != 0) terms.push_back(expr_rational(std::move(constant_)));
    for (auto& [rest, c] : collected_)
      if (c.sign() != 0) terms.push_back(expr_scaled_term(std::move(c), rest));
    return expr_add(std::move(terms));
  }

 private:
  Rational constant_;
  std::map<Expr, Rational, ExprLess> collected_;
  std::vector<Expr> undefined_;
};

}  // namespace

std::optional<Expr> expr_mul_sums(const Expr& a, const Expr& b) {
  const std::vector<Expr> one_a{a}, one_b{b};
  const auto& ta = a.is(ExprKind::Add) ? a.args() : one_a;
  const auto& tb = b.is(ExprKind::Add) ? b.args() : one_b;
  if (ta.size() * tb.size() > EXPAND_MAX_PAIRS) return std::nullopt;
  TermCollector products;
  for (const Expr& t : ta)
    for (const Expr& u : tb) products.add(expr_mul2(t, u));
  return std::move(products).sum();
}

std::optional<Expr> sym_expand(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::Add: {
      std::vector<Expr> terms;
      terms.reserve(e.args().size());
      for (const Expr& t : e.args()) {
        std::optional<Expr> term = sym_expand(t);
        if (!term) return std::nullopt;
        terms.push_back(std::move(*term));
      }
      return expr_add(std::move(terms));
    }
    case ExprKind::Mul: {
      std::optional<Expr> acc = expr_integer(1);
      for (const Expr& f : e.args()) {
        std::optional<Expr> factor = sym_expand(f);
        if (!factor) return std::nullopt;
        acc = expr_mul_sums(*acc, *factor);
        if (!acc) return std::nullopt;
      }
      return acc;
    }
    case ExprKind::Pow: {
      std::optional<Expr> b = sym_expand(e.base());
      if (!b) return std::nullopt;
      const Expr& x = e.exponent();
      if (b->is(ExprKind::Add) && x.is_integer() && mpz_cmp_ui(mpq_numref(x.rational().get()), 1) >= 0 &&
          mpz_cmp_ui(mpq_numref(x.rational().get()), 64) <= 0) {
        const unsigned long n = mpz_get_ui(mpq_numref(x.rational().get()));
        std::optional<Expr> acc = expr_integer(1);
        for (unsigned long i = 0; i < n && acc; ++i) acc = expr_mul_sums(*acc, *b);
        return acc;
      }
      return expr_pow(std::move(*b), x);
    }
    case ExprKind::Function: {
      std::optional<Expr> argument = sym_expand(e.argument());
      if (!argument) return std::nullopt;
      return expr_func(e.func(), std::move(*argument));
    }
    default: return e;
  }
}

bool expr_has_undefined(const Expr& e) {
  switch (e.kind()) {
    case ExprKind::ComplexInfinity:
    case ExprKind::NaN: return true;
    case ExprKind::Add:
    case ExprKind::Mul:
    case ExprKind::Pow:
    case ExprKind::Function:
      for (const Expr& a : e.args())
        if (expr_has_undefined(a)) return true;
      return false;
    default: return false;
  }
}

}  // namespace qv
