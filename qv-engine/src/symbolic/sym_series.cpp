// Truncated power series of expressions and the derivatives at a point.

#include <cmath>
#include <limits>

#include "qv/symbolic/sym_series.hpp"

namespace qv {

namespace {

// Jets are N+1 doubles and their operations O(N^2): a bound keeps a huge
// order from exhausting memory or time.
constexpr uint64_t JET_MAX_ORDER = 10000;
// The mixed-partial path grows as 5^k directions and S^2 normal equations.
constexpr std::size_t MIXED_MAX_VARIABLES = 8;
// Limits S, the number of ways to spread the total order over the variables. Three variables reach
// a total order of 43 (990 ways; 44 would give 1035), eight variables only 5 (792 ways).
constexpr std::size_t MIXED_MAX_INDICES = 1000;

using JetResult = Result<Jet, EvalReason>;

double nan_value() { return std::numeric_limits<double>::quiet_NaN(); }

// Declared ahead because power_series and function_series call it for their operands while it
// calls them for its nodes.
JetResult series(const Expr& e, const JetLookup& lookup, uint64_t n);

// Multiplies count times, so the cost grows linearly with the exponent; power_series bounds it
// beforehand. A count of 0 gives the constant 1 even when u starts with 0.
Jet jet_power(const Jet& u, uint64_t count, uint64_t n) {
  Jet acc = jet_constant(n, 1.0);
  for (uint64_t k = 0; k < count; ++k) acc = jet_mul(acc, u);
  return acc;
}

// exp of a jet: w0 = exp(p0), w_i = (sum k p_k w_(i-k)) / i.
Jet jet_exp(const Jet& p) {
  Jet w(p.size());
  w[0] = std::exp(p[0]);
  for (std::size_t i = 1; i < p.size(); ++i) {
    // Comes from w' = p' w, compared term by term. For p = {0, 1, 0}: w0 = 1, w1 = 1, w2 = (1*1*1
    // + 2*0*1) / 2 = 0.5. Since k starts at 1, the sum reads only finished entries of w.
    double sum = 0;
    for (std::size_t k = 1; k <= i; ++k) sum += static_cast<double>(k) * p[k] * w[i - k];
    w[i] = sum / static_cast<double>(i);
  }
  return w;
}

// Three ways by exponent: repeated multiplication for an integer, the real power recurrence for
// another rational, and exp(x log b) for the rest. Integers are kept apart because multiplication
// also works for a zero or negative base, which the other two refuse.
JetResult power_series(const Expr& e, const JetLookup& lookup, uint64_t n) {
  QV_TRY(u, series(e.base(), lookup, n));
  const Expr& x = e.exponent();
  if (x.is(ExprKind::Rational)) {
    const Rational& r = x.rational();
    if (r.is_integer()) {
      const BigInt k = r.numerator();
      const bool negative = k.sign() < 0;
      BigInt magnitude;
      mpz_abs(magnitude.get(), k.get());
      if (mpz_cmp_ui(magnitude.get(), JET_POWER_MAX_EXPONENT) > 0) return EvalReason::Overflow;
      // A negative exponent is computed as the power of its magnitude and then inverted, so a zero
      // base shows up as a division by zero at the reciprocal.
      Jet product = jet_power(u, mpz_get_ui(magnitude.get()), n);
      if (!negative) return product;
      auto w = jet_reciprocal(product);
      if (!w) return EvalReason::DivisionByZero;
      return std::move(*w);
    }
    // A negative base has no real value here for any fractional exponent, the cube root included.
    if (u[0] < 0) return EvalReason::NotReal;
    auto w = jet_pow_real(u, r.to_double());
    if (!w) return EvalReason::DivisionByZero;
    return std::move(*w);
  }
  // Building the logarithm as an expression lets function_series do the domain checks: a zero base
  // fails as a division by zero, a negative one as not real.
  QV_TRY(log_jet, series(expr_func(FuncKind::Log, e.base()), lookup, n));
  QV_TRY(exponent_jet, series(x, lookup, n));
  return jet_exp(jet_mul(exponent_jet, log_jet));
}

// Expands the argument first and then applies the outer function to its jet, so failures inside
// the argument win over those of the function.
JetResult function_series(const Expr& e, const JetLookup& lookup, uint64_t n) {
  QV_TRY(u, series(e.argument(), lookup, n));
  const double u0 = u[0];
  switch (e.func()) {
    case FuncKind::Sin:
      return jet_sin_cos(u, false).first;
    case FuncKind::Cos:
      return jet_sin_cos(u, false).second;
    case FuncKind::Sinh:
      return jet_sin_cos(u, true).first;
    case FuncKind::Cosh:
      return jet_sin_cos(u, true).second;
    case FuncKind::Tan:
    case FuncKind::Tanh: {
      // The hyperbolic flag selects sinh and cosh, so tan and tanh share the quotient s / c.
      auto [s, c] = jet_sin_cos(u, e.func() == FuncKind::Tanh);
      auto r = jet_reciprocal(c);
      if (!r) return EvalReason::DivisionByZero;
      return jet_mul(s, *r);
    }
    case FuncKind::Sec: {
      auto r = jet_reciprocal(jet_sin_cos(u, false).second);
      if (!r) return EvalReason::DivisionByZero;
      return std::move(*r);
    }
    case FuncKind::Csc: {
      auto r = jet_reciprocal(jet_sin_cos(u, false).first);
      if (!r) return EvalReason::DivisionByZero;
      return std::move(*r);
    }
    case FuncKind::Cot: {
      auto [s, c] = jet_sin_cos(u, false);
      auto r = jet_reciprocal(s);
      if (!r) return EvalReason::DivisionByZero;
      return jet_mul(c, *r);
    }
    case FuncKind::Exp:
      return jet_exp(u);
    case FuncKind::Log: {
      if (u0 == 0) return EvalReason::DivisionByZero;
      if (u0 < 0) return EvalReason::NotReal;
      // The reciprocal is dereferenced without a test because it is missing only for u0 == 0,
      // which was refused above. The integral follows from (log u)' = u' / u.
      return jet_chain_integral(u, *jet_reciprocal(u), std::log(u0));
    }
    case FuncKind::Asin:
    case FuncKind::Acos: {
      // At 1 and -1 the slope is infinite and beyond them there is no real value; both cases are
      // reported as not real.
      if (std::fabs(u0) >= 1) return EvalReason::NotReal;
      Jet one_minus = jet_constant(n, 1.0);
      const Jet square = jet_mul(u, u);
      for (std::size_t k = 0; k < one_minus.size(); ++k) one_minus[k] -= square[k];
      // v is (1 - u^2)^(-1/2), the derivative of asin at u, which the chain integral then
      // multiplies by u'.
      auto v = jet_pow_real(one_minus, -0.5);
      if (!v) return EvalReason::DivisionByZero;
      Jet w = jet_chain_integral(u, *v, std::asin(u0));
      if (e.func() == FuncKind::Asin) return w;
      // acos and asin differ by a sign and a constant, so the coefficients are negated and only
      // the constant term is set anew.
      w = jet_neg(w);
      w[0] = std::acos(u0);
      return w;
    }
    case FuncKind::Atan: {
      Jet one_plus = jet_constant(n, 1.0);
      const Jet square = jet_mul(u, u);
      for (std::size_t k = 0; k < one_plus.size(); ++k) one_plus[k] += square[k];
      auto r = jet_reciprocal(one_plus);
      if (!r) return EvalReason::DivisionByZero;
      return jet_chain_integral(u, *r, std::atan(u0));
    }
    case FuncKind::Abs: {
      // At 0 the absolute value has a corner and no series; elsewhere it equals u or -u near the
      // point.
      if (u0 == 0) return EvalReason::NoValue;
      // NaN is singled out because the comparison with 0 is false for it and would choose -1; this
      // way every coefficient becomes NaN.
      const double sign = std::isnan(u0) ? nan_value() : u0 > 0 ? 1.0 : -1.0;
      return jet_scale(u, sign);
    }
  }
  return EvalReason::NoValue;
}

// Entry k of the result is the coefficient of t^k, that is the k-th derivative divided by k!, for
// k from 0 to n. The first failing part ends the whole expansion with its reason.
JetResult series(const Expr& e, const JetLookup& lookup, uint64_t n) {
  switch (e.kind()) {
    case ExprKind::Rational:
      return jet_constant(n, e.rational().to_double());
    case ExprKind::Pi:
      return jet_constant(n, 3.141592653589793);
    case ExprKind::E:
      return jet_constant(n, 2.718281828459045);
    case ExprKind::Symbol: {
      auto pair = lookup(e.name());
      if (!pair) return EvalReason::NoValue;
      // A symbol stands for value + slope * t. The slope has no place in a jet of order 0, hence
      // the test before w[1].
      Jet w = jet_constant(n, pair->first);
      if (n >= 1) w[1] = pair->second;
      return w;
    }
    case ExprKind::Add: {
      Jet sum = jet_zeros(n + 1);
      for (const Expr& t : e.args()) {
        QV_TRY(term, series(t, lookup, n));
        for (std::size_t k = 0; k < sum.size(); ++k) sum[k] += term[k];
      }
      return sum;
    }
    case ExprKind::Mul: {
      // Starts from 1, as the sum above starts from 0, so a product without factors would still be
      // well defined.
      Jet product = jet_constant(n, 1.0);
      for (const Expr& f : e.args()) {
        QV_TRY(factor, series(f, lookup, n));
        product = jet_mul(product, factor);
      }
      return product;
    }
    case ExprKind::Pow:
      return power_series(e, lookup, n);
    case ExprKind::Function:
      return function_series(e, lookup, n);
    case ExprKind::ComplexInfinity:
    case ExprKind::NaN:
      return EvalReason::NoValue;
  }
  return EvalReason::NoValue;
}

// Gives 1 for 0 and 1. Above 170 the result exceeds the range of double and becomes infinity.
double factorial(uint64_t v) {
  double f = 1;
  for (uint64_t k = 2; k <= v; ++k) f *= static_cast<double>(k);
  return f;
}

// s^a by repeated squaring.
double power_by_squaring(double s, uint64_t a) {
  // With a = 0 the result is 1 even for s = 0, which mixed_partial needs for variables that do not
  // occur in a term. For s = -2, a = 3: result -2, base 4, then result -8; the last squaring is
  // skipped.
  double result = 1, base = s;
  while (a > 0) {
    if (a & 1) result *= base;
    a >>= 1;
    if (a > 0) base *= base;
  }
  return result;
}

// Appends each way to split total into k ordered parts, smallest first part first: k = 2, total =
// 2 gives (0,2), (1,1), (2,0). k must be at least 1. prefix is shared by all levels, so every push
// is undone before returning.
void compositions(std::size_t k, uint64_t total, std::vector<uint64_t>& prefix,
                  std::vector<std::vector<uint64_t>>& out) {
  if (k == 1) {
    prefix.push_back(total);
    out.push_back(prefix);
    prefix.pop_back();
    return;
  }
  for (uint64_t first = 0; first <= total; ++first) {
    prefix.push_back(first);
    compositions(k - 1, total - first, prefix, out);
    prefix.pop_back();
  }
}

// The number of compositions, or more than `cap` when it exceeds it.
std::size_t compositions_count(std::size_t k, uint64_t total, std::size_t cap) {
  // C(total + k - 1, k - 1), stopping early once above the cap
  double count = 1;
  for (std::size_t i = 1; i < k; ++i) {
    // After step i the value is C(total + i, i), which does not shrink from step to step, so
    // leaving early is right. For k = 3, total = 2 it runs 1, 3, 6. The final rounding removes
    // errors of the division.
    count = count * static_cast<double>(total + i) / static_cast<double>(i);
    if (count > static_cast<double>(cap)) return cap + 1;
  }
  return static_cast<std::size_t>(std::llround(count));
}

// Finds a mixed derivative from plain directional ones. The derivative of order total along s is
// the sum over all splits a of total!/(a1!...ak!) * s1^a1...sk^ak times the partial derivative
// with orders a. Directions from a small grid give equations for these partials, a least-squares
// fit solves for them together, and the wanted one is returned.
Result<double, PyError> mixed_partial(const Expr& e, const std::vector<std::string>& names,
                                      const std::vector<double>& values, const std::vector<uint64_t>& orders,
                                      const std::vector<std::size_t>& positions, uint64_t total) {
  const std::size_t k = positions.size();
  // The number of variables is tested first, and both tests run before the index list and the
  // matrix are allocated.
  if (k > MIXED_MAX_VARIABLES || compositions_count(k, total, MIXED_MAX_INDICES) > MIXED_MAX_INDICES) {
    return PyError::value("the derivative order is too large");
  }
  const std::vector<std::vector<uint64_t>> indices = enumerate_compositions(k, total);
  const std::size_t size = indices.size();
  std::vector<uint64_t> wanted;
  for (std::size_t p : positions) wanted.push_back(orders[p]);
  // The wanted orders add up to total, so they occur in the list and the search stops at a valid
  // index.
  std::size_t target = 0;
  while (target < size && indices[target] != wanted) ++target;

  std::vector<std::vector<double>> a(size, std::vector<double>(size, 0.0));
  std::vector<double> b(size, 0.0);
  uint64_t grid = 1;
  for (std::size_t m = 0; m < k; ++m) grid *= 5;
  const double v_factorial = factorial(total);
  std::vector<double> weights(size);
  std::vector<int> s(k);
  for (uint64_t i = 0; i < grid; ++i) {
    uint64_t rest = i;
    for (std::size_t m = 0; m < k; ++m) {
      // Reads i as a number in base 5 and shifts its digits to -2..2. With k = 2, i = 13 has the
      // digits 3 and 2, which gives s = (1, 0).
      s[m] = static_cast<int>(rest % 5) - 2;
      rest /= 5;
    }
    // Opposite directions give the same derivative up to the factor (-1)^total, so only one of
    // each pair is used; directions with s[0] = 0 are left out as well. For k = 2 this keeps 10 of
    // 25.
    if (s[0] <= 0) continue;
    std::vector<double> direction(names.size(), 0.0);
    // Variables that are not differentiated keep direction 0 and so stay fixed at their values.
    for (std::size_t m = 0; m < k; ++m) direction[positions[m]] = s[m];
    QV_TRY(d, directional_derivative(e, names, values, direction, total));
    for (std::size_t r = 0; r < size; ++r) {
      double w = v_factorial;
      for (std::size_t m = 0; m < k; ++m) {
        // With total = 2, orders (1,1) and s = (1,2): w = 2 * 1/1 * 2/1 = 4, the factor of the
        // mixed term in fxx + 4 fxy + 4 fyy.
        w = w * power_by_squaring(s[m], indices[r][m]) / factorial(indices[r][m]);
      }
      weights[r] = w;
    }
    for (std::size_t r = 0; r < size; ++r) {
      // Adds this direction to the normal equations, so the matrix keeps the size S by S however
      // many directions there are, and no list of equations is stored.
      for (std::size_t c = 0; c < size; ++c) a[r][c] += weights[r] * weights[c];
      b[r] += d * weights[r];
    }
  }

  // Gaussian elimination with partial pivoting; a later row wins a tie.
  for (std::size_t m = 0; m < size; ++m) {
    std::size_t pivot = m;
    for (std::size_t r = m; r < size; ++r) {
      if (std::fabs(a[r][m]) >= std::fabs(a[pivot][m])) pivot = r;
    }
    std::swap(a[m], a[pivot]);
    std::swap(b[m], b[pivot]);
    for (std::size_t r = m + 1; r < size; ++r) {
      const double q = a[r][m] / a[m][m];
      // Starts at column m because the entries to its left are already eliminated. q was read
      // before the loop overwrites a[r][m].
      for (std::size_t j = m; j < size; ++j) a[r][j] -= q * a[m][j];
      b[r] -= q * b[m];
    }
  }
  std::vector<double> x(size, 0.0);
  // Solves from the last row up, since row i needs the later unknowns; testing before the
  // decrement lets the unsigned index reach 0 without wrapping.
  for (std::size_t i = size; i-- > 0;) {
    double sum = 0;
    for (std::size_t j = i + 1; j < size; ++j) sum += a[i][j] * x[j];
    x[i] = (b[i] - sum) / a[i][i];
  }
  return x[target];
}

}  // namespace

// Takes an order and makes order + 1 entries, whereas jet_zeros takes the number of entries
// itself.
Jet jet_constant(uint64_t order, double v) {
  Jet w(order + 1, 0.0);
  w[0] = v;
  return w;
}

Jet jet_zeros(std::size_t n) { return Jet(n, 0.0); }

// Multiplies the polynomials and drops terms beyond the length of a; b must be at least as long.
// {1,1,0} times itself gives {1,2,1}.
Jet jet_mul(const Jet& a, const Jet& b) {
  Jet w(a.size(), 0.0);
  for (std::size_t k = 0; k < w.size(); ++k) {
    double sum = 0;
    for (std::size_t i = 0; i <= k; ++i) sum += a[i] * b[k - i];
    w[k] = sum;
  }
  return w;
}

// Solves u * w = 1 term by term, each entry from the ones before it: {1,1,0} gives {1,-1,1}.
// Dividing by u[0] is why a zero there has no result.
std::optional<Jet> jet_reciprocal(const Jet& u) {
  if (u[0] == 0) return std::nullopt;
  Jet w(u.size());
  w[0] = 1 / u[0];
  for (std::size_t i = 1; i < u.size(); ++i) {
    double sum = 0;
    for (std::size_t k = 1; k <= i; ++k) sum += u[k] * w[i - k];
    w[i] = -sum / u[0];
  }
  return w;
}

std::optional<Jet> jet_pow_real(const Jet& u, double a) {
  if (u[0] == 0) return std::nullopt;
  Jet w(u.size());
  w[0] = std::pow(u[0], a);
  for (std::size_t i = 1; i < u.size(); ++i) {
    double sum = 0;
    for (std::size_t k = 1; k <= i; ++k) {
      sum += (static_cast<double>(k) * a - static_cast<double>(i - k)) * u[k] * w[i - k];
    }
    w[i] = sum / (static_cast<double>(i) * u[0]);
  }
  return w;
}

// Integrates w' = v u', where v is the jet of the outer function's derivative at u; w0 supplies
// the constant that the derivative loses. For log(1 + t): u = {1,1,0}, v = {1,-1,1}, w0 = 0 give w
// = {0, 1, -0.5}.
Jet jet_chain_integral(const Jet& u, const Jet& v, double w0) {
  Jet w(u.size());
  w[0] = w0;
  for (std::size_t i = 1; i < u.size(); ++i) {
    double sum = 0;
    for (std::size_t k = 1; k <= i; ++k) sum += static_cast<double>(k) * u[k] * v[i - k];
    w[i] = sum / static_cast<double>(i);
  }
  return w;
}

// Both series must grow together: s' = c u' and c' = -s u', or +s u' in the hyperbolic case, so
// entry i of one needs the earlier entries of the other.
std::pair<Jet, Jet> jet_sin_cos(const Jet& u, bool hyperbolic) {
  Jet s(u.size()), c(u.size());
  s[0] = hyperbolic ? std::sinh(u[0]) : std::sin(u[0]);
  c[0] = hyperbolic ? std::cosh(u[0]) : std::cos(u[0]);
  for (std::size_t i = 1; i < u.size(); ++i) {
    double ss = 0, cs = 0;
    for (std::size_t k = 1; k <= i; ++k) {
      ss += static_cast<double>(k) * u[k] * c[i - k];
      cs += static_cast<double>(k) * u[k] * s[i - k];
    }
    s[i] = ss / static_cast<double>(i);
    c[i] = (hyperbolic ? cs : -cs) / static_cast<double>(i);
  }
  return {std::move(s), std::move(c)};
}

Jet jet_neg(const Jet& u) {
  Jet w(u);
  for (double& x : w) x = -x;
  return w;
}

Jet jet_scale(const Jet& u, double x) {
  Jet w(u);
  for (double& v : w) v *= x;
  return w;
}

Result<Jet, EvalReason> sym_power_series(const Expr& e, const JetLookup& lookup, uint64_t order) {
  // The bound is checked once at this entry, before any jet is allocated; series() itself does not
  // test n.
  if (order > JET_MAX_ORDER) return EvalReason::Overflow;
  return series(e, lookup, order);
}

// Only the first parameter gets a value, with slope 1 so that the jet expands in it. Any other
// name has no value and makes the expansion fail.
JetLookup lookup_jet_seed(std::vector<std::string> parameters, double x) {
  return [parameters = std::move(parameters), x](std::string_view name) -> std::optional<std::pair<double, double>> {
    if (!parameters.empty() && parameters[0] == name) return std::pair{x, 1.0};
    return std::nullopt;
  };
}

// Binds values with slope 0, so symbols act as constants; sym_eval_at uses it for order 0, where
// no slope is needed.
JetLookup lookup_point_binding(std::vector<std::string> names, std::vector<double> values) {
  return [names = std::move(names), values = std::move(values)](
             std::string_view name) -> std::optional<std::pair<double, double>> {
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
      if (names[i] == name) return std::pair{values[i], 0.0};
    }
    return std::nullopt;
  };
}

