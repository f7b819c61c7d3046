/*
 * Every result follows from the central angle theta, found first from y / D.
 */
#include "procedures/open_channel_circle.hpp"

namespace civil {

Pv circle_segment(const Pv& D, const Pv& y) {
  // Half full, y = D/2: acos(0) makes theta pi, so T = D.
  const Pv theta = 2 * math("acos", 1 - (2 * y) / D);
  const Pv A = ((D * D) / 8) * (theta - math("sin", theta));
  const Pv P = (D * theta) / 2;
  const Pv T = D * math("sin", theta / 2);
  return tuple({A, P, T, theta});
}

}  // namespace civil
