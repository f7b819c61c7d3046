// Expression nodes, their order, and the builders of sums and products.

#include "qv/symbolic/expr.hpp"

#include <algorithm>
#include <cassert>
#include <functional>
#include <map>

#include "base/named_table.hpp"

namespace qv {

namespace {

// The result depends on the order of the calls, so the same arguments in another order normally
// hash differently.
std::size_t hash_combine(std::size_t seed, std::size_t v) {
  return seed ^ (v + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

// The limbs hold only the magnitude, so the sign is mixed in first to tell 3 from -3. Zero has no
// limbs and hashes to 0.
std::size_t hash_mpz(mpz_srcptr z) {
  std::size_t h = static_cast<std::size_t>(mpz_sgn(z)) * 31u;
  std::size_t n = mpz_size(z);
  for (std::size_t i = 0; i < n; ++i) h = hash_combine(h, mpz_getlimbn(z, i));
  return h;
}

}  // namespace

// Fills only the fields its kind uses and computes the hash once from the stored hashes of the
// children, so the cost follows the number of arguments and not the depth of the tree. The func
// value enters the hash for Function nodes alone; the other builders pass Sin as a filler.
// Structurally equal nodes must get equal hashes, because expr_eq treats different hashes as proof
// of inequality.
Expr make_node(ExprKind kind, FuncKind func, Rational value, std::string name, std::vector<Expr> args) {
  auto* node = new ExprNode(kind);
  node->func = func;
  std::size_t h = static_cast<std::size_t>(kind) * 0x100000001b3ULL;
  switch (kind) {
    case ExprKind::Rational:
      node->value = std::move(value);
      // Numerator and denominator are hashed separately, so the value must be in lowest terms: 1/2
      // and 2/4 would hash differently.
      h = hash_combine(h, hash_mpz(mpq_numref(node->value.get())));
      h = hash_combine(h, hash_mpz(mpq_denref(node->value.get())));
      break;
    case ExprKind::Symbol:
      node->name = std::move(name);
      h = hash_combine(h, std::hash<std::string>{}(node->name));
      break;
    case ExprKind::Function:
      // Separates functions of the same argument, such as sin(x) and cos(x), before the arguments
      // are mixed in below.
      h = hash_combine(h, static_cast<std::size_t>(func));
      [[fallthrough]];
    case ExprKind::Add:
    case ExprKind::Mul:
    case ExprKind::Pow:
      node->args = std::move(args);
      for (const Expr& a : node->args) h = hash_combine(h, a->hash);
      break;
    // The remaining kinds carry no data, so the kind alone identifies them.
    default: break;
  }
  node->hash = h;
  return Expr(node);
}

std::optional<FuncKind> func_kind_from_name(std::string_view name) {
  return enum_named<FuncKind>(FUNC_KIND_NAMES, name);
}

// These tests look at the node itself and do not simplify: an expression whose value happens to be
// 0 but is not a Rational node gives false.
bool Expr::is_zero() const { return is(ExprKind::Rational) && rational().sign() == 0; }
bool Expr::is_one() const { return is(ExprKind::Rational) && rat_is_one(rational()); }
bool Expr::is_integer() const { return is(ExprKind::Rational) && rational().is_integer(); }

// ---- exact rationals

Rational rat_add(const Rational& a, const Rational& b) {
  Rational r;
  mpq_add(r.get(), a.get(), b.get());
  return r;
}
Rational rat_sub(const Rational& a, const Rational& b) {
  Rational r;
  mpq_sub(r.get(), a.get(), b.get());
  return r;
}
Rational rat_mul(const Rational& a, const Rational& b) {
  Rational r;
  mpq_mul(r.get(), a.get(), b.get());
  return r;
}
Rational rat_div(const Rational& a, const Rational& b) {
  // GMP raises a division by zero for a zero divisor, so callers must rule it out first.
  assert(b.sign() != 0);
  Rational r;
  mpq_div(r.get(), a.get(), b.get());
  return r;
}
Rational rat_neg(const Rational& a) {
  Rational r;
  mpq_neg(r.get(), a.get());
  return r;
}
Rational rat_int(int64_t n) { return Rational(BigInt(n)); }
bool rat_is_one(const Rational& a) { return mpz_cmp(mpq_numref(a.get()), mpq_denref(a.get())) == 0; }

Rational rational_from_ints(int64_t numerator, uint64_t denominator) {
  assert(denominator != 0);
  Rational r;
  mpz_set_si(mpq_numref(r.get()), numerator);
  mpz_set_ui(mpq_denref(r.get()), denominator);
  // The two parts were written directly, so 6/4 has to be reduced to 3/2 here; GMP arithmetic,
  // comparison and the node hash rely on lowest terms.
  mpq_canonicalize(r.get());
  return r;
}

// ---- leaves

Expr expr_rational(Rational r) { return make_node(ExprKind::Rational, FuncKind::Sin, std::move(r), {}, {}); }
Expr expr_integer(int64_t n) { return expr_rational(rat_int(n)); }
Expr expr_pi() { return make_node(ExprKind::Pi, FuncKind::Sin, {}, {}, {}); }
Expr expr_e() { return make_node(ExprKind::E, FuncKind::Sin, {}, {}, {}); }
Expr expr_symbol(std::string name) { return make_node(ExprKind::Symbol, FuncKind::Sin, {}, std::move(name), {}); }
Expr expr_zoo() { return make_node(ExprKind::ComplexInfinity, FuncKind::Sin, {}, {}, {}); }
Expr expr_nan() { return make_node(ExprKind::NaN, FuncKind::Sin, {}, {}, {}); }

// ---- raw composites

namespace {

// Terms must rise strictly under expr_cmp, which gives a sum one fixed layout. That is why
// list_cmp can compare two sums position by position.
[[maybe_unused]] bool is_canonical_add(const std::vector<Expr>& terms) {
  if (terms.size() < 2) return false;  // e.g. a sum of one term should rather be that term
  for (std::size_t i = 0; i < terms.size(); ++i) {
    const Expr& t = terms[i];
    // e.g. (x + y) + z should be x + y + z; x + zoo should be zoo
    if (t.is(ExprKind::Add) || t.is(ExprKind::ComplexInfinity) || t.is(ExprKind::NaN)) return false;
    // e.g. 0 + x should be x; a number stands first
    if (t.is(ExprKind::Rational) && (i > 0 || t.is_zero())) return false;
    if (i > 0 && expr_cmp(terms[i - 1], t) >= 0) return false;  // e.g. x + x should be 2*x
  }
  return true;
}

// Unlike for sums, the order of factors is not checked: expr_mul may leave several factors of the
// same base next to each other.
[[maybe_unused]] bool is_canonical_mul(const std::vector<Expr>& factors) {
  if (factors.size() < 2) return false;
  for (std::size_t i = 0; i < factors.size(); ++i) {
    const Expr& f = factors[i];
    // e.g. (x*y)*z should be x*y*z; 0*x should be 0; 2*zoo should be zoo
    if (f.is(ExprKind::Mul) || f.is_zero() || f.is(ExprKind::ComplexInfinity)) return false;
    // e.g. 1*x should be x; the coefficient stands first
    if (f.is(ExprKind::Rational) && (i > 0 || f.is_one())) return false;
  }
  return true;
}

}  // namespace

// Wraps the terms without simplifying. The check is an assert and disappears under NDEBUG, so the
// caller must deliver canonical terms; expr_add does this for arbitrary input.
Expr raw_add(std::vector<Expr> terms) {
  assert(is_canonical_add(terms));
  return make_node(ExprKind::Add, FuncKind::Sin, {}, {}, std::move(terms));
}

Expr raw_mul(std::vector<Expr> factors) {
  assert(is_canonical_mul(factors));
  return make_node(ExprKind::Mul, FuncKind::Sin, {}, {}, std::move(factors));
}

Expr raw_pow(Expr base, Expr exponent) {
  // e.g. x**0 should be 1, x**1 should be x, 1**x should be 1
  assert(!exponent.is_zero() && !exponent.is_one() && !base.is_one());
  // The base goes first, so list_cmp orders powers by base and then by exponent: x**2, x**3, y**2.
  std::vector<Expr> args;
  args.reserve(2);
  args.push_back(std::move(base));
  args.push_back(std::move(exponent));
  return make_node(ExprKind::Pow, FuncKind::Sin, {}, {}, std::move(args));
}

// Performs no evaluation. Infinite and undefined arguments must be resolved by the caller before
// this point.
Expr raw_function(FuncKind f, Expr argument) {
  assert(!argument.is(ExprKind::ComplexInfinity) && !argument.is(ExprKind::NaN));
  std::vector<Expr> args;
  args.push_back(std::move(argument));
  return make_node(ExprKind::Function, f, {}, {}, std::move(args));
}

// ---- order

namespace {

// std::string::compare may return an int of any size; this reduces it to -1, 0 or 1.
int sign_of(int c) { return (c > 0) - (c < 0); }

// Lexicographic order. When one list is a prefix of the other the shorter comes first, so x + y
// stands before x + y + z.
int list_cmp(const std::vector<Expr>& a, const std::vector<Expr>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i)
    if (int c = expr_cmp(a[i], b[i]); c != 0) return c;
  return (a.size() > b.size()) - (a.size() < b.size());
}

}  // namespace

// A structural order, not a numeric one: different kinds rank by their position in ExprKind,
// whatever their values. Reordering that enum or FuncKind changes the layout of sums and products.
// Sums also need Rational to rank below the other kinds they hold, since is_canonical_add wants
// the number first.
int expr_cmp(const Expr& a, const Expr& b) {
  if (a.node() == b.node()) return 0;
  if (a.kind() != b.kind()) return a.kind() < b.kind() ? -1 : 1;
  switch (a.kind()) {
    case ExprKind::Rational: return sign_of(compare(a.rational(), b.rational()));
    case ExprKind::Symbol: return sign_of(a.name().compare(b.name()));
    case ExprKind::Add:
    case ExprKind::Mul:
    case ExprKind::Pow: return list_cmp(a.args(), b.args());
    case ExprKind::Function:
      if (a.func() != b.func()) return a.func() < b.func() ? -1 : 1;
      return expr_cmp(a.argument(), b.argument());
    // Kinds without data are equal once the kinds match. This includes NaN, which compares equal
    // to itself here, unlike a floating-point NaN.
    default: return 0;
  }
}

bool expr_eq(const Expr& a, const Expr& b) {
  if (a.node() == b.node()) return true;
  // Different hashes settle the matter cheaply. Equal hashes may be a collision, so the full
  // comparison still has to follow.
  if (a->hash != b->hash) return false;
  return expr_cmp(a, b) == 0;
}

// ---- sums and products

std::pair<Rational, Expr> expr_split_coefficient(const Expr& term) {
  // Splits a term into number times rest: 5 gives (5, 1), 3*x*y gives (3, x*y) and x gives (1, x).
  // Looking at the first factor is enough because a canonical product keeps its number there.
  if (term.is(ExprKind::Rational)) return {term.rational(), expr_integer(1)};
  if (term.is(ExprKind::Mul) && term.args()[0].is(ExprKind::Rational)) {
    const auto& f = term.args();
    // With two factors the rest is a single expression, which raw_mul would reject as a product.
    if (f.size() == 2) return {f[0].rational(), f[1]};
    return {f[0].rational(), raw_mul(std::vector<Expr>(f.begin() + 1, f.end()))};
  }
  return {rat_int(1), term};
}

// The inverse of expr_split_coefficient. The rest must carry no number of its own, since c is put
// in front of its factors and a product may hold only one.
Expr expr_scaled_term(Rational c, Expr rest) {
  if (c.sign() == 0) return expr_integer(0);
  if (rest.is_one()) return expr_rational(std::move(c));
  if (rat_is_one(c)) return rest;
  // A number is distributed over a sum: 2 times x + y becomes 2*x + 2*y. expr_mul follows the same
  // rule, so both routes give the same form.
  if (rest.is(ExprKind::Add)) {
    std::vector<Expr> terms;
    terms.reserve(rest.args().size());
    for (const Expr& t : rest.args()) terms.push_back(expr_mul({expr_rational(c), t}));
    return expr_add(std::move(terms));
  }
  std::vector<Expr> factors;
  factors.push_back(expr_rational(std::move(c)));
  if (rest.is(ExprKind::Mul)) {
    factors.insert(factors.end(), rest.args().begin(), rest.args().end());
  } else {
    factors.push_back(std::move(rest));
  }
  return raw_mul(std::move(factors));
}

// Flattens nested sums, settles undefined and infinite cases, then collects like terms by their
// non-numeric part. For 2*x + 3 + x - 3 the constant ends at 0 and x collects 2 + 1, which gives
// 3*x. One level of flattening suffices because a canonical sum contains no sums.
Expr expr_add(std::vector<Expr> terms) {
  std::vector<Expr> flat;
  flat.reserve(terms.size());
  for (Expr& t : terms) {
    if (t.is(ExprKind::Add)) {
      flat.insert(flat.end(), t.args().begin(), t.args().end());
    } else {
      flat.push_back(std::move(t));
    }
  }
  int infinities = 0;
  for (const Expr& t : flat) {
    // NaN wins over infinity wherever it stands in the list, and a single infinity absorbs the
    // finite terms.
    if (t.is(ExprKind::NaN)) return expr_nan();
    if (t.is(ExprKind::ComplexInfinity)) ++infinities;
  }
  if (infinities >= 2) return expr_nan();  // zoo + zoo is undefined
  if (infinities == 1) return expr_zoo();

  Rational constant;
  std::map<Expr, Rational, ExprLess> collected;
  for (const Expr& t : flat) {
    if (t.is(ExprKind::Rational)) {
      mpq_add(constant.get(), constant.get(), t.rational().get());
      continue;
    }
    auto [c, rest] = expr_split_coefficient(t);
    // A new entry starts at zero, so the first and later coefficients of the same rest are added
    // in the same way.
    auto [it, fresh] = collected.try_emplace(std::move(rest));
    mpq_add(it->second.get(), it->second.get(), c.get());
  }
  std::vector<Expr> out;
  if (constant.sign() != 0) out.push_back(expr_rational(std::move(constant)));
  for (auto& [rest, c] : collected) {
    // Cancelled terms vanish here, as in x - x; if nothing else is left the sum is 0.
    if (c.sign() == 0) continue;
    out.push_back(expr_scaled_term(std::move(c), rest));
  }
  if (out.empty()) return expr_integer(0);
  if (out.size() == 1) return std::move(out[0]);
  // The map is ordered by the rest without its coefficient. Scaling can change the kind, as x is a
  // Symbol but 2*x a Mul, so the finished terms must be sorted again before raw_add.
  std::stable_sort(out.begin(), out.end(), ExprLess{});
  return raw_add(std::move(out));
}

// Flattens nested products, multiplies the numbers into one coefficient and gathers the exponents
// of equal bases. For 2 * x * x**2 the coefficient is 2 and x gathers 1 and 2, which gives 2*x**3.
Expr expr_mul(std::vector<Expr> factors) {
  std::vector<Expr> flat;
  flat.reserve(factors.size());
  for (Expr& f : factors) {
    if (f.is(ExprKind::Mul)) {
      flat.insert(flat.end(), f.args().begin(), f.args().end());
    } else {
      flat.push_back(std::move(f));
    }
  }
  bool zero = false, infinity = false;
  for (const Expr& f : flat) {
    if (f.is(ExprKind::NaN)) return expr_nan();
    if (f.is_zero()) zero = true;
    if (f.is(ExprKind::ComplexInfinity)) infinity = true;
  }
  // Zero times infinity is undefined, so this has to be decided before the plain zero case below.
  if (infinity) return zero ? expr_nan() : expr_zoo();
  if (zero) return expr_integer(0);

  Rational coefficient = rat_int(1);
  std::map<Expr, std::vector<Expr>, ExprLess> bases;
  for (Expr& f : flat) {
    if (f.is(ExprKind::Rational)) {
      mpq_mul(coefficient.get(), coefficient.get(), f.rational().get());
    } else if (f.is_function(FuncKind::Exp)) {
      // exp(a) is filed as a power of e, so it merges with e itself and with other exponentials:
      // exp(x) * e sums the exponents x and 1.
      bases[expr_e()].push_back(f.argument());
    } else if (f.is(ExprKind::Pow)) {
      bases[f.base()].push_back(f.exponent());
    } else {
      bases[std::move(f)].push_back(expr_integer(1));
    }
  }
  std::vector<Expr> out;
  for (auto& [base, exponents] : bases) {
    Expr p = expr_pow(base, expr_add(std::move(exponents)));
    switch (p.kind()) {
      // A merged power can turn out to be a number: 2**(1/2) * 2**(1/2) has exponent 1 and yields
      // 2, which belongs in the coefficient.
      case ExprKind::Rational: mpq_mul(coefficient.get(), coefficient.get(), p.rational().get()); break;
      case ExprKind::Mul:
        // Factors of a raised product are not merged again with other factors of the same base.
        for (const Expr& g : p.args()) {
          if (g.is(ExprKind::Rational)) {
            mpq_mul(coefficient.get(), coefficient.get(), g.rational().get());
          } else {
            out.push_back(g);
          }
        }
        break;
      // The factors were finite, so an infinity can first appear here, out of a power.
      case ExprKind::ComplexInfinity: return p;
      default: out.push_back(std::move(p)); break;
    }
  }
  if (coefficient.sign() == 0) return expr_integer(0);
  std::stable_sort(out.begin(), out.end(), ExprLess{});
  const bool unit = rat_is_one(coefficient);
  if (out.empty()) return expr_rational(std::move(coefficient));
  if (out.size() == 1 && unit) return std::move(out[0]);
  // The coefficient is not 1 here, because that case has just returned. Distribution applies only
  // when the sum is the sole other factor: 2*(x + y) is expanded, while 2*x*(x + y) stays a
  // product.
  if (out.size() == 1 && out[0].is(ExprKind::Add)) {
    std::vector<Expr> terms;
    terms.reserve(out[0].args().size());
    for (const Expr& t : out[0].args()) terms.push_back(expr_mul({expr_rational(coefficient), t}));
    return expr_add(std::move(terms));
  }
  // Inserted after the sort, so the number stands first whatever the order of the kinds.
  if (!unit) out.insert(out.begin(), expr_rational(std::move(coefficient)));
  return raw_mul(std::move(out));
}

// The vector is filled by push_back because the elements of an initializer list are const and
// would be copied instead of moved.
Expr expr_mul2(Expr a, Expr b) {
  std::vector<Expr> f;
  f.reserve(2);
  f.push_back(std::move(a));
  f.push_back(std::move(b));
  return expr_mul(std::move(f));
}

// Division is a product with b**-1, so x/x meets in expr_mul as exponents 1 and -1, and a zero
// divisor is left to expr_pow.
Expr expr_div(Expr a, Expr b) { return expr_mul2(std::move(a), expr_pow(std::move(b), expr_integer(-1))); }

// Going through expr_mul spreads the sign over a sum: the negative of x + y is -1*x + -1*y.
Expr expr_neg(Expr a) { return expr_mul2(expr_integer(-1), std::move(a)); }

Expr expr_add_pair(Expr a, Expr b) {
  std::vector<Expr> t;
  t.reserve(2);
  t.push_back(std::move(a));
  t.push_back(std::move(b));
  return expr_add(std::move(t));
}

Expr expr_sub(Expr a, Expr b) { return expr_add_pair(std::move(a), expr_neg(std::move(b))); }

}  // namespace qv
