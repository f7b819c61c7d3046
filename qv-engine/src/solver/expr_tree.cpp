/*
 * Reads expression trees from JSON nodes and evaluates them numerically in complex arithmetic.
 * expr_from_json turns a node into an ExprTree, going through read_expr_array and read_expr_list
 * for nested operands, and eval_complex walks the finished tree against a SymbolEnv that supplies
 * the symbols' values. Real inputs are kept exactly real where possible, because later steps
 * compare imaginary parts with zero. log10_magnitude works on logarithms, so that the size of a
 * value beyond a double's range can still be told. Failures travel up as error strings from the
 * readers and the evaluator, and as an empty optional from the magnitude functions.
 */
#include "qv/solver/expr_tree.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "base/named_table.hpp"
#include "qv/base/number_text.hpp"

namespace qv {

ExprTree ExprTree::number(double value) {
  ExprTree t;
  t.kind = Kind::Number;
  t.x = value;
  return t;
}

// The pair is stored as given, not reduced. eval_complex recognises a cube root by the stored
// form, so 1/3 takes that branch while 2/6 goes through the general power.
ExprTree ExprTree::rational(double p, double q) {
  ExprTree t;
  t.kind = Kind::Rational;
  t.x = p;
  t.y = q;
  return t;
}

ExprTree ExprTree::complex(double re, double im) {
  ExprTree t;
  t.kind = Kind::Complex;
  t.x = re;
  t.y = im;
  return t;
}

ExprTree ExprTree::symbol(std::string name) {
  ExprTree t;
  t.kind = Kind::Symbol;
  t.name = std::move(name);
  return t;
}

ExprTree ExprTree::sum(std::vector<ExprTree> terms) {
  ExprTree t;
  t.kind = Kind::Sum;
  t.children = std::move(terms);
  return t;
}

ExprTree ExprTree::product(std::vector<ExprTree> factors) {
  ExprTree t;
  t.kind = Kind::Product;
  t.children = std::move(factors);
  return t;
}

// The base goes in first and the exponent second. The evaluators index children[0] and children[1]
// without looking at the size, so a Power node must hold both, in this order.
ExprTree ExprTree::power(ExprTree base, ExprTree exponent) {
  ExprTree t;
  t.kind = Kind::Power;
  t.children.push_back(std::move(base));
  t.children.push_back(std::move(exponent));
  return t;
}

ExprTree ExprTree::call(ExprFunction function, std::vector<ExprTree> args) {
  ExprTree t;
  t.kind = Kind::Function;
  t.function = function;
  t.children = std::move(args);
  return t;
}

namespace {

constexpr double E = 2.718281828459045;
constexpr double PI = 3.141592653589793;
constexpr double HALF_PI = 1.5707963267948966;
constexpr double LN10 = 2.302585092994046;
constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A JSON number can be too large for a double, as 1e999 is. Such a value counts as missing here,
// so a literal brings no infinity or NaN into a tree.
std::optional<double> finite_number(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  auto read = parse_double(value.number_text());
  if (!read || !std::isfinite(*read)) return std::nullopt;
  return read;
}

// LambertWm1 has no entry because it has no name of its own in the data; read_function chooses it
// from the branch argument of LambertW.
std::optional<ExprFunction> function_named(std::string_view name) {
  static constexpr std::pair<std::string_view, ExprFunction> NAMES[] = {
      {"sin", ExprFunction::Sin},     {"cos", ExprFunction::Cos},     {"tan", ExprFunction::Tan},
      {"asin", ExprFunction::Asin},   {"acos", ExprFunction::Acos},   {"atan", ExprFunction::Atan},
      {"exp", ExprFunction::Exp},     {"expm1", ExprFunction::Expm1}, {"log", ExprFunction::Log},
      {"log1p", ExprFunction::Log1p}, {"Abs", ExprFunction::Abs},     {"sinh", ExprFunction::Sinh},
      {"cosh", ExprFunction::Cosh},   {"tanh", ExprFunction::Tanh},   {"LambertW", ExprFunction::LambertW},
  };
  return find_named(NAMES, name);
}

// An element of a "q" or "c" pair: a finite number, or the default.
double pair_element(const Json& element, double fallback) {
  auto value = finite_number(element);
  return value ? *value : fallback;
}

// For LambertW a second argument selects the branch and must be a literal number node: {"n":-1}
// switches to LambertWm1, {"n":0} keeps the principal branch, and other numbers are refused. The
// branch node stays among the call's children, but eval_function evaluates just the first one.
Result<ExprTree, std::string> read_function(const Json& f, const Json& a) {
  std::string name = f.is_string() ? f.as_string() : std::string();
  auto function = function_named(name);
  if (!function) return "unsupported function " + name;
  if (*function == ExprFunction::LambertW) {
    if (!a.is_array() || a.size() < 1 || a.size() > 2) return std::string("bad LambertW arguments");
    if (a.size() == 2) {
      const Json& branch_node = a.items()[1];
      const Json* n = branch_node.is_object() ? branch_node.find("n") : nullptr;
      std::optional<double> branch;
      if (n && n->is_number()) branch = parse_double(n->number_text());
      if (!branch) return std::string("bad LambertW branch");
      if (*branch == -1.0) {
        function = ExprFunction::LambertWm1;
      } else if (*branch != 0.0) {
        return "unsupported LambertW branch " + plain_decimal(*branch);
      }
    }
  }
  auto args = read_expr_array(a);
  if (!args.ok()) return std::move(args).error();
  // Evaluation reads the first argument; a call without one is malformed data.
  if (args.value().empty()) return std::string("bad function arguments");
  return ExprTree::call(*function, std::move(args).value());
}

}  // namespace

// The first key found decides the node, tried in the order n, k, q, c, s, +, *, ^ and then f with
// a. A "k" that is no string or a "q" that is no array is passed over and later keys are tried,
// while a wrong type under n, c or s is an error at once. {"+":[{"n":1},{"s":"x"}]} becomes a Sum
// of the number 1 and the symbol x.
Result<ExprTree, std::string> expr_from_json(const Json& value) {
  if (!value.is_object()) return std::string("an expression node must be an object");
  if (const Json* n = value.find("n")) {
    auto x = finite_number(*n);
    if (!x) return std::string("bad number");
    return ExprTree::number(*x);
  }
  if (const Json* k = value.find("k"); k && k->is_string()) {
    if (k->as_string() == "e") return ExprTree::number(E);
    if (k->as_string() == "pi") return ExprTree::number(PI);
    return "unknown constant " + k->as_string();
  }
  if (const Json* q = value.find("q"); q && q->is_array()) {
    // Evaluation reads both elements; a shorter pair is malformed data.
    if (q->size() < 2) return std::string("bad rational");
    // The defaults make a missing numerator 0 and a missing denominator 1, so {"q":[3,null]} is
    // read as 3/1.
    return ExprTree::rational(pair_element(q->items()[0], 0.0), pair_element(q->items()[1], 1.0));
  }
  if (const Json* c = value.find("c")) {
    if (!c->is_array() || c->size() < 2) return std::string("bad complex");
    return ExprTree::complex(pair_element(c->items()[0], 0.0), pair_element(c->items()[1], 0.0));
  }
  if (const Json* s = value.find("s")) {
    if (!s->is_string()) return std::string("bad symbol");
    return ExprTree::symbol(s->as_string());
  }
  if (const Json* terms = value.find("+")) {
    auto list = read_expr_array(*terms);
    if (!list.ok()) return std::move(list).error();
    return ExprTree::sum(std::move(list).value());
  }
  if (const Json* factors = value.find("*")) {
    auto list = read_expr_array(*factors);
    if (!list.ok()) return std::move(list).error();
    return ExprTree::product(std::move(list).value());
  }
  if (const Json* parts = value.find("^")) {
    auto list = read_expr_array(*parts);
    if (!list.ok()) return std::move(list).error();
    auto& nodes = list.value();
    if (nodes.size() < 2) return std::string("bad power");
    // The last two nodes are base and exponent; earlier ones are dropped.
    ExprTree exponent = std::move(nodes[nodes.size() - 1]);
    ExprTree base = std::move(nodes[nodes.size() - 2]);
    return ExprTree::power(std::move(base), std::move(exponent));
  }
  const Json* f = value.find("f");
  const Json* a = value.find("a");
  if (!f || !a) return std::string("unknown expression node");
  return read_function(*f, *a);
}

// The first bad element ends the reading and its error is passed up unchanged, so a caller gets
// the whole list or none of it. The order is kept, which a power needs to tell its base from its
// exponent.
Result<std::vector<ExprTree>, std::string> read_expr_list(const std::vector<Json>& elements) {
  std::vector<ExprTree> out;
  out.reserve(elements.size());
  for (const Json& element : elements) {
    auto tree = expr_from_json(element);
    if (!tree.ok()) return std::move(tree).error();
    out.push_back(std::move(tree).value());
  }
  return out;
}

Result<std::vector<ExprTree>, std::string> read_expr_array(const Json& value) {
  if (!value.is_array()) return std::string("bad list");
  return read_expr_list(value.items());
}

// Principal logarithm: the real part is the log of the modulus and the imaginary part the angle
// from atan2, between -pi and pi, so log(-1) gives {0, pi}. atan2 also heeds the sign of a zero,
// so an imaginary part of -0.0 on a negative real gives -pi.
ComplexPair complex_log(ComplexPair z) {
  if (z.re > 0.0 && z.im == 0.0) return {std::log(z.re), 0.0};
  return {std::log(std::hypot(z.re, z.im)), std::atan2(z.im, z.re)};
}

ComplexPair complex_pow(ComplexPair z, ComplexPair w) {
  const double a = z.re, b = z.im, c = w.re, d = w.im;
  if (b == 0.0 && d == 0.0) {
    // Whole exponents go to std::pow even for a negative base, so (-2)^3 is exactly -8 with no
    // imaginary residue from sin(3 pi). A negative base with a fractional exponent falls through
    // to the logarithm below.
    if (a > 0.0 || c == std::trunc(c)) return {std::pow(a, c), 0.0};
    if (a == 0.0) return {c > 0.0 ? 0.0 : INF, 0.0};
  } else if (b == 0.0 && a == 0.0) {
    return {c > 0.0 ? 0.0 : NaN, 0.0};
  }
  ComplexPair log_z = complex_log(z);
  const double L = log_z.re, T = log_z.im;
  if (d == 0.0 && T == 0.0) return {std::exp(c * L), 0.0};
  // z^w is exp(w log z). With w = c + di and log z = L + Ti the product has real part cL - dT,
  // which sets the modulus, and imaginary part dL + cT, which sets the angle.
  const double u = c * L - d * T;
  const double v = L * d + c * T;
  const double m = std::exp(u);
  // Returning early keeps the result exactly real and avoids m * sin(0), which would be NaN when m
  // has overflowed to infinity.
  if (v == 0.0) return {m, 0.0};
  return {m * std::cos(v), m * std::sin(v)};
}

ComplexPair complex_sin(ComplexPair z) {
  if (z.im == 0.0) return {std::sin(z.re), 0.0};
  return {std::sin(z.re) * std::cosh(z.im), std::cos(z.re) * std::sinh(z.im)};
}

ComplexPair complex_cos(ComplexPair z) {
  if (z.im == 0.0) return {std::cos(z.re), 0.0};
  return {std::cos(z.re) * std::cosh(z.im), -(std::sin(z.re) * std::sinh(z.im))};
}

ComplexPair complex_exp(ComplexPair z) {
  const double m = std::exp(z.re);
  // For a real argument such as 1000 the modulus is infinite, and infinity times sin(0) would put
  // a NaN in the imaginary part.
  if (z.im == 0.0) return {m, 0.0};
  return {m * std::cos(z.im), m * std::sin(z.im)};
}

namespace {

// log(sqrt(1 - z^2) + i z), shared by asin and acos.
ComplexPair asin_log(ComplexPair z) {
  const double x = z.re, y = z.im;
  // z^2 is (x^2 - y^2) + 2xyi, so this is 1 - z^2 written out in parts. Its square root is then
  // added to iz, which is -y + xi.
  ComplexPair w{1.0 - (x * x - y * y), -(2.0 * x * y)};
  ComplexPair s = complex_pow(w, {0.5, 0.0});
  return complex_log({s.re + -y, s.im + x});
}

}  // namespace

ComplexPair complex_asin(ComplexPair z) {
  if (z.im == 0.0 && std::fabs(z.re) <= 1.0) return {std::asin(z.re), 0.0};
  ComplexPair lt = asin_log(z);
  // asin z is -i times the logarithm, and multiplying a + bi by -i gives b - ai. For z = 2 the
  // logarithm is about -1.317 + (pi/2)i, so the result is pi/2 + 1.317i.
  return {lt.im, -lt.re};
}

ComplexPair complex_acos(ComplexPair z) {
  if (z.im == 0.0 && std::fabs(z.re) <= 1.0) return {std::acos(z.re), 0.0};
  ComplexPair lt = asin_log(z);
  // Uses acos z = pi/2 - asin z, so the real part is subtracted from HALF_PI and the sign of the
  // imaginary part is the reverse of the one in complex_asin.
  return {HALF_PI - lt.im, lt.re};
}

// Solves w * exp(w) = x for real w, on the branch with w <= -1 when lower is set and on the one
// with w >= -1 otherwise. It picks a starting value by region and refines it by iteration. NaN is
// refused first, because comparisons with it are false and it would slip past the range checks
// below.
Result<double, std::string> lambert_w(double x, bool lower) {
  if (std::isnan(x)) return std::string("LambertW of NaN");
  // e*x + 1 with e split in two parts, accurate near the branch point -1/e.
  const double b = x * 1.4456468917292502e-16 + (x * 2.718281828459045 + 1.0);
  if (b < 0.0) {
    // A value this little below zero is taken as rounding at the branch point itself, where both
    // branches meet at w = -1.
    if (b >= -1.7763568394002505e-15) return -1.0;
    return std::string("LambertW below -1/e has no real value");
  }
  // This test comes before the one for zero, so x = 0 yields 0 on the principal branch alone.
  // Negative infinity has already failed as below -1/e, which leaves positive infinity for the
  // test after that.
  if (lower && x >= 0.0) return std::string("the lower branch of LambertW is real only for -1/e <= x < 0");
  if (x == 0.0) return 0.0;
  if (std::isinf(x)) return INF;

  const double p = std::sqrt(2.0 * b);
  // Near the branch point W is a power series in sqrt(2(ex + 1)). The sign of t picks the branch:
  // a positive t gives values above -1, a negative one values below.
  const double t = lower ? -p : p;
  auto series = [](double v) {
    return -1.0 + v - v * v / 3.0 + 0.1527777777777778 * v * v * v - 0.07962962962962963 * v * v * v * v;
  };
  double w;
  // This close to the branch point the first omitted term is of order p^5, at most about 1e-15
  // before its small coefficient, so the series is the answer. Iterating here would divide by w +
  // 1, which is nearly zero.
  if (p < 0.001) return series(t);
  if (p < 0.5) {
    w = series(t);
  } else if (lower) {
    const double l1 = std::log(-x);
    // The nested logarithm is defined because p >= 0.5 means ex + 1 >= 0.125, so -x is at most
    // about 0.322, l1 is at most about -1.13 and -l1 exceeds 1. In the last case below, x >= 3
    // likewise keeps log(x) above 1.
    const double l2 = std::log(-l1);
    w = l1 - l2 + l2 / l1;
  } else if (x < 3.0) {
    w = std::log(1.0 + x);
  } else {
    const double l1 = std::log(x);
    const double l2 = std::log(l1);
    w = l1 - l2 + l2 / l1;
  }
  // Halley steps.
  for (int step = 0; step < 64; ++step) {
    const double e = std::exp(w);
    const double f = w * e - x;
    // f is the residual w exp(w) - x. The first part of g is its derivative and the second the
    // curvature correction f f''/(2f'), in which the exponentials cancel to (w + 2)/(2(w + 1)).
    const double g = e * (w + 1.0) - (w + 2.0) * f / (2.0 * (w + 1.0));
    if (g == 0.0 || !std::isfinite(g)) break;
    const double delta = f / g;
    w = w - delta;
    if (std::fabs(delta) <= (std::fabs(w) + 1.0) * 8.881784197001252e-16) return w;
  }
  // Reached when the loop broke off or ran out of steps. The value still counts if it solves the
  // equation to a relative 1e-13; the floor of 1e-300 keeps the tolerance above zero for a tiny x.
  if (std::isfinite(w) && std::fabs(std::exp(w) * w - x) <= std::fmax(std::fabs(x), 1e-300) * 1e-13) return w;
  return std::string("LambertW did not converge");
}

namespace {

bool is_zero(double v) { return v == 0.0; }

Result<ComplexPair, std::string> eval_function(const ExprTree& tree, const SymbolEnv& env) {
  if (tree.children.empty()) return std::string("bad function arguments");
  const ExprTree& arg = tree.children.front();
  if (tree.function == ExprFunction::Log && arg.kind == ExprTree::Kind::Power) {
    // log(b^w) = w log(b) stays finite where the power overflows.
    auto b = eval_complex(arg.children[0], env);
    if (!b.ok()) return b;
    auto w = eval_complex(arg.children[1], env);
    if (!w.ok()) return w;
    const ComplexPair base = b.value(), exponent = w.value();
    // The base must be a positive real and the exponent real, or the angle would not wrap:
    // log((-1)^2) is 0, while 2 log(-1) is 2 pi i. For 10^400 this gives about 921.03, although
    // the power itself overflows.
    if (base.re > 0.0 && is_zero(base.im) && is_zero(exponent.im)) return ComplexPair{exponent.re * std::log(base.re), 0.0};
    return complex_log(complex_pow(base, exponent));
  }
  auto evaluated = eval_complex(arg, env);
  if (!evaluated.ok()) return evaluated;
  const ComplexPair z = evaluated.value();
  const double x = z.re, y = z.im;
  switch (tree.function) {
    case ExprFunction::Sin: return complex_sin(z);
    case ExprFunction::Cos: return complex_cos(z);
    case ExprFunction::Tan: {
      const ComplexPair s = complex_sin(z), c = complex_cos(z);
      // Complex division of sine by cosine: the numerator is multiplied by the conjugate of c and
      // divided by the squared modulus of c.
      const double denominator = c.re * c.re + c.im * c.im;
      return ComplexPair{(s.re * c.re + s.im * c.im) / denominator, (s.im * c.re - s.re * c.im) / denominator};
    }
    case ExprFunction::Asin: return complex_asin(z);
    case ExprFunction::Acos: return complex_acos(z);
    case ExprFunction::Atan:
      if (!is_zero(y)) return std::string("complex atan");
      return ComplexPair{std::atan(x), 0.0};
    case ExprFunction::Exp: return complex_exp(z);
    case ExprFunction::Expm1:
      if (!is_zero(y)) {
        const ComplexPair e = complex_exp(z);
        return ComplexPair{e.re - 1.0, e.im};
      }
      return ComplexPair{std::expm1(x), 0.0};
    case ExprFunction::Log: return complex_log(z);
    case ExprFunction::Log1p:
      // log1p keeps a small x that 1.0 + x would lose: for x = 1e-20 the sum rounds to 1 and its
      // logarithm to 0.
      if (x > -1.0 && is_zero(y)) return ComplexPair{std::log1p(x), 0.0};
      return complex_log({1.0 + x, y});
    case ExprFunction::Abs: return ComplexPair{std::hypot(x, y), 0.0};
    case ExprFunction::Sinh: return ComplexPair{std::sinh(x), 0.0};
    case ExprFunction::Cosh: return ComplexPair{std::cosh(x), 0.0};
    case ExprFunction::Tanh: return ComplexPair{std::tanh(x), 0.0};
    case ExprFunction::LambertW:
    case ExprFunction::LambertWm1: {
      // A small imaginary part is taken as rounding left by earlier complex steps and dropped. The
      // limit grows with the argument: 1e-12 up to |x| = 1, and 5e-12 at x = 5.
      if (std::fabs(y) > std::fmax(std::fabs(x), 1.0) * 1e-12) return std::string("LambertW of a complex number");
      auto w = lambert_w(x, tree.function == ExprFunction::LambertWm1);
      if (!w.ok()) return std::move(w).error();
      return ComplexPair{w.value(), 0.0};
    }
  }
  return std::string("unsupported function");
}

}  // namespace

// Evaluates bottom up and stops at the first operand that fails. Infinity and NaN are ordinary
// results here, not errors, so a caller that needs a finite value has to test for it, as
// direct_log10_magnitude and real_value do.
Result<ComplexPair, std::string> eval_complex(const ExprTree& tree, const SymbolEnv& env) {
  switch (tree.kind) {
    case ExprTree::Kind::Number: return ComplexPair{tree.x, 0.0};
    case ExprTree::Kind::Rational: return ComplexPair{tree.x / tree.y, 0.0};
    case ExprTree::Kind::Complex: return ComplexPair{tree.x, tree.y};
    case ExprTree::Kind::Symbol: {
      auto found = env.find(std::string_view(tree.name));
      if (found == env.end()) return "no value for " + tree.name;
      return ComplexPair{found->second, 0.0};
    }
    case ExprTree::Kind::Sum: {
      ComplexPair total{0.0, 0.0};
      for (const ExprTree& term : tree.children) {
        auto v = eval_complex(term, env);
        if (!v.ok()) return v;
        total.re = total.re + v.value().re;
        total.im = total.im + v.value().im;
      }
      return total;
    }
    case ExprTree::Kind::Product: {
      ComplexPair total{1.0, 0.0};
      for (const ExprTree& factor : tree.children) {
        auto v = eval_complex(factor, env);
        if (!v.ok()) return v;
        const double c = v.value().re, d = v.value().im;
        // Two real factors skip the general formula, whose a * d term would turn an infinite a and
        // a zero d into NaN.
        if (is_zero(total.im) && is_zero(d)) {
          total.re = total.re * c;
          total.im = 0.0;
        } else {
          const double a = total.re, b = total.im;
          total = {a * c - b * d, b * c + a * d};
        }
      }
      return total;
    }
    case ExprTree::Kind::Power: {
      const ExprTree& exponent = tree.children[1];
      if (exponent.kind == ExprTree::Kind::Rational && exponent.y == 3.0 && (exponent.x == 1.0 || exponent.x == -1.0)) {
        // A cube root: real for a non-negative real base, the principal
        // complex root otherwise.
        auto base = eval_complex(tree.children[0], env);
        if (!base.ok()) return base;
        const ComplexPair b = base.value();
        if (b.re >= 0.0 && is_zero(b.im)) {
          const double root = std::cbrt(b.re);
          // cbrt avoids raising to a rounded 1/3. A base of 8 gives 2, or 0.5 for the exponent
          // -1/3, while -8 takes the complex path below and gives about 1 + 1.732i, not -2.
          return ComplexPair{exponent.x == 1.0 ? root : 1.0 / root, 0.0};
        }
        return complex_pow(b, {exponent.x / 3.0, 0.0});
      }
      auto base = eval_complex(tree.children[0], env);
      if (!base.ok()) return base;
      auto power = eval_complex(exponent, env);
      if (!power.ok()) return power;
      return complex_pow(base.value(), power.value());
    }
    case ExprTree::Kind::Function: return eval_function(tree, env);
  }
  return std::string("unknown expression node");
}

// Zero has no finite logarithm, so it gives nullopt just as an error or an overflow does. Callers
// can't tell these cases apart.
std::optional<double> direct_log10_magnitude(const ExprTree& tree, const SymbolEnv& env) {
  auto v = eval_complex(tree, env);
  if (!v.ok() || !std::isfinite(v.value().re) || !std::isfinite(v.value().im)) return std::nullopt;
  const double m = std::hypot(v.value().re, v.value().im);
  if (!(m > 0.0)) return std::nullopt;
  return std::log10(m);
}

namespace {

// The real part of a value that must be a finite real number.
std::optional<double> real_value(const ExprTree& tree, const SymbolEnv& env) {
  auto v = eval_complex(tree, env);
  if (!v.ok() || !std::isfinite(v.value().re) || v.value().im != 0.0) return std::nullopt;
  return v.value().re;
}

}  // namespace

std::optional<double> log10_magnitude(const ExprTree& tree, const SymbolEnv& env) {
  switch (tree.kind) {
    case ExprTree::Kind::Sum: {
      if (auto direct = direct_log10_magnitude(tree, env)) return direct;
      if (tree.children.empty()) return std::nullopt;
      std::vector<double> values;
      values.reserve(tree.children.size());
      for (const ExprTree& term : tree.children) {
        auto m = log10_magnitude(term, env);
        if (!m) return std::nullopt;
        values.push_back(*m);
      }
      double largest = -INF;
      for (double v : values) {
        if (!std::isnan(v) && v > largest) largest = v;
      }
      double second = -INF;
      int count = 0;
      for (double v : values) {
        // Terms that tie for the largest leave no answer: the logarithms carry no signs, so equal
        // terms could double or cancel.
        if (v == largest) ++count;
        else if (v < largest && v > second) second = v;
      }
      // One term ahead by more than 17 decades decides every leading digit.
      if (count == 1 && largest - second > 17.0) return largest;
      return std::nullopt;
    }
    case ExprTree::Kind::Product: {
      double total = 0.0;
      for (const ExprTree& factor : tree.children) {
        auto m = log10_magnitude(factor, env);
        if (!m) return std::nullopt;
        total = total + *m;
      }
      return total;
    }
    case ExprTree::Kind::Power: {
      auto exponent = real_value(tree.children[1], env);
      if (!exponent) return std::nullopt;
      auto base = log10_magnitude(tree.children[0], env);
      if (!base) return std::nullopt;
      // |b^w| = |b|^w holds for a real w even when b is complex, which is why the exponent must
      // pass real_value while the base needs just a magnitude.
      return *exponent * *base;
    }
    case ExprTree::Kind::Function:
      if (tree.function == ExprFunction::Exp) {
        if (tree.children.empty()) return std::nullopt;
        auto argument = real_value(tree.children.front(), env);
        if (!argument) return std::nullopt;
        return *argument / LN10;
      }
      return direct_log10_magnitude(tree, env);
    default:
      return direct_log10_magnitude(tree, env);
  }
}

}  // namespace qv
