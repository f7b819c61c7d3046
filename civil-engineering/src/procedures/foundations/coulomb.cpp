/*
 * Computes the active and passive Coulomb earth thrust on a wall from angles in degrees. Both
 * procedures run the shared angle checks before any trigonometry, convert to radians, form the
 * coefficient and take the thrust as half of K gam H^2. A common last step splits that thrust by
 * the wall friction angle and builds the result.
 */
#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/foundations/foundations.hpp"

namespace civil {

namespace {

// None, or the Value error of the first angle out of its range (degrees).
Pv coulomb_checks(const Pv& phi, const Pv& delta, const Pv& beta) {
  PV_TRY(require_finite({{"phi", phi}, {"delta", delta}, {"beta", beta}}));
  PV_TRY(require(and_(15 <= phi, [&] { return phi <= 50; }), "the friction angle must lie between 15 and 50 degrees"));
  PV_TRY(require(and_(0 <= delta, [&] { return delta <= phi; }), "the wall friction angle must lie between 0 and phi"));
  // With beta strictly below phi, sin(p - b) stays positive under the active root; the limits
  // together also keep cos(d) and cos(b) above zero.
  return require(and_(0 <= beta, [&] { return beta < phi; }), "the backfill slope must lie between 0 and phi");
}

// The thrust's Dict: the coefficient, the thrust and its components at delta.
Pv thrust_out(const char* k_name, const char* p_name, const char* h_name, const char* v_name, const Pv& K,
              const Pv& P, const Pv& d) {
  PV_LET(cK, clean(K));
  PV_LET(cP, clean(P));
  PV_LET(cH, clean(P * cos(d)));
  PV_LET(cV, clean(P * sin(d)));
  return dict({{k_name, cK}, {p_name, cP}, {h_name, cH}, {v_name, cV}});
}

Pv coulomb_active_thrust(Pv phi, Pv delta, Pv beta, Pv gam, Pv H) {
  PV_TRY(coulomb_checks(phi, delta, beta));
  PV_TRY(require_positive({{"gam", gam}, {"H", H}}));
  PV_LET(p, radians(phi));
  PV_LET(d, radians(delta));
  PV_LET(b, radians(beta));
  PV_LET(root, sqrt((sin(p + d) * sin(p - b)) / (cos(d) * cos(b))));
  // For phi = 30 and delta = beta = 0 the root is 0.5, so Ka = 0.75 / 1.5^2 = 1/3.
  PV_LET(Ka, pow(cos(p), 2) / (cos(d) * pow(1 + root, 2)));
  PV_LET(Pa, (((0.5 * Ka) * gam) * H) * H);
  return thrust_out("Ka", "Pa", "Pa_h", "Pa_v", Ka, Pa, d);
}

Pv coulomb_passive_thrust(Pv phi, Pv delta, Pv beta, Pv gam, Pv H) {
  PV_TRY(coulomb_checks(phi, delta, beta));
  PV_TRY(require_positive({{"gam", gam}, {"H", H}}));
  PV_TRY(require((phi + delta) + beta < 90, "phi + delta + beta must stay below 90 degrees for a plane passive wedge"));
  PV_LET(p, radians(phi));
  PV_LET(d, radians(delta));
  PV_LET(b, radians(beta));
  PV_LET(r, sqrt((sin(p + d) * sin(p + b)) / (cos(d) * cos(b))));
  // Mathematically r < 1 already follows from the sum of angles below 90, but rounding close to
  // that limit can bring r to 1, where Kp would divide by zero. For phi = 30 with the other angles
  // zero, r = 0.5 and Kp = 0.75 / 0.5^2 = 3.
  PV_TRY(require(r < 1, "no plane passive wedge exists for these angles"));
  PV_LET(Kp, pow(cos(p), 2) / (cos(d) * pow(1 - r, 2)));
  PV_LET(Pp, (((0.5 * Kp) * gam) * H) * H);
  return thrust_out("Kp", "Pp", "Pp_h", "Pp_v", Kp, Pp, d);
}

}  // namespace

void add_coulomb_procedures(ProcedureRegistry& registry) {
  registry.add<coulomb_active_thrust>("coulomb_active_thrust");
  registry.add<coulomb_passive_thrust>("coulomb_passive_thrust");
}

}  // namespace civil
