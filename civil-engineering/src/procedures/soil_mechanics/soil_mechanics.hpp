#pragma once

// The soil mechanics topic: helpers other topics use, and the list of its
// sources' registrations.

#include "civil/dispatch.hpp"

namespace civil {

inline void add_soil_mechanics_procedures(ProcedureRegistry&) {}

}  // namespace civil
