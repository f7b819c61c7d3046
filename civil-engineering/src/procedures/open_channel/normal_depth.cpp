// Normal depths: the depth at which Manning's discharge equals the given
// one, found by bisection below a depth limit.

#include <cfloat>
#include <cmath>

#include "civil/constants.hpp"
#include "civil/toolkit.hpp"
#include "procedures/open_channel/open_channel.hpp"

namespace civil {

namespace {

// Normal depths are searched below this depth (m).
const double DEPTH_LIMIT = 10000.0;

Pv not_callable() { return Pv(qv::PyError::type("object is not callable")); }

Pv normal_depth_rectangular(Pv Q, Pv b, Pv S, Pv n) {
  PV_TRY(require_positive({{"Q", Q}, {"b", b}}));
  PV_TRY(check_manning(S, n));
  PV_LET(f, rect_manning_q(b, S, n));
  PV_LET(yn, normal_depth_solve(f, Q, DEPTH_LIMIT));
  PV_LET(V, Q / (b * yn));
  PV_LET(Fr, V / sqrt(G() * yn));
  PV_LET(cy, clean(yn));
  PV_LET(cV, clean(V));
  PV_LET(cFr, clean(Fr));
  return dict({{"yn", cy}, {"V", cV}, {"Fr", cFr}});
}

Pv normal_depth_trapezoidal(Pv Q, Pv b, Pv z, Pv S, Pv n) {
  PV_TRY(require_positive({{"Q", Q}}));
  PV_TRY(check_trapezoid(b, z));
  PV_TRY(check_manning(S, n));
  PV_LET(f, trap_manning_q(b, z, S, n));
  PV_LET(yn, normal_depth_solve(f, Q, DEPTH_LIMIT));
  const auto [A, P, T] = trap_parts(b, yn, z);
  if (!T.ok()) return T;
  PV_LET(V, Q / A);
  PV_LET(Fr, V / sqrt((G() * A) / T));
  PV_LET(cy, clean(yn));
  PV_LET(cV, clean(V));
  PV_LET(cA, clean(A));
  PV_LET(cFr, clean(Fr));
  return dict({{"yn", cy}, {"V", cV}, {"A", cA}, {"Fr", cFr}});
}

// bisect's halvings of [0, top], with the sign of g(mid) tested on its own:
// at these depths the product of the end values that bisect tests first
// underflows to zero.
Pv halve_down(const Pv& g, double top) {
  double lo = 0.0, hi = top;
  for (int i = 0; i < 300; ++i) {
    const double mid = 0.5 * (lo + hi);
    if (mid == lo || mid == hi) break;
    PV_LET(value, g(Pv(mid)));
    QV_TRY(v, value.as_double());
    if (v == 0.0) return Pv(mid);
    (v < 0.0 ? lo : hi) = mid;
  }
  return Pv(0.5 * (lo + hi));
}

}  // namespace

Pv minus_target(const Pv& f, const Pv& target) { return minus_function(f, target); }

Pv rect_manning_q(const Pv& b, const Pv& S, const Pv& n) {
  return float_machine_function(
      [](const auto& y, const auto& b, const auto& S, const auto& n) -> std::decay_t<decltype(y)> {
        QV_TRY(wet, (0 < y).truth());
        if (!wet) return 0.0;
        PV_LET_ANY(R, (b * y) / (b + (2 * y)));
        PV_LET_ANY(V, manning_v(R, S, n));
        return (V * b) * y;
      },
      b, S, n);
}

Pv trap_manning_q(const Pv& b, const Pv& z, const Pv& S, const Pv& n) {
  return float_machine_function(
      [](const auto& y, const auto& b, const auto& z, const auto& S, const auto& n) -> std::decay_t<decltype(y)> {
        QV_TRY(dry, (y <= 0).truth());
        if (dry) return 0.0;
        const auto [A, P, T] = trap_parts(b, y, z);
        if (!T.ok()) return T.error();
        PV_LET_ANY(V, manning_v(A / P, S, n));
        return V * A;
      },
      b, z, S, n);
}

Pv depth_root(const Pv& g, const Pv& ymax) {
  PV_LET(yn, bisect(g, 0.0, ymax, 300));
  // 300 halvings reach 2^-300 of the limit (5e-87 m of 10 km); a root below
  // that would come out as the last midpoint, whatever the discharge. The
  // bracket then ends below twice that midpoint, so the search starts again
  // under a top end that still lies above the root.
  QV_TRY(top, ymax.as_double());
  QV_TRY(depth, yn.as_double());
  while (0.0 < depth && depth < 0x1p-250 * top) {
    top *= 0x1p-240;
    yn = halve_down(g, top);
    if (!yn.ok()) return yn;
    QV_TRY(next, yn.as_double());
    depth = next;
  }
  return yn;
}

Pv normal_depth_solve(const Pv& f, const Pv& Q, const Pv& ymax) {
  if (!f.ok()) return f;
  if (!f.is(qv::PyValueKind::Function)) return not_callable();
  PV_LET(qmax, f(ymax));
  // A channel carries water at the depth limit unless its section
  // overflowed or vanished there.
  if (not_above_zero(qmax)) return out_of_range();
  PV_TRY(require(Q < qmax, "the discharge exceeds what the channel can carry below the depth limit"));
  PV_LET(g, minus_target(f, Q));
  PV_LET(yn, depth_root(g, ymax));
  // Far from engineering scales the discharge function may lose its digits:
  // the depth found must carry Q, and neither may lie below the normal
  // doubles, where the digits are gone (Q = 1e-320).
  QV_TRY(depth, yn.as_double());
  QV_TRY(target, Q.as_double());
  if (!(1e-100 <= depth && 1e-100 <= target && target <= 1e100)) {
    PV_LET(carried, f(yn));
    QV_TRY(c, carried.as_double());
    if (!(DBL_MIN <= depth && DBL_MIN <= c && std::fabs(c - target) <= 1e-9 * target)) return out_of_range();
  }
  return yn;
}

void add_normal_depth_procedures(ProcedureRegistry& registry) {
  registry.add<normal_depth_rectangular>("normal_depth_rectangular");
  registry.add<normal_depth_trapezoidal>("normal_depth_trapezoidal");
}

}  // namespace civil
