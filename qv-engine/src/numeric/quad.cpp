/*
 * Integrates a runtime function over the consecutive intervals of a point list and sums the values
 * and error estimates. Finite intervals use the tanh-sinh rule by default; infinite ends or
 * another method select adaptive Gauss-Kronrod, with infinite ranges mapped onto 0 to 1. One call
 * budget is shared by all intervals: the first round of each is reserved before any integrand
 * call, and refinement draws on what is left. When refinement runs out of budget, the best
 * estimate so far is normally returned with its error.
 */
#include "qv/numeric/quad.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "qv/numeric/mp_context.hpp"
#include "qv/runtime/py_iter.hpp"
#include "qv/runtime/py_numeric.hpp"

namespace qv {

namespace {

constexpr double HALF_PI = 1.5707963267948966;

ComplexPair add(ComplexPair a, ComplexPair b) { return {a.re + b.re, a.im + b.im}; }
ComplexPair sub(ComplexPair a, ComplexPair b) { return {a.re - b.re, a.im - b.im}; }
ComplexPair scale(double s, ComplexPair a) { return {s * a.re, s * a.im}; }
ComplexPair divide(ComplexPair a, double s) { return {a.re / s, a.im / s}; }
double magnitude(ComplexPair a) { return std::hypot(a.re, a.im); }

// Neumaier's compensated step on one part.
void neumaier(double& sum, double& compensation, double term) {
  const double next = sum + term;
  if (std::fabs(term) > std::fabs(sum) || std::isnan(term) || std::isnan(sum)) {
    compensation += (term - next) + sum;
  } else {
    compensation += (sum - next) + term;
  }
  sum = next;
}

// Nodes and weights of the 15-point Kronrod rule, outermost first, and of
// its embedded 7-point Gauss rule.
constexpr double KRONROD_X[7] = {
    0.991455371120812639206854697526329, 0.949107912342758524526189684047851,
    0.864864423359769072789712788640926, 0.741531185599394439863864773280788,
    0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
    0.207784955007898467600689403773245,
};
// Entry i belongs to the node pair at plus and minus KRONROD_X[i]. The Gauss rule reuses the odd
// entries 1, 3 and 5, so it needs no integrand calls of its own.
constexpr double KRONROD_W[7] = {
    0.022935322010529224963732008058970, 0.063092092629978553290700663189204,
    0.104790010322250183839876322541518, 0.140653259715525918745189590510238,
    0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
    0.204432940075298892414161999234649,
};
constexpr double KRONROD_W_CENTRE = 0.209482141084727828012999174891714;
constexpr double GAUSS_W[3] = {
    0.129484966168869693270611432679082,
    0.279705391489276667901467771423780,
    0.381830050505118944950369775488975,
};
constexpr double GAUSS_W_CENTRE = 0.417959183673469387755102040816327;

struct GkEntry {
  double lo;
  double hi;
  QuadEstimate estimate;
};

QuadEstimate totals(const std::vector<GkEntry>& entries) {
  QuadEstimate sum;
  // Negative zero is the neutral start of a floating-point sum: adding any value to it gives that
  // value unchanged, even -0.0.
  sum.error = -0.0;
  for (const GkEntry& e : entries) {
    sum.value = add(sum.value, e.estimate.value);
    sum.error += e.estimate.error;
  }
  return sum;
}

// The total order of errors: NaN above +infinity.
bool error_above(double a, double b) {
  if (std::isnan(a)) return !std::isnan(b);
  if (std::isnan(b)) return false;
  return a > b;
}

// Reaching this cap is no error: the totals at that point are returned with the error they have.
constexpr int MAX_BISECTIONS = 4000;

PyError too_many_calls() { return PyError::unsupported("mpmath.quad: too many integrand calls"); }

}  // namespace

// A call at p bits counts p/53 times, and p/2048 times more above 2048
// bits, where the integrand's multiplications cost more than linearly.
QuadBudget::QuadBudget(uint64_t precision)
    : weight_(std::max<uint64_t>(precision / 53, 1) * std::max<uint64_t>(precision / 2048, 1)) {}

// Invariant: reserved_ never exceeds left_, so the difference cannot wrap. Dividing by the weight,
// instead of multiplying calls by it, keeps the test free of overflow. At 4096 bits the weight is
// 77 * 2 = 154, so 15 calls cost 2310.
bool QuadBudget::reserve(uint64_t calls) {
  if (calls > (left_ - reserved_) / weight_) return false;
  reserved_ += calls * weight_;
  return true;
}

// Both counters fall by the same amount, so spending a reservation does not change what take can
// hand out. The minimum keeps the two from going below zero.
void QuadBudget::take_reserved(uint64_t calls) {
  const uint64_t cost = std::min(calls * weight_, reserved_);
  reserved_ -= cost;
  left_ -= cost;
}

// Draws only on the unreserved part, so refining an early interval cannot use up the first round
// of a later one.
bool QuadBudget::take(uint64_t calls) {
  if (calls > (left_ - reserved_) / weight_) return false;
  left_ -= calls * weight_;
  return true;
}

// The first match wins. Null means the keyword is absent, which differs from one given with a
// false value.
const PyValue* keyword_value(PyKeywords kwargs, std::string_view name) {
  for (const auto& [key, value] : kwargs) {
    if (key == name) return &value;
  }
  return nullptr;
}

QuadValue quad_eval_point(const PyValue& f, double x) {
  if (!f.is(PyValueKind::Function)) return PyError::type("object is not callable");
  const PyValue arg = PyValue::floating(x);
  QV_TRY(r, f.payload<PyFunction>().call(std::span<const PyValue>(&arg, 1)));
  if (r.is(PyValueKind::Complex)) return ComplexPair{r.real(), r.imag()};
  QV_TRY(d, py_to_float(r));
  return ComplexPair{d, 0.0};
}

// Near an end the node can round onto the end itself: on [0, 1] a distance of 1e-17 from 1 gives
// exactly 1. An integrand may be singular there, so an error or a non-finite value counts as 0 at
// such a node. Strictly inside the interval, errors and infinities are passed on. The ends may
// come in either order.
QuadValue quad_eval_node(const PyValue& f, double a, double b, double x) {
  if (std::min(a, b) < x && x < std::max(a, b)) return quad_eval_point(f, x);
  QuadValue v = quad_eval_point(f, x);
  if (!v.ok() || !std::isfinite(v->re) || !std::isfinite(v->im)) return ComplexPair{};
  return v;
}

// Samples at x = c + hl * tanh(pi/2 * sinh(t)) with t on an even grid whose spacing h halves at
// each level. Each level evaluates only the new grid points and takes the rest from the level
// before. It stops when the estimated error reaches eps, at maxdegree, or when the budget runs
// out. maxdegree has to be at least 1, since the last level is read at the end.
QuadResult tanh_sinh_interval(const PyValue& f, double a, double b, uint64_t maxdegree, uint64_t p,
                              QuadBudget& budget) {
  // The cap keeps the negated exponents below within the range of int.
  const int prec = static_cast<int>(std::min<uint64_t>(p, INT_MAX / 2));
  const double eps = std::ldexp(1.0, -prec - 2);
  const double tiny = std::ldexp(1.0, -prec - 10);
  const double c = (a + b) * 0.5;
  const double hl = (b - a) * 0.5;
  const double hp = hl * HALF_PI;

  std::vector<ComplexPair> levels;
  double previous_error_sum = 0.0;
  double err = 0.0;
  // The node pairs of the last level: the next one has about twice as many.
  uint64_t pairs = 0;
  for (uint64_t k = 1; k <= maxdegree; ++k) {
    const uint64_t nodes = uint64_t{20} << k;
    if (k == 1) {
      budget.take_reserved(QUAD_TANH_SINH_FIRST_CALLS);
    } else if (!budget.take(2 * std::min(nodes + 1, 2 * pairs + 2))) {
      // Level 1 alone measures no error: its estimate is not given out.
      if (k == 2) return too_many_calls();
      break;
    }
    pairs = 0;
    const double h = std::ldexp(1.0, -static_cast<int>(k));
    ComplexPair sum{};
    ComplexPair compensation{};
    double error_sum = 0.0;
    // Level 1 takes the centre and then t = 0.5, 1, 1.5 and so on. Later levels take only odd
    // multiples of h, such as 0.25, 0.75, 1.25 at level 2, because the even ones were sampled
    // before.
    double step = 2.0 * h;
    if (k == 1) {
      QV_TRY(fc, quad_eval_point(f, c));
      sum = scale(hp, fc);
      error_sum = std::fabs(hp) * magnitude(fc);
      step = h;
    }
    for (uint64_t j = 0; j <= nodes; ++j) {
      const double t = static_cast<double>(j) * step + h;
      const double u = HALF_PI * std::sinh(t);
      // q is 1 - tanh(u), computed directly. Subtracting from 1 would lose its digits near the
      // ends, where the distance hl * q matters most.
      const double q = 2.0 / (std::exp(2.0 * u) + 1.0);
      // Beyond this point the nodes are too close to the ends to matter. If the exponential
      // overflows, q becomes 0 and the loop ends here as well.
      if (q <= tiny) break;
      const double cu = std::cosh(u);
      const double w = hp * std::cosh(t) / (cu * cu);
      const double d = hl * q;
      QV_TRY(f1, quad_eval_node(f, a, b, b - d));
      QV_TRY(f2, quad_eval_node(f, a, b, a + d));
      const ComplexPair term = scale(w, add(f1, f2));
      neumaier(sum.re, compensation.re, term.re);
      neumaier(sum.im, compensation.im, term.im);
      error_sum += std::fabs(w) * (magnitude(f1) + magnitude(f2));
      ++pairs;
    }
    ComplexPair level_sum = add(sum, compensation);
    // The previous estimate was scaled by its own spacing, which is 2h now; dividing by that
    // recovers its raw sum.
    if (k > 1) level_sum = add(level_sum, divide(levels.back(), 2.0 * h));
    levels.push_back(scale(h, level_sum));
    // This is the same rule applied to the absolute values of the integrand. It serves below as a
    // scale for rounding noise, not as an error estimate.
    const double level_error = h * (error_sum + previous_error_sum / (2.0 * h));
    previous_error_sum = level_error;

    if (k == 1) continue;
    const ComplexPair& ik = levels[k - 1];
    const ComplexPair& ik1 = levels[k - 2];
    if (k == 2) {
      err = magnitude(sub(ik, ik1));
    } else {
      const ComplexPair& ik2 = levels[k - 3];
      if (ik == ik1 && ik == ik2) {
        err = 0.0;
      } else {
        // The error is extrapolated from the last two changes, in powers of ten. With d1 = -6 and
        // d2 = -4 the candidates are 36 / -4 = -9 and 2 * -6 = -12; the larger wins and err
        // becomes 1e-9. The result is held between -prec and 0, and NaN becomes 0, an error of 1.
        const double d1 = std::log10(magnitude(sub(ik, ik1)));
        const double d2 = std::log10(magnitude(sub(ik, ik2)));
        double d4 = std::fmax(std::fmax(d1 * d1 / d2, 2.0 * d1), -static_cast<double>(prec));
        if (std::isnan(d4)) d4 = 0.0;
        d4 = std::fmin(0.0, d4);
        const double whole_part = std::trunc(d4);
        const int exponent = whole_part < INT_MIN ? INT_MIN : static_cast<int>(whole_part);
        err = std::pow(10.0, exponent);
        // Taking the larger scale matters when positive and negative parts cancel: the integral is
        // then near 0 while its rounding noise is not. The negated test also replaces NaN by the
        // smallest normal double.
        double mag = std::fmax(magnitude(ik), level_error);
        if (!(mag >= 0x1p-1022)) mag = 0x1p-1022;
        // Three levels that agree this closely differ only by double rounding, so the level counts
        // as converged even if the extrapolation says otherwise.
        if (magnitude(sub(ik, ik1)) <= 1e-14 * mag && magnitude(sub(ik, ik2)) <= 1e-13 * mag) {
          err = std::fmin(err, eps);
        }
      }
    }
    if (err <= eps) break;
  }
  return QuadEstimate{levels.back(), err};
}

// Applies both rules to the same 15 samples: the Kronrod sum is the value, and its distance from
// the Gauss sum is the error estimate.
QuadResult gauss_kronrod_15(const QuadIntegrand& integrand, double lo, double hi) {
  const double c = (lo + hi) * 0.5;
  const double h = (hi - lo) * 0.5;
  QV_TRY(fc, integrand(c));
  ComplexPair kronrod = scale(KRONROD_W_CENTRE, fc);
  ComplexPair gauss = scale(GAUSS_W_CENTRE, fc);
  for (int i = 0; i < 7; ++i) {
    QV_TRY(f1, integrand(c - h * KRONROD_X[i]));
    QV_TRY(f2, integrand(c + h * KRONROD_X[i]));
    const ComplexPair both = add(f1, f2);
    kronrod = add(kronrod, scale(KRONROD_W[i], both));
    if (i % 2 == 1) gauss = add(gauss, scale(GAUSS_W[(i - 1) / 2], both));
  }
  const ComplexPair difference = scale(h, sub(kronrod, gauss));
  return QuadEstimate{scale(h, kronrod), std::fabs(difference.im) + std::fabs(difference.re)};
}

// Keeps a list of pieces that together cover the range, and splits the one with the largest error
// until the total error is small enough. A NaN error fails the tolerance test, so splitting goes
// on until a limit is reached.
QuadResult gauss_kronrod_adaptive(const QuadIntegrand& integrand, double lo, double hi, QuadBudget& budget) {
  std::vector<GkEntry> entries;
  budget.take_reserved(QUAD_GAUSS_KRONROD_CALLS);
  QV_TRY(first, gauss_kronrod_15(integrand, lo, hi));
  entries.push_back({lo, hi, first});
  int bisections = 0;
  for (;;) {
    const QuadEstimate sum = totals(entries);
    if (sum.error <= std::max(1e-14 * magnitude(sum.value), 1e-300)) return sum;
    size_t worst = 0;
    for (size_t i = 1; i < entries.size(); ++i) {
      // On equal errors the later entry wins, and a NaN error ranks worst of all.
      if (!error_above(entries[worst].estimate.error, entries[i].estimate.error)) worst = i;
    }
    const GkEntry taken = entries[worst];
    entries[worst] = entries.back();
    entries.pop_back();
    const double m = (taken.lo + taken.hi) * 0.5;
    if (!budget.take(2 * QUAD_GAUSS_KRONROD_CALLS)) {
      // The piece was already taken out, so it goes back in; otherwise the totals would miss part
      // of the range.
      entries.push_back(taken);
      return totals(entries);
    }
    // If the midpoint rounds onto an end, the piece cannot be split any further. It is measured
    // once more as a whole and the totals are returned.
    if (taken.lo < m && m < taken.hi) {
      QV_TRY(left, gauss_kronrod_15(integrand, taken.lo, m));
      entries.push_back({taken.lo, m, left});
      QV_TRY(right, gauss_kronrod_15(integrand, m, taken.hi));
      entries.push_back({m, taken.hi, right});
      if (++bisections >= MAX_BISECTIONS) return totals(entries);
    } else {
      QV_TRY(again, gauss_kronrod_15(integrand, taken.lo, taken.hi));
      entries.push_back({taken.lo, taken.hi, again});
      return totals(entries);
    }
  }
}

QuadResult quad_interval_gk(const PyValue& f, double a, double b, QuadBudget& budget) {
  if (a == b) return QuadEstimate{};
  if (a > b) {
    // Swapping the limits negates the value, while the error estimate stays as it is.
    QV_TRY(r, quad_interval_gk(f, b, a, budget));
    r.value = {-r.value.re, -r.value.im};
    return r;
  }
  // Maps x in (0, 1) to from + (1 - x) / x, with x*x as the divisor from the change of variable: x
  // = 0.5 samples the point from + 1 and multiplies by 4. The start is captured by value because
  // the returned function outlives this call.
  const auto upper_inf = [&f](double from) {
    return QuadIntegrand([&f, from](double x) -> QuadValue {
      QV_TRY(v, quad_eval_point(f, from + (1.0 - x) / x));
      return divide(v, x * x);
    });
  };
  const auto lower_inf = [&f](double to) {
    return QuadIntegrand([&f, to](double x) -> QuadValue {
      QV_TRY(v, quad_eval_point(f, to - (1.0 - x) / x));
      return divide(v, x * x);
    });
  };
  // A doubly infinite range is split at 0 into two runs, which is why mp_quad reserves two first
  // rounds for it.
  if (std::isinf(a) && std::isinf(b)) {
    QV_TRY(below, gauss_kronrod_adaptive(lower_inf(0.0), 0.0, 1.0, budget));
    QV_TRY(above, gauss_kronrod_adaptive(upper_inf(0.0), 0.0, 1.0, budget));
    return QuadEstimate{add(below.value, above.value), below.error + above.error};
  }
  if (std::isinf(b)) return gauss_kronrod_adaptive(upper_inf(a), 0.0, 1.0, budget);
  if (std::isinf(a)) return gauss_kronrod_adaptive(lower_inf(b), 0.0, 1.0, budget);
  return gauss_kronrod_adaptive([&f](double x) { return quad_eval_point(f, x); }, a, b, budget);
}

PyResult mp_quad(const PyValue& f, const PyValue& points, PyKeywords kwargs) {
  QV_TRY(items, py_iter(points));
  std::vector<double> ends;
  ends.reserve(items.size());
  for (const PyValue& item : items) {
    QV_TRY(x, py_to_float(item));
    ends.push_back(x);
  }
  if (ends.size() < 2) return PyError::type("quad needs at least two points");

  const PyValue* method = keyword_value(kwargs, "method");
  // Any method value except the string "tanh-sinh" selects Gauss-Kronrod.
  const bool gauss_kronrod =
      method != nullptr && !(method->is(PyValueKind::Str) && method->payload<StrObject>().text == "tanh-sinh");
  const uint64_t p = working_precision();
  uint64_t maxdegree;
  const PyValue* degree = keyword_value(kwargs, "maxdegree");
  if (degree != nullptr && py_truthy(*degree)) {
    QV_TRY(d, py_to_float(*degree));
    maxdegree = whole(d);
    if (maxdegree > QUAD_MAX_DEGREE) return PyError::unsupported("mpmath.quad: maxdegree above 20");
  } else {
    // The default passes 20 only beyond about 490000 bits.
    maxdegree = whole(std::max(std::log2(static_cast<double>(p) / 30.0), 0.0) + 4.0) + 2;
    maxdegree = std::min(maxdegree, QUAD_MAX_DEGREE);
  }
  maxdegree = std::max<uint64_t>(maxdegree, 1);
  const PyValue* with_error = keyword_value(kwargs, "error");

  QuadBudget budget(p);
  // Reserves the first round of each interval up front, so a point list too long for the budget
  // fails before the integrand runs. The choice of rule and the skipping of empty intervals must
  // match the loop below, or the reservations would not fit what is spent.
  for (size_t i = 0; i + 1 < ends.size(); ++i) {
    const double a = ends[i];
    const double b = ends[i + 1];
    if (a == b) continue;
    const uint64_t first = !std::isfinite(a) || !std::isfinite(b) || gauss_kronrod
                               ? (std::isinf(a) && std::isinf(b) ? 2 : 1) * QUAD_GAUSS_KRONROD_CALLS
                               : QUAD_TANH_SINH_FIRST_CALLS;
    if (!budget.reserve(first)) return too_many_calls();
  }
  QuadEstimate total;
  for (size_t i = 0; i + 1 < ends.size(); ++i) {
    const double a = ends[i];
    const double b = ends[i + 1];
    if (a == b) continue;
    QuadResult r = (!std::isfinite(a) || !std::isfinite(b) || gauss_kronrod)
                       ? quad_interval_gk(f, a, b, budget)
                       : tanh_sinh_interval(f, a, b, maxdegree, p, budget);
    if (!r.ok()) return std::move(r).error();
    total.value = add(total.value, r->value);
    total.error += r->error;
  }
  // A complex integrand whose imaginary parts sum to zero gives a plain float; a NaN imaginary
  // part is kept visible as complex.
  const PyValue value = total.value.im != 0.0 || std::isnan(total.value.im)
                            ? PyValue::complex(total.value.re, total.value.im)
                            : PyValue::floating(total.value.re);
  if (with_error != nullptr && py_truthy(*with_error)) {
    return py_new_tuple({value, PyValue::floating(total.error)});
  }
  return value;
}

}  // namespace qv
