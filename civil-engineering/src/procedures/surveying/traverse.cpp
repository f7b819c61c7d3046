// A closed loop traverse: misclosure, compass-rule (Bowditch) adjustment of
// the stations and the area they enclose.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "civil/num.hpp"
#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/surveying/surveying.hpp"

namespace civil {

namespace {

// abs(polygon_area(...)) of the stations (E[k], N[k]) on doubles, when they
// are all Floats and the work limit has room for the whole of it; nothing
// otherwise, for polygon_area itself. polygon_area counts 3 <= len(pts),
// then for each corner the + of (i + 1) % n (% counts nothing) and the
// three operations of its cross term, and 0.5 * the sum; abs() and a sum
// of Floats count nothing.
std::optional<Pv> float_station_area(const std::vector<qv::PyValue>& E, const std::vector<qv::PyValue>& N) {
  const std::size_t n = E.size();
  if (!surveying_fast_paths || n < 3 || N.size() != n) return std::nullopt;
  for (std::size_t k = 0; k < n; ++k) {
    if (!E[k].is(qv::PyValueKind::Float) || !N[k].is(qv::PyValueKind::Float)) return std::nullopt;
  }
  if (!detail::count_units(4 * n + 2)) return std::nullopt;
  qv::CompensatedSum total(0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1) % n;
    total.add(E[i].as_float() * N[j].as_float() - E[j].as_float() * N[i].as_float());
  }
  return Pv(std::fabs(0.5 * total.total()));
}

bool all_floats(const std::vector<Pv>& values) {
  for (const Pv& v : values) {
    if (!v.is(qv::PyValueKind::Float)) return false;
  }
  return true;
}

// Whether every bearing is a Float from 0 to below 360, its two comparisons
// counted at once; false, counting nothing, for anything else (the general
// check then gives the error) or where the work limit would stop the checks.
bool float_bearings_hold(const std::vector<Pv>& bearings) {
  if (!surveying_fast_paths || !all_floats(bearings)) return false;
  for (const Pv& b : bearings) {
    const double degrees = b.value().as_float();
    if (!(0 <= degrees && degrees < 360)) return false;
  }
  return detail::count_units(2 * bearings.size());
}

// The adjusted stations after the first, when the first station, the legs'
// components and lengths and the misclosures are Floats: each station's two
// coordinates take four units each, counted at once. False, counting
// nothing, for anything else or where the work limit would stop the steps.
bool float_stations(const Pv& dep, const Pv& lat, const std::vector<Pv>& legs, const Pv& eE, const Pv& eN, const Pv& P,
                    std::size_t count, std::vector<qv::PyValue>& E, std::vector<qv::PyValue>& N) {
  using qv::PyValueKind;
  if (!surveying_fast_paths || !E.back().is(PyValueKind::Float) || !N.back().is(PyValueKind::Float) ||
      !eE.is(PyValueKind::Float) || !eN.is(PyValueKind::Float) || !P.is(PyValueKind::Float) ||
      P.value().as_float() == 0.0 || !all_floats(legs) || legs.size() < count) {
    return false;
  }
  const std::vector<qv::PyValue>& east = *Pv::sequence_items(dep.value());
  const std::vector<qv::PyValue>& north = *Pv::sequence_items(lat.value());
  if (east.size() < count || north.size() < count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!east[i].is(PyValueKind::Float) || !north[i].is(PyValueKind::Float)) return false;
  }
  if (!detail::count_units(8 * count)) return false;
  const double ex = eE.value().as_float(), ny = eN.value().as_float(), perimeter = P.value().as_float();
  double e = E.back().as_float(), n = N.back().as_float();
  for (std::size_t i = 0; i < count; ++i) {
    const double leg = legs[i].value().as_float();
    e = (e + east[i].as_float()) - ((ex * leg) / perimeter);
    n = (n + north[i].as_float()) - ((ny * leg) / perimeter);
    E.push_back(qv::PyValue::floating(e));
    N.push_back(qv::PyValue::floating(n));
  }
  return true;
}

// Each leg's departure and latitude, length * sin(radians(bearing)) and
// length * cos(radians(bearing)), from Float bearings and lengths on
// doubles with the math module's own functions: the 2 products per leg
// counted at once. False, counting nothing, for other kinds, a function
// that fails or where the work limit would stop the steps.
bool float_components(const std::vector<Pv>& bearings, const std::vector<Pv>& lengths, std::vector<qv::PyValue>& dep,
                      std::vector<qv::PyValue>& lat) {
  if (!surveying_fast_paths || !all_floats(bearings) || !all_floats(lengths) || lengths.size() < bearings.size()) {
    return false;
  }
  std::vector<std::pair<double, double>> parts;
  parts.reserve(bearings.size());
  for (std::size_t i = 0; i < bearings.size(); ++i) {
    double angle, east, north;
    if (!qv::math_float(qv::MathFn::Radians, bearings[i].value().as_float(), angle) ||
        !qv::math_float(qv::MathFn::Sin, angle, east) || !qv::math_float(qv::MathFn::Cos, angle, north)) {
      return false;
    }
    const double leg = lengths[i].value().as_float();
    parts.emplace_back(leg * east, leg * north);
  }
  if (!detail::count_units(2 * bearings.size())) return false;
  for (const auto& [x, y] : parts) {
    dep.push_back(qv::PyValue::floating(x));
    lat.push_back(qv::PyValue::floating(y));
  }
  return true;
}

