#include <cmath>
#include <optional>
#include <vector>

#include "civil/constants.hpp"
#include "civil/num.hpp"
#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/hydrology/hydrology.hpp"
#include "qv/numeric/mpmath_module.hpp"

namespace civil {

namespace {

const double PI = 3.141592653589793;

Pv yes() { return Pv::boolean(true); }
Pv no() { return Pv::boolean(false); }

qv::PyResult weibull_plotting_positions(Pv peaks) {
  PV_LET(x, numbers("peaks", peaks, Pv::none(), no(), no()));
  PV_LET(n, len(x));
  PV_TRY(require(2 <= n, "give at least two values"));
  // Stable sort then reversal: equal values keep one rank each.
  PV_LET(ranked, sorted(x, true));
  QV_TRY(count, n.as_int());
  // T is (n + 1)/m itself, not 1/P, so T_1 is exactly n + 1.
  PV_LET(T, collect_range(1, count + 1, [&](const Pv& m) { return (n + 1) / m; }));
  PV_LET(P, collect_range(1, count + 1, [&](const Pv& m) { return m / (n + 1); }));
  return dict({{"ranked", clean(ranked)}, {"T", clean(T)}, {"P", clean(P)}});
}

qv::PyResult gumbel_design_flood(Pv peaks, Pv T) {
  PV_LET(x, numbers("peaks", peaks, Pv::none(), yes(), no()));
  PV_LET(n, len(x));
  PV_TRY(require(5 <= n, "give at least five annual maxima"));
  PV_TRY(require_finite({{"T", T}}));
  PV_TRY(require(1 < T, "the return period must exceed 1 year"));
  Pv fitted = mean_std(x);
  if (!fitted.ok() && fitted.error().kind == qv::PyErrorKind::Overflow) {
    return qv::PyError::value("the annual maxima are too large: their spread overflows (keep them below about 1e150)");
  }
  QV_TRY(moments, unpack(fitted, 2));
  const Pv& mean = moments[0];
  const Pv& s = moments[1];
  PV_TRY(require(spread_beyond_noise(s, mean), "the annual maxima must not all be equal"));
  // From about 9e15 years T/(T - 1) rounds to 1 and its double logarithm
  // fails. Tested in C++, so the work count of an answer stays as it was.
  QV_TRY(years, T.as_double());
  if (!(1.0 < years / (years - 1.0))) {
    return qv::PyError::value("the return period is too large to compute (T must stay below about 9e15 years)");
  }
  PV_LET(K, (-sqrt(Pv(6)) / PI) * (EULER_GAMMA() + log(log(T / (T - 1)))));
  PV_LET(Q, mean + K * s);
  // K is negative below T = 2.33 years, and a sample whose spread is large
  // against its mean then gives a flood below zero.
  if (not_above_zero(Q)) return qv::PyError::value("the return period is too short for a Gumbel fit of this sample");
  return dict({{"Q_T", clean(Q)}, {"K_T", clean(K)}, {"mean", clean(mean)}, {"std", clean(s)}});
}

// [log10(q) for q in x] of Floats read in place (log10 counts no work);
// nothing for other items or a logarithm that fails.
std::optional<Pv> float_logs(const Pv& x) {
  const std::vector<qv::PyValue>* items = hydrology_fast_paths ? Pv::sequence_items(x.value()) : nullptr;
  if (items == nullptr) return std::nullopt;
  std::vector<qv::PyValue> out;
  out.reserve(items->size());
  for (const qv::PyValue& q : *items) {
    double r;
    if (!q.is(qv::PyValueKind::Float) || !qv::math_float(qv::MathFn::Log10, q.as_float(), r)) return std::nullopt;
    out.push_back(qv::PyValue::floating(r));
  }
  return list(std::move(out));
}

// sum((v - m) ** 3 for v in y) of Floats on doubles, the subtractions'
// units counted at once (powers count none). Nothing, counting nothing, for
// other kinds, an empty y, a cube that overflows or where the work limit
// would stop the steps.
std::optional<Pv> float_cubed_deviations(const Pv& y, const Pv& m) {
  const std::vector<qv::PyValue>* items =
      hydrology_fast_paths && m.is(qv::PyValueKind::Float) ? Pv::sequence_items(y.value()) : nullptr;
  if (items == nullptr || items->empty()) return std::nullopt;
  const double mean = m.value().as_float();
  qv::CompensatedSum total(0.0);
  for (const qv::PyValue& v : *items) {
    double cube;
    if (!v.is(qv::PyValueKind::Float) || !detail::float_power(v.as_float() - mean, 3.0, cube)) return std::nullopt;
    total.add(cube);
  }
  if (!detail::count_units(items->size())) return std::nullopt;
  return Pv(total.total());
}

qv::PyResult log_pearson_iii_design_flood(Pv peaks, Pv T) {
  PV_LET(x, numbers("peaks", peaks, Pv::none(), yes(), no()));
  PV_TRY(require(10 <= len(x), "give at least ten annual maxima"));
  PV_TRY(require_finite({{"T", T}}));
  // The bound is 1.0001 years, and the message says so.
  PV_TRY(require(1.0001 < T, "the return period must exceed 1.0001 years"));
  std::optional<Pv> logs = float_logs(x);
  if (!logs) logs = collect(x, [](const Pv& q) { return log10(q); });
  PV_LET(y, *std::move(logs));
  PV_LET(n, len(y));
  QV_TRY(moments, unpack(mean_std(y), 2));
  const Pv& m = moments[0];
  const Pv& s = moments[1];
  PV_TRY(require(spread_beyond_noise(s, m), "the annual maxima must not all be equal"));
  std::optional<Pv> cubes = float_cubed_deviations(y, m);
  if (!cubes) cubes = sum(collect(y, [&](const Pv& v) { return pow(v - m, 3); }));
  PV_LET(S3, *std::move(cubes));
  PV_LET(g, (n * S3) / (((n - 1) * (n - 2)) * pow(s, 3)));
  PV_LET(q, 1 / T);
  PV_LET(p, 1 - q);
  QV_TRY(non_exceedance, p.as_double());
  if (!(non_exceedance < 1.0)) {
    return qv::PyError::value("the return period is too large to compute (T must stay below about 1.8e16 years)");
  }
  PV_LET(K, pearson3_frequency_factor(g, q));
  PV_LET(Q, pow(10, m + K * s));
  return dict(
      {{"Q_T", clean(Q)}, {"K_T", clean(K)}, {"mean_log", clean(m)}, {"std_log", clean(s)}, {"skew", clean(g)}});
}

// The standardized gamma quantile t = (w - k)/sqrt(k) of a shape k =
// 4/g^2 so large that w - k would lose K's digits to the rounding of w:
// Newton on t itself, with P (or Q for the upper tail) at x = k (1 +
// t/sqrt(k)) from the offset form of the incomplete gamma and the normal
// density as slope, which is off by a factor near 1 + g t^3/6 and so still
// settles in a few rounds.
Pv standardized_gamma_quantile(const Pv& g, const Pv& prob, bool upper) {
  QV_TRY(skew, g.as_double());
  QV_TRY(target, prob.as_double());
  QV_TRY(normal, normal_inv_cdf(prob).as_double());
  const double half = std::fabs(skew) / 2.0;  // 1/sqrt(k)
  const double k = 1.0 / (half * half);
  double t = upper ? -normal : normal;
  for (int round = 0; round < 200; ++round) {
    const auto [below, above] = qv::incomplete_gamma_pq_offset(k, t * half);
    const double density = std::exp(-0.5 * (t * t)) / std::sqrt(2.0 * PI);
    const double step = (upper ? target - above : below - target) / density;
    if (!std::isfinite(step)) break;
    t -= step;
    if (std::fabs(step) <= 1e-16 * std::fmax(1.0, std::fabs(t))) break;
  }
  return Pv(t);
}

}  // namespace

// The exceedance probability q = 1/T itself, not 1 - p: p = 1 - 1/T keeps
// fewer of q's digits the longer T is (a third of them at T = 1e12).
Pv pearson3_frequency_factor(const Pv& g, const Pv& q) {
  // Below 1e-16 the skew's term (z^2 - 1) g/6 is under the normal
  // quantile's last digit.
  QV_TRY(near_zero, (abs(g) < 1e-16).truth());
  if (near_zero) return -normal_inv_cdf(q);
  QV_TRY(positive, (g > 0).truth());
  QV_TRY(small, (abs(g) < 1e-3).truth());
  if (small) {
    PV_LET(t, standardized_gamma_quantile(g, q, positive));
    return positive ? t : -t;
  }
  PV_LET(k, 4 / (g * g));
  // A negative skew takes the lower tail of the reflected gamma; the sign
  // of g turns K round.
  PV_LET(w, positive ? gamma_upper_quantile(k, q) : gamma_quantile(k, q));
  return ((w - k) * g) / 2;
}

namespace {

Fl log(const Fl& x) { return math(qv::MathFn::Log, x); }

// gamma_quantile's Newton rounds from x, on Pv or on Fl: the settled root
// or the error (for Fl: lost), nothing when 60 rounds do not settle.
// residual(x) is P(k, x) - p.
template <class N, class F>
std::optional<N> newton_rounds(N x, const N& k, const N& lg, const F& residual) {
  for (int round = 0; round < 60; ++round) {
    const N fx = residual(x);
    if (!fx.ok()) return fx;
    const N density = exp((k - 1) * log(x) - x - lg);
    if (!density.ok()) return density;
    N xn = x - fx / density;
    const auto off_axis = (xn <= 0).truth();
    if (!off_axis.ok()) return N(off_axis.error());
    if (*off_axis) xn = x / 2;
    const auto settled = (abs(xn - x) <= 1e-15 * x).truth();
    if (!settled.ok()) return N(settled.error());
    if (*settled) return xn;
    x = xn;
  }
  return std::nullopt;
}

// Q(k, x), the upper regularized incomplete gamma, without the
// cancellation of 1 - P in the upper tail.
double upper_gamma(double k, double x) { return qv::incomplete_gamma_pq(k, x).second; }

// The quantile's start and Newton rounds for a Float shape and
// probability on doubles, unit for unit: the start (8 units), then per round
// the residual (1), the density (4), the step (2), the test for the positive
// axis (1, and 1 more when it halves) and the test for settling (3).
// Nothing, with the work count as it was, where a round fails on doubles,
// where 60 rounds do not settle (bisection then takes over) or where the
// work limit would stop the rounds. `upper`: the root of prob - Q(k, x)
// rather than P(k, x) - prob, both rising with x.
std::optional<Pv> float_gamma_quantile(const Pv& k_in, const Pv& p_in, bool upper) {
  if (!hydrology_fast_paths || !k_in.is(qv::PyValueKind::Float) || !p_in.is(qv::PyValueKind::Float)) {
    return std::nullopt;
  }
  const qv::PyResult normal = qv::normal_inv_cdf(p_in.value());
  if (!normal.ok() || !normal.value().is(qv::PyValueKind::Float)) return std::nullopt;
  const double normal_z = normal.value().as_float();
  const Fl k(k_in.value().as_float()), p(p_in.value().as_float()), z(upper ? -normal_z : normal_z);
  const auto residual = [&](const Fl& x) -> Fl {
    if (!x.ok()) return x;
    if (upper) return p - Fl(upper_gamma(k.as_float(), x.as_float()));
    const auto P = qv::mp_gammainc(k.as_float(), 0.0, x.as_float(), true);
    if (!P.ok()) return Fl::lost();
    return Fl(*P) - p;
  };
  const Fl root = machine_run_fl([&]() -> Fl {
    const Fl lg = math(qv::MathFn::Lgamma, k);
    const Fl c = 1 / (9 * k);
    const Fl start = k * pow((1 - c) + z * sqrt(c), 3);
    const Fl bottom = 0.001 * k;
    // max(start, bottom): bottom when start < bottom.
    const FlBool lower = start < bottom;
    const Fl x = Fl((lower.as_bool() ? bottom : start).as_float(), lower.ok() && lg.ok());
    return newton_rounds(x, k, lg, residual).value_or(Fl::lost());
  });
  if (!root.ok()) return std::nullopt;
  return Pv(root.as_float());
}

Pv gamma_quantile(const Pv& k, const Pv& p, bool upper) {
  if (std::optional<Pv> w = float_gamma_quantile(k, p, upper)) return *w;
  // gammainc_residual: P(k, x) - p, or p - Q(k, x).
  const Pv f = function([k, p, upper](const Pv& x) -> Pv {
    if (!upper) return float_(gammainc_regularized(k, x) - p);
    QV_TRY(shape, k.as_double());
    QV_TRY(at, x.as_double());
    return float_(p - Pv(upper_gamma(shape, at)));
  });
  PV_LET(lg, lgamma(k));
  QV_TRY(normal, normal_inv_cdf(p).as_double());
  const Pv z(upper ? -normal : normal);
  PV_LET(c, 1 / (9 * k));
  PV_LET(start, k * pow((1 - c) + z * sqrt(c), 3));
  // The cube can be negative: keep the start on the positive axis.
  Pv x = max(start, 0.001 * k);
  PV_TRY(x);
  if (std::optional<Pv> w = newton_rounds(x, k, lg, [&f](const Pv& y) { return f(y); })) return *w;
  Pv hi = k + 10 * sqrt(k) + 50;
  while (true) {
    QV_TRY(below, (f(hi) < 0).truth());
    if (!below) break;
    hi = hi * 2;
  }
  return bisect(f, 0.0, hi, 200);
}

}  // namespace

Pv gamma_quantile(const Pv& k, const Pv& p) { return gamma_quantile(k, p, false); }

Pv gamma_upper_quantile(const Pv& k, const Pv& q) { return gamma_quantile(k, q, true); }

void add_flood_frequency_procedures(ProcedureRegistry& registry) {
  registry.add<weibull_plotting_positions>("weibull_plotting_positions");
  registry.add<gumbel_design_flood>("gumbel_design_flood");
  registry.add<log_pearson_iii_design_flood>("log_pearson_iii_design_flood");
}

}  // namespace civil
