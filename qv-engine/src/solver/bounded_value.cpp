/*
 * Evaluates a formula tree from the leaves up, carrying beside each value a first-order bound on
 * its error, and answers from that how far the value's size and sign can be relied on. eval_real
 * does the walk and hands products, powers and functions to their helpers. value_is_certain
 * compares bound and value; magnitude_known and sign_of start from the value where they can and
 * otherwise work through the tree's structure with log10_magnitude, which still answers where a
 * double overflows.
 */
#include "solver/bounded_value.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace qv {

namespace {

constexpr double EPS = 2.220446049250313e-16;      // one rounding of an input or operation
constexpr double TWO_EPS = 4.440892098500626e-16;  // one rounding of a function
constexpr double TINY = 2.2250738585072014e-308;   // floors derivative denominators
// Used in the square-root cap for Lambert W, which near its branch point at -1/e moves by about
// sqrt(2e d) when its argument moves by d.
constexpr double TWO_E = 5.43656365691809;
constexpr double LN10 = 2.302585092994046;
constexpr double INF = std::numeric_limits<double>::infinity();

double modulus(double re, double im) { return std::hypot(re, im); }

// The smaller of a and b, a unless b is smaller (a NaN a stays).
double smaller(double a, double b) { return b < a ? b : a; }
// A NaN b loses the comparison and leaves a; a NaN a stays.
double larger(double a, double b) { return b > a ? b : a; }

// A derivative bound capped by a square-root term near a branch point; a NaN
// cap leaves the derivative bound.
double capped(double scaled, double root) { return std::isnan(root) ? scaled : smaller(scaled, root); }

// Relative errors of the non-zero factors add up: 2 ± 0.1 times 3 ± 0.3 gives 6 with 0.05 + 0.1 =
// 0.15 of it, so about 0.9. Zero factors have no relative error and are charged in a loop of their
// own.
Result<BoundedValue, std::string> eval_product(const ExprTree& tree, const SymbolEnv& env) {
  // Factors are kept on the stack for the usual short products.
  std::array<BoundedValue, 8> small;
  std::vector<BoundedValue> large;
  const std::size_t n = tree.children.size();
  if (n > small.size()) large.resize(n);
  // Points into the array or the vector, so neither may be resized from here on.
  BoundedValue* factors = n > small.size() ? large.data() : small.data();
  for (std::size_t i = 0; i < n; ++i) {
    auto v = eval_real(tree.children[i], env);
    if (!v.ok()) return v;
    factors[i] = v.value();
  }
  double re = 1.0, im = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const double c = factors[i].re, d = factors[i].im;
    // Real factors are multiplied apart from the complex rule: once re has overflowed to infinity,
    // that rule would compute infinity times 0 and turn the result into NaN.
    if (im == 0.0 && d == 0.0) {
      re = re * c;
      im = 0.0;
    } else {
      const double a = re, b = im;
      re = a * c - b * d;
      im = b * c + a * d;
    }
  }
  if (n == 0) return BoundedValue{1.0, 0.0, EPS};
  const double p = modulus(re, im);
  double relative = EPS;
  for (std::size_t i = 0; i < n; ++i) {
    const double m = modulus(factors[i].re, factors[i].im);
    // Dividing by a zero modulus would make the whole bound infinite or NaN.
    if (m > 0.0) relative = relative + factors[i].err / m;
  }
  double err = p * relative;
  for (std::size_t i = 0; i < n; ++i) {
    if (modulus(factors[i].re, factors[i].im) > 0.0) continue;
    // A zero factor: its error times the size of everything else.
    double others = 1.0;
    for (std::size_t j = 0; j < n; ++j) {
      if (j != i) others = others * modulus(factors[j].re, factors[j].im);
    }
    // For 0 ± 0.1 times 5 the product is 0 and this adds 0.1 * 5 = 0.5.
    err = err + factors[i].err * others;
  }
  return BoundedValue{re, im, err};
}

