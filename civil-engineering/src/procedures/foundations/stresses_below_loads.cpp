// The vertical stress increase below a flexible uniform surface load on an
// elastic half-space: below a strip, a rectangle (Newmark) and the centre of
// a circle (Boussinesq), with the influence factor dsigma/q.

#include <cmath>

#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/foundations/foundations.hpp"

namespace civil {

namespace {

const double PI = 3.141592653589793;

// The stress increase from its influence factor, q I formed from the unrounded I.
Pv load_result(const Pv& q, const Pv& I) { return dict({{"dsigma", clean(q * I)}, {"I", clean(I)}}); }

// D - sin(D) for 0 <= D < 1 by its series, which the difference itself
// loses to cancellation for a small D.
Pv minus_sine_series(const Pv& D) {
  PV_LET(D2, D * D);
  // D^3 (1/3! - D^2/5! + D^4/7! - ...) to the term of D^23, by Horner.
  Pv sum(0.0);
  for (int k = 11; k >= 1; --k) {
    double factorial = 1.0;
    for (int i = 2; i <= 2 * k + 1; ++i) factorial *= i;
    sum = (k % 2 == 1 ? 1.0 / factorial : -1.0 / factorial) + D2 * sum;
    PV_TRY(sum);
  }
  return (D2 * D) * sum;
}

// The influence factor depends on the ratios of B, x and z alone: they
// are scaled first by the power of two that brings the largest near 1
// (exactly), so that no product leaves the double range on the way.
// When both edges lie on one side (|x| > B/2) their terms atan(u/z) + u
// z/(u^2 + z^2) nearly cancel; with a = atan(z/u) at each edge that
// difference is (D - sin D) + 2 sin^2(S/2) sin D, D and S the difference
// and the sum of the two angles, every term positive.
Pv strip_influence(const Pv& B, const Pv& z, const Pv& x) {
  PV_LET(b, B / 2);
  PV_LET(ax, abs(x));
  QV_TRY(reach, max(ax, max(b, z)).as_double());
  const Pv s(std::ldexp(1.0, -std::ilogb(reach)));
  PV_LET(xs, x * s);
  PV_LET(bs, b * s);
  PV_LET(zs, z * s);
  QV_TRY(one_side, (b < ax).truth());
  if (!one_side) {
    PV_LET(f, strip_load_term(zs));
    return (f(xs + bs) - f(xs - bs)) / PI;
  }
  PV_LET(near, abs(xs) - bs);
  PV_LET(far, abs(xs) + bs);
  PV_LET(D, atan2(zs * (B * s), near * far + zs * zs));
  PV_LET(S, atan(zs / near) + atan(zs / far));
  QV_TRY(small, (D < 1).truth());
  PV_LET(excess, small ? minus_sine_series(D) : D - sin(D));
  PV_LET(half, sin(S / 2));
  return (excess + (2 * (half * half)) * sin(D)) / PI;
}

Pv stress_below_strip_load(Pv q, Pv B, Pv z, Pv x) {
  PV_TRY(require_positive({{"q", q}, {"B", B}, {"z", z}}));
  // A negative offset is as good as a positive one: the answer is symmetric.
  PV_TRY(require_finite({{"x", x}}));
  PV_LET(I, strip_influence(B, z, x));
  return load_result(q, I);
}

Pv stress_below_rectangular_load(Pv q, Pv B, Pv L, Pv z, Pv position) {
  PV_TRY(require_positive({{"q", q}, {"B", B}, {"L", L}, {"z", z}}));
  PV_TRY(require(in_(position, tuple({"corner", "centre"})), "position is corner or centre"));
  QV_TRY(corner, (position == "corner").truth());
  if (corner) return load_result(q, rect_load_influence(B / z, L / z));
  // The centre is the common corner of four quarter rectangles.
  return load_result(q, 4 * rect_load_influence((B / 2) / z, (L / 2) / z));
}

Pv stress_below_circular_load(Pv q, Pv a, Pv z) {
  PV_TRY(require_positive({{"q", q}, {"a", a}, {"z", z}}));
  PV_LET(r2, pow(a / z, 2));
  // (a/z)^2 below the normal range: I, about 1.5 (a/z)^2, lost its digits.
  if (below_normal(r2)) return out_of_range();
  // Below a/z = 1, 1 minus the power cancels (to nothing once (a/z)^2 is
  // under 1e-16): there I = -expm1(-1.5 ln(1 + (a/z)^2)).
  QV_TRY(cancels, (r2 < 1).truth());
  PV_LET(I, cancels ? -expm1(-1.5 * log1p(r2)) : 1 - pow(1 / (1 + r2), 1.5));
  return load_result(q, I);
}

}  // namespace

void add_stresses_below_loads_procedures(ProcedureRegistry& registry) {
  registry.add<stress_below_strip_load>("stress_below_strip_load");
  registry.add<stress_below_rectangular_load>("stress_below_rectangular_load");
  registry.add<stress_below_circular_load>("stress_below_circular_load");
}

}  // namespace civil
