// Effective sizes D10, D30, D60 and the coefficients of uniformity and
// curvature from a sieve analysis, by log-linear interpolation on the
// grading curve. Sieves may be given in any order.

#include <vector>

#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/soil_mechanics/soil_mechanics.hpp"

namespace civil {

namespace {

Pv grain_size_coefficients(Pv sizes, Pv passing) {
  PV_LET(d, numbers("sizes", sizes, Pv::none(), Pv::boolean(true), Pv::boolean(false)));
  PV_LET(p, numbers("percent passing", passing, len(d), Pv::boolean(false), Pv::boolean(false)));
  PV_TRY(require(2 <= len(d), "give at least two sieves"));
  // (size, percent) points, ascending by size, then by percent.
  PV_LET(pts, sorted(zip(d, p), false));
  QV_TRY(count, len(pts).as_int());
  std::vector<qv::PyValue> rising;
  for (int64_t i = 0; i + 1 < count; ++i) {
    PV_LET(flag, and_(pts[i][0] < pts[i + 1][0], [&] { return pts[i][1] < pts[i + 1][1]; }));
    rising.push_back(std::move(flag).value());
  }
  bool all_rising = true;
  for (const qv::PyValue& flag : rising) {
    QV_TRY(holds, Pv(flag).truth());
    all_rising = all_rising && holds;
  }
  PV_TRY(require(Pv::boolean(all_rising),
                 "the percent passing must rise strictly with sieve size (no repeated sizes or equal percentages)"));
  // The span is tested before the range of the percentages.
  PV_TRY(require(and_(pts[0][1] <= 10, [&] { return 60 <= pts[-1][1]; }), "the curve must span 10% to 60% passing"));
  PV_TRY(require(and_(0 <= pts[0][1], [&] { return pts[-1][1] <= 100; }), "percentages must lie between 0 and 100"));
  PV_LET(size_at, size_at_percent(pts));
  PV_LET(D10, size_at(10));
  PV_LET(D30, size_at(30));
  PV_LET(D60, size_at(60));
  return dict({{"D10", clean(D10)},
               {"D30", clean(D30)},
               {"D60", clean(D60)},
               {"Cu", clean(D60 / D10)},
               {"Cc", clean((D30 * D30) / (D10 * D60))}});
}

}  // namespace

void add_grading_procedures(ProcedureRegistry& registry) {
  registry.add<grain_size_coefficients>("grain_size_coefficients");
}

}  // namespace civil
