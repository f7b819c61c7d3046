/*
 * The registration hook here adds no procedure; its registry parameter is unused.
 */
#include "procedures/procedures.hpp"

namespace civil {

void add_pipe_flow_procedures(ProcedureRegistry&) {}

}  // namespace civil