// Moves the point along a direction: each name stands for value + direction * t. The shortest of
// the three lists sets the limit, and the first match wins for a repeated name.
JetLookup lookup_value_binding(std::vector<std::string> names, std::vector<double> values,
                               std::vector<double> direction) {
  return [names = std::move(names), values = std::move(values), direction = std::move(direction)](
             std::string_view name) -> std::optional<std::pair<double, double>> {
    for (std::size_t i = 0; i < names.size() && i < values.size() && i < direction.size(); ++i) {
      if (names[i] == name) return std::pair{values[i], direction[i]};
    }
    return std::nullopt;
  };
}

// Passes the reason on as its number, so eval_failure_error has to use the same numbering as
// EvalReason.
PyError eval_reason_error(EvalReason reason) { return eval_failure_error(static_cast<uint8_t>(reason)); }

Result<double, PyError> directional_derivative(const Expr& e, const std::vector<std::string>& names,
                                               const std::vector<double>& values,
                                               const std::vector<double>& direction, uint64_t order) {
  auto jet = sym_power_series(e, lookup_value_binding(names, values, direction), order);
  if (!jet.ok()) return eval_reason_error(jet.error());
  const double c = (*jet)[order];
  if (order <= 1) return c;
  // The jet holds the derivative divided by order!, so this restores it. For x^3 at 2 with order
  // 2, the coefficient of t^2 in (2 + t)^3 is 6, and 6 * 2! = 12.
  return c * factorial(order);
}

