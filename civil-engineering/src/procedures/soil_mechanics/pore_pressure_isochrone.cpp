// The excess pore pressure at one depth and time of a consolidating layer:
// Terzaghi's series for a uniform initial excess pressure, summed until its
// terms are negligible.

#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/soil_mechanics/soil_mechanics.hpp"

namespace civil {

namespace {

const double PI = 3.141592653589793;

Pv excess_pore_pressure_isochrone(Pv u0, Pv cv, Pv t, Pv Hdr, Pv z) {
  PV_TRY(require_positive({{"u0", u0}, {"cv", cv}, {"t", t}, {"Hdr", Hdr}}));
  PV_TRY(require_finite({{"z", z}}));
  PV_TRY(require(and_(0 <= z, [&] { return z <= 2 * Hdr; }),
                 "the depth must lie between 0 and 2 Hdr (the drainage faces)"));
  PV_LET(Tv, (cv * t) / (Hdr * Hdr));
  PV_TRY(require(and_(0.001 <= Tv, [&] { return Tv <= 3; }), "the time factor must lie between 0.001 and 3"));
  PV_LET(zeta, z / Hdr);
  Pv total = 0.0;
  // The lower bound on Tv bounds the loop: 62 terms at Tv = 0.001.
  for (int64_t m = 0;; ++m) {
    PV_LET(M, (PI * (2 * Pv(m) + 1)) / 2);
    PV_LET(term, ((2 / M) * sin(M * zeta)) * exp((-M * M) * Tv));
    // The last, negligible term is in the sum before the stop.
    total += term;
    PV_TRY(total);
    QV_TRY(negligible, ((2 / M) * exp((-M * M) * Tv) < 1e-18).truth());
    if (negligible) break;
  }
  // Clears the rounding residue of the sine series at the drainage faces.
  PV_LET(u, chop(u0 * total, u0));
  // Inside the layer u stays below u0, but early on the summed terms can pass
  // 1 by a few ulps, which would give a negative Uz. Only an excess that
  // small is rounding residue; it is cut back to u0.
  QV_TRY(above, (u0 < u).truth());
  if (above) {
    QV_TRY(residue, (u - u0 <= u0 * 1e-12).truth());
    if (residue) u = u0;
  }
  return dict({{"u", clean(u)}, {"Uz", clean(1 - u / u0)}, {"Tv", clean(Tv)}});
}

}  // namespace

void add_pore_pressure_isochrone_procedures(ProcedureRegistry& registry) {
  registry.add<excess_pore_pressure_isochrone>("excess_pore_pressure_isochrone");
}

}  // namespace civil
