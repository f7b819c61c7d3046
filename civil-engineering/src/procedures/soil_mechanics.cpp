/*
 * Soil mechanics registration with an empty body, adding nothing to the registry.
 */
#include "procedures/procedures.hpp"

namespace civil {

void add_soil_mechanics_procedures(ProcedureRegistry&) {}

}  // namespace civil
