// Ultimate and allowable bearing capacity: Terzaghi's equation with stated
// factors for a strip, square or circular footing, and a strip footing with
// the factors computed from the friction angle (Ngamma in Vesic's form).

#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/foundations/foundations.hpp"

namespace civil {

namespace {

const double PI = 3.141592653589793;

Pv terzaghi_bearing_capacity(Pv c, Pv gam, Pv B, Pv Df, Pv Nc, Pv Nq, Pv Ngamma, Pv shape, Pv FS) {
  PV_TRY(require_finite({{"c", c}, {"Df", Df}, {"Nc", Nc}, {"Nq", Nq}, {"Ngamma", Ngamma}}));
  PV_TRY(require_positive({{"gam", gam}, {"B", B}, {"FS", FS}}));
  PV_TRY(require(and_(0 <= c, [&] { return 0 <= Df; }), "c and Df must be zero or positive"));
  PV_TRY(require(and_(5.14 <= Nc, [&] { return and_(1 <= Nq, [&] { return 0 <= Ngamma; }); }),
                 "the bearing capacity factors must satisfy Nc >= 5.14, Nq >= 1, Ngamma >= 0"));
  const Pv factors = TERZAGHI_SHAPE_FACTORS();
  PV_TRY(require(in_(shape, factors), "the footing must be strip, square or circular"));
  QV_TRY(shape_factors, unpack(factors[shape], 2));
  const Pv& s_c = shape_factors[0];
  const Pv& s_gamma = shape_factors[1];
  // The overburden pressure at the footing base.
  PV_LET(q, gam * Df);
  PV_LET(qu, (((s_c * c) * Nc) + (q * Nq)) + (((s_gamma * gam) * B) * Ngamma));
  return dict({{"qu", clean(qu)}, {"qa", clean(qu / FS)}, {"q_net", clean(qu - q)}});
}

Pv strip_footing_bearing_capacity(Pv c, Pv phi, Pv gam, Pv B, Pv Df, Pv FS) {
  PV_TRY(require_finite({{"c", c}, {"phi", phi}}));
  PV_TRY(require_positive({{"gam", gam}, {"B", B}, {"FS", FS}}));
  PV_TRY(require_finite({{"Df", Df}}));
  PV_TRY(require(and_(0 <= c, [&] { return 0 <= Df; }), "c and Df must be zero or positive"));
  // Also keeps tan(phi) away from zero before Nc divides by it.
  PV_TRY(require(and_(20 <= phi, [&] { return phi <= 45; }), "the friction angle must lie between 20 and 45 degrees"));
  PV_LET(p, radians(phi));
  PV_LET(Nq, exp(PI * tan(p)) * pow(tan(PI / Pv(4) + p / 2), 2));
  PV_LET(Nc, (Nq - 1) / tan(p));
  PV_LET(Ngamma, (2 * (Nq + 1)) * tan(p));
  PV_LET(qu, ((c * Nc) + ((gam * Df) * Nq)) + (((0.5 * gam) * B) * Ngamma));
  return dict(
      {{"qu", clean(qu)}, {"qa", clean(qu / FS)}, {"Nc", clean(Nc)}, {"Nq", clean(Nq)}, {"Ngamma", clean(Ngamma)}});
}

}  // namespace

void add_bearing_capacity_procedures(ProcedureRegistry& registry) {
  registry.add<terzaghi_bearing_capacity>("terzaghi_bearing_capacity");
  registry.add<strip_footing_bearing_capacity>("strip_footing_bearing_capacity");
}

}  // namespace civil
