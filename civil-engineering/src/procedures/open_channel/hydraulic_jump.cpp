// The hydraulic jump in a rectangular channel.

#include "civil/constants.hpp"
#include "civil/toolkit.hpp"
#include "procedures/open_channel/open_channel.hpp"

namespace civil {

namespace {

Pv hydraulic_jump_rectangular(Pv Q, Pv b, Pv y1) {
  PV_TRY(require_positive({{"Q", Q}, {"b", b}, {"y1", y1}}));
  PV_LET(q, Q / b);
  PV_LET(Fr1, q / (y1 * sqrt(G() * y1)));
  // At Fr1 = 1 the formula below gives y2 = y1 and no loss; under 1, y2 - y1 and so dE would turn
  // negative.
  PV_TRY(require(Fr1 > 1.0, "the upstream flow must be supercritical (Fr1 > 1) for a hydraulic jump"));
  // The depth after the jump, from the momentum balance: y1 = 1 and Fr1 = 3 give 0.5 (sqrt(73) -
  // 1), about 3.77, and then dE about 1.41.
  PV_LET(y2, (y1 / 2) * (sqrt(1 + ((8 * Fr1) * Fr1)) - 1));
  PV_LET(dE, pow(y2 - y1, 3) / ((4 * y1) * y2));
  PV_LET(cy2, clean(y2));
  PV_LET(cFr1, clean(Fr1));
  // The same q serves both sides, as the width is constant.
  PV_LET(cFr2, clean(q / (y2 * sqrt(G() * y2))));
  PV_LET(cdE, clean(dE));
  PV_LET(cPower, clean((GAMMA_W() * Q) * dE));
  PV_LET(cRatio, clean(y2 / y1));
  return dict({{"y2", cy2}, {"Fr1", cFr1}, {"Fr2", cFr2}, {"dE", cdE}, {"power_loss", cPower}, {"ratio", cRatio}});
}

}  // namespace

void add_hydraulic_jump_procedures(ProcedureRegistry& registry) {
  registry.add<hydraulic_jump_rectangular>("hydraulic_jump_rectangular");
}

}  // namespace civil
