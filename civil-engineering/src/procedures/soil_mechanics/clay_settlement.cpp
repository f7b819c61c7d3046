// Settlement of a clay layer: primary consolidation of a thick layer
// integrated over its depth, and secondary compression after primary.

#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/soil_mechanics/soil_mechanics.hpp"

namespace civil {

namespace {

Pv thick_clay_layer_settlement(Pv H, Pv s_top, Pv gsub, Pv ds, Pv Cc, Pv e0) {
  PV_TRY(require_positive({{"H", H}, {"s_top", s_top}, {"gsub", gsub}, {"ds", ds}, {"Cc", Cc}, {"e0", e0}}));
  const Pv& s0 = s_top;
  const Pv& g = gsub;
  // The integral of ln((s0 + g z + ds) / (s0 + g z)) over the layer, in closed form.
  PV_LET(F, clay_log_term());
  PV_LET(A, F((s0 + g * H) + ds));
  PV_LET(B, F(s0 + ds));
  PV_LET(C, F(s0 + g * H));
  PV_LET(D, F(s0));
  PV_LET(J, (((A - B) - C) + D) / g);
  PV_LET(S, (Cc / ((1 + e0) * log(10))) * J);
  PV_LET(s_mid, s0 + (g * H) / 2);
  PV_LET(S_one_layer, ((Cc * H) / (1 + e0)) * log10((s_mid + ds) / s_mid));
  return dict({{"S", clean(S)}, {"S_one_layer", clean(S_one_layer)}});
}

Pv secondary_compression_settlement(Pv Ca, Pv H, Pv ep, Pv t1, Pv t2) {
  PV_TRY(require_finite({{"Ca", Ca}, {"ep", ep}}));
  PV_TRY(require_positive({{"H", H}, {"t1", t1}, {"t2", t2}}));
  PV_TRY(require(and_(0 < Ca, [&] { return Ca <= 0.2; }), "the secondary compression index must lie in (0, 0.2]"));
  PV_TRY(require(and_(0 < ep, [&] { return ep <= 10; }),
                 "the void ratio at the end of primary consolidation must lie in (0, 10]"));
  PV_TRY(require(t1 < t2, "the later time must exceed the end of primary consolidation"));
  PV_LET(C_alpha_mod, Ca / (1 + ep));
  PV_LET(Ss, (C_alpha_mod * H) * log10(t2 / t1));
  return dict({{"Ss", clean(Ss)}, {"Ss_mm", clean(Ss * 1000.0)}, {"C_alpha_mod", clean(C_alpha_mod)}});
}

}  // namespace

void add_clay_settlement_procedures(ProcedureRegistry& registry) {
  registry.add<thick_clay_layer_settlement>("thick_clay_layer_settlement");
  registry.add<secondary_compression_settlement>("secondary_compression_settlement");
}

}  // namespace civil
