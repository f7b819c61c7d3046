#pragma once

// The hydrology topic: helpers other topics use, and the list of its
// sources' registrations.

#include "civil/dispatch.hpp"

namespace civil {

inline void add_hydrology_procedures(ProcedureRegistry&) {}

}  // namespace civil
