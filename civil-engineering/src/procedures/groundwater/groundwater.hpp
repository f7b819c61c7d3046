#pragma once

// The groundwater topic: helpers other topics use, and the list of its
// sources' registrations.

#include "civil/dispatch.hpp"

namespace civil {

inline void add_groundwater_procedures(ProcedureRegistry&) {}

}  // namespace civil
