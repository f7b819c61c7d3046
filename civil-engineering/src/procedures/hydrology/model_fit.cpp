#include <cmath>

#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/hydrology/hydrology.hpp"

namespace civil {

namespace {

// sum((x - mean)^2 for x in values), the squares listed first.
Pv squared_deviations(const Pv& values, const Pv& mean) {
  return sum(collect(values, [&](const Pv& x) { return pow(x - mean, 2); }));
}

// sum(f(a, b) for a, b in zip(o, s)).
template <class F>
Pv sum_pairs(const Pv& o, const Pv& s, F f) {
  return sum(collect(zip(o, s), [&](const Pv& pair) { return f(pair[0], pair[1]); }));
}

qv::PyResult nash_sutcliffe_efficiency(Pv obs, Pv sim) {
  PV_LET(series, paired_series(obs, sim));
  const Pv o = series[0], s = series[1];
  PV_LET(n, len(o));
  PV_LET(mean, sum(o) / n);
  PV_LET(sst, squared_deviations(o, mean));
  QV_TRY(sst_value, sst.as_double());
  QV_TRY(count, n.as_double());
  PV_TRY(require(spread_beyond_noise(Pv(std::sqrt(sst_value / count)), mean), "the observed series must vary"));
  PV_TRY(require(not_(sum(o) == 0), "the observed total must not be zero"));
  PV_LET(sse, sum_pairs(o, s, [](const Pv& a, const Pv& b) { return pow(a - b, 2); }));
  PV_LET(d, sum_pairs(o, s, [](const Pv& a, const Pv& b) { return a - b; }));
  return dict({{"NSE", clean(1 - sse / sst)}, {"RMSE", clean(sqrt(sse / n))}, {"PBIAS", clean((100 * d) / sum(o))}});
}

qv::PyResult kling_gupta_efficiency(Pv obs, Pv sim) {
  PV_LET(series, paired_series(obs, sim));
  const Pv o = series[0], s = series[1];
  PV_LET(n, len(o));
  PV_LET(mean_o, sum(o) / n);
  PV_LET(mean_s, sum(s) / n);
  // Population standard deviations (divisor n).
  PV_LET(sd_o, sqrt(squared_deviations(o, mean_o) / n));
  PV_LET(sd_s, sqrt(squared_deviations(s, mean_s) / n));
  PV_TRY(require(and_(spread_beyond_noise(sd_o, mean_o), [&] { return spread_beyond_noise(sd_s, mean_s); }),
                 "both series must vary"));
  PV_TRY(require(not_(sum(o) == 0), "the observed total must not be zero"));
  PV_LET(cov, sum_pairs(o, s, [&](const Pv& x, const Pv& y) { return (x - mean_o) * (y - mean_s); }));
  PV_LET(r, cov / ((n * sd_o) * sd_s));
  PV_LET(alpha, sd_s / sd_o);
  PV_LET(beta, sum(s) / sum(o));
  PV_LET(KGE, 1 - sqrt((pow(r - 1, 2) + pow(alpha - 1, 2)) + pow(beta - 1, 2)));
  return dict({{"KGE", clean(KGE)}, {"r", clean(r)}, {"alpha", clean(alpha)}, {"beta", clean(beta)}});
}

}  // namespace

// The messages name the series "observed" and "simulated"; the count of
// pairs is tested after both lists passed.
Pv paired_series(const Pv& obs, const Pv& sim) {
  const Pv no = Pv::boolean(false);
  PV_LET(o, numbers("observed", obs, Pv::none(), no, no));
  PV_LET(s, numbers("simulated", sim, len(o), no, no));
  PV_TRY(require(3 <= len(o), "give at least three pairs"));
  return tuple({o, s});
}

Pv spread_beyond_noise(const Pv& spread, const Pv& mean) {
  // In C++: the test adds nothing to the work count of an answer.
  QV_TRY(s, spread.as_double());
  QV_TRY(m, mean.as_double());
  return Pv::boolean(1e-12 * std::fabs(m) < s);
}

void add_model_fit_procedures(ProcedureRegistry& registry) {
  registry.add<nash_sutcliffe_efficiency>("nash_sutcliffe_efficiency");
  registry.add<kling_gupta_efficiency>("kling_gupta_efficiency");
}

}  // namespace civil
