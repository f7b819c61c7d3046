// Ultimate and allowable bearing capacity: Terzaghi's equation with stated
// factors for a strip, square or circular footing, and a strip footing with
// the factors computed from the friction angle (Ngamma in Vesic's form).

#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/foundations/foundations.hpp"

namespace civil {

namespace {

const double PI = 3.141592653589793;

Pv strip_footing_bearing_capacity(Pv c, Pv phi, Pv gam, Pv B, Pv Df, Pv FS) {
  PV_TRY(require_finite(dict({{"c", c}, {"phi", phi}})));
  PV_TRY(require_positive(dict({{"gam", gam}, {"B", B}, {"FS", FS}})));
  PV_TRY(require_finite(dict({{"Df", Df}})));
  PV_TRY(require(and_(0 <= c, [&] { return 0 <= Df; }), "c and Df must be zero or positive"));
  // Also keeps tan(phi) away from zero before Nc divides by it.
  PV_TRY(require(and_(20 <= phi, [&] { return phi <= 45; }), "the friction angle must lie between 20 and 45 degrees"));
  PV_LET(p, radians(phi));
  PV_LET(Nq, exp(PI * tan(p)) * pow(tan(PI / Pv(4) + p / 2), 2));
  PV_LET(Nc, (Nq - 1) / tan(p));
  PV_LET(Ngamma, (2 * (Nq + 1)) * tan(p));
  PV_LET(qu, ((c * Nc) + ((gam * Df) * Nq)) + (((0.5 * gam) * B) * Ngamma));
  return dict({{"qu", clean(qu)},
               {"qa", clean(qu / FS)},
               {"Nc", clean(Nc)},
               {"Nq", clean(Nq)},
               {"Ngamma", clean(Ngamma)}});
}

}  // namespace

void add_bearing_capacity_procedures(ProcedureRegistry& registry) {
  registry.add<strip_footing_bearing_capacity>("strip_footing_bearing_capacity");
}

}  // namespace civil
