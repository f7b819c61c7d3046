#include "civil/toolkit.hpp"
#include "procedures/open_channel/open_channel_depths.hpp"
#include "procedures/open_channel/open_channel_sections.hpp"

namespace civil {

qv::PyResult circular_channel_section(Pv D, Pv y) {
  PV_TRY(require_positive(dict({{"D", D}, {"y", y}})));
  PV_TRY(require(y < D, "the depth must be below the diameter (a part-full section)"));
  QV_TRY(segment, unpack(circle_segment(D, y), 4));
  // A depth below about 2.8e-17 D rounds the arc to nothing: A / P then
  // divides by zero, which the finisher reports as no answer.
  PV_LET(out, section_out(segment[0], segment[1], segment[2]));
  PV_TRY(out.set("theta", clean(degrees(segment[3]))));
  return out;
}

}  // namespace civil
