// Specific energy, the alternate depth and the Froude number of a
// rectangular channel.

#include "civil/constants.hpp"
#include "civil/toolkit.hpp"
#include "procedures/open_channel/open_channel.hpp"

namespace civil {

namespace {

// Specific energy at depth t minus E: negative between the two alternate
// depths, positive outside them.
Pv alt_depth_residual(const Pv& q, const Pv& E) {
  return function([q, E](const Pv& t) -> Pv {
    return (t + (q * q) / (((2 * G()) * t) * t)) - E;
  });
}

Pv alternate_depth_rectangular(Pv Q, Pv b, Pv y) {
  PV_TRY(require_positive({{"Q", Q}, {"b", b}, {"y", y}}));
  PV_LET(q, Q / b);
  PV_LET(yc, pow((q * q) / G(), Pv(1.0) / 3.0));
  PV_LET(E, y + (q * q) / (((2 * G()) * y) * y));
  PV_LET(Fr, q / (y * sqrt(G() * y)));
  PV_TRY(require(0.001 < abs(Fr - 1), "the flow is at critical depth: there is no distinct alternate depth"));
  PV_LET(f, alt_depth_residual(q, E));
  QV_TRY(supercritical, (y < yc).truth());
  // The subcritical alternate lies between yc and E; the supercritical one
  // between a lower end just above zero and yc.
  PV_LET(y_alt, supercritical ? bisect(f, yc, E, 300) : bisect(f, 1e-300 + yc * 1e-9, yc, 300));
  PV_LET(cE, clean(E));
  PV_LET(cy_alt, clean(y_alt));
  PV_LET(cyc, clean(yc));
  PV_LET(cFr, clean(Fr));
  PV_LET(regime, flow_regime(Fr));
  return dict({{"E", cE}, {"y_alt", cy_alt}, {"yc", cyc}, {"Fr", cFr}, {"regime", regime}});
}

Pv channel_froude_number(Pv Q, Pv b, Pv y) {
  PV_TRY(require_positive({{"Q", Q}, {"b", b}, {"y", y}}));
  PV_LET(V, Q / (b * y));
  PV_LET(Fr, V / sqrt(G() * y));
  PV_LET(cFr, clean(Fr));
  PV_LET(cV, clean(V));
  PV_LET(regime, flow_regime(Fr));
  return dict({{"Fr", cFr}, {"V", cV}, {"regime", regime}});
}

}  // namespace

Pv flow_regime(const Pv& Fr) {
  QV_TRY(critical, (abs(Fr - 1) <= 1e-9).truth());
  if (critical) return Pv("critical");
  QV_TRY(below, (Fr < 1).truth());
  return Pv(below ? "subcritical" : "supercritical");
}

void add_specific_energy_procedures(ProcedureRegistry& registry) {
  registry.add<alternate_depth_rectangular>("alternate_depth_rectangular");
  registry.add<channel_froude_number>("channel_froude_number");
}

}  // namespace civil
