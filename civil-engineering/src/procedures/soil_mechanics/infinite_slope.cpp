// The factor of safety of a long uniform slope on a plane parallel to its
// surface, with seepage parallel to the slope.

#include "civil/constants.hpp"
#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/soil_mechanics/soil_mechanics.hpp"

namespace civil {

namespace {

Pv infinite_slope_factor_of_safety(Pv c, Pv phi, Pv gam, Pv z, Pv beta, Pv m) {
  PV_TRY(require_finite({{"c", c}, {"phi", phi}, {"beta", beta}, {"m", m}}));
  PV_TRY(require_positive({{"gam", gam}, {"z", z}}));
  PV_TRY(require(0 <= c, "the cohesion must be zero or positive"));
  PV_TRY(require(and_(0 <= phi, [&] { return phi < 60; }), "the friction angle must lie in [0, 60) degrees"));
  PV_TRY(require(and_(1 <= beta, [&] { return beta <= 80; }), "the slope angle must lie between 1 and 80 degrees"));
  PV_TRY(require(and_(0 <= m, [&] { return m <= 1; }),
                 "the water-table ratio m must lie between 0 (dry) and 1 (at the surface)"));
  // A dry slope takes any unit weight; a wet one must outweigh water.
  PV_TRY(require(or_(m == 0, [&] { return GAMMA_W() < gam; }),
                 "a submerged slope needs a unit weight above that of water"));
  PV_LET(b, radians(beta));
  PV_LET(p, radians(phi));
  PV_LET(cb, cos(b));
  PV_LET(sb, sin(b));
  PV_LET(tau, ((gam * z) * sb) * cb);
  PV_LET(sigma_eff, (((gam - m * GAMMA_W()) * z) * cb) * cb);
  // Below 1 the slope is reported as it stands; judging it is the user's.
  PV_LET(FS, (c + sigma_eff * tan(p)) / tau);
  return dict({{"FS", clean(FS)}, {"tau", clean(tau)}, {"sigma_eff", clean(sigma_eff)}});
}

}  // namespace

void add_infinite_slope_procedures(ProcedureRegistry& registry) {
  registry.add<infinite_slope_factor_of_safety>("infinite_slope_factor_of_safety");
}

}  // namespace civil
