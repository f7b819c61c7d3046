#pragma once

// The foundations topic: helpers other topics use, and the list of its
// sources' registrations.

#include "civil/dispatch.hpp"
#include "civil/pv.hpp"

namespace civil {

// The shape factors (s_c, s_gamma) of "strip", "square" and "circular"
// footings, one Dict per thread.
Pv TERZAGHI_SHAPE_FACTORS();

// The Rankine active pressure diagram of a smooth vertical wall: the Dict
// Ka, sigma_base, Pa, z_crack, ybar. The caller has checked the inputs and
// passes Ka in (0, 1); phi itself is not used.
Pv rankine_active_diagram(const Pv& phi, const Pv& gam, const Pv& H, const Pv& c, const Pv& q, const Pv& Ka);

// The corner influence factor I(m, n) of a uniformly loaded rectangle.
Pv rect_load_influence(const Pv& m, const Pv& n);
// F(u) = atan(u / z) + u z / (u^2 + z^2) at the depth z, as a Function of u.
Pv strip_load_term(const Pv& z);

// Each runs once, when the registry is made: cold keeps them together,
// away from the procedures' own pages.
[[gnu::cold]] void add_coulomb_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_rankine_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_bearing_capacity_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_stresses_below_loads_procedures(ProcedureRegistry& registry);

inline void add_foundations_procedures(ProcedureRegistry& registry) {
  add_coulomb_procedures(registry);
  add_rankine_procedures(registry);
  add_bearing_capacity_procedures(registry);
  add_stresses_below_loads_procedures(registry);
}

}  // namespace civil
