/*
 * Enters the Chezy, circular-section, critical-depth, alternate-depth, Froude, broad-crested weir
 * and gradually-varied-flow procedures in the registry it is given; the computing is done
 * elsewhere.
 */
#include "procedures/open_channel/open_channel_depths.hpp"

#include "procedures/procedures.hpp"

namespace civil {

// The functions come from the depths header; a new one needs its declaration there and a line
// here.
void add_open_channel_depth_procedures(ProcedureRegistry& registry) {
  registry.add<chezy_velocity>("chezy_velocity");
  registry.add<chezy_from_manning>("chezy_from_manning");
  registry.add<circular_channel_section>("circular_channel_section");
  registry.add<critical_depth_rectangular>("critical_depth_rectangular");
  registry.add<critical_depth_trapezoidal>("critical_depth_trapezoidal");
  registry.add<critical_depth_circular>("critical_depth_circular");
  registry.add<alternate_depth_rectangular>("alternate_depth_rectangular");
  registry.add<channel_froude_number>("channel_froude_number");
  registry.add<broad_crested_weir_discharge>("broad_crested_weir_discharge");
  registry.add<gradually_varied_flow_length>("gradually_varied_flow_length");
}

}  // namespace civil
