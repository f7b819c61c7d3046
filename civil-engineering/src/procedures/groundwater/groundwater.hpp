#pragma once

// The groundwater topic: helpers other topics use, and the list of its
// sources' registrations.

#include "civil/dispatch.hpp"
#include "civil/pv.hpp"

namespace civil {

// The Theis well function W(u) = E1(u) of a Float u > 0: a power series up
// to u = 1.0, a continued fraction above. It checks nothing itself.
Pv well_function(Pv u);

// Each runs once, when the registry is made: cold keeps them together,
// away from the procedures' own pages.
[[gnu::cold]] void add_theis_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_pumping_test_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_seepage_procedures(ProcedureRegistry& registry);

inline void add_groundwater_procedures(ProcedureRegistry& registry) {
  add_theis_procedures(registry);
  add_pumping_test_procedures(registry);
  add_seepage_procedures(registry);
}

}  // namespace civil
