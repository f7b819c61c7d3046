// Normal depths: the depth at which Manning's discharge equals the given
// one, found by bisection below a depth limit.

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

Pv normal_depth_solve(const Pv& f, const Pv& Q, const Pv& ymax) {
  if (!f.ok()) return f;
  if (!f.is(qv::PyValueKind::Function)) return not_callable();
  PV_LET(qmax, f(ymax));
  PV_TRY(require(Q < qmax, "the discharge exceeds what the channel can carry below the depth limit"));
  PV_LET(g, minus_target(f, Q));
  return bisect(g, 0.0, ymax, 300);
}

void add_normal_depth_procedures(ProcedureRegistry& registry) {
  registry.add<normal_depth_rectangular>("normal_depth_rectangular");
  registry.add<normal_depth_trapezoidal>("normal_depth_trapezoidal");
}

}  // namespace civil
