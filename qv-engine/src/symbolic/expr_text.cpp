// The one-line text of an expression, and its free symbols.

#include <algorithm>

#include "qv/symbolic/expr.hpp"

namespace qv {

namespace {

std::string rational_text(const Rational& r) {
  std::string out = BigInt(r.numerator()).to_decimal();
  if (!r.is_integer()) {
    out += '/';
    out += r.denominator().to_decimal();
  }
  return out;
}

std::string wrapped(const std::string& text) { return "(" + text + ")"; }

// Sorts pointers, so the order of terms stored in the expression stays untouched. The terms 1, x
// and x**2 print as x**2 + x + 1, and 1/x, of degree -1, comes after the constant.
void sum_text(const Expr& e, std::string& out) {
  std::vector<const Expr*> terms;
  terms.reserve(e.args().size());
  for (const Expr& t : e.args()) terms.push_back(&t);
  // Printing order: higher degree first, then non-numbers before the number.
  std::stable_sort(terms.begin(), terms.end(), [](const Expr* a, const Expr* b) {
    int c = compare(expr_degree(*a), expr_degree(*b));
    if (c != 0) return c > 0;
    // Among terms of equal degree the number goes last, as in pi + 3; the stable sort leaves other
    // ties in stored order.
    return !a->is(ExprKind::Rational) && b->is(ExprKind::Rational);
  });
  bool first = true;
  for (const Expr* t : terms) {
    std::string text = expr_to_text(*t);
    if (first) {
      out += text;
      first = false;
    } else if (!text.empty() && text[0] == '-') {
      out += " - ";
      // The term's own minus becomes the separator, so x followed by -3 reads x - 3 and not x +
      // -3.
      out.append(text, 1, std::string::npos);
    } else {
      out += " + ";
      out += text;
    }
  }
}

// Gathers factors above and below one fraction bar. With coefficient -3/2 and factors x and
// y**(-1), the upper texts are 3 and x, the lower ones 2 and y, and the result is -3*x/(2*y). The
// product must have at least one factor, and a numeric coefficient is looked for in first place
// only.
void product_text(const Expr& e, std::string& out) {
  const auto& f = e.args();
  Rational coefficient = rat_int(1);
  std::size_t start = 0;
  if (f[0].is(ExprKind::Rational)) {
    coefficient = f[0].rational();
    start = 1;
  }
  std::vector<Expr> numerator, denominator;
  for (std::size_t i = start; i < f.size(); ++i) {
    const Expr& g = f[i];
    if (g.is(ExprKind::Pow) && g.exponent().is(ExprKind::Rational) && g.exponent().rational().sign() < 0) {
      // Negating the exponent through expr_pow lets y**(-1) come back as plain y, and a power of
      // -1/2 as a square root.
      denominator.push_back(expr_pow(g.base(), expr_rational(rat_neg(g.exponent().rational()))));
    } else {
      numerator.push_back(g);
    }
  }
  auto factor_text = [](const Expr& g) {
    std::string t = expr_to_text(g);
    return g.is(ExprKind::Add) ? wrapped(t) : t;
  };
  BigInt p = coefficient.numerator();
  mpz_abs(p.get(), p.get());
  BigInt q = coefficient.denominator();
  std::vector<std::string> num_texts, den_texts;
  // A coefficient of 1 is left out unless nothing else stands above the bar, so the product of 1/x
  // and 1/y still prints as 1/(x*y).
  if (!(mpz_cmp_ui(p.get(), 1) == 0 && !numerator.empty())) num_texts.push_back(p.to_decimal());
  for (const Expr& g : numerator) num_texts.push_back(factor_text(g));
  if (mpz_cmp_ui(q.get(), 1) != 0) den_texts.push_back(q.to_decimal());
  for (const Expr& g : denominator) den_texts.push_back(factor_text(g));
  // The sign is written before anything else, which is where sum_text looks for it.
  if (coefficient.sign() < 0) out += "-";
  for (std::size_t i = 0; i < num_texts.size(); ++i) {
    if (i > 0) out += "*";
    out += num_texts[i];
  }
  if (den_texts.empty()) return;
  out += "/";
  // One divisor can follow the slash directly; several need parentheses, since a/b*c would read as
  // (a/b)*c.
  if (den_texts.size() == 1) {
    out += den_texts[0];
    return;
  }
  out += "(";
  for (std::size_t i = 0; i < den_texts.size(); ++i) {
    if (i > 0) out += "*";
    out += den_texts[i];
  }
  out += ")";
}

void power_text(const Expr& e, std::string& out) {
  const Expr& b = e.base();
  const Expr& x = e.exponent();
  std::string base_text = expr_to_text(b);
  // Without parentheses a base could be read differently: -2**x means -(2**x), and x**y**z groups
  // from the right.
  bool wrap = b.is(ExprKind::Add) || b.is(ExprKind::Mul) || b.is(ExprKind::Pow) ||
              (b.is(ExprKind::Rational) && (b.rational().sign() < 0 || !b.rational().is_integer()));
  std::string bt = wrap ? wrapped(base_text) : base_text;
  if (x.is(ExprKind::Rational)) {
    const Rational& r = x.rational();
    if (r == rational_from_ints(1, 2)) {
      // The unwrapped text is used because the parentheses of the call already enclose it.
      out += "sqrt(" + base_text + ")";
    } else if (r == rat_int(-1)) {
      out += "1/" + bt;
    } else if (r == rational_from_ints(-1, 2)) {
      out += "1/sqrt(" + base_text + ")";
    } else if (r.is_integer() && r.sign() >= 0) {
      out += bt + "**" + rational_text(r);
    } else {
      // Negative and fractional exponents are enclosed, since x**2/3 would read as (x**2)/3.
      out += bt + "**(" + rational_text(r) + ")";
    }
    return;
  }
  if (x.is(ExprKind::Pi) || x.is(ExprKind::E) || x.is(ExprKind::Symbol)) {
    out += bt + "**" + expr_to_text(x);
  } else {
    out += bt + "**(" + expr_to_text(x) + ")";
  }
}

}  // namespace

// Gives the sort key for sum_text, not a full polynomial degree. 3*x*y**2 counts 0 + 1 + 2 = 3,
// while a power of anything but a bare symbol, such as (x + 1)**2, counts 0, and so does a
// function.
Rational expr_degree(const Expr& t) {
  switch (t.kind()) {
    case ExprKind::Symbol: return rat_int(1);
    case ExprKind::Mul: {
      Rational d;
      for (const Expr& f : t.args()) d = rat_add(d, expr_degree(f));
      return d;
    }
    case ExprKind::Pow:
      if (t.base().is(ExprKind::Symbol) && t.exponent().is(ExprKind::Rational)) return t.exponent().rational();
      return Rational();
    default: return Rational();
  }
}

// Recurses together with the sum, product and power helpers, which call back here for their parts.
// No outer parentheses are added; the enclosing helper decides whether it needs them.
std::string expr_to_text(const Expr& e) {
  std::string out;
  switch (e.kind()) {
    case ExprKind::Rational: return rational_text(e.rational());
    case ExprKind::Pi: return "pi";
    case ExprKind::E: return "E";
    case ExprKind::ComplexInfinity: return "zoo";
    case ExprKind::NaN: return "nan";
    case ExprKind::Symbol: return e.name();
    case ExprKind::Function:
      // The name table is indexed by the enum value, so its order has to match that of FuncKind.
      return std::string(FUNC_KIND_NAMES[static_cast<int>(e.func())]) + "(" + expr_to_text(e.argument()) + ")";
    case ExprKind::Add: sum_text(e, out); return out;
    case ExprKind::Mul: product_text(e, out); return out;
    case ExprKind::Pow: power_text(e, out); return out;
  }
  return out;
}

// Appends to names in order of first appearance and skips those already there, so one vector can
// collect the symbols of several expressions. expr_pow passes an empty vector and just tests
// whether it stays empty.
void expr_free_symbols(const Expr& e, std::vector<std::string>& names) {
  switch (e.kind()) {
    case ExprKind::Symbol:
      if (std::find(names.begin(), names.end(), e.name()) == names.end()) names.push_back(e.name());
      return;
    case ExprKind::Add:
    case ExprKind::Mul:
    case ExprKind::Pow:
    case ExprKind::Function:
      for (const Expr& a : e.args()) expr_free_symbols(a, names);
      return;
    default: return;
  }
}

// Stops at the first match, which makes it cheaper than collecting the names when a single symbol
// is in question.
bool expr_has_symbol(const Expr& e, std::string_view name) {
  switch (e.kind()) {
    case ExprKind::Symbol: return e.name() == name;
    case ExprKind::Add:
    case ExprKind::Mul:
    case ExprKind::Pow:
    case ExprKind::Function:
      for (const Expr& a : e.args())
        if (expr_has_symbol(a, name)) return true;
      return false;
    default: return false;
  }
}

}  // namespace qv
