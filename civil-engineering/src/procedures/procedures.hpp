#pragma once

// Each topic registers its procedures in its own file.

#include "civil/dispatch.hpp"

namespace civil {

void add_open_channel_procedures(ProcedureRegistry& registry);
void add_open_channel_depth_procedures(ProcedureRegistry& registry);
void add_pipe_flow_procedures(ProcedureRegistry& registry);
void add_hydrology_procedures(ProcedureRegistry& registry);
void add_soil_mechanics_procedures(ProcedureRegistry& registry);
void add_foundation_procedures(ProcedureRegistry& registry);
void add_groundwater_procedures(ProcedureRegistry& registry);
void add_surveying_procedures(ProcedureRegistry& registry);

inline void add_all_procedures(ProcedureRegistry& registry) {
  add_open_channel_procedures(registry);
  add_open_channel_depth_procedures(registry);
  add_pipe_flow_procedures(registry);
  add_hydrology_procedures(registry);
  add_soil_mechanics_procedures(registry);
  add_foundation_procedures(registry);
  add_groundwater_procedures(registry);
  add_surveying_procedures(registry);
}

}  // namespace civil
