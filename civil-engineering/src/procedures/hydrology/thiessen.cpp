#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "civil/num.hpp"
#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/hydrology/hydrology.hpp"

namespace civil {

namespace {

// The side of P against the bisector of gauges i and j, (gj - gi).((P - gi)
// + (P - gj)): negative nearer to i. Written with the differences of the
// coordinates, not as a x + b y - c, so that no square of a far coordinate
// overflows and no large one cancels.
template <class N>
[[gnu::always_inline]] inline N bisector_side(const N& px, const N& py, const N& xi, const N& yi, const N& xj,
                                              const N& yj, const N& dx, const N& dy) {
  return dx * ((px - xi) + (px - xj)) + dy * ((py - yi) + (py - yj));
}

// The side is a square of the coordinates: where the gauges or the
// polygon's corners (the largest of whose magnitudes is `reach`) lie far
// beyond every scale, so that the squares would overflow, it is taken on
// every coordinate scaled by this power of two, which keeps its sign and
// the ratio at which an edge crosses; 1.0 otherwise.
double side_scale(double xi, double yi, double xj, double yj, double reach) {
  const double largest =
      std::fmax(std::fmax(std::fmax(std::fabs(xi), std::fabs(yi)), std::fmax(std::fabs(xj), std::fabs(yj))), reach);
  if (!(largest > 1e100) || !std::isfinite(largest)) return 1.0;
  return std::ldexp(1.0, -std::ilogb(largest));
}

// The largest magnitude of the corners' coordinates (0 for other kinds).
double corners_reach(const std::vector<Corner>& polygon) {
  double reach = 0.0;
  for (const Corner& c : polygon) {
    if (c.x.ok() && c.y.ok()) reach = std::fmax(reach, std::fmax(std::fabs(c.x.as_float()), std::fabs(c.y.as_float())));
  }
  return reach;
}

// The part of a polygon of Float corners nearer to gauge i than to gauge j
// (points on the bisector kept), as clip_half_plane clips, on doubles, its
// units added to `units`. Nothing here can be lost: +, - and * of Floats
// always finish, comparisons of Floats always have a truth, and a crossing
// edge has sP and sQ of opposite signs, so sP - sQ is never zero.
void machine_clip(const std::vector<Corner>& polygon, double xi, double yi, double xj, double yj,
                  std::vector<Corner>& out, uint64_t& units) {
  out.clear();
  const double f = side_scale(xi, yi, xj, yj, corners_reach(polygon));
  if (f != 1.0) {
    xi *= f, yi *= f, xj *= f, yj *= f;
    units += 4;
  }
  const double dx = xj - xi, dy = yj - yi;
  units += 2;  // dx, dy
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double px = polygon[i].x.as_float(), py = polygon[i].y.as_float();
    const double qx = polygon[(i + 1) % n].x.as_float(), qy = polygon[(i + 1) % n].y.as_float();
    const double sP = bisector_side(px * f, py * f, xi, yi, xj, yj, dx, dy);
    const double sQ = bisector_side(qx * f, qy * f, xi, yi, xj, yj, dx, dy);
    units += 9 + 9 + 2 + (f != 1.0 ? 4 : 0);  // sP, sQ, sP <= 0, sP < 0 (and the corners scaled)
    if (sP <= 0) out.push_back(polygon[i]);
    // (sP < 0 and 0 < sQ) or (sQ < 0 and 0 < sP), as far as it is read.
    bool crosses = false;
    if (sP < 0) {
      ++units;
      crosses = 0 < sQ;
    }
    if (!crosses) {
      ++units;
      if (sQ < 0) {
        ++units;
        crosses = 0 < sP;
      }
    }
    if (crosses) {
      const double t = sP / (sP - sQ);
      out.push_back({px + t * (qx - px), py + t * (qy - py)});
      units += 2 + 3 + 3;  // t, x, y
    }
  }
}

// The same on runtime values: a List of points.
Pv clip_bisector(const Pv& polygon, const Pv& gxi, const Pv& gyi, const Pv& gxj, const Pv& gyj) {
  double f = 1.0;
  std::vector<Corner> corners;
  if (gxi.is(qv::PyValueKind::Float) && gyi.is(qv::PyValueKind::Float) && gxj.is(qv::PyValueKind::Float) &&
      gyj.is(qv::PyValueKind::Float) && polygon.ok() && Pv::sequence_items(polygon.value()) != nullptr &&
      corners_of(*Pv::sequence_items(polygon.value()), corners)) {
    f = side_scale(gxi.value().as_float(), gyi.value().as_float(), gxj.value().as_float(), gyj.value().as_float(),
                   corners_reach(corners));
  }
  const Pv scale(f);
  const auto scaled = [&](const Pv& v) { return f == 1.0 ? v : v * scale; };
  PV_LET(xi, scaled(gxi));
  PV_LET(yi, scaled(gyi));
  PV_LET(xj, scaled(gxj));
  PV_LET(yj, scaled(gyj));
  PV_LET(dx, xj - xi);
  PV_LET(dy, yj - yi);
  return clip_by_side(polygon, [&](const Pv& P) {
    return bisector_side(scaled(P[0]), scaled(P[1]), xi, yi, xj, yj, dx, dy);
  });
}

// polygon_area on Float corners as doubles, unit for unit: the length test,
// then i + 1 and the cross product's three for each corner, then the
// halving. Nothing here can be lost: Float products and differences always
// finish.
Fl machine_area(const std::vector<Corner>& points) {
  detail::count_unit_unchecked();  // 3 <= len(pts)
  if (points.size() < 3) return 0.0;
  const std::size_t n = points.size();
  qv::CompensatedSum total(0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const Corner& p = points[i];
    const Corner& q = points[(i + 1) % n];
    total.add(p.x.as_float() * q.y.as_float() - q.x.as_float() * p.y.as_float());
  }
  qv::detail::work_counter += 4 * n;
  return 0.5 * Fl(total.total());
}

// The areas of the gauges' cells on Floats, unit for unit as the loop in
// thiessen_polygon_rainfall counts them. False, with the work count as it
// was, where the runtime would stop.
bool machine_corner_cell_areas(const std::vector<Corner>& gauges, const std::vector<Corner>& corners,
                               std::vector<qv::PyValue>& areas) {
  areas.clear();
  areas.reserve(gauges.size());
  const Fl done = machine_run_fl([&]() -> Fl {
    // The thread's polygons are refilled from cell to cell and call to call:
    // their storage stays.
    thread_local std::vector<Corner> cell, clipped;
    uint64_t units = 0;
    for (std::size_t i = 0; i < gauges.size(); ++i) {
      const double xi = gauges[i].x.as_float(), yi = gauges[i].y.as_float();
      cell.assign(corners.begin(), corners.end());
      for (std::size_t j = 0; j < gauges.size(); ++j) {
        if (i == j || cell.empty()) continue;
        machine_clip(cell, xi, yi, gauges[j].x.as_float(), gauges[j].y.as_float(), clipped, units);
        std::swap(cell, clipped);
      }
      const Fl area = abs(machine_area(cell));
      if (!area.ok()) return area;
      areas.push_back(qv::PyValue::floating(area.as_float()));
    }
    qv::detail::work_counter += units;
    return 0.0;
  });
  if (!done.ok()) {
    areas.clear();
    return false;
  }
  return true;
}

// The same from the gauges as a List of points and the boundary; false
// where a coordinate is not a Float.
bool machine_cell_areas(const std::vector<Pv>& stations, const Pv& boundary, std::vector<qv::PyValue>& areas) {
  if (!hydrology_fast_paths) return false;
  std::vector<Corner> gauges, corners;
  std::vector<qv::PyValue> station_values;
  for (const Pv& station : stations) station_values.push_back(station.value());
  const std::vector<qv::PyValue>* boundary_items = Pv::sequence_items(boundary.value());
  if (boundary_items == nullptr || !corners_of(station_values, gauges) || !corners_of(*boundary_items, corners)) {
    return false;
  }
  return machine_corner_cell_areas(gauges, corners, areas);
}

// The corners (x[i], y[i]) of two Lists of Floats of one length; false for
// anything else.
bool corners_of_lists(const Pv& xs, const Pv& ys, std::vector<Corner>& out) {
  const std::vector<qv::PyValue>* x = Pv::sequence_items(xs.value());
  const std::vector<qv::PyValue>* y = Pv::sequence_items(ys.value());
  if (x == nullptr || y == nullptr || x->size() != y->size()) return false;
  out.clear();
  out.reserve(x->size());
  for (std::size_t i = 0; i < x->size(); ++i) {
    if (!(*x)[i].is(qv::PyValueKind::Float) || !(*y)[i].is(qv::PyValueKind::Float)) return false;
    out.push_back({(*x)[i].as_float(), (*y)[i].as_float()});
  }
  return true;
}

// The checks of the gauges and the boundary, the boundary's area (turned
// counter-clockwise) and the gauges' cell areas from finite Float
// coordinates on doubles, without the Lists of points, unit for unit as
// thiessen_polygon_rainfall counts them: no repeated gauge or corner (no
// work), the boundary's edge tests, its area, 0 < abs(A), A < 0, the cells.
// False, with the work count as it was, where a check fails (the general
// steps then give its error) or the work limit would stop the steps.
bool float_catchment(const Pv& gx, const Pv& gy, const Pv& bx, const Pv& by, Pv& A,
                     std::vector<qv::PyValue>& cell_areas) {
  if (!hydrology_fast_paths) return false;
  // The thread's corners are refilled from call to call: their storage stays.
  thread_local std::vector<Corner> gauges, corners;
  if (!corners_of_lists(gx, gy, gauges) || !corners_of_lists(bx, by, corners) || corners_repeat(gauges) ||
      corners_repeat(corners)) {
    return false;
  }
  const uint64_t start = qv::detail::work_counter;
  const auto fail = [&] {
    qv::detail::work_counter = start;
    return false;
  };
  const std::optional<bool> simple = machine_edges_apart(corners);
  if (!simple || !*simple) return fail();
  const Fl area = machine_area(corners);
  const FlBool encloses = 0 < abs(area);
  if (!area.ok() || !encloses.as_bool()) return fail();
  const FlBool clockwise = area < 0;
  double a = area.as_float();
  if (clockwise.as_bool()) {
    std::reverse(corners.begin(), corners.end());
    a = -a;
  }
  if (qv::detail::work_counter > qv::detail::work_limit || !machine_corner_cell_areas(gauges, corners, cell_areas)) {
    return fail();
  }
  A = Pv(a);
  return true;
}

// [w * r for w, r in zip(weights, rainfall)]; two Lists are read in place,
// without the pairs.
Pv weighted_rainfall(const Pv& weights, const Pv& rainfall) {
  const std::vector<qv::PyValue>* w = Pv::sequence_items(weights.value());
  const std::vector<qv::PyValue>* r = Pv::sequence_items(rainfall.value());
  if (!hydrology_fast_paths || w == nullptr || r == nullptr) {
    return collect(zip(weights, rainfall), [](const Pv& pair) { return pair[0] * pair[1]; });
  }
  const std::size_t n = std::min(w->size(), r->size());
  std::vector<qv::PyValue> products;
  products.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    PV_LET(product, Pv((*w)[i]) * Pv((*r)[i]));
    products.push_back(std::move(product).value());
  }
  return list(std::move(products));
}

