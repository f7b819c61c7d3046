// Phase relations of a soil: porosity, saturation and unit weights from the
// void ratio or from a weighed sample, and the relative density of a sand.

#include "civil/constants.hpp"
#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/soil_mechanics/soil_mechanics.hpp"

namespace civil {

namespace {

Pv check_specific_gravity(const Pv& Gs) {
  return require(and_(2.0 <= Gs, [&] { return Gs <= 3.0; }),
                 "the specific gravity of solids must lie between 2.0 and 3.0");
}

Pv soil_phase_relations(Pv Gs, Pv e, Pv w) {
  PV_TRY(require_finite({{"Gs", Gs}, {"e", e}, {"w", w}}));
  PV_TRY(check_specific_gravity(Gs));
  PV_TRY(require(and_(0 < e, [&] { return e <= 4; }), "the void ratio must lie between 0 and 4"));
  PV_TRY(require(0 <= w, "the water content must be zero or positive"));
  PV_LET(S_raw, (w * Gs) / e);
  // A rounding hair above full saturation passes and is reported as 1.0.
  PV_TRY(require(S_raw <= 1 + 1e-12, "w Gs exceeds e: the soil would be more than saturated"));
  PV_LET(gamma_d, (Gs * GAMMA_W()) / (1 + e));
  PV_LET(gamma, ((Gs * GAMMA_W()) * (1 + w)) / (1 + e));
  PV_LET(gamma_sat, ((Gs + e) * GAMMA_W()) / (1 + e));
  return dict({{"n", clean(e / (1 + e))},
               {"S", clean(min(S_raw, 1.0))},
               {"gamma_d", clean(gamma_d)},
               {"gamma", clean(gamma)},
               {"gamma_sat", clean(gamma_sat)},
               {"gamma_sub", clean(gamma_sat - GAMMA_W())}});
}

Pv soil_phase_from_lab_masses(Pv M, Pv Md, Pv V, Pv Gs) {
  PV_TRY(require_positive({{"M", M}, {"Md", Md}, {"V", V}}));
  PV_TRY(require_finite({{"Gs", Gs}}));
  PV_TRY(require(Md <= M, "the wet mass cannot be less than the dry mass"));
  PV_TRY(check_specific_gravity(Gs));
  PV_LET(w, (M - Md) / Md);
  PV_LET(rho, M / V);
  PV_LET(rho_d, Md / V);
  PV_LET(e, ((Gs * RHO_W()) / rho_d) - 1);
  PV_TRY(require(0 < e, "the dry density exceeds that of the solids: check the masses and volume"));
  PV_LET(S, (w * Gs) / e);
  // Reported as computed: a rounding hair above 1 stays visible here.
  PV_TRY(require(S <= 1 + 1e-9, "the data imply more than full saturation: check the masses and volume"));
  // Unit weights from g times the density, not from the unit weight of water.
  return dict({{"w", clean(w)},
               {"rho", clean(rho)},
               {"rho_d", clean(rho_d)},
               {"e", clean(e)},
               {"n", clean(e / (1 + e))},
               {"S", clean(S)},
               {"gamma", clean(rho * G())},
               {"gamma_d", clean(rho_d * G())}});
}

Pv relative_density_from_unit_weights(Pv gd, Pv gd_min, Pv gd_max) {
  PV_TRY(require_positive({{"gd", gd}, {"gd_min", gd_min}, {"gd_max", gd_max}}));
  PV_TRY(require(gd_min < gd_max, "the minimum dry unit weight must be below the maximum"));
  PV_TRY(require(and_(gd_min <= gd, [&] { return gd <= gd_max; }),
                 "the dry unit weight must lie between the minimum and the maximum"));
  PV_LET(Dr, (gd_max * (gd - gd_min)) / (gd * (gd_max - gd_min)));
  return dict({{"Dr", clean(Dr)}, {"Dr_percent", clean(Dr * 100)}});
}

}  // namespace

void add_phase_relations_procedures(ProcedureRegistry& registry) {
  registry.add<soil_phase_relations>("soil_phase_relations");
  registry.add<soil_phase_from_lab_masses>("soil_phase_from_lab_masses");
  registry.add<relative_density_from_unit_weights>("relative_density_from_unit_weights");
}

}  // namespace civil
