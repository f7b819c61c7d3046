/*
 * Defines a registration function that adds nothing to the registry.
 */
#include "procedures/procedures.hpp"

namespace civil {

void add_foundation_procedures(ProcedureRegistry&) {}

}  // namespace civil
