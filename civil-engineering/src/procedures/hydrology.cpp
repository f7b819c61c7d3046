/*
 * Provides a registration function that leaves the registry unchanged.
 */
#include "procedures/procedures.hpp"

namespace civil {

void add_hydrology_procedures(ProcedureRegistry&) {}

}  // namespace civil
