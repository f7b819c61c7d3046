// Critical depths of rectangular, trapezoidal and circular sections.

#include <cmath>

#include "civil/constants.hpp"
#include "civil/toolkit.hpp"
#include "procedures/open_channel/open_channel.hpp"

namespace civil {

namespace {

// Q^2 T(y) - g A(y)^3 of a trapezoid: positive below the critical depth.
Pv trap_critical_residual(const Pv& Q, const Pv& b, const Pv& z) {
  return float_machine_function(
      [](const auto& y, const auto& Q, const auto& b, const auto& z, const auto& g) -> std::decay_t<decltype(y)> {
        PV_LET_ANY(QQ, Q * Q);
        PV_LET_ANY(T, b + (2 * z) * y);
        PV_LET_ANY(left, QQ * T);
        PV_LET_ANY(A, (b + z * y) * y);
        return left - g * pow(A, 3);
      },
      Q, b, z, G());
}

// The same for a part-full circle.
Pv circular_critical_residual(const Pv& D, const Pv& Q) {
  return function([D, Q](const Pv& y) -> Pv {
    QV_TRY(segment, unpack(circle_segment(D, y), 4));
    const Pv& A = segment[0];
    const Pv& T = segment[2];
    return (Q * Q) * T - G() * pow(A, 3);
  });
}

}  // namespace

int critical_scale_exponent(const Pv& Q, const Pv& b, const Pv& z) {
  if (!Q.is(qv::PyValueKind::Float) || !b.is(qv::PyValueKind::Float) || !z.is(qv::PyValueKind::Float)) return 0;
  const double largest = std::fmax(Q.value().as_float(), std::fmax(b.value().as_float(), z.value().as_float()));
  if (!std::isfinite(largest) || (1e-50 <= largest && largest <= 1e50)) return 0;
  return std::ilogb(largest);
}

Pv scaled_by_power_of_two(const Pv& v, int e) {
  if (e == 0 || !v.is(qv::PyValueKind::Float)) return v;
  return Pv(std::ldexp(v.value().as_float(), e));
}

namespace {

// The answer of the trapezoid and the circle: Emin adds the velocity head.
qv::PyResult critical_out(const Pv& Q, const Pv& yc, const Pv& Ac) {
  PV_LET(cyc, clean(yc));
  PV_LET(cAc, clean(Ac));
  PV_LET(cVc, clean(Q / Ac));
  PV_LET(cEmin, clean(yc + pow(Q / Ac, 2) / (2 * G())));
  return dict({{"yc", cyc}, {"Ac", cAc}, {"Vc", cVc}, {"Emin", cEmin}});
}

Pv critical_depth_rectangular(Pv Q, Pv b) {
  PV_TRY(require_positive({{"Q", Q}, {"b", b}}));
  PV_LET(q, Q / b);
  PV_LET(q2, q * q);
  // q * q underflows for a channel far wider than its discharge.
  if (below_normal(q2)) return out_of_range();
  PV_LET(yc, pow(q2 / G(), Pv(1.0) / 3.0));
  PV_LET(cyc, clean(yc));
  PV_LET(cVc, clean(q / yc));
  PV_LET(cEmin, clean(1.5 * yc));
  PV_LET(cq, clean(q));
  return dict({{"yc", cyc}, {"Vc", cVc}, {"Emin", cEmin}, {"q", cq}});
}

Pv critical_depth_trapezoidal(Pv Q, Pv b, Pv z) {
  PV_TRY(require_positive({{"Q", Q}}));
  PV_TRY(require_finite({{"b", b}, {"z", z}}));
  PV_TRY(require(and_(0 <= b, [&] { return 0 < z; }), "need b >= 0 and z > 0 (z = 0 is a rectangular channel)"));
  const int e = critical_scale_exponent(Q, b, z);
  const Pv Qs = scaled_by_power_of_two(Q, -e), bs = scaled_by_power_of_two(b, -e), zs = scaled_by_power_of_two(z, -e);
  PV_LET(f, trap_critical_residual(Qs, bs, zs));
  PV_LET(yc, bisect(f, 1e-12, 10000.0, 300));
  // A root on the floor of the bracket is a residual that underflowed to
  // zero there, not a depth.
  if (yc.is(qv::PyValueKind::Float) && yc.value().as_float() == 1e-12) return out_of_range();
  // The checking finisher recomputes the condition from the reported yc and
  // Ac, so Ac comes from that same yc.
  PV_LET(Ac, (b + z * yc) * yc);
  return critical_out(Q, yc, Ac);
}

Pv critical_depth_circular(Pv Q, Pv D) {
  PV_TRY(require_positive({{"Q", Q}, {"D", D}}));
  PV_LET(f, circular_critical_residual(D, Q));
  PV_TRY(require(f(0.95 * D) < 0,
                 "the critical depth would exceed 0.95 D: the conduit is too small for this discharge"));
  PV_LET(yc, bisect(f, 1e-12 * D, 0.95 * D, 300));
  PV_LET(Ac, circle_segment(D, yc)[0]);
  return critical_out(Q, yc, Ac);
}

}  // namespace

void add_critical_depth_procedures(ProcedureRegistry& registry) {
  registry.add<critical_depth_rectangular>("critical_depth_rectangular");
  registry.add<critical_depth_trapezoidal>("critical_depth_trapezoidal");
  registry.add<critical_depth_circular>("critical_depth_circular");
}

}  // namespace civil
