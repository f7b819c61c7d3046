#pragma once

// Every topic registers its procedures through its own header; each source
// of a topic registers the procedures it defines.

#include "civil/dispatch.hpp"
#include "procedures/foundations/foundations.hpp"
#include "procedures/groundwater/groundwater.hpp"
#include "procedures/hydrology/hydrology.hpp"
#include "procedures/open_channel/open_channel.hpp"
#include "procedures/pipe_flow/pipe_flow.hpp"
#include "procedures/soil_mechanics/soil_mechanics.hpp"
#include "procedures/surveying/surveying.hpp"

namespace civil {

inline void add_all_procedures(ProcedureRegistry& registry) {
  add_open_channel_procedures(registry);
  add_pipe_flow_procedures(registry);
  add_hydrology_procedures(registry);
  add_soil_mechanics_procedures(registry);
  add_foundations_procedures(registry);
  add_groundwater_procedures(registry);
  add_surveying_procedures(registry);
}

}  // namespace civil
