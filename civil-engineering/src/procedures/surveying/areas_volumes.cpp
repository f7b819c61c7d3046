// Equally spaced ordinates integrated by the trapezoidal rule and, for an
// odd count, by Simpson's rule: areas from offsets and earthwork volumes
// from cross-section areas.

#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/surveying/surveying.hpp"

namespace civil {

namespace {

struct OrdinateRule {
  const char* name;       // of the list, in its messages
  const char* too_short;  // for a single ordinate
  const char* first;      // the trapezoidal output
  const char* second;     // the Simpson output, odd counts only
};

Pv integrate_ordinates(const OrdinateRule& rule, const Pv& ordinates, const Pv& d) {
  PV_LET(y, numbers(rule.name, ordinates, Pv::none(), Pv::boolean(false), Pv::boolean(true)));
  PV_LET(n, len(y));
  PV_TRY(require(2 <= n, rule.too_short));
  PV_TRY(require_positive({{"d", d}}));
  PV_LET(S, sum(y));
  PV_LET(out, dict({{rule.first, clean(d * (S - (y[0] + y[-1]) / 2))}}));
  QV_TRY(odd, (n % 2 == 1).truth());
  if (odd) {
    // Both sums stop before the last ordinate.
    QV_TRY(odd_stop, (n - 1).as_int());
    PV_LET(odd_sum, sum(y.slice(1, odd_stop, 2)));
    QV_TRY(even_stop, (n - 1).as_int());
    PV_LET(even_sum, sum(y.slice(2, even_stop, 2)));
    PV_TRY(out.set(rule.second, clean((d / 3) * (((y[0] + y[-1]) + 4 * odd_sum) + 2 * even_sum))));
  }
  return out;
}

Pv area_from_offsets(Pv offsets, Pv d) {
  return integrate_ordinates({"offsets", "give at least two offsets", "A_trapezoidal", "A_simpson"}, offsets, d);
}

Pv earthwork_volume_end_areas(Pv areas, Pv d) {
  return integrate_ordinates({"areas", "give at least two cross-section areas", "V_end_area", "V_prismoidal"}, areas,
                             d);
}

}  // namespace

void add_area_volume_procedures(ProcedureRegistry& r) {
  r.add<area_from_offsets>("area_from_offsets");
  r.add<earthwork_volume_end_areas>("earthwork_volume_end_areas");
}

}  // namespace civil