// The cell areas chopped against the catchment area, the weights and the
// weighted mean rainfall from Float cell areas, catchment area and
// rainfalls on doubles: each chop's two units, each weight's division and
// each product's unit counted at once (sum() of Floats counts none). False,
// counting nothing, for other kinds or where the work limit would stop the
// steps.
bool float_weights(const std::vector<qv::PyValue>& cells, const Pv& A, const Pv& rainfall, Pv& areas, Pv& weights,
                   Pv& mean) {
  const std::vector<qv::PyValue>* rain = hydrology_fast_paths ? Pv::sequence_items(rainfall.value()) : nullptr;
  if (rain == nullptr || rain->size() != cells.size() || !A.is(qv::PyValueKind::Float)) return false;
  const auto floats = [](const std::vector<qv::PyValue>& items) {
    return std::all_of(items.begin(), items.end(), [](const qv::PyValue& v) { return v.is(qv::PyValueKind::Float); });
  };
  const double a = A.value().as_float();
  const std::size_t n = cells.size();
  if (a == 0.0 || !floats(cells) || !floats(*rain) || !detail::count_units(2 * n + n + n)) return false;
  std::vector<qv::PyValue> chopped, shares;
  chopped.reserve(n);
  shares.reserve(n);
  qv::CompensatedSum total(0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double cell = cells[i].as_float();
    const double area = std::fabs(cell) <= 1e-12 * std::fabs(a) ? 0.0 : cell;
    const double weight = area / a;
    chopped.push_back(qv::PyValue::floating(area));
    shares.push_back(qv::PyValue::floating(weight));
    total.add(weight * (*rain)[i].as_float());
  }
  areas = list(std::move(chopped));
  weights = list(std::move(shares));
  mean = Pv(total.total());
  return true;
}

