// The vertical stress increase below a flexible uniform surface load on an
// elastic half-space: below a strip, a rectangle (Newmark) and the centre of
// a circle (Boussinesq), with the influence factor dsigma/q.

#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/foundations/foundations.hpp"

namespace civil {

namespace {

// The stress increase from its influence factor, q I formed from the unrounded I.
Pv load_result(const Pv& q, const Pv& I) { return dict({{"dsigma", clean(q * I)}, {"I", clean(I)}}); }

Pv stress_below_circular_load(Pv q, Pv a, Pv z) {
  PV_TRY(require_positive(dict({{"q", q}, {"a", a}, {"z", z}})));
  PV_LET(I, 1 - pow(1 / (1 + pow(a / z, 2)), 1.5));
  return load_result(q, I);
}

}  // namespace

void add_stresses_below_loads_procedures(ProcedureRegistry& registry) {
  registry.add<stress_below_circular_load>("stress_below_circular_load");
}

}  // namespace civil
