/*
 * Adds up layer weights from the surface down to depth z, then subtracts the hydrostatic pore
 * pressure to get the effective stress. Layers are taken in the order given, top first. The water
 * table depth enters the pore pressure only, so a layer keeps one unit weight above and below it.
 */
#include "civil/constants.hpp"
#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/soil_mechanics/soil_mechanics.hpp"

namespace civil {

namespace {

Pv effective_stress_at_depth(Pv H, Pv gam, Pv zw, Pv z) {
  PV_LET(thick, numbers("thicknesses", H, Pv::none(), Pv::boolean(true), Pv::boolean(false)));
  PV_LET(weights, numbers("unit weights", gam, len(thick), Pv::boolean(true), Pv::boolean(false)));
  // Unit weights in kN/m^3 become N/m^3, so the stresses come out in Pa.
  QV_TRY(kn, iterate(weights));
  std::vector<qv::PyValue> n_per_m3;
  for (const Pv& g : kn) {
    PV_LET(w, g * 1000.0);
    n_per_m3.push_back(std::move(w).value());
  }
  const Pv gammas = list(std::move(n_per_m3));
  PV_TRY(require_finite({{"zw", zw}, {"z", z}}));
  PV_TRY(require(0 <= zw, "the water table depth must be zero or positive"));
  // A z up to 1e-12 past the bottom passes; the min in the loop then stops at the layer base.
  PV_TRY(require(and_(0 < z, [&] { return z <= sum(thick) + 1e-12; }), "the depth must lie within the layers"));
  Pv sigma = 0.0;
  Pv top = 0.0;
  QV_TRY(layers, iterate(zip(thick, gammas)));
  for (const Pv& layer : layers) {
    QV_TRY(hg, unpack(layer, 2));
    QV_TRY(below, (z <= top).truth());
    if (below) break;
    // Layers of 2 m at 18000 and 3 m at 20000 with z = 4 give 36000 + 20000 * 2 = 76000.
    sigma += hg[1] * (min(z, top + hg[0]) - top);
    top += hg[0];
  }
  // A failure carried in the running sums is returned here.
  PV_TRY(sigma);
  PV_TRY(top);
  // No pore pressure above the water table (no capillary suction).
  PV_LET(u, GAMMA_W() * max(0.0, z - zw));
  PV_LET(csigma, clean(sigma));
  PV_LET(cu, clean(u));
  PV_LET(csigma_eff, clean(sigma - u));
  PV_LET(csigma_eff_kPa, clean((sigma - u) / 1000.0));
  return dict({{"sigma", csigma}, {"u", cu}, {"sigma_eff", csigma_eff}, {"sigma_eff_kPa", csigma_eff_kPa}});
}

}  // namespace

void add_effective_stress_procedures(ProcedureRegistry& registry) {
  registry.add<effective_stress_at_depth>("effective_stress_at_depth");
}

}  // namespace civil