// The same steps on runtime values: the gauges and the boundary as Lists
// of points, the checks and the clipping of each cell. None or the error.
Pv general_catchment(const Pv& gauge_x, const Pv& gauge_y, const Pv& boundary_x, const Pv& boundary_y, Pv& A,
                     std::vector<qv::PyValue>& cell_areas) {
  PV_LET(gauges, zip(gauge_x, gauge_y));
  PV_TRY(require(len(set_(gauges)) == len(gauges), "two gauges share a location"));
  PV_LET(boundary, zip(boundary_x, boundary_y));
  PV_TRY(require(is_simple_polygon(boundary),
                 "the catchment boundary must be a simple polygon (no crossing or repeated vertices)"));
  A = polygon_area(boundary);
  PV_TRY(A);
  PV_TRY(require(0 < abs(A), "the boundary encloses no area"));
  QV_TRY(clockwise, (A < 0).truth());
  if (clockwise) {
    boundary = boundary.slice(std::nullopt, std::nullopt, -1);
    A = -A;
    PV_TRY(boundary);
    PV_TRY(A);
  }
  QV_TRY(stations, iterate(gauges));
  if (machine_cell_areas(stations, boundary, cell_areas)) return Pv::none();
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const Pv xi = stations[i][0], yi = stations[i][1];
    Pv cell = boundary;
    for (std::size_t j = 0; j < stations.size(); ++j) {
      if (i == j) continue;
      // Once a cell is empty the remaining gauges pass it over.
      QV_TRY(open, cell.truth());
      if (!open) continue;
      cell = clip_bisector(cell, xi, yi, stations[j][0], stations[j][1]);
    }
    PV_LET(area, abs(polygon_area(cell)));
    cell_areas.push_back(std::move(area).value());
  }
  return Pv::none();
}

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
  // Areas by coordinates cancel to the last digits of coordinates far from
  // their origin: the first boundary vertex is taken as the origin.
  PV_LET(x0, boundary_x[0]);
  PV_LET(y0, boundary_y[0]);
  QV_TRY(at_origin, and_(x0 == 0, [&] { return y0 == 0; }).truth());
  if (!at_origin) {
    gauge_x = collect(gauge_x, [&](const Pv& v) { return v - x0; });
    gauge_y = collect(gauge_y, [&](const Pv& v) { return v - y0; });
    boundary_x = collect(boundary_x, [&](const Pv& v) { return v - x0; });
    boundary_y = collect(boundary_y, [&](const Pv& v) { return v - y0; });
    for (const Pv* moved : {&gauge_x, &gauge_y, &boundary_x, &boundary_y}) PV_TRY(*moved);
  }
  Pv A;
  std::vector<qv::PyValue> cell_areas;
  if (!float_catchment(gauge_x, gauge_y, boundary_x, boundary_y, A, cell_areas)) {
    PV_TRY(general_catchment(gauge_x, gauge_y, boundary_x, boundary_y, A, cell_areas));
  }
  Pv areas, weights, mean;
  if (!float_weights(cell_areas, A, rainfall, areas, weights, mean)) {
    areas = collect(list(std::move(cell_areas)), [&](const Pv& a) { return chop(a, A); });
    PV_TRY(areas);
    // By the catchment area, not the sum of the cells: the weights need not
    // add up to exactly 1.
    weights = collect(areas, [&](const Pv& a) { return a / A; });
    PV_TRY(weights);
    mean = sum(weighted_rainfall(weights, rainfall));
    PV_TRY(mean);
  }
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