std::vector<std::vector<uint64_t>> enumerate_compositions(std::size_t k, uint64_t total) {
  std::vector<std::vector<uint64_t>> out;
  // No parts can only add up to 0, so there is one empty split or none. The case is settled here
  // because compositions() would wrap k - 1 for k = 0.
  if (k == 0) {
    if (total == 0) out.emplace_back();
    return out;
  }
  std::vector<uint64_t> prefix;
  compositions(k, total, prefix, out);
  return out;
}

// Chooses the cheapest way by how many variables have a nonzero order: none gives the plain value,
// one needs a single expansion along its axis, and two or more go through the fit in
// mixed_partial.
Result<double, PyError> sym_eval_at(const Expr& e, const std::vector<std::string>& names,
                                    const std::vector<double>& values, const std::vector<uint64_t>& orders) {
  uint64_t total = 0;
  std::vector<std::size_t> positions;
  // Lengths are the caller's to match; an order beyond the names is ignored.
  for (std::size_t i = 0; i < orders.size() && i < names.size(); ++i) {
    // Zero orders are left out of positions, so orders such as {0, 2, 0} count as a derivative in
    // one variable.
    if (orders[i] == 0) continue;
    positions.push_back(i);
    // a sum past the jet bound fails as an overflow either way
    total = orders[i] > JET_MAX_ORDER || total > JET_MAX_ORDER ? JET_MAX_ORDER + 1 : total + orders[i];
  }
  if (positions.empty()) {
    auto jet = sym_power_series(e, lookup_point_binding(names, values), 0);
    if (!jet.ok()) return eval_reason_error(jet.error());
    return (*jet)[0];
  }
  // Reports the overflow before any direction is built; the sum was held at one above the bound,
  // so it could not wrap.
  if (total > JET_MAX_ORDER) return eval_reason_error(EvalReason::Overflow);
  if (positions.size() == 1) {
    std::vector<double> direction(names.size(), 0.0);
    // Along a unit direction the other variables stand still, so the directional derivative is the
    // pure partial derivative.
    direction[positions[0]] = 1.0;
    return directional_derivative(e, names, values, direction, total);
  }
  return mixed_partial(e, names, values, orders, positions, total);
}

}  // namespace qv
