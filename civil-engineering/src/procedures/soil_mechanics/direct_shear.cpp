#include "procedures/soil_mechanics/soil_mechanics.hpp"

namespace civil {

void add_direct_shear_procedures(ProcedureRegistry&) {}

}  // namespace civil
