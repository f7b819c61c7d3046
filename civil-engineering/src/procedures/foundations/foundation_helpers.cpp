/*
 * Holds the shape factor table and the earth pressure and stress formulas that several foundation
 * procedures build on. The formulas do not check their inputs, so callers must do so first.
 */
#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/foundations/foundations.hpp"

namespace civil {

Pv TERZAGHI_SHAPE_FACTORS() {
  thread_local const qv::PyResult slot = dict({{"strip", tuple({1.0, 0.5})},
                                               {"square", tuple({1.3, 0.4})},
                                               {"circular", tuple({1.3, 0.3})}});
  return slot;
}

namespace {

// The active pressure Ka (gam z + q) - 2 c sqrt(Ka) at the depth z; negative
// in the tension zone.
Pv rankine_active_pressure(const Pv& Ka, const Pv& gam, const Pv& q, const Pv& c, const Pv& s) {
  return function([Ka, gam, q, c, s](const Pv& z) -> Pv { return Ka * (gam * z + q) - (2 * c) * s; });
}

}  // namespace

Pv rankine_active_diagram(const Pv& /*phi*/, const Pv& gam, const Pv& H, const Pv& c, const Pv& q, const Pv& Ka) {
  PV_LET(s, sqrt(Ka));
  PV_LET(p, rankine_active_pressure(Ka, gam, q, c, s));
  // The crack ends where the pressure is zero, held between 0 and H. With Ka = 0.25, c = 10, q = 0
  // and gam = 20 it is (20 / 0.5) / 20 = 2.
  PV_LET(z_crack, min(H, max(0.0, ((2 * c) / s - q) / gam)));
  Pv Pa = 0.0;
  Pv ybar = 0.0;
  // Both stay zero when the crack reaches the base; sigma_base is still reported then and may be
  // negative.
  QV_TRY(cracked_through, (H <= z_crack).truth());
  if (!cracked_through) {
    PV_LET(p_top, p(z_crack));
    PV_LET(p_bot, p(H));
    PV_LET(L, H - z_crack);
    Pa = ((p_top + p_bot) / 2) * L;
    // A zero thrust means p_top + p_bot is zero, which the height of the resultant divides by.
    QV_TRY(pushes, (0 < Pa).truth());
    if (pushes) ybar = (L * (2 * p_top + p_bot)) / (3 * (p_top + p_bot));
  }
  PV_LET(cKa, clean(Ka));
  PV_LET(csigma_base, clean(p(H)));
  PV_LET(cPa, clean(Pa));
  PV_LET(cz_crack, clean(z_crack));
  PV_LET(cybar, clean(ybar));
  return dict({{"Ka", cKa}, {"sigma_base", csigma_base}, {"Pa", cPa}, {"z_crack", cz_crack}, {"ybar", cybar}});
}

Pv rect_load_influence(const Pv& m, const Pv& n) {
  PV_LET(V, ((m * m) + (n * n)) + 1);
  PV_LET(A, ((2 * m) * n) * sqrt(V));
  PV_LET(W, V + ((m * m) * n) * n);
  PV_LET(T, ((A / W) * (V + 1)) / V);
  // The angle is formed with atan2 so that it passes pi/2 smoothly where
  // m^2 n^2 exceeds V.
  PV_LET(A2, ((2 * m) * n) * sqrt(V));
  PV_LET(D, V - ((m * m) * n) * n);
  PV_LET(angle, atan2(A2, D));
  return (T + angle) / (4 * Pv(3.141592653589793));
}

// The term is odd in u, and the stress below a strip comes from its difference between the two
// edges. The closure holds its own z, so it can outlive the argument.
Pv strip_load_term(const Pv& z) {
  return function([z](const Pv& u) -> Pv {
    PV_LET(first, atan(u / z));
    PV_LET(second, (u * z) / ((u * u) + (z * z)));
    return first + second;
  });
}

}  // namespace civil
