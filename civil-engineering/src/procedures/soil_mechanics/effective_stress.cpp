#include "procedures/soil_mechanics/soil_mechanics.hpp"

namespace civil {

void add_effective_stress_procedures(ProcedureRegistry&) {}

}  // namespace civil