// First-order rule for b^w: the size of the result times (error of w times |ln b|, plus error of b
// times |w| / |b|). For 10 ± 0.1 squared that is 100 * 0.1 * 2 / 10 = 2, besides the rounding.
Result<BoundedValue, std::string> eval_power(const ExprTree& tree, const SymbolEnv& env) {
  auto base = eval_real(tree.children[0], env);
  if (!base.ok()) return base;
  auto exponent = eval_real(tree.children[1], env);
  if (!exponent.ok()) return exponent;
  const BoundedValue b = base.value(), w = exponent.value();
  const ComplexPair r = complex_pow({b.re, b.im}, {w.re, w.im});
  const double b_size = modulus(b.re, b.im);
  // A negative power of a base that may be zero has no bound.
  if (w.re < 0.0 && b_size <= b.err) return BoundedValue{r.re, r.im, INF};
  const double r_size = modulus(r.re, r.im);
  double err = r_size * EPS;
  if (b_size > 0.0) {
    err = err + r_size * (w.err * std::fabs(std::log(b_size)) + b.err * modulus(w.re, w.im) / b_size);
  } else if (b.err > 0.0) {
    // A base computed as 0 may really be as large as its error, and the power as large as that
    // error raised to the exponent: 0 ± 0.01 squared gives 0.0001.
    err = err + std::pow(b.err, larger(w.re, 0.0));
  }
  return BoundedValue{r.re, r.im, err};
}

// The value comes from eval_complex on the whole node; the bound is the argument's error times the
// size of the function's slope there. The argument is evaluated first, so its failure is the one
// returned.
Result<BoundedValue, std::string> eval_function(const ExprTree& tree, const SymbolEnv& env) {
  if (tree.children.empty()) return std::string("bad function arguments");
  auto argument = eval_real(tree.children.front(), env);
  if (!argument.ok()) return argument;
  auto value = eval_complex(tree, env);
  if (!value.ok()) return std::move(value).error();
  const double x = argument.value().re;
  const double d = argument.value().err;
  const ComplexPair r = value.value();
  const double r_size = modulus(r.re, r.im);
  // Stands for a slope of at most 1, which holds for the sine, cosine, absolute value and tanh of
  // a real argument; the other cases replace it.
  double scaled = d;
  switch (tree.function) {
    case ExprFunction::Tan: scaled = d * (r_size * r_size + 1.0); break;
    case ExprFunction::Asin:
    case ExprFunction::Acos: {
      // The slope 1 / sqrt(1 - x^2) is infinite at x = 1 and x = -1, and TINY keeps the division
      // finite there. The cap then takes over: acos moves by about sqrt(2d) next to 1, so d =
      // 0.00005 gives 0.01.
      const double p = 1.0 / larger(std::sqrt(std::fabs(1.0 - x * x)), TINY);
      scaled = capped(d * p, std::sqrt(2.0 * d));
      break;
    }
    case ExprFunction::Atan: scaled = d / (x * x + 1.0); break;
    case ExprFunction::Exp: scaled = d * r_size; break;
    case ExprFunction::Expm1: scaled = d * larger(r_size + 1.0, std::exp(x)); break;
    // Uses the full modulus because the argument may have an imaginary part.
    case ExprFunction::Log: scaled = d / modulus(x, argument.value().im); break;
    case ExprFunction::Log1p: scaled = d / larger(std::fabs(x + 1.0), TINY); break;
    case ExprFunction::Sinh:
    // cosh is the slope of sinh and is at least as large as |sinh|, the slope of cosh, so it
    // bounds both.
    case ExprFunction::Cosh: scaled = d * std::cosh(x); break;
    case ExprFunction::LambertW:
    case ExprFunction::LambertWm1: {
      const double w = r.re;
      // The slope of W is 1 / ((w + 1) e^w), infinite at the branch point w = -1; the cap covers
      // that case.
      const double p = 1.0 / larger(std::fabs((w + 1.0) * std::exp(w)), TINY);
      scaled = capped(d * p, std::sqrt(TWO_E * d));
      break;
    }
    case ExprFunction::Sin:
    case ExprFunction::Cos:
    case ExprFunction::Abs:
    case ExprFunction::Tanh: break;
  }
  return BoundedValue{r.re, r.im, scaled + r_size * TWO_EPS};
}

