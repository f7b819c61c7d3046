#include "procedures/soil_mechanics/soil_mechanics.hpp"

namespace civil {

void add_consolidation_time_procedures(ProcedureRegistry&) {}

}  // namespace civil
