#pragma once

// Constants shared by the procedures of several topics, as runtime Floats.
// Each thread keeps its own copy, made on its first read.

#include "civil/pv.hpp"

namespace civil {

// Acceleration due to gravity, 9.81 m/s^2.
Pv G();
// Unit weight of water, 9810.0 N/m^3 (a Float, so products stay Floats).
Pv GAMMA_W();
// Density of water, 1000.0 kg/m^3.
Pv RHO_W();
// The Euler-Mascheroni constant.
Pv EULER_GAMMA();

}  // namespace civil