// The exponent's value and error bound when it is real with a finite value.
struct RealBound {
  double value;
  double err;
};

// Checks the value but not its bound, which may still be infinite or NaN; both callers test that
// themselves.
std::optional<RealBound> real_bound(const ExprTree& tree, const SymbolEnv& env) {
  auto v = eval_real(tree, env);
  if (!v.ok() || v.value().im != 0.0 || !std::isfinite(v.value().re)) return std::nullopt;
  return RealBound{v.value().re, v.value().err};
}

// The sign of a finite, non-zero real value.
std::optional<double> real_sign(const ExprTree& tree, const SymbolEnv& env) {
  auto v = eval_complex(tree, env);
  if (!v.ok() || v.value().im != 0.0 || !std::isfinite(v.value().re) || v.value().re == 0.0) return std::nullopt;
  return v.value().re > 0.0 ? 1.0 : -1.0;
}

}  // namespace

Result<BoundedValue, std::string> eval_real(const ExprTree& tree, const SymbolEnv& env) {
  switch (tree.kind) {
    // A leaf is charged one rounding of its own size, so an exact 0 has a bound of exactly 0,
    // which value_is_certain relies on.
    case ExprTree::Kind::Number: return BoundedValue{tree.x, 0.0, std::fabs(tree.x) * EPS};
    case ExprTree::Kind::Rational: {
      const double v = tree.x / tree.y;
      return BoundedValue{v, 0.0, std::fabs(v) * EPS};
    }
    case ExprTree::Kind::Complex: return BoundedValue{tree.x, tree.y, modulus(tree.x, tree.y) * EPS};
    case ExprTree::Kind::Symbol: {
      auto found = env.find(std::string_view(tree.name));
      if (found == env.end()) return "no value for " + tree.name;
      return BoundedValue{found->second, 0.0, std::fabs(found->second) * EPS};
    }
    case ExprTree::Kind::Sum: {
      // sizes adds up the moduli, not the result, so cancellation shows in the bound: 1e16 + 1 -
      // 1e16 computes to 0, while the bound comes to about 8.9.
      double re = 0.0, im = 0.0, errors = 0.0, sizes = 0.0;
      for (const ExprTree& term : tree.children) {
        auto v = eval_real(term, env);
        if (!v.ok()) return v;
        re = re + v.value().re;
        im = im + v.value().im;
        errors = errors + v.value().err;
        sizes = sizes + modulus(v.value().re, v.value().im);
      }
      return BoundedValue{re, im, errors + EPS * sizes};
    }
    case ExprTree::Kind::Product: return eval_product(tree, env);
    case ExprTree::Kind::Power: return eval_power(tree, env);
    case ExprTree::Kind::Function: return eval_function(tree, env);
  }
  return std::string("unknown expression node");
}

bool value_is_certain(const ExprTree& tree, const SymbolEnv& env) {
  auto v = eval_real(tree, env);
  if (!v.ok()) return false;
  const BoundedValue b = v.value();
  // An overflowed value or a boundless error can vouch for nothing here; the structural checks
  // take over for such values.
  if (!std::isfinite(b.re) || !std::isfinite(b.im) || !std::isfinite(b.err)) return false;
  const double m = modulus(b.re, b.im);
  if (m == 0.0) return b.err == 0.0;
  // Within half the modulus the true value cannot reach 0, so its sign is settled too: 2 ± 0.9
  // passes and 2 ± 1.1 does not.
  return b.err <= 0.5 * m;
}

