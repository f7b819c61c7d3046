#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/hydrology/hydrology.hpp"

namespace civil {

namespace {

// Each gauge's cell is the catchment clipped by the bisector half-planes
// against every other gauge; points on a bisector belong to both cells.
// Coordinates in km, rainfall in mm, as they arrive.
qv::PyResult thiessen_polygon_rainfall(Pv gx, Pv gy, Pv rain, Pv bx, Pv by) {
  const Pv no = Pv::boolean(false);
  PV_LET(gauge_x, numbers("gauge x", gx, Pv::none(), no, no));
  PV_LET(gauge_y, numbers("gauge y", gy, len(gx), no, no));
  PV_LET(rainfall, numbers("rainfall", rain, len(gx), no, Pv::boolean(true)));
  PV_LET(boundary_x, numbers("boundary x", bx, Pv::none(), no, no));
  PV_LET(boundary_y, numbers("boundary y", by, len(bx), no, no));
  PV_TRY(require(2 <= len(gauge_x), "give at least two gauges"));
  PV_TRY(require(3 <= len(boundary_x), "the catchment boundary needs at least three vertices"));
  PV_LET(gauges, zip(gauge_x, gauge_y));
  PV_TRY(require(len(set_(gauges)) == len(gauges), "two gauges share a location"));
  PV_LET(boundary, zip(boundary_x, boundary_y));
  PV_TRY(require(is_simple_polygon(boundary),
                 "the catchment boundary must be a simple polygon (no crossing or repeated vertices)"));
  PV_LET(A, polygon_area(boundary));
  PV_TRY(require(0 < abs(A), "the boundary encloses no area"));
  QV_TRY(clockwise, (A < 0).truth());
  if (clockwise) {
    boundary = boundary.slice(std::nullopt, std::nullopt, -1);
    A = -A;
    PV_TRY(boundary);
    PV_TRY(A);
  }
  QV_TRY(stations, iterate(gauges));
  std::vector<qv::PyValue> cell_areas;
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const Pv xi = stations[i][0], yi = stations[i][1];
    Pv cell = boundary;
    for (std::size_t j = 0; j < stations.size(); ++j) {
      if (i == j) continue;
      // Once a cell is empty the remaining gauges pass it over.
      QV_TRY(open, cell.truth());
      if (!open) continue;
      const Pv xj = stations[j][0], yj = stations[j][1];
      cell = clip_half_plane(cell, 2 * (xj - xi), 2 * (yj - yi), ((xj * xj + yj * yj) - xi * xi) - yi * yi);
    }
    PV_LET(area, abs(polygon_area(cell)));
    cell_areas.push_back(std::move(area).value());
  }
  PV_LET(areas, collect(list(std::move(cell_areas)), [&](const Pv& a) { return chop(a, A); }));
  // By the catchment area, not the sum of the cells: the weights need not
  // add up to exactly 1.
  PV_LET(weights, collect(areas, [&](const Pv& a) { return a / A; }));
  PV_LET(mean, sum(collect(zip(weights, rainfall), [](const Pv& pair) { return pair[0] * pair[1]; })));
  return dict({{"mean", clean(mean)},
               {"areas", clean(areas)},
               {"weights", clean(weights)},
               {"arithmetic_mean", clean(sum(rainfall) / len(rainfall))},
               {"catchment_area", clean(A)}});
}

}  // namespace

void add_thiessen_procedures(ProcedureRegistry& registry) {
  registry.add<thiessen_polygon_rainfall>("thiessen_polygon_rainfall");
}

}  // namespace civil
