/*
 * Turns a rise in stress on a clay layer into a loss of void ratio de on a log10 scale. The
 * settlement is that loss scaled by H / (1 + e0). Both procedures check their inputs first, then
 * refuse a de that reaches e0.
 */
#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/soil_mechanics/soil_mechanics.hpp"

namespace civil {

namespace {

// A change of void ratio as large as e0 leaves no void to close.
const char* const VOIDS_CLOSED = "the load would close every void: the settlement formula does not apply";

// None, or the refusal when de leaves no void; in C++, so the work count of
// an answer stays as it was.
Pv require_voids_left(const Pv& e0, const Pv& de) {
  QV_TRY(e, e0.as_double());
  QV_TRY(d, de.as_double());
  // The negated test also refuses a NaN difference.
  if (!(0.0 < e - d)) return qv::PyError::value(VOIDS_CLOSED);
  return Pv::none();
}

Pv consolidation_settlement_nc(Pv Cc, Pv e0, Pv H, Pv s0, Pv ds) {
  PV_TRY(require_positive({{"Cc", Cc}, {"e0", e0}, {"H", H}, {"s0", s0}, {"ds", ds}}));
  // With Cc = 0.3 and s0 = ds = 100, de is 0.3 log10(2) = 0.0903.
  PV_LET(de, Cc * log10((s0 + ds) / s0));
  PV_TRY(require_voids_left(e0, de));
  PV_LET(Sc, (H * de) / (1 + e0));
  PV_LET(cSc, clean(Sc));
  PV_LET(cde, clean(de));
  PV_LET(ce_final, clean(e0 - de));
  return dict({{"Sc", cSc}, {"de", cde}, {"e_final", ce_final}});
}

Pv consolidation_settlement_oc(Pv Cc, Pv Cs, Pv e0, Pv H, Pv s0, Pv ds, Pv sp) {
  PV_TRY(require_positive({{"Cc", Cc}, {"Cs", Cs}, {"e0", e0}, {"H", H}, {"s0", s0}, {"ds", ds}, {"sp", sp}}));
  PV_TRY(require(Cs < Cc, "the swelling index must be smaller than the compression index"));
  PV_TRY(require(s0 <= sp, "the preconsolidation stress cannot be below the present effective stress"));
  PV_LET(s1, s0 + ds);
  Pv de;
  Pv which;
  // At s1 == sp both branches give the same de, since log10(1) adds nothing.
  QV_TRY(recompression_only, (s1 <= sp).truth());
  if (recompression_only) {
    de = Cs * log10(s1 / s0);
    which = "stays overconsolidated";
  } else {
    // The path splits at sp: with s0 = ds = 100, sp = 150, Cs = 0.05 and Cc = 0.3, de is 0.0088 +
    // 0.0375 = 0.0463.
    PV_LET(swelling, Cs * log10(sp / s0));
    de = swelling + Cc * log10(s1 / sp);
    which = "passes the preconsolidation stress";
  }
  PV_TRY(require_voids_left(e0, de));
  PV_LET(Sc, (H * de) / (1 + e0));
  PV_LET(cSc, clean(Sc));
  PV_LET(cde, clean(de));
  PV_LET(cOCR, clean(sp / s0));
  return dict({{"Sc", cSc}, {"de", cde}, {"OCR", cOCR}, {"case", which}});
}

}  // namespace

void add_consolidation_settlement_procedures(ProcedureRegistry& registry) {
  registry.add<consolidation_settlement_nc>("consolidation_settlement_nc");
  registry.add<consolidation_settlement_oc>("consolidation_settlement_oc");
}

}  // namespace civil
