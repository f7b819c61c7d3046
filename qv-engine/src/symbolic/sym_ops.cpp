// The derivative, substitution, containment and expansion: plain recursive
// walks that rebuild through the canonical builders.

#include "qv/symbolic/sym.hpp"

#include <algorithm>
#include <map>
#include <string_view>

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

namespace {

// The nodes of `e` as a tree, counted down from `left`; false when they
// are more.
bool tree_within(const Expr& e, uint64_t& left) {
  if (left == 0) return false;
  --left;
  switch (e.kind()) {
    case ExprKind::Add:
    case ExprKind::Mul:
    case ExprKind::Pow:
    case ExprKind::Function:
      for (const Expr& a : e.args())
        if (!tree_within(a, left)) return false;
      return true;
    default: return true;
  }
}

}  // namespace

std::optional<Expr> sym_derivative_within(Expr e, std::string_view name, uint64_t order, uint64_t& work_left) {
  for (uint64_t done = 0; done < order && !e.is_zero(); ++done) {
    if (!tree_within(e, work_left)) return std::nullopt;
    e = sym_diff(e, name);
  }
  return e;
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

// The factors of a term, as multiplying it by another term handles them.
uint64_t factor_count(const Expr& term) { return term.is(ExprKind::Mul) ? term.args().size() : 1; }

uint64_t factor_total(const std::vector<Expr>& terms) {
  uint64_t total = 0;
  for (const Expr& t : terms) total += factor_count(t);
  return total;
}

// The product of two sums, after its work is taken from what `work_left`
// allows; nothing when that would pass it.
std::optional<Expr> mul_sums(const Expr& a, const Expr& b, uint64_t& work_left) {
  const std::vector<Expr> one_a{a}, one_b{b};
  const auto& ta = a.is(ExprKind::Add) ? a.args() : one_a;
  const auto& tb = b.is(ExprKind::Add) ? b.args() : one_b;
  // Counts of terms and factors held in memory: their products fit 64 bits.
  const uint64_t work = tb.size() * factor_total(ta) + ta.size() * factor_total(tb);
  if (work > work_left) return std::nullopt;
  work_left -= work;
  TermCollector products;
  for (const Expr& t : ta)
    for (const Expr& u : tb) products.add(expr_mul2(t, u));
  return std::move(products).sum();
}

// Whether the terms of a sum are numbers times powers of symbols, no symbol
// in two terms and at most one number alone. The products of such terms
// never meet, so the n terms to the power i make exactly C(n + i - 1, i).
bool independent_terms(const std::vector<Expr>& terms) {
  std::vector<std::string_view> symbols;
  bool number = false;
  for (const Expr& term : terms) {
    const Expr* rest = &term;
    if (term.is(ExprKind::Mul)) {
      if (term.args().size() != 2 || !term.args()[0].is(ExprKind::Rational)) return false;
      rest = &term.args()[1];
    }
    if (rest->is(ExprKind::Rational)) {
      if (number) return false;
      number = true;
      continue;
    }
    if (rest->is(ExprKind::Pow) && rest->exponent().is(ExprKind::Rational)) rest = &rest->base();
    if (!rest->is(ExprKind::Symbol)) return false;
    symbols.push_back(rest->name());
  }
  std::sort(symbols.begin(), symbols.end());
  return std::adjacent_find(symbols.begin(), symbols.end()) == symbols.end();
}

// At least the work of raising such a sum of n terms to the power k: each
// step's pairs cost two factors at least, and the steps' term counts
// C(n + i - 1, i), i < k, add up to C(n + k - 1, k - 1).
double least_power_work(std::size_t n, unsigned long k) {
  double choose = 1.0;
  for (unsigned long j = 1; j < k; ++j) choose = choose * static_cast<double>(n + j) / static_cast<double>(j);
  return 2.0 * static_cast<double>(n) * choose;
}

std::optional<Expr> expand(const Expr& e, uint64_t& work_left) {
  switch (e.kind()) {
    case ExprKind::Add: {
      std::vector<Expr> terms;
      terms.reserve(e.args().size());
      for (const Expr& t : e.args()) {
        std::optional<Expr> term = expand(t, work_left);
        if (!term) return std::nullopt;
        terms.push_back(std::move(*term));
      }
      return expr_add(std::move(terms));
    }
    case ExprKind::Mul: {
      std::optional<Expr> acc = expr_integer(1);
      for (const Expr& f : e.args()) {
        std::optional<Expr> factor = expand(f, work_left);
        if (!factor) return std::nullopt;
        acc = mul_sums(*acc, *factor, work_left);
        if (!acc) return std::nullopt;
      }
      return acc;
    }
    case ExprKind::Pow: {
      std::optional<Expr> b = expand(e.base(), work_left);
      if (!b) return std::nullopt;
      const Expr& x = e.exponent();
      if (b->is(ExprKind::Add) && x.is_integer() && mpz_cmp_ui(mpq_numref(x.rational().get()), 1) >= 0 &&
          mpz_cmp_ui(mpq_numref(x.rational().get()), 64) <= 0) {
        const unsigned long n = mpz_get_ui(mpq_numref(x.rational().get()));
        // The counts refuse at once what the products would only refuse
        // after most of the work.
        if (independent_terms(b->args()) &&
            least_power_work(b->args().size(), n) > static_cast<double>(work_left)) {
          return std::nullopt;
        }
        std::optional<Expr> acc = expr_integer(1);
        for (unsigned long i = 0; i < n && acc; ++i) acc = mul_sums(*acc, *b, work_left);
        return acc;
      }
      return expr_pow(std::move(*b), x);
    }
    case ExprKind::Function: {
      std::optional<Expr> argument = expand(e.argument(), work_left);
      if (!argument) return std::nullopt;
      return expr_func(e.func(), std::move(*argument));
    }
    default: return e;
  }
}

}  // namespace

std::optional<Expr> expr_mul_sums(const Expr& a, const Expr& b) {
  uint64_t work_left = EXPAND_MAX_WORK;
  return mul_sums(a, b, work_left);
}

std::optional<Expr> sym_expand(const Expr& e, uint64_t max_work) {
  uint64_t work_left = max_work;
  return expand(e, work_left);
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
