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

bool finite_bits(double v) { return std::isfinite(v); }

using EvalfResult = Result<double, EvalFailure>;

EvalfResult evalf_node(const Expr& e, const SymbolLookup& lookup, bool& unchecked);

EvalfResult evalf_checked(const Expr& e, const SymbolLookup& lookup) {
  bool unchecked = false;
  EvalfResult r = evalf_node(e, lookup, unchecked);
  if (!r.ok() || unchecked) return r;
  if (!finite_bits(*r)) return EvalFailure::Undefined;
  return r;
}

EvalfResult evalf_node(const Expr& e, const SymbolLookup& lookup, bool& unchecked) {
  switch (e.kind()) {
    case ExprKind::Rational: return e.rational().to_double();
    case ExprKind::Pi: return PI_VALUE;
    case ExprKind::E: return E_VALUE;
    case ExprKind::Symbol: {
      std::optional<double> v = lookup(e.name());
      if (!v) return EvalFailure::Undefined;
      return *v;
    }
    case ExprKind::Add: {
      double sum = 0.0;
      for (const Expr& t : e.args()) {
        QV_TRY(v, evalf_checked(t, lookup));
        sum += v;
      }
      return sum;
    }
    case ExprKind::Mul: {
      double product = 1.0;
      for (const Expr& f : e.args()) {
        QV_TRY(v, evalf_checked(f, lookup));
        product *= v;
      }
      return product;
    }
    case ExprKind::Pow: {
      QV_TRY(b, evalf_checked(e.base(), lookup));
      const Expr& x = e.exponent();
      if (x.is_integer()) {
        mpz_srcptr n = mpq_numref(x.rational().get());
        if (mpz_cmp_si(n, std::numeric_limits<int32_t>::min()) < 0 ||
            mpz_cmp_si(n, std::numeric_limits<int32_t>::max()) > 0)
          return EvalFailure::Undefined;
        const long k = mpz_get_si(n);
        if (b == 0.0 && k < 0) return EvalFailure::Undefined;
        unchecked = true;  // an overflowing whole power is returned as infinity
        return std::pow(b, static_cast<double>(k));
      }
      if (x.is(ExprKind::Rational) && x.rational() == rational_from_ints(1, 2)) {
        if (b < 0) return EvalFailure::Complex;
        return std::sqrt(b);
      }
      QV_TRY(y, evalf_checked(x, lookup));
      if (b < 0 && !(y == std::trunc(y))) return EvalFailure::Complex;
      if (b == 0 && y < 0) return EvalFailure::Undefined;
      return std::pow(b, y);
    }
    case ExprKind::Function: {
      QV_TRY(a, evalf_checked(e.argument(), lookup));
      switch (e.func()) {
        case FuncKind::Sin: return std::sin(a);
        case FuncKind::Cos: return std::cos(a);
        case FuncKind::Tan: return std::tan(a);
        case FuncKind::Sec: return 1.0 / std::cos(a);
        case FuncKind::Csc: return 1.0 / std::sin(a);
        case FuncKind::Cot: return std::cos(a) / std::sin(a);
        case FuncKind::Asin:
          if (std::fabs(a) > 1) return EvalFailure::Complex;
          return std::asin(a);
        case FuncKind::Acos:
          if (std::fabs(a) > 1) return EvalFailure::Complex;
          return std::acos(a);
        case FuncKind::Atan: return std::atan(a);
        case FuncKind::Sinh: return std::sinh(a);
        case FuncKind::Cosh: return std::cosh(a);
        case FuncKind::Tanh: return std::tanh(a);
        case FuncKind::Exp: return std::exp(a);
        case FuncKind::Log:
          if (a < 0) return EvalFailure::Complex;
          if (a == 0) return EvalFailure::Undefined;
          return std::log(a);
        case FuncKind::Abs: return std::fabs(a);
      }
      return EvalFailure::Undefined;
    }
    case ExprKind::ComplexInfinity:
    case ExprKind::NaN: return EvalFailure::Undefined;
  }
  return EvalFailure::Undefined;
}

using FloatResult = Result<double, EvalReason>;

FloatResult eval_float(const Expr& e, const SymbolLookup& lookup) {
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
      QV_TRY(sum, eval_float(e.args()[0], lookup));
      for (std::size_t i = 1; i < e.args().size(); ++i) {
        QV_TRY(v, eval_float(e.args()[i], lookup));
        sum += v;
      }
      return sum;
    }
    case ExprKind::Mul: {
      QV_TRY(product, eval_float(e.args()[0], lookup));
      for (std::size_t i = 1; i < e.args().size(); ++i) {
        QV_TRY(v, eval_float(e.args()[i], lookup));
        product *= v;
      }
      return product;
    }
    case ExprKind::Pow: {
      QV_TRY(b, eval_float(e.base(), lookup));
      const Expr& x = e.exponent();
      if (x.is_integer()) {
        mpz_srcptr n = mpq_numref(x.rational().get());
        const bool negative = mpz_sgn(n) < 0;
        if (b == 0.0 && negative) return EvalReason::DivisionByZero;
        // Whole exponents beyond 32 bits are powers of doubles, not saturated.
        if (mpz_cmp_si(n, std::numeric_limits<int32_t>::min()) < 0 ||
            mpz_cmp_si(n, std::numeric_limits<int32_t>::max()) > 0)
          return std::pow(b, x.rational().to_double());
        return powi(b, static_cast<int32_t>(mpz_get_si(n)));
      }
      if (x.is(ExprKind::Rational) && x.rational() == rational_from_ints(1, 2)) {
        if (b < 0) return EvalReason::NotReal;
        return std::sqrt(b);
      }
      QV_TRY(y, eval_float(x, lookup));
      if (b == 0.0 && y < 0) return EvalReason::DivisionByZero;
      if (y == std::trunc(y) || !(b < 0) || !std::isfinite(y)) return std::pow(b, y);
      return EvalReason::NotReal;
    }
    case ExprKind::Function: {
      QV_TRY(u, eval_float(e.argument(), lookup));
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
  return evalf_checked(e, lookup);
}

Result<double, EvalReason> sym_eval_float(const Expr& e, const SymbolLookup& lookup) {
  return eval_float(e, lookup);
}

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
