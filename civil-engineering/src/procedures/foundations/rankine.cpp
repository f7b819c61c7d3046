// Rankine earth pressure on a smooth vertical wall: the passive and active
// coefficients, the pressure at the base, the thrust per metre of wall and
// the height of its resultant.

#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/foundations/foundations.hpp"

namespace civil {

namespace {

// The checks both states share, in their order.
Pv check_rankine(const Pv& phi, const Pv& gam, const Pv& H, const Pv& c, const Pv& q) {
  PV_TRY(require_finite({{"phi", phi}, {"c", c}, {"q", q}}));
  PV_TRY(require_positive({{"gam", gam}, {"H", H}}));
  PV_TRY(require(and_(10 <= phi, [&] { return phi <= 50; }), "the friction angle must lie between 10 and 50 degrees"));
  return require(and_(0 <= c, [&] { return 0 <= q; }), "c and q must be zero or positive");
}

Pv rankine_passive_thrust(Pv phi, Pv gam, Pv H, Pv c, Pv q) {
  PV_TRY(check_rankine(phi, gam, H, c, q));
  PV_LET(s, sin(radians(phi)));
  PV_LET(Kp, (1 + s) / (1 - s));
  PV_LET(k, sqrt(Kp));
  // A trapezoid from the top of the wall to its base.
  PV_LET(p_top, (Kp * q) + ((2 * c) * k));
  PV_LET(p_base, (Kp * ((gam * H) + q)) + ((2 * c) * k));
  PV_LET(Pp, ((p_top + p_base) / 2) * H);
  PV_LET(ybar, (H * ((2 * p_top) + p_base)) / (3 * (p_top + p_base)));
  return dict({{"Kp", clean(Kp)}, {"sigma_base", clean(p_base)}, {"Pp", clean(Pp)}, {"ybar", clean(ybar)}});
}

Pv rankine_active_thrust(Pv phi, Pv gam, Pv H, Pv c, Pv q) {
  PV_TRY(check_rankine(phi, gam, H, c, q));
  PV_LET(s, sin(radians(phi)));
  PV_LET(Ka, (1 - s) / (1 + s));
  return rankine_active_diagram(phi, gam, H, c, q, Ka);
}

}  // namespace

void add_rankine_procedures(ProcedureRegistry& registry) {
  registry.add<rankine_passive_thrust>("rankine_passive_thrust");
  registry.add<rankine_active_thrust>("rankine_active_thrust");
}

}  // namespace civil
