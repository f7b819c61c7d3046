/*
 * Supplies the geometry, Manning flow and depth search that channel procedures share. A section
 * travels as a tuple that starts with A, P and T, and the result builders derive the ratios from
 * it. For a normal depth, a closure giving discharge against depth is built first, and the solver
 * then subtracts the target and bisects for the sign change.
 */
#include "procedures/open_channel/open_channel_sections.hpp"

#include "civil/toolkit.hpp"

namespace civil {

namespace {

Pv not_callable() { return Pv(qv::PyError::type("object is not callable")); }

}  // namespace

Pv rect_section(const Pv& b, const Pv& y) {
  PV_LET(A, b * y);
  PV_LET(P, b + 2 * y);
  return tuple({A, P, b});
}

// With b = 2, y = 1, z = 1 this gives A = 3, P = 2 + 2 sqrt(2) and T = 4.
Pv trap_section(const Pv& b, const Pv& y, const Pv& z) {
  PV_LET(A, (b + z * y) * y);
  PV_LET(P, b + (2 * y) * sqrt(1 + z * z));
  PV_LET(T, b + (2 * z) * y);
  return tuple({A, P, T});
}

// Checks no range: y above D would push the acos argument below -1. At y = D / 2 the argument is 0
// and theta is pi.
Pv circle_segment(const Pv& D, const Pv& y) {
  PV_LET(theta, 2 * acos(1 - (2 * y) / D));
  PV_LET(A, ((D * D) / 8) * (theta - sin(theta)));
  PV_LET(P, (D * theta) / 2);
  PV_LET(T, D * sin(theta / 2));
  return tuple({A, P, T, theta});
}

Pv section_out(const Pv& A, const Pv& P, const Pv& T) {
  PV_LET(cA, clean(A));
  PV_LET(cP, clean(P));
  PV_LET(cR, clean(A / P));
  PV_LET(cT, clean(T));
  PV_LET(cDh, clean(A / T));
  return dict({{"A", cA}, {"P", cP}, {"R", cR}, {"T", cT}, {"Dh", cDh}});
}

Pv manning_v(const Pv& R, const Pv& S, const Pv& n) {
  // The exponent is a runtime quotient, formed (and counted) at each call.
  return pow(R, Pv(2.0) / 3.0) * sqrt(S) / n;
}

Pv mann_out(const Pv& A, const Pv& P, const Pv& S, const Pv& n) {
  PV_LET(R, A / P);
  PV_LET(V, manning_v(R, S, n));
  PV_LET(cQ, clean(V * A));
  PV_LET(cV, clean(V));
  PV_LET(cA, clean(A));
  PV_LET(cR, clean(R));
  return dict({{"Q", cQ}, {"V", cV}, {"A", cA}, {"R", cR}});
}

Pv check_manning(const Pv& S, const Pv& n) {
  PV_TRY(require_positive(dict({{"S", S}, {"n", n}})));
  PV_TRY(require(S < 1, "the slope S is a fraction (m/m) below 1"));
  PV_TRY(require(and_(0.005 <= n, [&] { return n <= 0.2; }), "Manning's n must lie between 0.005 and 0.2"));
  return Pv::none();
}

// The tolerance band is tested first, so Fr = 1 + 1e-10 counts as critical.
Pv flow_regime(const Pv& Fr) {
  QV_TRY(critical, (abs(Fr - 1) <= 1e-9).truth());
  if (critical) return Pv("critical");
  QV_TRY(below, (Fr < 1).truth());
  return Pv(below ? "subcritical" : "supercritical");
}

// Captures copies, since the closure outlives the references passed in.
Pv minus_target(const Pv& f, const Pv& target) {
  return function([f, target](const Pv& y) -> Pv {
    if (!f.is(qv::PyValueKind::Function)) return not_callable();
    return f(y) - target;
  });
}

Pv rect_manning_q(const Pv& b, const Pv& S, const Pv& n) {
  return function([b, S, n](const Pv& y) -> Pv {
    QV_TRY(wet, (0 < y).truth());
    if (!wet) return Pv(0.0);
    PV_LET(R, (b * y) / (b + (2 * y)));
    PV_LET(V, manning_v(R, S, n));
    return (V * b) * y;
  });
}

// The dry case returns early because the search bracket starts at y = 0, where a triangular
// section (b = 0) would make A / P zero over zero.
Pv trap_manning_q(const Pv& b, const Pv& z, const Pv& S, const Pv& n) {
  return function([b, z, S, n](const Pv& y) -> Pv {
    QV_TRY(dry, (y <= 0).truth());
    if (dry) return Pv(0.0);
    QV_TRY(section, unpack(trap_section(b, y, z), 3));
    const Pv& A = section[0];
    const Pv& P = section[1];
    PV_LET(V, manning_v(A / P, S, n));
    return V * A;
  });
}

// Bisection needs a sign change: f is 0 at depth 0, so a positive Q makes g negative there, and Q
// < qmax makes it positive at ymax.
Pv normal_depth_solve(const Pv& f, const Pv& Q, const Pv& ymax) {
  if (!f.ok()) return f;
  if (!f.is(qv::PyValueKind::Function)) return not_callable();
  PV_LET(qmax, f(ymax));
  PV_TRY(require(Q < qmax, "the discharge exceeds what the channel can carry below the depth limit"));
  PV_LET(g, minus_target(f, Q));
  return bisect(g, 0.0, ymax, 300);
}

}  // namespace civil
