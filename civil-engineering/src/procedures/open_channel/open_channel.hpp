#pragma once

// The open-channel topic: the helpers its sources share and the finishers
// call, and the list of its sources' registrations. The helpers compute
// through Pv and pass a failed operation on unchanged.

#include <array>
#include <type_traits>

#include "civil/dispatch.hpp"
#include "civil/num.hpp"
#include "civil/pv.hpp"

namespace civil {

// Section geometry (sections.cpp).
// b >= 0, z >= 0 and not both zero, tested left to right; None or the Value
// error.
Pv check_trapezoid(const Pv& b, const Pv& z);
// The Tuple (A, P, T) of a rectangular section: b*y, b + 2*y, b.
Pv rect_section(const Pv& b, const Pv& y);
// The same three as Pv values; after a failure all three hold it.
inline std::array<Pv, 3> rect_parts(const Pv& b, const Pv& y) {
  const Pv A = b * y;
  if (!A.ok()) return {A, A, A};
  const Pv P = b + 2 * y;
  if (!P.ok()) return {P, P, P};
  return {A, P, b};
}
// The Tuple (A, P, T) of a trapezoid of side slope z (horizontal per vertical).
Pv trap_section(const Pv& b, const Pv& y, const Pv& z);
// The same three on Pv or Num; after a failure all three hold it.
template <class N>
[[gnu::always_inline]] inline std::array<N, 3> trap_parts(const N& b, const N& y, const N& z) {
  const N A = (b + z * y) * y;
  if (!A.ok()) return {A, A, A};
  const N P = b + (2 * y) * sqrt(1 + z * z);
  if (!P.ok()) return {P, P, P};
  return {A, P, b + (2 * z) * y};
}
// The Tuple (A, P, T, theta) of a part-full circle of diameter D at depth y
// (theta the central angle of the wetted arc, radians); checks nothing.
Pv circle_segment(const Pv& D, const Pv& y);
// The Dict {"A", "P", "R", "T", "Dh"} of a section, each value cleaned.
Pv section_out(const Pv& A, const Pv& P, const Pv& T);

// Manning's flow (manning.cpp).
// Manning's mean velocity R^(2/3) sqrt(S) / n, on Pv or Num. The exponent
// is a runtime quotient, formed (and counted) at each call.
template <class N>
[[gnu::always_inline]] inline N manning_v(const N& R, const std::type_identity_t<N>& S, const std::type_identity_t<N>& n) {
  return pow(R, N(2.0) / 3.0) * sqrt(S) / n;
}
// The Dict {"Q", "V", "A", "R"} of Manning's flow through area A, perimeter P.
Pv mann_out(const Pv& A, const Pv& P, const Pv& S, const Pv& n);
// Q^2 T and g A^3 of a trapezoid both scale as the cube of Q, b and z
// taken together, and leave the double range for a channel far below or
// above every engineering scale: the critical depth and its check take the
// problem scaled by 2^-e with this e (0, touching nothing, for an ordinary
// channel; a power of two scales exactly).
int critical_scale_exponent(const Pv& Q, const Pv& b, const Pv& z);
// v * 2^e for a Float (exactly, within the normal range), v itself otherwise.
Pv scaled_by_power_of_two(const Pv& v, int e);
// None, or the Value error of the first broken rule on slope and roughness.
Pv check_manning(const Pv& S, const Pv& n);

// "subcritical", "critical" (within 1e-9 of 1) or "supercritical"
// (specific_energy.cpp).
Pv flow_regime(const Pv& Fr);

// Closures (runtime Function values) of the depth y, and the normal-depth
// search (normal_depth.cpp).
// f(y) - target.
Pv minus_target(const Pv& f, const Pv& target);
// Manning's discharge of a rectangular channel; 0.0 for y <= 0.
Pv rect_manning_q(const Pv& b, const Pv& S, const Pv& n);
// Manning's discharge of a trapezoidal channel; 0.0 for y <= 0.
Pv trap_manning_q(const Pv& b, const Pv& z, const Pv& S, const Pv& n);
// The depth at which the discharge function f gives Q, by bisection on
// [0, ymax]; a Value error when Q is not below f(ymax).
Pv normal_depth_solve(const Pv& f, const Pv& Q, const Pv& ymax);
// The root of g, negative at 0 and positive at ymax, by bisection on
// [0, ymax], searched again below where it lies too deep for 300 halvings.
Pv depth_root(const Pv& g, const Pv& ymax);

// Each runs once, when the registry is made: cold keeps them together,
// away from the procedures' own pages.
[[gnu::cold]] void add_weir_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_section_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_manning_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_chezy_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_normal_depth_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_critical_depth_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_specific_energy_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_hydraulic_jump_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_gradually_varied_flow_procedures(ProcedureRegistry& registry);

inline void add_open_channel_procedures(ProcedureRegistry& registry) {
  add_weir_procedures(registry);
  add_section_procedures(registry);
  add_manning_procedures(registry);
  add_chezy_procedures(registry);
  add_normal_depth_procedures(registry);
  add_critical_depth_procedures(registry);
  add_specific_energy_procedures(registry);
  add_hydraulic_jump_procedures(registry);
  add_gradually_varied_flow_procedures(registry);
}

}  // namespace civil
