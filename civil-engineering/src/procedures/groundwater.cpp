/*
 * Its registration function leaves the registry it receives unchanged.
 */
#include "procedures/procedures.hpp"

namespace civil {

void add_groundwater_procedures(ProcedureRegistry&) {}

}  // namespace civil
