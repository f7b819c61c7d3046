#include "procedures/open_channel_sections.hpp"

namespace civil {

Pv manning_v(const Pv& R, const Pv& S, const Pv& n) {
  // The exponent is a runtime quotient, formed (and counted) at each call.
  return pow(R, Pv(2.0) / 3.0) * math("sqrt", S) / n;
}

}  // namespace civil