Pv traverse_bowditch_adjustment(Pv az, Pv d, Pv E0, Pv N0) {
  PV_LET(azimuths, numbers("azimuths", az, Pv::none(), Pv::boolean(false), Pv::boolean(false)));
  PV_LET(n, len(azimuths));
  PV_LET(lengths, numbers("distances", d, n, Pv::boolean(true), Pv::boolean(false)));
  PV_TRY(require(3 <= n, "a closed traverse needs at least three legs"));
  PV_TRY(require_finite({{"E0", E0}, {"N0", N0}}));
  QV_TRY(a, iterate(azimuths));
  QV_TRY(legs, iterate(lengths));
  if (!float_bearings_hold(a)) {
    for (const Pv& bearing : a) {
      PV_TRY(require(and_(0 <= bearing, [&] { return bearing < 360; }),
                     "azimuths are whole-circle bearings from 0 to 360 degrees"));
    }
  }
  std::vector<qv::PyValue> dep_items, lat_items;
  dep_items.reserve(a.size());
  lat_items.reserve(a.size());
  // Each leg's departure and latitude, on doubles first.
  const auto component = [&](std::size_t i, bool east) -> Pv {
    const auto body = [&](auto type) -> typename decltype(type)::type {
      using N = typename decltype(type)::type;
      return N(legs[i]) * (east ? sin(radians(N(a[i]))) : cos(radians(N(a[i]))));
    };
    if (!surveying_fast_paths) return body(std::type_identity<Pv>());
    return float_first(body);
  };
  if (!float_components(a, legs, dep_items, lat_items)) {
    dep_items.clear();
    lat_items.clear();
    for (std::size_t i = 0; i < a.size(); ++i) {
      PV_LET(x, component(i, true));
      dep_items.push_back(std::move(x).value());
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
      PV_LET(y, component(i, false));
      lat_items.push_back(std::move(y).value());
    }
  }
  const Pv dep = list(std::move(dep_items));
  const Pv lat = list(std::move(lat_items));
  PV_LET(eE, sum(dep));
  PV_LET(eN, sum(lat));
  PV_LET(P, sum(lengths));
  PV_LET(lin, hypot(eE, eN));
  // The corrections use the raw misclosures, not the chopped outputs.
  QV_TRY(last_leg, (n - 1).as_int());
  // A misclosure times a leg below the normal range (legs far below every
  // scale) leaves the corrections no digits. (A check, on doubles.)
  for (const Pv* e : {&eE, &eN}) {
    if (!e->is(qv::PyValueKind::Float) || e->value().as_float() == 0.0) continue;
    for (const Pv& leg : legs) {
      if (leg.is(qv::PyValueKind::Float) &&
          std::fabs(e->value().as_float() * leg.value().as_float()) < std::numeric_limits<double>::min()) {
        return out_of_range();
      }
    }
  }
  const auto stations = [&](const Pv& E0, const Pv& N0, std::vector<qv::PyValue>& E,
                            std::vector<qv::PyValue>& N) -> Pv {
    E.reserve(static_cast<std::size_t>(last_leg) + 1);
    N.reserve(static_cast<std::size_t>(last_leg) + 1);
    E.push_back(E0.value());
    N.push_back(N0.value());
    if (float_stations(dep, lat, legs, eE, eN, P, static_cast<std::size_t>(last_leg), E, N)) return Pv::none();
    for (std::size_t i = 0; i < static_cast<std::size_t>(last_leg); ++i) {
      PV_LET(e, (Pv(E.back()) + dep[i]) - ((eE * legs[i]) / P));
      E.push_back(std::move(e).value());
      PV_LET(north, (Pv(N.back()) + lat[i]) - ((eN * legs[i]) / P));
      N.push_back(std::move(north).value());
    }
    return Pv::none();
  };
  std::vector<qv::PyValue> E, N;
  PV_TRY(stations(E0, N0, E, N));
  // The area by coordinates from the first station, not from the origin of
  // E0 and N0: far from the traverse the products of the coordinates would
  // cancel to the last digits of E0 and N0 (the area is the same).
  QV_TRY(at_origin, and_(E0 == 0, [&] { return N0 == 0; }).truth());
  std::vector<qv::PyValue> local_E, local_N;
  if (!at_origin) PV_TRY(stations(Pv(0.0), Pv(0.0), local_E, local_N));
  const std::vector<qv::PyValue>& area_E = at_origin ? E : local_E;
  const std::vector<qv::PyValue>& area_N = at_origin ? N : local_N;
  std::optional<Pv> float_area = float_station_area(area_E, area_N);
  if (!float_area) {
    std::vector<qv::PyValue> points;
    points.reserve(area_E.size());
    for (std::size_t k = 0; k < area_E.size(); ++k) {
      PV_LET(point, tuple({area_E[k], area_N[k]}));
      points.push_back(std::move(point).value());
    }
    float_area = abs(polygon_area(list(std::move(points))));
  }
  PV_LET(area, *std::move(float_area));
  QV_TRY(open, (1e-12 * P < lin).truth());
  PV_LET(precision, open ? P / lin : Pv(0.0));
  return dict({{"misclosure_E", clean(chop(eE, P))},
               {"misclosure_N", clean(chop(eN, P))},
               {"linear_misclosure", clean(chop(lin, P))},
               {"precision", clean(precision)},
               {"E", clean(list(std::move(E)))},
               {"N", clean(list(std::move(N)))},
               {"area", clean(area)}});
}

}  // namespace

void add_traverse_procedures(ProcedureRegistry& r) {
  r.add<traverse_bowditch_adjustment>("traverse_bowditch_adjustment");
}

}  // namespace civil
