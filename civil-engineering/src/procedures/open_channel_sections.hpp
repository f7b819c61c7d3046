#pragma once

// Shared helpers of the open-channel procedures.

#include "civil/pv.hpp"

namespace civil {

// Manning's mean velocity R^(2/3) sqrt(S) / n.
Pv manning_v(const Pv& R, const Pv& S, const Pv& n);

}  // namespace civil
