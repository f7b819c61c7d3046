// Aquifer constants from pumping tests: steady drawdowns at two observation
// wells (Thiem) and a transient drawdown record (Cooper-Jacob).

#include <utility>
#include <vector>

#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/groundwater/groundwater.hpp"

namespace civil {

namespace {

const double PI = 3.141592653589793;

// Solves the steady confined flow equation for T from the drawdown difference between the wells. K
// is added only when the aquifer thickness b is given, since T alone does not need it.
Pv thiem_confined_transmissivity(Pv Q, Pv r1, Pv r2, Pv s1, Pv s2, Pv b) {
  PV_TRY(require_positive({{"Q", Q}, {"r1", r1}, {"r2", r2}}));
  PV_TRY(require_finite({{"s1", s1}, {"s2", s2}}));
  PV_TRY(require(r1 < r2, "the second observation well must be farther from the pumped well: r2 > r1"));
  // The strict inequality keeps s1 - s2, a divisor below, above zero.
  PV_TRY(require(and_(s2 < s1, [&] { return 0 <= s2; }), "the drawdown must decrease with distance: s1 > s2 >= 0"));
  PV_LET(T, (Q * log(r2 / r1)) / ((Pv(2) * PI) * (s1 - s2)));
  // The factor 86400 is the number of seconds in a day, so T is per second and T_m2_d per day.
  PV_LET(out, dict({{"T", clean(T)}, {"T_m2_d", clean(T * 86400)}}));
  QV_TRY(without_b, is_(b, Pv::none()).truth());
  if (!without_b) {
    PV_TRY(require_positive({{"b", b}}));
    PV_TRY(out.set("K", clean(T / b)));
  }
  return out;
}

Pv thiem_unconfined_conductivity(Pv Q, Pv r1, Pv r2, Pv h1, Pv h2) {
  PV_TRY(require_positive({{"Q", Q}, {"r1", r1}, {"r2", r2}, {"h1", h1}, {"h2", h2}}));
  PV_TRY(require(r1 < r2, "need r2 > r1"));
  PV_TRY(require(h1 < h2, "the saturated thickness must rise with distance: h2 > h1"));
  // The flow area grows with the saturated thickness, so the heads enter as a difference of
  // squares, positive because h1 < h2 was checked.
  PV_LET(K, (Q * log(r2 / r1)) / (PI * ((h2 * h2) - (h1 * h1))));
  return dict({{"K", clean(K)}, {"K_m_d", clean(K * 86400)}});
}

// Times in minutes, drawdowns in m: the line s = intercept + slope log10 t.
Pv cooper_jacob_analysis(Pv times, Pv drawdowns, Pv Q, Pv r) {
  PV_LET(t, numbers("times", times, Pv::none(), Pv::boolean(true), Pv::boolean(false)));
  PV_LET(s, numbers("drawdowns", drawdowns, len(t), Pv::boolean(false), Pv::boolean(false)));
  PV_TRY(require(2 <= len(t), "give at least two readings"));
  PV_TRY(require_positive({{"Q", Q}, {"r", r}}));
  QV_TRY(minutes, iterate(t));
  std::vector<qv::PyValue> logs;
  logs.reserve(minutes.size());
  // Fitting against log10 of the time makes the slope the drawdown per tenfold increase in time,
  // as between 10 and 100 minutes.
  for (const Pv& ti : minutes) {
    PV_LET(x, log10(ti));
    logs.push_back(std::move(x).value());
  }
  QV_TRY(fit, unpack(linear_fit(list(std::move(logs)), s), 2));
  const Pv& slope = fit[0];
  const Pv& intercept = fit[1];
  // The slope divides both T and e0 below, so a flat or falling record must stop here.
  PV_TRY(require(0 < slope, "the drawdown must increase with time"));
  // 2.303 as the method states it, not ln 10.
  PV_LET(T, (2.303 * Q) / ((Pv(4) * PI) * slope));
  // The fitted line crosses zero drawdown at log10 t = e0: intercept 0.25 and slope 0.5 give -0.5,
  // so t0 is about 0.316 minutes.
  PV_LET(e0, (-intercept) / slope);
  QV_TRY(decades, e0.as_double());
  // Ten to the power 308.25 is just under the largest double, so this refuses a larger exponent
  // before pow can overflow. The negated comparison also catches a NaN.
  if (!(decades < 308.25)) {
    return qv::PyError::value(
        "the fitted line reaches zero drawdown at a time too large to compute: check the times and drawdowns");
  }
  PV_LET(t0, pow(10, e0));
  // T is per second while the readings are in minutes, so t0 must be in seconds for S to come out
  // dimensionless.
  PV_LET(t0s, t0 * 60);
  PV_LET(S, ((2.25 * T) * t0s) / (r * r));
  return dict({{"T", clean(T)},
               {"S", clean(S)},
               {"ds_per_cycle", clean(slope)},
               {"t0_min", clean(t0s / 60)},
               {"T_m2_d", clean(T * 86400)}});
}

}  // namespace

void add_pumping_test_procedures(ProcedureRegistry& r) {
  r.add<thiem_confined_transmissivity>("thiem_confined_transmissivity");
  r.add<thiem_unconfined_conductivity>("thiem_unconfined_conductivity");
  r.add<cooper_jacob_analysis>("cooper_jacob_analysis");
}

}  // namespace civil
