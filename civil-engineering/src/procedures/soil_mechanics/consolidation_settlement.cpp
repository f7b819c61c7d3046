#include "procedures/soil_mechanics/soil_mechanics.hpp"

namespace civil {

void add_consolidation_settlement_procedures(ProcedureRegistry&) {}

}  // namespace civil
