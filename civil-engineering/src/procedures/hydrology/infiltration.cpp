#include <cmath>
#include <type_traits>

#include "civil/num.hpp"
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
// Below F = pd/2 the difference loses its digits (all of them once F/pd
// is below 1e-16): there pd (x - ln(1 + x)), x = F/pd, is taken as pd (x w
// - 2 (w^3/3 + w^5/5 + ...)) with w = x/(2 + x), from ln(1 + x) = 2
// atanh(w), whose terms are all small against x w.
Pv green_ampt_residual(const Pv& pd, const Pv& K, const Pv& t) {
  return float_machine_function(
      [](const auto& F, const auto& pd, const auto& K, const auto& t) -> std::decay_t<decltype(F)> {
        using N = std::decay_t<decltype(F)>;
        PV_LET_ANY(x, F / pd);
        const auto small = (x < 0.5).truth();
        if (!small.ok()) return N(small.error());
        if (!*small) return (F - pd * log1p(F / pd)) - K * t;
        PV_LET_ANY(w, x / (2 + x));
        PV_LET_ANY(w2, w * w);
        // 1/3 + w^2/5 + ... + w^22/25, by Horner.
        N tail(1.0 / 25);
        for (int k = 11; k >= 1; --k) {
          tail = N(1.0 / (2 * k + 1)) + w2 * tail;
          if (!tail.ok()) return tail;
        }
        return pd * (x * w - 2 * ((w2 * w) * tail)) - K * t;
      },
      pd, K, t);
}

// The checks, psi dtheta and the top of the bracket from finite positive
// Floats with dtheta below 1, on doubles: their 13 units (4 positives,
// dtheta < 1, the product and the top's 7) counted at once. False, counting
// nothing, for anything else (the general steps then decide) or where the
// work limit would stop the steps.
bool float_green_ampt_start(const Pv& K, const Pv& psi, const Pv& dtheta, const Pv& t, Pv& pd, Pv& hi) {
  if (!hydrology_fast_paths) return false;
  const Pv* inputs[4] = {&K, &psi, &dtheta, &t};
  for (const Pv* v : inputs) {
    if (!v->is(qv::PyValueKind::Float) || !std::isfinite(v->value().as_float()) || !(0 < v->value().as_float())) {
      return false;
    }
  }
  const double k = K.value().as_float(), deficit = dtheta.value().as_float(), time = t.value().as_float();
  if (!(deficit < 1) || !detail::count_units(13)) return false;
  const double p = psi.value().as_float() * deficit;
  pd = Pv(p);
  hi = Pv((k * time + 2 * std::sqrt(((2 * k) * p) * time)) + p);
  return true;
}

qv::PyResult green_ampt_infiltration(Pv K, Pv psi, Pv dtheta, Pv t) {
  Pv pd, hi;
  if (!float_green_ampt_start(K, psi, dtheta, t, pd, hi)) {
    PV_TRY(require_positive({{"K", K}, {"psi", psi}, {"dtheta", dtheta}, {"t", t}}));
    PV_TRY(require(dtheta < 1, "the moisture deficit is a fraction below 1"));
    pd = psi * dtheta;
    PV_TRY(pd);
    // The residual is positive at hi: the bracket always holds the root.
    hi = (K * t + 2 * sqrt(((2 * K) * pd) * t)) + pd;
    PV_TRY(hi);
  }
  PV_LET(F, bisect(green_ampt_residual(pd, K, t), 0.0, hi, 300));
  QV_TRY(depth, F.as_double());
  if (!(0.0 < depth)) return qv::PyError::value("K t is too small: the cumulative infiltration comes out as zero");
  // A root so far below the top of the bracket that its 300 halvings do not
  // resolve it to the last digit: the bisection stopped on its last step,
  // not at the root.
  QV_TRY(top, hi.as_double());
  if (depth < std::ldexp(top, -240)) return out_of_range();
  PV_LET(f, K * (1 + pd / F));
  return dict({{"F", clean(F)}, {"f", clean(f)}, {"F_mm", clean(F * 1000.0)}, {"f_mm_h", clean(f * 3600000.0)}});
}

}  // namespace

void add_infiltration_procedures(ProcedureRegistry& registry) {
  registry.add<horton_infiltration>("horton_infiltration");
  registry.add<green_ampt_infiltration>("green_ampt_infiltration");
}

}  // namespace civil
