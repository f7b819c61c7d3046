#pragma once

// The surveying topic: helpers other topics use, and the list of its
// sources' registrations.

#include "civil/dispatch.hpp"

namespace civil {

// The traverse's legs and enclosed area run on Floats; off, on runtime
// values alone (the tests compare the two).
inline thread_local bool surveying_fast_paths = true;

// Each runs once, when the registry is made: cold keeps them together,
// away from the procedures' own pages.
[[gnu::cold]] void add_levelling_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_curve_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_traverse_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_area_volume_procedures(ProcedureRegistry& registry);

inline void add_surveying_procedures(ProcedureRegistry& registry) {
  add_levelling_procedures(registry);
  add_curve_procedures(registry);
  add_traverse_procedures(registry);
  add_area_volume_procedures(registry);
}

}  // namespace civil
