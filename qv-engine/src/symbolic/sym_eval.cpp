// Double-precision evaluation of expressions.

#include <cmath>
#include <limits>

#include "qv/symbolic/sym.hpp"

namespace qv {

namespace {

constexpr double PI_VALUE = 3.141592653589793;
constexpr double E_VALUE = 2.718281828459045;

// Repeated squaring as the platform's integer-power routine does it.
double powi(double a, int32_t b) {
  // The sign is put aside and applied as a reciprocal at the end, since division by 2 truncates
  // toward zero and n & 1 also finds odd negative numbers. For powi(2, -3), r becomes 2 and then 8
  // while n goes -3, -1, 0, and the result is 0.125.
  const bool recip = b < 0;
  double r = 1.0;
  int64_t n = b;
  while (true) {
    if (n & 1) r *= a;
    n /= 2;
    if (n == 0) break;
    a *= a;
  }
  return recip ? 1.0 / r : r;
}

using FloatResult = Result<double, EvalReason>;

// One walk serves both evaluators. The strict one (expr_evalf) refuses every
// value that is not finite, but for a whole power, which it returns as
// computed (infinity on overflow) and takes from pow; the other lets
// infinities and NaN through and takes whole powers by repeated squaring.
// The strict one reports its refusals as Overflow; expr_evalf maps the reasons.
template <bool Strict>
FloatResult eval_node(const Expr& e, const SymbolLookup& lookup);

template <bool Strict>
FloatResult eval_checked(const Expr& e, const SymbolLookup& lookup) {
  FloatResult r = eval_node<Strict>(e, lookup);
  if constexpr (Strict) {
    // The exemption covers the power node alone. An infinite power at the root is returned as it
    // is, while one inside a sum makes that sum infinite or NaN, which is refused there.
    const bool whole_power = e.is(ExprKind::Pow) && e.exponent().is_integer();
    if (r.ok() && !whole_power && !std::isfinite(*r)) return EvalReason::Overflow;
  }
  return r;
}

// Operands are evaluated through eval_checked, from left to right, and the first failure ends the
// walk. The value of the node itself is left for the caller to check. Sums and products must have
// at least one operand, because the first is read without a test.
template <bool Strict>
FloatResult eval_node(const Expr& e, const SymbolLookup& lookup) {
  switch (e.kind()) {
    case ExprKind::Rational: return e.rational().to_double();
    case ExprKind::Pi: return PI_VALUE;
    case ExprKind::E: return E_VALUE;
    case ExprKind::Symbol: {
      std::optional<double> v = lookup(e.name());
      if (!v) return EvalReason::NoValue;
      return *v;
    }
    case ExprKind::Add: {
      QV_TRY(first, eval_checked<Strict>(e.args()[0], lookup));
      // The strict sum starts from +0.0: a sum of negative zeros is +0.0.
      double sum = Strict ? 0.0 + first : first;
      for (std::size_t i = 1; i < e.args().size(); ++i) {
        QV_TRY(v, eval_checked<Strict>(e.args()[i], lookup));
        sum += v;
      }
      return sum;
    }
    case ExprKind::Mul: {
      QV_TRY(product, eval_checked<Strict>(e.args()[0], lookup));
      for (std::size_t i = 1; i < e.args().size(); ++i) {
        QV_TRY(v, eval_checked<Strict>(e.args()[i], lookup));
        product *= v;
      }
      return product;
    }
    case ExprKind::Pow: {
      QV_TRY(b, eval_checked<Strict>(e.base(), lookup));
      const Expr& x = e.exponent();
      if (x.is_integer()) {
        mpz_srcptr n = mpq_numref(x.rational().get());
        // Tested before the size of the exponent, so zero to a huge negative power is
        // DivisionByZero and not Overflow. The comparison also holds for -0.0.
        if (b == 0.0 && mpz_sgn(n) < 0) return EvalReason::DivisionByZero;
        const bool beyond_32_bits = mpz_cmp_si(n, std::numeric_limits<int32_t>::min()) < 0 ||
                                    mpz_cmp_si(n, std::numeric_limits<int32_t>::max()) > 0;
        if constexpr (Strict) {
          if (beyond_32_bits) return EvalReason::Overflow;
          return std::pow(b, static_cast<double>(mpz_get_si(n)));
        } else {
          // Whole exponents beyond 32 bits are powers of doubles, not saturated.
          if (beyond_32_bits) return std::pow(b, x.rational().to_double());
          return powi(b, static_cast<int32_t>(mpz_get_si(n)));
        }
      }
      // The exponent is compared as an exact rational, and sqrt is used because IEEE 754 requires
      // it to be correctly rounded, which pow does not promise. A NaN base passes the sign test
      // and stays NaN.
      if (x.is(ExprKind::Rational) && x.rational() == rational_from_ints(1, 2)) {
        if (b < 0) return EvalReason::NotReal;
        return std::sqrt(b);
      }
      QV_TRY(y, eval_checked<Strict>(x, lookup));
      if (b == 0.0 && y < 0) return EvalReason::DivisionByZero;
      // A negative base has a real power only when the exponent is whole, and a non-finite
      // exponent is left to pow. For (-8)**(1/3), y is about 0.333, so the answer is NotReal and
      // not the real cube root -2.
      if (y == std::trunc(y) || !(b < 0) || !std::isfinite(y)) return std::pow(b, y);
      return EvalReason::NotReal;
    }
    case ExprKind::Function: {
      QV_TRY(u, eval_checked<Strict>(e.argument(), lookup));
      switch (e.func()) {
        case FuncKind::Sin: return std::sin(u);
        case FuncKind::Cos: return std::cos(u);
        case FuncKind::Tan: return std::tan(u);
        case FuncKind::Sec: return 1.0 / std::cos(u);
        case FuncKind::Csc: {
          double s = std::sin(u);
          if (s == 0.0) return EvalReason::DivisionByZero;
          return 1.0 / s;
        }
        case FuncKind::Cot: {
          double s = std::sin(u);
          if (s == 0.0) return EvalReason::DivisionByZero;
          return std::cos(u) / s;
        }
        case FuncKind::Asin:
          // NaN passes this comparison and comes out of asin as NaN.
          if (std::fabs(u) > 1) return EvalReason::NotReal;
          return std::asin(u);
        case FuncKind::Acos:
          if (std::fabs(u) > 1) return EvalReason::NotReal;
          return std::acos(u);
        case FuncKind::Atan: return std::atan(u);
        case FuncKind::Sinh: return std::sinh(u);
        case FuncKind::Cosh: return std::cosh(u);
        case FuncKind::Tanh: return std::tanh(u);
        case FuncKind::Exp: return std::exp(u);
        case FuncKind::Log:
          // Zero of either sign passes and gives minus infinity, which the loose walk returns and
          // the strict one refuses as Overflow. mpf_apply_function differs here: it tests the sign
          // bit, so -0 is NotReal there.
          if (u < 0) return EvalReason::NotReal;
          return std::log(u);
        case FuncKind::Abs: return std::fabs(u);
      }
      return EvalReason::NoValue;
    }
    case ExprKind::ComplexInfinity:
    case ExprKind::NaN: return EvalReason::NoValue;
  }
  return EvalReason::NoValue;
}

}  // namespace

std::optional<double> lookup_nothing(std::string_view) { return std::nullopt; }

Result<double, EvalFailure> expr_evalf(const Expr& e, const SymbolLookup& lookup) {
  FloatResult r = eval_checked<true>(e, lookup);
  if (r.ok()) return *r;
  // Only NotReal keeps a meaning of its own; a missing value, a division by zero and an overflow
  // all become Undefined.
  return r.error() == EvalReason::NotReal ? EvalFailure::Complex : EvalFailure::Undefined;
}

// Enters eval_node directly, since the check around it does nothing in the loose mode. An ok
// result may therefore be infinite or NaN.
Result<double, EvalReason> sym_eval_float(const Expr& e, const SymbolLookup& lookup) {
  return eval_node<false>(e, lookup);
}

// The argument is the numeric value of an EvalReason, as taylor_at casts it, so these labels
// depend on the order of that enumeration: renumbering it would change the messages without a
// compile error. Any unlisted number gets the OverflowError text.
PyError eval_failure_error(uint8_t reason) {
  switch (reason) {
    case 0: return PyError::zero_division();
    case 3: return PyError::value("the expression is not real there");
    case 2: return PyError::value("the expression is not defined there (ValueError)");
    default: return PyError::value("the expression is not defined there (OverflowError)");
  }
}

std::vector<PyValue> floats_to_values(std::vector<double> values) {
  std::vector<PyValue> out;
  out.reserve(values.size());
  for (double v : values) out.push_back(PyValue::floating(v));
  return out;
}

}  // namespace qv
