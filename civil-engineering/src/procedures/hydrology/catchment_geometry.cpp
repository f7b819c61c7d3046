#include <cmath>
#include <optional>
#include <vector>

#include "civil/num.hpp"
#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/hydrology/hydrology.hpp"

namespace civil {

namespace {

// ((0 < da) != (0 < db)) or da == 0 or db == 0: false only when both ends
// lie strictly on one side of the other segment's line.
Pv straddles(const Pv& da, const Pv& db) {
  return or_((0 < da) != (0 < db), [&] { return or_(da == 0, [&] { return db == 0; }); });
}

// The same three on Floats, unit for unit.
Fl orientation(const Corner& o, const Corner& a, const Corner& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

qv::Result<bool, Fl> straddles(const Fl& da, const Fl& db) {
  QV_TRY(a_above, (0 < da).truth());
  QV_TRY(b_above, (0 < db).truth());
  if (a_above != b_above) return true;
  QV_TRY(a_on, (da == 0).truth());
  if (a_on) return true;
  return (db == 0).truth();
}

// min(a, b) and max(a, b): one comparison each, the first of equals wins.
Fl least(const Fl& a, const Fl& b) {
  const FlBool less = b < a;
  return Fl((less.as_bool() ? b : a).as_float(), less.ok());
}
Fl most(const Fl& a, const Fl& b) {
  const FlBool less = a < b;
  return Fl((less.as_bool() ? b : a).as_float(), less.ok());
}

qv::Result<bool, Fl> segments_cross(const Corner& p1, const Corner& p2, const Corner& p3, const Corner& p4) {
  const Fl d1 = orientation(p3, p4, p1), d2 = orientation(p3, p4, p2);
  const Fl d3 = orientation(p1, p2, p3), d4 = orientation(p1, p2, p4);
  QV_TRY(first, straddles(d1, d2));
  if (!first) return false;
  QV_TRY(second, straddles(d3, d4));
  if (!second) return false;
  // min(u, v) <= max(w, z) for each extent in turn.
  const auto overlaps = [](const Fl& u, const Fl& v, const Fl& w, const Fl& z) -> qv::Result<bool, Fl> {
    return (least(u, v) <= most(w, z)).truth();
  };
  QV_TRY(x1, overlaps(p1.x, p2.x, p3.x, p4.x));
  if (!x1) return false;
  QV_TRY(x2, overlaps(p3.x, p4.x, p1.x, p2.x));
  if (!x2) return false;
  QV_TRY(y1, overlaps(p1.y, p2.y, p3.y, p4.y));
  if (!y1) return false;
  return overlaps(p3.y, p4.y, p1.y, p2.y);
}

// The edge tests of is_simple_polygon on Floats; nothing, with the work
// count as it was, where they do not run there.
std::optional<bool> machine_simple(const Pv& points, int64_t n) {
  if (!hydrology_fast_paths) return std::nullopt;
  const std::vector<qv::PyValue>* items = Pv::sequence_items(points.value());
  std::vector<Corner> p;
  if (items == nullptr || !corners_of(*items, p) || static_cast<int64_t>(p.size()) != n) return std::nullopt;
  return machine_edges_apart(p);
}

}  // namespace

std::optional<bool> machine_edges_apart(const std::vector<Corner>& p) {
  const auto n = static_cast<int64_t>(p.size());
  bool simple = true;
  const Fl done = machine_run_fl([&]() -> Fl {
    for (int64_t i = 0; i < n; ++i) {
      for (int64_t j = i + 1; j < n; ++j) {
        if (j == i + 1 || (i == 0 && j == n - 1)) continue;
        QV_TRY(meet, segments_cross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n]));
        if (meet) {
          simple = false;
          return 0.0;
        }
      }
    }
    return 0.0;
  });
  if (!done.ok()) return std::nullopt;
  return simple;
}

bool corners_of(const std::vector<qv::PyValue>& points, std::vector<Corner>& out) {
  out.clear();
  for (const qv::PyValue& point : points) {
    const std::vector<qv::PyValue>* xy = Pv::sequence_items(point);
    if (xy == nullptr || xy->size() != 2 || !(*xy)[0].is(qv::PyValueKind::Float) ||
        !(*xy)[1].is(qv::PyValueKind::Float)) {
      return false;
    }
    out.push_back({(*xy)[0].as_float(), (*xy)[1].as_float()});
  }
  return true;
}

std::optional<bool> float_points_repeat(const Pv& points) {
  const std::vector<qv::PyValue>* items =
      hydrology_fast_paths && points.ok() ? Pv::sequence_items(points.value()) : nullptr;
  std::vector<Corner> p;
  if (items == nullptr || !corners_of(*items, p)) return std::nullopt;
  for (const Corner& c : p) {
    if (std::isnan(c.x.as_float()) || std::isnan(c.y.as_float())) return std::nullopt;
  }
  return corners_repeat(p);
}

bool corners_repeat(const std::vector<Corner>& p) {
  for (std::size_t i = 0; i < p.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (p[i].x.as_float() == p[j].x.as_float() && p[i].y.as_float() == p[j].y.as_float()) return true;
    }
  }
  return false;
}

Pv orientation(const Pv& o, const Pv& a, const Pv& b) {
  return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Touching counts as meeting; collinear segments meet when their extents
// overlap or touch.
Pv segments_cross(const Pv& p1, const Pv& p2, const Pv& p3, const Pv& p4) {
  PV_LET(d1, orientation(p3, p4, p1));
  PV_LET(d2, orientation(p3, p4, p2));
  PV_LET(d3, orientation(p1, p2, p3));
  PV_LET(d4, orientation(p1, p2, p4));
  return and_(straddles(d1, d2), [&] {
    return and_(straddles(d3, d4), [&] {
      return and_(min(p1[0], p2[0]) <= max(p3[0], p4[0]), [&] {
        return and_(min(p3[0], p4[0]) <= max(p1[0], p2[0]), [&] {
          return and_(min(p1[1], p2[1]) <= max(p3[1], p4[1]), [&] { return min(p3[1], p4[1]) <= max(p1[1], p2[1]); });
        });
      });
    });
  });
}

Pv is_simple_polygon(const Pv& points) {
  PV_LET(size, len(points));
  // Any repeated vertex, the first repeated at the end included.
  std::optional<bool> repeated = float_points_repeat(points);
  if (!repeated) {
    QV_TRY(any, (len(set_(points)) != size).truth());
    repeated = any;
  }
  if (*repeated) return Pv::boolean(false);
  QV_TRY(n, size.as_int());
  if (const std::optional<bool> simple = machine_simple(points, n)) return Pv::boolean(*simple);
  // Adjacent edges share a vertex and are never tested against each other.
  for (int64_t i = 0; i < n; ++i) {
    for (int64_t j = i + 1; j < n; ++j) {
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;
      QV_TRY(meet, segments_cross(points[i], points[(i + 1) % n], points[j], points[(j + 1) % n]).truth());
      if (meet) return Pv::boolean(false);
    }
  }
  return Pv::boolean(true);
}

// The kept corners are the given point values; crossing points are new
// Tuples. A vertex on the line stays, and adds no crossing point.
Pv clip_half_plane(const Pv& polygon, const Pv& a, const Pv& b, const Pv& c) {
  return clip_by_side(polygon, [&](const Pv& P) { return (a * P[0] + b * P[1]) - c; });
}

}  // namespace civil
