#pragma once

// The groundwater topic: helpers other topics use, and the list of its
// sources' registrations.

#include "civil/dispatch.hpp"
#include "civil/pv.hpp"

namespace civil {

// The Theis well function W(u) = E1(u) of a Float u > 0: a power series up
// to u = 1.0, a continued fraction above. It checks nothing itself.
Pv well_function(Pv u);

void add_theis_procedures(ProcedureRegistry& registry);
void add_pumping_test_procedures(ProcedureRegistry& registry);
void add_seepage_procedures(ProcedureRegistry& registry);

inline void add_groundwater_procedures(ProcedureRegistry& registry) {
  add_theis_procedures(registry);
  add_pumping_test_procedures(registry);
  add_seepage_procedures(registry);
}

}  // namespace civil
