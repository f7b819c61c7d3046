// Discharge over sharp-crested and broad-crested weirs and through a small
// orifice.

#include <cmath>
#include <cstdint>

#include "civil/constants.hpp"
#include "civil/num.hpp"
#include "civil/toolkit.hpp"
#include "procedures/open_channel/open_channel.hpp"

namespace civil {

namespace {

// The double nearest to pi, used for the orifice area.
const double PI = 3.141592653589793;

Pv check_cd(const Pv& Cd) { return require(Cd <= 1.0, "the discharge coefficient must not exceed 1"); }

// Whether finite positive Floats Cd <= 1, b and H and an Int count of 0, 1
// or 2 contractions pass the checks, their 4 units (3 positives and Cd's
// bound; == counts none) counted at once. False, counting nothing, for
// anything else (the general checks then decide) or where the work limit
// would stop the checks.
bool float_weir_checks_pass(const Pv& Cd, const Pv& b, const Pv& H, const Pv& contractions) {
  using qv::PyValueKind;
  // The kinds are settled before as_float and as_int read the values. A count given as the Float
  // 2.0 therefore takes the general path.
  if (!Cd.is(PyValueKind::Float) || !b.is(PyValueKind::Float) || !H.is(PyValueKind::Float) ||
      !contractions.is(PyValueKind::Int)) {
    return false;
  }
  const double cd = Cd.value().as_float(), width = b.value().as_float(), head = H.value().as_float();
  const int64_t n = contractions.value().as_int();
  // count_units stands last so that && reaches it only when every other test has passed; moved
  // earlier, it would charge units for inputs that the general checks then charge again.
  return std::isfinite(cd) && std::isfinite(width) && std::isfinite(head) && 0 < cd && cd <= 1.0 && 0 < width &&
         0 < head && 0 <= n && n <= 2 && detail::count_units(4);
}

Pv rectangular_weir_discharge(Pv Cd, Pv b, Pv H, Pv contractions) {
  // The shortcut only skips the checks. When it returns false, the general ones run and supply the
  // error to report.
  if (!float_weir_checks_pass(Cd, b, H, contractions)) {
    PV_TRY(require_positive({{"Cd", Cd}, {"b", b}, {"H", H}}));
    PV_TRY(check_cd(Cd));
    PV_TRY(require(or_(contractions == 0, [&] { return or_(contractions == 1, [&] { return contractions == 2; }); }),
                   "the number of end contractions is 0, 1 or 2"));
  }
  // The lambda gets a type tag and lifts each operand to N, so a single formula serves each number
  // type it is instantiated with. b = 2, H = 0.5 and two contractions give 1.9.
  PV_LET(L_eff, float_first([&](auto type) -> typename decltype(type)::type {
           using N = typename decltype(type)::type;
           return N(b) - ((0.1 * N(contractions)) * N(H));
         }));
  PV_TRY(require(0 < L_eff, "the effective crest length b - 0.1 n H must be positive"));
  PV_LET(Q, float_first([&](auto type) -> typename decltype(type)::type {
           using N = typename decltype(type)::type;
           // N(2.0) / 3.0 does the division in N, not between plain double literals.
           return N(2.0) / 3.0 * N(Cd) * N(L_eff) * sqrt(2 * N(G())) * pow(N(H), 1.5);
         }));
  PV_LET(cQ, clean(Q));
  PV_LET(cL, clean(L_eff));
  return dict({{"Q", cQ}, {"L_eff", cL}});
}

Pv v_notch_weir_discharge(Pv Cd, Pv theta, Pv H) {
  PV_TRY(require_positive({{"Cd", Cd}, {"theta", theta}, {"H", H}}));
  PV_TRY(check_cd(Cd));
  PV_TRY(require(theta < 180, "the notch angle must be below 180 degrees"));
  // The angle is halved after conversion to radians, so a 90 degree notch gives a tangent of 1.
  PV_LET(Q, Pv(8.0) / 15.0 * Cd * sqrt(2 * G()) * tan(radians(theta) / 2) * pow(H, 2.5));
  return dict({{"Q", clean(Q)}});
}

Pv broad_crested_weir_discharge(Pv Cd, Pv b, Pv H) {
  PV_TRY(require_positive({{"Cd", Cd}, {"b", b}, {"H", H}}));
  // This weir has its own limit of 1.2, which is why check_cd with its bound of 1 is not called.
  PV_TRY(require(Cd <= 1.2, "the discharge coefficient must not exceed 1.2"));
  PV_LET(yc, (2.0 * H) / 3.0);
  // Flow over the crest is taken as critical, with two thirds of the head as its depth. H = 1.5
  // gives yc = 1, and Q is then Cd b sqrt(g).
  PV_LET(Q, ((Cd * b) * sqrt(G())) * pow(yc, 1.5));
  PV_LET(cQ, clean(Q));
  PV_LET(cyc, clean(yc));
  return dict({{"Q", cQ}, {"yc", cyc}});
}

Pv orifice_discharge(Pv Cd, Pv d, Pv h) {
  PV_TRY(require_positive({{"Cd", Cd}, {"d", d}, {"h", h}}));
  PV_TRY(check_cd(Cd));
  PV_LET(area, ((PI * d) * d) / 4);
  PV_LET(V_ideal, sqrt((2 * G()) * h));
  // Cd scales the discharge alone; the velocity reported stays the ideal one.
  PV_LET(Q, (Cd * area) * V_ideal);
  PV_LET(cQ, clean(Q));
  PV_LET(cV, clean(V_ideal));
  PV_LET(cArea, clean(area));
  return dict({{"Q", cQ}, {"V_ideal", cV}, {"area", cArea}});
}

}  // namespace

// The function is a template argument and the string its registered name, so the two can change
// independently.
void add_weir_procedures(ProcedureRegistry& registry) {
  registry.add<rectangular_weir_discharge>("rectangular_weir_discharge");
  registry.add<v_notch_weir_discharge>("v_notch_weir_discharge");
  registry.add<broad_crested_weir_discharge>("broad_crested_weir_discharge");
  registry.add<orifice_discharge>("orifice_discharge");
}

}  // namespace civil
