#pragma once

// The soil mechanics topic: helpers other topics use, and the list of its
// sources' registrations.

#include "civil/constants.hpp"
#include "civil/dispatch.hpp"
#include "civil/pv.hpp"

namespace civil {

// 365.25 days in seconds, 31557600.0, one Float per thread.
Pv SECONDS_PER_YEAR();

// The grain size at a percentage passing, as a Function of P: log-linear
// between the two points of the grading curve (a List of ascending
// (size, percent) Tuples) that enclose P; the pair ending at P answers.
Pv size_at_percent(const Pv& curve);
// F(x) = x ln x - x, the antiderivative of ln x, as a Function of x.
Pv clay_log_term();

// Terzaghi's average degree of consolidation at the time factor Tv (Tv > 0
// and finite: the series stops only when a term falls below 1e-18).
Pv u_from_tv(const Pv& Tv);
// The time factor at which the average degree of consolidation is U.
Pv tv_from_u(const Pv& U);

// Each runs once, when the registry is made: cold keeps them together,
// away from the procedures' own pages.
[[gnu::cold]] void add_consolidation_time_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_consolidation_settlement_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_effective_stress_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_direct_shear_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_phase_relations_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_atterberg_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_grading_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_compaction_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_shear_strength_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_infinite_slope_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_clay_settlement_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_pore_pressure_isochrone_procedures(ProcedureRegistry& registry);

inline void add_soil_mechanics_procedures(ProcedureRegistry& registry) {
  add_consolidation_time_procedures(registry);
  add_consolidation_settlement_procedures(registry);
  add_effective_stress_procedures(registry);
  add_direct_shear_procedures(registry);
  add_phase_relations_procedures(registry);
  add_atterberg_procedures(registry);
  add_grading_procedures(registry);
  add_compaction_procedures(registry);
  add_shear_strength_procedures(registry);
  add_infinite_slope_procedures(registry);
  add_clay_settlement_procedures(registry);
  add_pore_pressure_isochrone_procedures(registry);
}

}  // namespace civil
