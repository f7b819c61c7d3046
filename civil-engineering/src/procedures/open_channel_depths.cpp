/*
 * Defines a registration hook that leaves the registry it receives unchanged.
 */
#include "procedures/procedures.hpp"

namespace civil {

void add_open_channel_depth_procedures(ProcedureRegistry&) {}

}  // namespace civil
