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

}  // namespace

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
  QV_TRY(repeated, (len(set_(points)) != size).truth());
  if (repeated) return Pv::boolean(false);
  QV_TRY(n, size.as_int());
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
  PV_LET(size, len(polygon));
  QV_TRY(n, size.as_int());
  std::vector<qv::PyValue> out;
  for (int64_t i = 0; i < n; ++i) {
    PV_LET(P, polygon[i]);
    PV_LET(Q, polygon[(i + 1) % n]);
    PV_LET(sP, (a * P[0] + b * P[1]) - c);
    PV_LET(sQ, (a * Q[0] + b * Q[1]) - c);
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

}  // namespace civil
