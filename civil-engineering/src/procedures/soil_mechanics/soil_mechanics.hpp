#pragma once

// The soil mechanics topic: helpers other topics use, and the list of its
// sources' registrations.

#include "civil/dispatch.hpp"

namespace civil {

void add_phase_relations_procedures(ProcedureRegistry& registry);
void add_atterberg_procedures(ProcedureRegistry& registry);
void add_compaction_procedures(ProcedureRegistry& registry);
void add_shear_strength_procedures(ProcedureRegistry& registry);
void add_infinite_slope_procedures(ProcedureRegistry& registry);
void add_clay_settlement_procedures(ProcedureRegistry& registry);
void add_pore_pressure_isochrone_procedures(ProcedureRegistry& registry);

inline void add_soil_mechanics_procedures(ProcedureRegistry& registry) {
  add_phase_relations_procedures(registry);
  add_atterberg_procedures(registry);
  add_compaction_procedures(registry);
  add_shear_strength_procedures(registry);
  add_infinite_slope_procedures(registry);
  add_clay_settlement_procedures(registry);
  add_pore_pressure_isochrone_procedures(registry);
}

}  // namespace civil
