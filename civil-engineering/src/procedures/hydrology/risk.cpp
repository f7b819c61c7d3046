#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/hydrology/hydrology.hpp"

namespace civil {

namespace {

// A design life is a whole number of years from 1 to 1000; a Bool counts as
// a whole number, as the runtime's integers do.
Pv require_design_life(const Pv& n) {
  const bool whole = n.is(qv::PyValueKind::Bool) || n.is(qv::PyValueKind::Int) || n.is(qv::PyValueKind::BigInt);
  const Pv valid = whole ? and_(1 <= n, [&] { return n <= 1000; }) : Pv::boolean(false);
  return require(valid, "the design life must be a whole number of years, 1 to 1000");
}

qv::PyResult flood_exceedance_risk(Pv T, Pv n) {
  PV_TRY(require_finite({{"T", T}}));
  PV_TRY(require(1 < T, "the return period must exceed 1 year"));
  PV_TRY(require_design_life(n));
  PV_LET(p_annual, 1.0 / T);
  // The power itself, not 1 - risk, which keeps none of its digits once
  // the risk nears 1; and the risk from the logarithm of the power, as 1
  // minus the power keeps none of its digits once T is large.
  PV_LET(p_none, pow(1 - p_annual, n));
  PV_LET(risk, -expm1(n * log1p(-p_annual)));
  return dict({{"risk", clean(risk)}, {"p_annual", clean(p_annual)}, {"p_none", clean(p_none)}});
}

qv::PyResult design_return_period_for_risk(Pv R, Pv n) {
  PV_TRY(require_finite({{"R", R}}));
  PV_TRY(require(and_(0 < R, [&] { return R < 1; }), "the acceptable risk must be a fraction between 0 and 1"));
  PV_TRY(require_design_life(n));
  // A risk too small to move (1 - R)^(1/n) off 1.0 would divide by zero.
  PV_LET(p_none, pow(1 - R, 1.0 / n));
  QV_TRY(none_exceeds, p_none.as_double());
  if (!(none_exceeds < 1.0)) {
    return qv::PyError::value("the acceptable risk is too small for this design life (R must exceed about 1.2e-16 n)");
  }
  // 1 - (1 - R)^(1/n) keeps few of its digits for a small risk: the
  // annual probability from the logarithms instead.
  PV_LET(T, 1.0 / -expm1(log1p(-R) / n));
  return dict({{"T", clean(T)}, {"p_annual", clean(1 / T)}});
}

}  // namespace

void add_risk_procedures(ProcedureRegistry& registry) {
  registry.add<flood_exceedance_risk>("flood_exceedance_risk");
  registry.add<design_return_period_for_risk>("design_return_period_for_risk");
}

}  // namespace civil
