/*
 * Holds a registration function that leaves the registry as it was.
 */
#include "procedures/procedures.hpp"

namespace civil {

void add_surveying_procedures(ProcedureRegistry&) {}

}  // namespace civil
