#pragma once

// The hydrology topic: flood frequency and risk, runoff and losses, unit
// hydrographs and routing, infiltration, areal rainfall and goodness of fit.
// Depths of rain given as plain numbers are millimetres; a depth of kind
// length arrives in metres and is converted.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "civil/dispatch.hpp"
#include "civil/num.hpp"
#include "civil/pv.hpp"

namespace civil {

// The least squares of the unit hydrograph derivation, the Thiessen cells
// and weighted rainfall and the routed peaks run on Floats or in place; off,
// they run on runtime values alone (the tests compare the two).
inline thread_local bool hydrology_fast_paths = true;

// [f(item) for item in iterable] as a new List; the first failure is the result.
template <class F>
Pv collect(const Pv& iterable, F f) {
  QV_TRY(items, iterate(iterable));
  std::vector<qv::PyValue> out;
  out.reserve(items.size());
  for (const Pv& item : items) {
    PV_LET(v, f(item));
    out.push_back(std::move(v).value());
  }
  return list(std::move(out));
}

// [f(i) for i in range(start, stop)]; f takes the index as an int64_t (or
// as a Pv, which makes it an Int).
template <class F>
Pv collect_range(int64_t start, int64_t stop, F f) {
  std::vector<qv::PyValue> out;
  for (int64_t i = start; i < stop; ++i) {
    PV_LET(v, f(i));
    out.push_back(std::move(v).value());
  }
  return list(std::move(out));
}

// The w with P(k, w) = p for a gamma shape k > 0 and 0 < p < 1: Newton from
// the Wilson-Hilferty start, bisection when 60 rounds do not settle.
Pv gamma_quantile(const Pv& k, const Pv& p);
// The w with Q(k, w) = q, the upper tail, by the same steps.
Pv gamma_upper_quantile(const Pv& k, const Pv& q);
// The Pearson III frequency factor of skew g at exceedance probability q
// (1/T): the normal quantile for a zero skew, else the gamma quantile of
// shape 4/g^2, standardized.
Pv pearson3_frequency_factor(const Pv& g, const Pv& q);

// Plane geometry of catchment polygons; points index as (x, y), polygons are
// Lists of points closed implicitly. Every comparison is exact.
// Twice the signed area of the triangle o, a, b (positive counter-clockwise).
Pv orientation(const Pv& o, const Pv& a, const Pv& b);
// Whether the closed segments p1p2 and p3p4 share a point, as a Bool.
Pv segments_cross(const Pv& p1, const Pv& p2, const Pv& p3, const Pv& p4);
// A corner of a polygon on Floats, for the machine runs of its geometry.
struct Corner {
  Fl x, y;
};
// The corners of (x, y) Float pairs; false for anything else.
bool corners_of(const std::vector<qv::PyValue>& points, std::vector<Corner>& out);
// The edge tests of is_simple_polygon on Float corners, unit for unit:
// whether no two edges that are not neighbours meet. Nothing, with the work
// count as it was, where they do not run on Floats.
std::optional<bool> machine_edges_apart(const std::vector<Corner>& corners);
// Whether two of the corners are equal (no coordinate NaN).
bool corners_repeat(const std::vector<Corner>& corners);

// Whether two of the (x, y) Float pairs are equal, as len(set_(points)) !=
// len(points) decides it without counting work; nothing for other points.
std::optional<bool> float_points_repeat(const Pv& points);
// No repeated vertex and no two non-adjacent edges that meet, as a Bool.
Pv is_simple_polygon(const Pv& points);
// The part of the polygon where side(P) <= 0, one Sutherland-Hodgman pass:
// each corner kept on that side, and where an edge's ends lie strictly on
// opposite sides, the point between them at which the side's value, taken
// as linear along the edge, is zero.
template <class Side>
Pv clip_by_side(const Pv& polygon, Side side) {
  PV_LET(size, len(polygon));
  QV_TRY(n, size.as_int());
  std::vector<qv::PyValue> out;
  for (int64_t i = 0; i < n; ++i) {
    PV_LET(P, polygon[i]);
    PV_LET(Q, polygon[(i + 1) % n]);
    PV_LET(sP, side(P));
    PV_LET(sQ, side(Q));
    QV_TRY(kept, (sP <= 0).truth());
    if (kept) out.push_back(P.value());
    QV_TRY(crosses,
           or_(and_(sP < 0, [&] { return 0 < sQ; }), [&] { return and_(sQ < 0, [&] { return 0 < sP; }); }).truth());
    if (crosses) {
      PV_LET(t, sP / (sP - sQ));
      PV_LET(point, tuple({P[0] + t * (Q[0] - P[0]), P[1] + t * (Q[1] - P[1])}));
      out.push_back(std::move(point).value());
    }
  }
  return list(std::move(out));
}
// The part of the polygon with a x + b y <= c.
Pv clip_half_plane(const Pv& polygon, const Pv& a, const Pv& b, const Pv& c);

// Whether a spread (a standard deviation) is more than the rounding noise
// of its mean, as a Bool: a constant series whose mean is not exact in
// binary keeps a spread of a few ulps, which must count as none.
Pv spread_beyond_noise(const Pv& spread, const Pv& mean);

// The Tuple (observed, simulated) of Float Lists of one length, at least 3.
Pv paired_series(const Pv& obs, const Pv& sim);

// Each runs once, when the registry is made: cold keeps them together,
// away from the procedures' own pages.
[[gnu::cold]] void add_flood_frequency_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_risk_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_runoff_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_hydrograph_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_infiltration_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_thiessen_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_model_fit_procedures(ProcedureRegistry& registry);

inline void add_hydrology_procedures(ProcedureRegistry& registry) {
  add_flood_frequency_procedures(registry);
  add_risk_procedures(registry);
  add_runoff_procedures(registry);
  add_hydrograph_procedures(registry);
  add_infiltration_procedures(registry);
  add_thiessen_procedures(registry);
  add_model_fit_procedures(registry);
}

}  // namespace civil
