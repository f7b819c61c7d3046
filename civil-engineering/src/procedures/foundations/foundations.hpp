#pragma once

// The foundations topic: helpers other topics use, and the list of its
// sources' registrations.

#include "civil/dispatch.hpp"

namespace civil {

void add_rankine_procedures(ProcedureRegistry& registry);
void add_bearing_capacity_procedures(ProcedureRegistry& registry);
void add_stresses_below_loads_procedures(ProcedureRegistry& registry);

inline void add_foundations_procedures(ProcedureRegistry& registry) {
  add_rankine_procedures(registry);
  add_bearing_capacity_procedures(registry);
  add_stresses_below_loads_procedures(registry);
}

}  // namespace civil
