// The vertical stress increase below a flexible uniform surface load on an
// elastic half-space: below a strip, a rectangle (Newmark) and the centre of
// a circle (Boussinesq), with the influence factor dsigma/q.

#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/foundations/foundations.hpp"

namespace civil {

namespace {

const double PI = 3.141592653589793;

// The stress increase from its influence factor, q I formed from the unrounded I.
Pv load_result(const Pv& q, const Pv& I) { return dict({{"dsigma", clean(q * I)}, {"I", clean(I)}}); }

Pv stress_below_strip_load(Pv q, Pv B, Pv z, Pv x) {
  PV_TRY(require_positive({{"q", q}, {"B", B}, {"z", z}}));
  // A negative offset is as good as a positive one: the answer is symmetric.
  PV_TRY(require_finite({{"x", x}}));
  PV_LET(b, B / 2);
  PV_LET(f, strip_load_term(z));
  PV_LET(I, (f(x + b) - f(x - b)) / PI);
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
  PV_LET(I, 1 - pow(1 / (1 + pow(a / z, 2)), 1.5));
  return load_result(q, I);
}

}  // namespace

void add_stresses_below_loads_procedures(ProcedureRegistry& registry) {
  registry.add<stress_below_strip_load>("stress_below_strip_load");
  registry.add<stress_below_rectangular_load>("stress_below_rectangular_load");
  registry.add<stress_below_circular_load>("stress_below_circular_load");
}

}  // namespace civil
