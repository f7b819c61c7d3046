// Channel sections: the geometry of rectangles, trapezoids and part-full
// circles, and the section procedures.

#include "procedures/open_channel/open_channel.hpp"

#include <cmath>

#include "civil/num.hpp"
#include "civil/toolkit.hpp"

namespace civil {

namespace {

Pv rectangular_channel_section(Pv b, Pv y) {
  PV_TRY(require_positive({{"b", b}, {"y", y}}));
  const auto [A, P, T] = rect_parts(b, y);
  if (!T.ok()) return T;
  return section_out(A, P, T);
}

Pv trapezoidal_channel_section(Pv b, Pv y, Pv z) {
  PV_TRY(require_positive({{"y", y}}));
  PV_TRY(check_trapezoid(b, z));
  const auto [A, P, T] = trap_parts(b, y, z);
  if (!T.ok()) return T;
  return section_out(A, P, T);
}

Pv circular_channel_section(Pv D, Pv y) {
  PV_TRY(require_positive({{"D", D}, {"y", y}}));
  PV_TRY(require(y < D, "the depth must be below the diameter (a part-full section)"));
  QV_TRY(segment, unpack(circle_segment(D, y), 4));
  // A depth below about 2.8e-17 D rounds the arc to nothing: refused.
  PV_LET(out, section_out(segment[0], segment[1], segment[2]));
  PV_TRY(out.set("theta", clean(degrees(segment[3]))));
  return out;
}

}  // namespace

Pv check_trapezoid(const Pv& b, const Pv& z) {
  // A Float width and a Float or small Int slope that pass, the usual
  // inputs: the 4 units of the checks counted at once.
  const Fl side(z);
  if (b.is(qv::PyValueKind::Float) && side.ok()) {
    const double width = b.value().as_float(), slope = side.as_float();
    if (std::isfinite(width) && std::isfinite(slope) && 0 <= width && 0 <= slope && 0 < width + slope &&
        detail::count_units(4)) {
      return Pv::none();
    }
  }
  PV_TRY(require_finite({{"b", b}, {"z", z}}));
  return require(and_(0 <= b, [&] { return and_(0 <= z, [&] { return 0 < b + z; }); }),
                 "need b >= 0, z >= 0 and not both zero");
}

Pv rect_section(const Pv& b, const Pv& y) {
  auto [A, P, T] = rect_parts(b, y);
  if (!T.ok()) return T;
  return tuple({A, P, T});
}

Pv trap_section(const Pv& b, const Pv& y, const Pv& z) {
  auto [A, P, T] = trap_parts(b, y, z);
  if (!T.ok()) return T;
  return tuple({A, P, T});
}

Pv circle_segment(const Pv& D, const Pv& y) {
  PV_LET(theta, 2 * acos(1 - (2 * y) / D));
  PV_LET(A, ((D * D) / 8) * (theta - sin(theta)));
  PV_LET(P, (D * theta) / 2);
  PV_LET(T, D * sin(theta / 2));
  return tuple({A, P, T, theta});
}

Pv section_out(const Pv& A, const Pv& P, const Pv& T) {
  // An area below the double range: R and D would come out as zero.
  if (not_above_zero(A)) return out_of_range();
  PV_LET(cA, clean(A));
  PV_LET(cP, clean(P));
  PV_LET(cR, clean(A / P));
  PV_LET(cT, clean(T));
  PV_LET(cDh, clean(A / T));
  return dict({{"A", cA}, {"P", cP}, {"R", cR}, {"T", cT}, {"Dh", cDh}});
}

void add_section_procedures(ProcedureRegistry& registry) {
  registry.add<rectangular_channel_section>("rectangular_channel_section");
  registry.add<trapezoidal_channel_section>("trapezoidal_channel_section");
  registry.add<circular_channel_section>("circular_channel_section");
}

}  // namespace civil
