// Settlement of a clay layer: primary consolidation of a thick layer
// integrated over its depth, and secondary compression after primary.

#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/soil_mechanics/soil_mechanics.hpp"

namespace civil {

namespace {

Pv secondary_compression_settlement(Pv Ca, Pv H, Pv ep, Pv t1, Pv t2) {
  PV_TRY(require_finite(dict({{"Ca", Ca}, {"ep", ep}})));
  PV_TRY(require_positive(dict({{"H", H}, {"t1", t1}, {"t2", t2}})));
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
  registry.add<secondary_compression_settlement>("secondary_compression_settlement");
}

}  // namespace civil
