/*
 * Differentiates runtime functions, expands them into Taylor coefficients and finds roots inside a
 * bracket. Differentiation first asks a function that carries an expression for its own
 * derivative. When there is no such answer, a first derivative in one variable is estimated from
 * sampled values: by Ridders' extrapolation at double precision, or by one central difference in
 * mpf when the working precision is higher. Taylor coefficients come from the expression alone and
 * have no numeric fallback. Errors raised by the sampled function pass straight back to the
 * caller.
 */
#include "numeric/numdiff.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "qv/numeric/differentiable.hpp"
#include "qv/numeric/mp_context.hpp"
#include "qv/numeric/mpf_value.hpp"
#include "qv/runtime/py_arith.hpp"
#include "qv/runtime/py_builtins.hpp"
#include "qv/runtime/py_iter.hpp"
#include "qv/runtime/py_numeric.hpp"

namespace qv {

namespace {

bool is_sequence(const PyValue& v) { return v.is(PyValueKind::List) || v.is(PyValueKind::Tuple); }

PyError no_expression_error() {
  return PyError::unsupported("mpmath.diff of higher order of a function with no expression");
}

// The derivative in mpf by a central difference at 2p + 40 bits.
PyResult central_difference(const PyValue& f, const PyValue& x0) {
  // p is read before the switch to 2p + 40 bits, because the step size below depends on the
  // caller's precision. With p = 53 the work is done at 146 bits with a step of 2^-63. The
  // subtraction of two nearly equal values then cancels about 63 bits and still leaves more than
  // 53.
  const uint64_t p = working_precision();
  QV_TRY(previous, mp_context_enter("workprec", PyValue::integer(static_cast<int64_t>(2 * p + 40))));
  // The lambda bounds the life of the precision restore: an early return on an error leaves
  // through it too, so the caller's precision comes back on each path.
  PyResult q = [&]() -> PyResult {
    MpPrecisionRestore restore(previous);
    // 2^(-10-p) made exactly: as a double it would underflow to 0 above
    // about 1064 bits and the quotient would divide by zero.
    Mpf step(working_precision());
    mpfr_set_ui_2exp(step.get(), 1, -10 - static_cast<long>(p), MPFR_RNDN);
    const PyValue h = py_from_mpf(step);
    QV_TRY(up, py_add(x0, h));
    QV_TRY(down, py_sub(x0, h));
    QV_TRY(fp, py_call(f, std::span<const PyValue>(&up, 1)));
    QV_TRY(fm, py_call(f, std::span<const PyValue>(&down, 1)));
    QV_TRY(d, py_sub(fp, fm));
    QV_TRY(twice, py_mul(PyValue::integer(2), h));
    return py_truediv(d, twice);
  }();
  if (!q.ok()) return q;
  // Adding zero after the restore rounds the quotient from 2p + 40 bits back to the caller's
  // precision.
  QV_TRY(zero, mpf_new(PyValue::integer(0)));
  return py_add(*q, zero);
}

// Zero and NaN both count as positive here, so a caller has to deal with them before comparing
// signs.
double sign_of(double v) { return v < 0.0 ? -1.0 : 1.0; }

// Null means that f is no function or carries no expression. The kind is checked first because the
// payload may be read as a function only then.
const DifferentiableFunction* differentiable(const PyValue& f) {
  if (!f.is(PyValueKind::Function)) return nullptr;
  return dynamic_cast<const DifferentiableFunction*>(&f.payload<PyFunction>());
}

}  // namespace

Result<double, PyError> py_call_float(const PyValue& f, double x) {
  const PyValue arg = PyValue::floating(x);
  QV_TRY(r, py_call(f, std::span<const PyValue>(&arg, 1)));
  return py_to_float(r);
}

PyResult mpmath_diff(std::span<const PyValue> args, PyKeywords kwargs) {
  const PyValue& f = args[0];
  const PyValue& x = args[1];
  const PyValue* order = nullptr;
  // A third positional argument wins over the keyword n. With neither, each coordinate gets order
  // 1.
  if (args.size() >= 3) {
    order = &args[2];
  } else {
    order = keyword_value(kwargs, "n");
  }

  // The coordinates are kept twice: as given, so that the mpf path loses no digits, and as doubles
  // for the other paths.
  std::vector<PyValue> point_values;
  if (is_sequence(x)) {
    QV_TRY(items, py_iter(x));
    point_values = std::move(items);
  } else {
    point_values.push_back(x);
  }
  // Every branch below reads the first coordinate.
  if (point_values.empty()) return PyError::value("diff(): the point needs at least one coordinate");
  std::vector<double> point;
  for (const PyValue& v : point_values) {
    QV_TRY(d, py_to_float(v));
    point.push_back(d);
  }

  std::vector<uint64_t> orders;
  if (order == nullptr) {
    orders.assign(point.size(), 1);
  } else if (is_sequence(*order)) {
    QV_TRY(items, py_iter(*order));
    QV_TRY(counts, collect_derivative_orders(items));
    orders = std::move(counts);
  } else {
    QV_TRY(d, py_to_float(*order));
    orders.push_back(whole(d));
  }
  // One order belongs to each coordinate, so the point (1, 2) with the single order 2 is refused.
  // The check also makes orders[0] valid below, since the point is not empty.
  if (orders.size() != point.size()) return PyError::type("diff(): the orders do not match the point");

  if (const DifferentiableFunction* g = differentiable(f)) {
    // An empty optional means that the expression gave no answer, and the sampling below takes
    // over. An error held in the result counts as an answer and is returned.
    if (std::optional<PyResult> r = g->derivative_at(point_values, point, orders)) return *std::move(r);
  }

  if (point.size() > 1) return no_expression_error();
  // Order 0 is the function itself, evaluated at the point as a double.
  if (orders[0] == 0) {
    const PyValue arg = PyValue::floating(point[0]);
    return py_call(f, std::span<const PyValue>(&arg, 1));
  }
  if (orders[0] > 1) return no_expression_error();
  if (!precision_above_double()) {
    QV_TRY(v, ridders_derivative(f, point[0]));
    return PyValue::floating(v);
  }
  return central_difference(f, point_values[0]);
}

PyResult mpmath_taylor(std::span<const PyValue> args) {
  QV_TRY(x, py_to_float(args[1]));
  if (args.size() < 3) return PyError::type("taylor() needs an order");
  QV_TRY(count, py_to_float(args[2]));
  const uint64_t n = whole(count);
  const DifferentiableFunction* f = differentiable(args[0]);
  // A function without an expression and one whose expression yields no series both end as an
  // empty optional, and so share one error.
  std::optional<PyResult> coefficients = f ? f->taylor_at(x, n) : std::nullopt;
  if (!coefficients) return PyError::unsupported("mpmath.taylor of a function with no expression");
  return *std::move(coefficients);
}

PyResult mp_findroot(const PyValue& f, const PyValue& bracket) {
  QV_TRY(items, py_iter(bracket));
  if (items.size() != 2) return PyError::unsupported("mpmath.findroot without a bracket");
  QV_TRY(a, py_to_float(items[0]));
  QV_TRY(b, py_to_float(items[1]));
  QV_TRY(fa, py_call_float(f, a));
  QV_TRY(fb, py_call_float(f, b));
  // Exact zeros at the ends are returned before the sign test, since sign_of would count them as
  // positive.
  if (fa == 0.0) return PyValue::floating(a);
  if (fb == 0.0) return PyValue::floating(b);
  // A NaN has no sign: it would pass for a sign change and be returned as
  // a root.
  const PyError no_change = PyError::unsupported("mpmath.findroot: no sign change in the bracket");
  if (std::isnan(fa) || std::isnan(fb) || sign_of(fa) == sign_of(fb)) return no_change;
  double lo = a;
  double flo = fa;
  double hi = b;
  // The ends may come in either order, so lo need not be the smaller one; what holds is that f(lo)
  // has the sign of flo and f(hi) the other. For x*x - 2 on [1, 2] the midpoint 1.5 gives 0.25 and
  // becomes hi, then 1.25 gives -0.4375 and becomes lo.
  for (int i = 0; i < 200; ++i) {
    const double m = (hi + lo) * 0.5;
    // When no double lies strictly between the ends, the midpoint rounds onto one of them and
    // further halving would change nothing.
    if (m <= std::fmin(lo, hi) || m >= std::fmax(lo, hi)) return PyValue::floating(m);
    QV_TRY(fm, py_call_float(f, m));
    if (fm == 0.0) return PyValue::floating(m);
    if (std::isnan(fm)) return no_change;
    if (sign_of(fm) == sign_of(flo)) {
      lo = m;
      flo = fm;
    } else {
      hi = m;
    }
  }
  return PyValue::floating((hi + lo) * 0.5);
}

Result<double, PyError> ridders_derivative(const std::function<Result<double, PyError>(double)>& f, double x) {
  constexpr int SIZE = 12;
  constexpr double SHRINK = 1.4, FACTOR = 1.96, SAFETY = 2;
  // t[0][i] holds the plain central difference at the i-th step size, and t[j][i] the value after
  // j extrapolations. Only entries with j <= i are filled.
  double t[SIZE][SIZE] = {};
  double h = 0.1 * std::fmax(std::fabs(x), 1.0);
  auto central = [&](double step) -> Result<double, PyError> {
    QV_TRY(up, f(x + step));
    QV_TRY(down, f(x - step));
    return (up - down) / (step + step);
  };
  QV_TRY(first, central(h));
  t[0][0] = first;
  double err = std::numeric_limits<double>::infinity();
  double ans = t[0][0];
  for (int i = 1; i < SIZE; ++i) {
    h = h / SHRINK;
    QV_TRY(next, central(h));
    t[0][i] = next;
    // FACTOR is SHRINK squared, because the error of a central difference starts with a term in h
    // squared. For x^3 at 0 the steps 0.1 and 0.1/1.4 give 0.01 and about 0.0051, and (0.0051 *
    // 1.96 - 0.01) / 0.96 is 0, the true slope. Each further column removes the next even power.
    double fac = FACTOR;
    for (int j = 1; j <= i; ++j) {
      t[j][i] = (t[j - 1][i] * fac - t[j - 1][i - 1]) / (fac - 1);
      fac = fac * FACTOR;
      const double errt = std::fmax(std::fabs(t[j][i] - t[j - 1][i]), std::fabs(t[j][i] - t[j - 1][i - 1]));
      // A NaN error fails this comparison, so it does not replace the best answer so far.
      if (errt <= err) {
        err = errt;
        ans = t[j][i];
      }
    }
    // Smaller steps stop helping once rounding takes over, which shows as a jump along the
    // diagonal. The negated comparison also stops on NaN and on an error of exactly 0, so a
    // constant function needs just two step sizes.
    if (!(std::fabs(t[i][i] - t[i - 1][i - 1]) < SAFETY * err)) break;
  }
  return ans;
}

Result<double, PyError> ridders_derivative(const PyValue& f, double x) {
  return ridders_derivative([&f](double at) { return py_call_float(f, at); }, x);
}

Result<std::vector<uint64_t>, PyError> collect_derivative_orders(std::span<const PyValue> items) {
  std::vector<uint64_t> orders;
  for (const PyValue& item : items) {
    QV_TRY(v, py_to_float(item));
    orders.push_back(whole(v));
  }
  return orders;
}

}  // namespace qv
