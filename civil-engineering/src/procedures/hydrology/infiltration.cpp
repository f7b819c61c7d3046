#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/hydrology/hydrology.hpp"

namespace civil {

namespace {

// k is a rate per second, so k t is dimensionless.
qv::PyResult horton_infiltration(Pv f0, Pv fc, Pv k, Pv t) {
  PV_TRY(require_positive({{"f0", f0}, {"k", k}}));
  PV_TRY(require_finite({{"fc", fc}, {"t", t}}));
  PV_TRY(require(and_(0 <= fc, [&] { return fc < f0; }), "need 0 <= fc < f0"));
  PV_TRY(require(0 <= t, "the time must be zero or positive"));
  PV_LET(e, exp((-k) * t));
  PV_LET(f, fc + (f0 - fc) * e);
  PV_LET(F, fc * t + ((f0 - fc) / k) * (1 - e));
  return dict({{"f", clean(f)}, {"F", clean(F)}, {"f_mm_h", clean(f * 3600000.0)}, {"F_mm", clean(F * 1000.0)}});
}

// F - pd ln(1 + F/pd) - K t as a function of F: increasing, -K t at F = 0.
Pv green_ampt_residual(const Pv& pd, const Pv& K, const Pv& t) {
  return function([pd, K, t](const Pv& F) { return (F - pd * log1p(F / pd)) - K * t; });
}

qv::PyResult green_ampt_infiltration(Pv K, Pv psi, Pv dtheta, Pv t) {
  PV_TRY(require_positive({{"K", K}, {"psi", psi}, {"dtheta", dtheta}, {"t", t}}));
  PV_TRY(require(dtheta < 1, "the moisture deficit is a fraction below 1"));
  PV_LET(pd, psi * dtheta);
  // The residual is positive at hi: the bracket always holds the root.
  PV_LET(hi, (K * t + 2 * sqrt(((2 * K) * pd) * t)) + pd);
  PV_LET(F, bisect(green_ampt_residual(pd, K, t), 0.0, hi, 300));
  QV_TRY(depth, F.as_double());
  if (!(0.0 < depth)) return qv::PyError::value("K t is too small: the cumulative infiltration comes out as zero");
  PV_LET(f, K * (1 + pd / F));
  return dict({{"F", clean(F)}, {"f", clean(f)}, {"F_mm", clean(F * 1000.0)}, {"f_mm_h", clean(f * 3600000.0)}});
}

}  // namespace

void add_infiltration_procedures(ProcedureRegistry& registry) {
  registry.add<horton_infiltration>("horton_infiltration");
  registry.add<green_ampt_infiltration>("green_ampt_infiltration");
}

}  // namespace civil