bool magnitude_known(const ExprTree& tree, const SymbolEnv& env) {
  switch (tree.kind) {
    case ExprTree::Kind::Sum: {
      if (value_is_certain(tree, env)) return true;
      // Otherwise one term must dominate, and every term's size be known.
      if (!log10_magnitude(tree, env)) return false;
      for (const ExprTree& term : tree.children) {
        if (!magnitude_known(term, env)) return false;
      }
      return true;
    }
    // Sizes multiply, so the product's exponent is settled once that of each factor is.
    case ExprTree::Kind::Product:
      for (const ExprTree& factor : tree.children) {
        if (!magnitude_known(factor, env)) return false;
      }
      return true;
    case ExprTree::Kind::Power: {
      auto exponent = real_bound(tree.children[1], env);
      if (!exponent || !std::isfinite(exponent->err)) return false;
      if (!magnitude_known(tree.children[0], env)) return false;
      // The error in the power's decimal exponent is the exponent's error times this. For 10 to
      // the power 400 ± 0.3, l is 1 and 0.3 stays within 0.5, so the size is known although 1e400
      // overflows a double.
      const double l = log10_magnitude(tree.children[0], env).value_or(0.0);
      // The power's decimal exponent is fixed to half a decade, or to 1e-9
      // of itself when it is very large.
      return larger(std::fabs(exponent->value * l) * 1e-9, 0.5) >= exponent->err * std::fabs(l);
    }
    case ExprTree::Kind::Function:
      if (tree.function == ExprFunction::Exp && !tree.children.empty()) {
        auto argument = real_bound(tree.children.front(), env);
        if (!argument || !std::isfinite(argument->err)) return false;
        // Dividing by ln 10 turns natural units into decades: exp(1000 ± 1) is uncertain by 0.43
        // decades and passes, exp(1000 ± 2) by 0.87 and fails.
        return larger(std::fabs(argument->value / LN10) * 1e-9, 0.5) >= argument->err / LN10;
      }
      return value_is_certain(tree, env);
    default: return value_is_certain(tree, env);
  }
}

std::optional<double> sign_of(const ExprTree& tree, const SymbolEnv& env) {
  switch (tree.kind) {
    case ExprTree::Kind::Sum: {
      // The computed value decides if it is real, finite and not 0; otherwise the sum takes the
      // sign of the term that sets its size.
      if (auto sign = real_sign(tree, env)) return sign;
      auto e = log10_magnitude(tree, env);
      if (!e) return std::nullopt;
      for (const ExprTree& term : tree.children) {
        auto m = log10_magnitude(term, env);
        // The exact comparison is meant: the first term whose log10 size equals that of the whole
        // sum is taken as the dominant one.
        if (m && *m == *e) return sign_of(term, env);
      }
      return std::nullopt;
    }
    case ExprTree::Kind::Product: {
      double sign = 1.0;
      for (const ExprTree& factor : tree.children) {
        auto s = sign_of(factor, env);
        if (!s) return std::nullopt;
        // One factor without a sign leaves the product without one; otherwise the signs multiply,
        // so two negative factors cancel.
        sign = sign * *s;
      }
      return sign;
    }
    case ExprTree::Kind::Power: {
      auto s = sign_of(tree.children[0], env);
      if (!s) return std::nullopt;
      // A positive base needs no look at the exponent.
      if (*s > 0.0) return 1.0;
      auto exponent = eval_complex(tree.children[1], env);
      if (!exponent.ok() || exponent.value().im != 0.0) return std::nullopt;
      const double e = exponent.value().re;
      // A negative base has a real power for whole exponents, where parity decides: -2 to the 3 is
      // negative and to the 4 positive. Other exponents give no answer.
      if (e != std::trunc(e)) return std::nullopt;
      return std::fmod(e, 2.0) == 0.0 ? 1.0 : -1.0;
    }
    case ExprTree::Kind::Function:
      // The exponential of a real argument is positive even where it overflows to infinity or
      // underflows to 0.
      if (tree.function == ExprFunction::Exp) return 1.0;
      return real_sign(tree, env);
    default: return real_sign(tree, env);
  }
}

// Searches the node itself, then its children in order, and stops at the first find.
bool contains_log1p(const ExprTree& tree) {
  if (tree.kind == ExprTree::Kind::Function && tree.function == ExprFunction::Log1p) return true;
  for (const ExprTree& child : tree.children) {
    if (contains_log1p(child)) return true;
  }
  return false;
}

}  // namespace qv
