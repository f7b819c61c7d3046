#include "civil/constants.hpp"
#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/hydrology/hydrology.hpp"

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
  QV_TRY(moments, unpack(mean_std(x), 2));
  const Pv& mean = moments[0];
  const Pv& s = moments[1];
  PV_TRY(require(0 < s, "the annual maxima must not all be equal"));
  PV_LET(K, (-sqrt(Pv(6)) / PI) * (EULER_GAMMA() + log(log(T / (T - 1)))));
  PV_LET(Q, mean + K * s);
  return dict({{"Q_T", clean(Q)}, {"K_T", clean(K)}, {"mean", clean(mean)}, {"std", clean(s)}});
}

qv::PyResult log_pearson_iii_design_flood(Pv peaks, Pv T) {
  PV_LET(x, numbers("peaks", peaks, Pv::none(), yes(), no()));
  PV_TRY(require(10 <= len(x), "give at least ten annual maxima"));
  PV_TRY(require_finite({{"T", T}}));
  PV_TRY(require(1.0001 < T, "the return period must exceed 1 year"));
  PV_LET(y, collect(x, [](const Pv& q) { return log10(q); }));
  PV_LET(n, len(y));
  QV_TRY(moments, unpack(mean_std(y), 2));
  const Pv& m = moments[0];
  const Pv& s = moments[1];
  PV_TRY(require(0 < s, "the annual maxima must not all be equal"));
  PV_LET(S3, sum(collect(y, [&](const Pv& v) { return pow(v - m, 3); })));
  PV_LET(g, (n * S3) / (((n - 1) * (n - 2)) * pow(s, 3)));
  PV_LET(p, 1 - 1 / T);
  Pv K;
  QV_TRY(near_zero, (abs(g) < 1.6e-05).truth());
  if (near_zero) {
    K = normal_inv_cdf(p);
  } else {
    PV_LET(k, 4 / (g * g));
    QV_TRY(positive, (g > 0).truth());
    // A negative skew takes the lower tail of the reflected gamma; the sign
    // of g turns K round.
    PV_LET(w, positive ? gamma_quantile(k, p) : gamma_quantile(k, 1 - p));
    K = ((w - k) * g) / 2;
  }
  PV_LET(Q, pow(10, m + K * s));
  return dict(
      {{"Q_T", clean(Q)}, {"K_T", clean(K)}, {"mean_log", clean(m)}, {"std_log", clean(s)}, {"skew", clean(g)}});
}

}  // namespace

Pv gamma_quantile(const Pv& k, const Pv& p) {
  // gammainc_residual: P(k, x) - p.
  const Pv f = function([k, p](const Pv& x) { return float_(gammainc_regularized(k, x) - p); });
  PV_LET(lg, lgamma(k));
  PV_LET(z, normal_inv_cdf(p));
  PV_LET(c, 1 / (9 * k));
  PV_LET(start, k * pow((1 - c) + z * sqrt(c), 3));
  // The cube can be negative: keep the start on the positive axis.
  Pv x = max(start, 0.001 * k);
  PV_TRY(x);
  for (int round = 0; round < 60; ++round) {
    PV_LET(fx, f(x));
    PV_LET(density, exp((k - 1) * log(x) - x - lg));
    Pv xn = x - fx / density;
    QV_TRY(off_axis, (xn <= 0).truth());
    if (off_axis) xn = x / 2;
    QV_TRY(settled, (abs(xn - x) <= 1e-15 * x).truth());
    if (settled) return xn;
    x = xn;
  }
  Pv hi = k + 10 * sqrt(k) + 50;
  while (true) {
    QV_TRY(below, (f(hi) < 0).truth());
    if (!below) break;
    hi = hi * 2;
  }
  return bisect(f, 0.0, hi, 200);
}

void add_flood_frequency_procedures(ProcedureRegistry& registry) {
  registry.add<weibull_plotting_positions>("weibull_plotting_positions");
  registry.add<gumbel_design_flood>("gumbel_design_flood");
  registry.add<log_pearson_iii_design_flood>("log_pearson_iii_design_flood");
}

}  // namespace civil
