// Weirs and orifice, channel sections, Manning flow, normal depth and the
// hydraulic jump.

#include "civil/constants.hpp"
#include "civil/toolkit.hpp"
#include "procedures/open_channel/open_channel_sections.hpp"
#include "procedures/procedures.hpp"

namespace civil {

namespace {

// The double nearest to pi. Both the orifice and the pipe formulas take it from here.
const double PI = 3.141592653589793;
// Normal depths are searched below this depth (m).
const double DEPTH_LIMIT = 10000.0;

// Tests the upper bound only, and 1.0 itself passes. The procedures call require_positive first,
// which is what rules out zero and negative coefficients.
Pv check_cd(const Pv& Cd) { return require(Cd <= 1.0, "the discharge coefficient must not exceed 1"); }

// b >= 0, z >= 0 and not both zero, tested left to right.
Pv check_trapezoid(const Pv& b, const Pv& z) {
  // Finiteness comes first because an infinite width or slope would satisfy every comparison
  // below.
  PV_TRY(require_finite(dict({{"b", b}, {"z", z}})));
  // Once both are known to be non-negative, their sum is zero only when both are zero, so one
  // comparison covers the last rule. A triangle (b = 0) and a rectangle (z = 0) both pass.
  return require(and_(0 <= b, [&] { return and_(0 <= z, [&] { return 0 < b + z; }); }),
                 "need b >= 0, z >= 0 and not both zero");
}

// The area of a full circle, ((pi D) D) / 4.
Pv full_circle_area(const Pv& D) { return ((PI * D) * D) / 4; }

// Each end contraction takes a tenth of the head off the crest: b = 2, H = 0.5 and two
// contractions leave L_eff = 2 - 0.2 * 0.5 = 1.9.
Pv rectangular_weir_discharge(Pv Cd, Pv b, Pv H, Pv contractions) {
  PV_TRY(require_positive(dict({{"Cd", Cd}, {"b", b}, {"H", H}})));
  PV_TRY(check_cd(Cd));
  // Equality with three values rather than a range, so a count of 1.5 is refused.
  PV_TRY(require(or_(contractions == 0, [&] { return or_(contractions == 1, [&] { return contractions == 2; }); }),
                 "the number of end contractions is 0, 1 or 2"));
  PV_LET(L_eff, b - ((0.1 * contractions) * H));
  // A high head over a short crest can use up the whole length: b = 1, H = 6 with two contractions
  // gives 1 - 1.2 = -0.2.
  PV_TRY(require(0 < L_eff, "the effective crest length b - 0.1 n H must be positive"));
  // Wrapping 2.0 in Pv makes 2/3 a Pv quotient; bare literals would be divided as plain C++
  // doubles.
  PV_LET(Q, Pv(2.0) / 3.0 * Cd * L_eff * sqrt(2 * G()) * pow(H, 1.5));
  PV_LET(cQ, clean(Q));
  PV_LET(cL, clean(L_eff));
  return dict({{"Q", cQ}, {"L_eff", cL}});
}

Pv v_notch_weir_discharge(Pv Cd, Pv theta, Pv H) {
  PV_TRY(require_positive(dict({{"Cd", Cd}, {"theta", theta}, {"H", H}})));
  PV_TRY(check_cd(Cd));
  PV_TRY(require(theta < 180, "the notch angle must be below 180 degrees"));
  // theta is the full notch angle in degrees, so it is converted and then halved: 90 degrees gives
  // tan(45) = 1. The bound of 180 keeps the half angle below 90, where the tangent has its pole.
  PV_LET(Q, Pv(8.0) / 15.0 * Cd * sqrt(2 * G()) * tan(radians(theta) / 2) * pow(H, 2.5));
  return dict({{"Q", clean(Q)}});
}

Pv orifice_discharge(Pv Cd, Pv d, Pv h) {
  PV_TRY(require_positive(dict({{"Cd", Cd}, {"d", d}, {"h", h}})));
  PV_TRY(check_cd(Cd));
  PV_LET(area, ((PI * d) * d) / 4);
  PV_LET(V_ideal, sqrt((2 * G()) * h));
  // Cd reduces the discharge only. V_ideal is reported as the frictionless sqrt(2 g h), so Q /
  // area is less than V_ideal whenever Cd is below 1.
  PV_LET(Q, (Cd * area) * V_ideal);
  PV_LET(cQ, clean(Q));
  PV_LET(cV, clean(V_ideal));
  PV_LET(cArea, clean(area));
  return dict({{"Q", cQ}, {"V_ideal", cV}, {"area", cArea}});
}

// The section tuple spread into the result builder.
Pv section_result(const Pv& section) {
  QV_TRY(items, unpack(section, 3));
  return section_out(items[0], items[1], items[2]);
}

// The first two items (A, P) of the section tuple, then S and n.
Pv manning_result(const Pv& section, const Pv& S, const Pv& n) {
  QV_TRY(items, unpack(section.slice(std::nullopt, 2), 2));
  return mann_out(items[0], items[1], S, n);
}

Pv rectangular_channel_section(Pv b, Pv y) {
  PV_TRY(require_positive(dict({{"b", b}, {"y", y}})));
  return section_result(rect_section(b, y));
}

Pv trapezoidal_channel_section(Pv b, Pv y, Pv z) {
  // Only y has to be positive here; b and z may each be zero, and check_trapezoid judges them as a
  // pair.
  PV_TRY(require_positive(dict({{"y", y}})));
  PV_TRY(check_trapezoid(b, z));
  return section_result(trap_section(b, y, z));
}

Pv manning_velocity(Pv R, Pv S, Pv n) {
  PV_TRY(require_positive(dict({{"R", R}})));
  PV_TRY(check_manning(S, n));
  return dict({{"V", clean(manning_v(R, S, n))}});
}

Pv manning_rectangular_discharge(Pv b, Pv y, Pv S, Pv n) {
  PV_TRY(require_positive(dict({{"b", b}, {"y", y}})));
  PV_TRY(check_manning(S, n));
  return manning_result(rect_section(b, y), S, n);
}

Pv manning_trapezoidal_discharge(Pv b, Pv y, Pv z, Pv S, Pv n) {
  PV_TRY(require_positive(dict({{"y", y}})));
  PV_TRY(check_trapezoid(b, z));
  PV_TRY(check_manning(S, n));
  return manning_result(trap_section(b, y, z), S, n);
}

// Finds area and wetted perimeter for the given depth, lets mann_out build the result, then adds
// the full-bore discharge and the ratio to that same dict.
Pv manning_partially_full_pipe(Pv D, Pv y, Pv S, Pv n) {
  PV_TRY(require_positive(dict({{"D", D}, {"y", y}})));
  PV_TRY(require(y <= D, "the depth cannot exceed the diameter"));
  PV_TRY(check_manning(S, n));
  // A full pipe has closed forms and its wetted perimeter is the whole circumference. The segment
  // formulas would get there only through the sine of a rounded 2 pi.
  QV_TRY(full, (y == D).truth());
  Pv A;
  Pv P;
  if (full) {
    A = full_circle_area(D);
    P = PI * D;
  } else {
    QV_TRY(segment, unpack(circle_segment(D, y), 4));
    A = segment[0];
    P = segment[1];
  }
  PV_LET(out, mann_out(A, P, S, n));
  // A full circle has R = (pi D^2 / 4) / (pi D) = D / 4, so D = 1.2 gives R = 0.3.
  PV_LET(Q_full, full_circle_area(D) * manning_v(D / 4, S, n));
  PV_TRY(out.set("Q_full", clean(Q_full)));
  // Divides the cleaned Q already in the dict by the uncleaned Q_full. Half full, A is halved and
  // R is still D / 4, so the ratio is 0.5; it passes 1 slightly below the crown (about 1.08 at y =
  // 0.94 D), so it must not be capped.
  PV_TRY(out.set("ratio", clean(out["Q"] / Q_full)));
  return out;
}

Pv manning_from_chezy(Pv C, Pv R) {
  PV_TRY(require_positive(dict({{"C", C}, {"R", R}})));
  // Equating Chezy's C sqrt(R S) with Manning's R^(2/3) sqrt(S) / n gives n = R^(1/6) / C, and the
  // slope drops out. C = 50 with R = 1 gives n = 0.02.
  PV_LET(n, pow(R, Pv(1.0) / 6.0) / C);
  // The same range check_manning enforces, so an n returned here lies within what the Manning
  // procedures accept.
  PV_TRY(require(and_(0.005 <= n, [&] { return n <= 0.2; }), "the equivalent Manning n falls outside 0.005 to 0.2"));
  return dict({{"n", clean(n)}});
}

Pv normal_depth_rectangular(Pv Q, Pv b, Pv S, Pv n) {
  PV_TRY(require_positive(dict({{"Q", Q}, {"b", b}})));
  PV_TRY(check_manning(S, n));
  PV_LET(f, rect_manning_q(b, S, n));
  PV_LET(yn, normal_depth_solve(f, Q, DEPTH_LIMIT));
  // Velocity follows from continuity at the depth found. V and Fr use the raw yn; cleaning is left
  // to the values that go into the dict.
  PV_LET(V, Q / (b * yn));
  PV_LET(Fr, V / sqrt(G() * yn));
  PV_LET(cy, clean(yn));
  PV_LET(cV, clean(V));
  PV_LET(cFr, clean(Fr));
  return dict({{"yn", cy}, {"V", cV}, {"Fr", cFr}});
}

Pv normal_depth_trapezoidal(Pv Q, Pv b, Pv z, Pv S, Pv n) {
  PV_TRY(require_positive(dict({{"Q", Q}})));
  PV_TRY(check_trapezoid(b, z));
  PV_TRY(check_manning(S, n));
  PV_LET(f, trap_manning_q(b, z, S, n));
  PV_LET(yn, normal_depth_solve(f, Q, DEPTH_LIMIT));
  QV_TRY(section, unpack(trap_section(b, yn, z), 3));
  const Pv& A = section[0];
  const Pv& T = section[2];
  PV_LET(V, Q / A);
  // With sloping sides the Froude number uses the hydraulic depth A / T instead of yn. For b = 2,
  // z = 1, yn = 1 that is 3 / 4 = 0.75; with z = 0 it falls back to yn.
  PV_LET(Fr, V / sqrt((G() * A) / T));
  PV_LET(cy, clean(yn));
  PV_LET(cV, clean(V));
  PV_LET(cA, clean(A));
  PV_LET(cFr, clean(Fr));
  return dict({{"yn", cy}, {"V", cV}, {"A", cA}, {"Fr", cFr}});
}

Pv hydraulic_jump_rectangular(Pv Q, Pv b, Pv y1) {
  PV_TRY(require_positive(dict({{"Q", Q}, {"b", b}, {"y1", y1}})));
  PV_LET(q, Q / b);
  PV_LET(Fr1, q / (y1 * sqrt(G() * y1)));
  // At Fr1 = 1 the formula below gives y2 = y1 and no loss; under 1 it would give a y2 lower than
  // y1 and a negative loss.
  PV_TRY(require(Fr1 > 1.0, "the upstream flow must be supercritical (Fr1 > 1) for a hydraulic jump"));
  // The conjugate depth from the momentum balance. With y1 = 0.5 and Fr1^2 = 6 the root is 7, so
  // y2 = 0.25 * 6 = 1.5 and dE below is 1 / (4 * 0.5 * 1.5) = 1/3.
  PV_LET(y2, (y1 / 2) * (sqrt(1 + ((8 * Fr1) * Fr1)) - 1));
  PV_LET(dE, pow(y2 - y1, 3) / ((4 * y1) * y2));
  PV_LET(cy2, clean(y2));
  PV_LET(cFr1, clean(Fr1));
  // The discharge per width q is the same on both sides of the jump, so only the depth changes
  // from the Fr1 formula.
  PV_LET(cFr2, clean(q / (y2 * sqrt(G() * y2))));
  PV_LET(cdE, clean(dE));
  PV_LET(cPower, clean((GAMMA_W() * Q) * dE));
  PV_LET(cRatio, clean(y2 / y1));
  return dict({{"y2", cy2}, {"Fr1", cFr1}, {"Fr2", cFr2}, {"dE", cdE}, {"power_loss", cPower}, {"ratio", cRatio}});
}

}  // namespace

// Binds each function, as a template argument, to the string it is registered under. The string is
// separate from the identifier, so renaming a function does not rename its entry.
void add_open_channel_procedures(ProcedureRegistry& registry) {
  registry.add<rectangular_weir_discharge>("rectangular_weir_discharge");
  registry.add<v_notch_weir_discharge>("v_notch_weir_discharge");
  registry.add<orifice_discharge>("orifice_discharge");
  registry.add<rectangular_channel_section>("rectangular_channel_section");
  registry.add<trapezoidal_channel_section>("trapezoidal_channel_section");
  registry.add<manning_velocity>("manning_velocity");
  registry.add<manning_rectangular_discharge>("manning_rectangular_discharge");
  registry.add<manning_trapezoidal_discharge>("manning_trapezoidal_discharge");
  registry.add<manning_partially_full_pipe>("manning_partially_full_pipe");
  registry.add<manning_from_chezy>("manning_from_chezy");
  registry.add<normal_depth_rectangular>("normal_depth_rectangular");
  registry.add<normal_depth_trapezoidal>("normal_depth_trapezoidal");
  registry.add<hydraulic_jump_rectangular>("hydraulic_jump_rectangular");
}

}  // namespace civil
