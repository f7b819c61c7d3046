#include "procedures/foundations/foundations.hpp"

namespace civil {

void add_coulomb_procedures(ProcedureRegistry&) {}

}  // namespace civil
