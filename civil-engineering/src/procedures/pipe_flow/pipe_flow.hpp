#pragma once

// The pipe-flow topic, by the Hazen-Williams formula in SI units: the pipe
// coefficient k = 10.666829500036 L / (C^1.852 D^4.871) with the head loss
// k |Q|^1.852 and the pipe checks (hazen_williams.cpp); the Hardy Cross
// procedure's network reader (network_reader.cpp), loop finder
// (loop_finder.cpp), balance (hardy_cross_balance.cpp) and loop check
// (hardy_cross.cpp); and the list of the sources' registrations.

#include <cstdint>
#include <type_traits>

#include "civil/dispatch.hpp"
#include "civil/num.hpp"
#include "civil/pv.hpp"

namespace civil {

// The SI Hazen-Williams coefficient 10.666829500036352, one Float per thread.
Pv HW_SI_COEFF();
// (HW_SI_COEFF L) / (C^1.852 D^4.871), L and D in m.
Pv hw_k(const Pv& L, const Pv& D, const Pv& C);
// None, or the Value error of the first broken rule: L, D, C finite, then
// positive, then 40 <= C <= 160, then D <= 5 m.
Pv check_hazen_williams(const Pv& L, const Pv& D, const Pv& C);
// copysign(k |Q|^1.852, Q) as a Float: a flow of -0.0 loses -0.0.
template <class N>
N hw_signed_loss(const N& k, const std::type_identity_t<N>& Q) {
  PV_LET_ANY(m, k * pow(abs(Q), 1.852));
  return copysign(m, Q);
}
// The net inflow to a junction at head h through pipes of coefficients ks
// from reservoirs at levels z (three of each), as a Function of h.
Pv junction_residual(const Pv& z, const Pv& ks);

// The network of the Hardy Cross procedure as the Tuple (edges, ks,
// demands, N): edges the (first, second) Int node pairs in pipe order.
Pv parse_network(const Pv& pipes, const Pv& L, const Pv& D, const Pv& C, const Pv& demands);
// The Tuple (parent, order, loops) of a breadth-first search from node 1:
// one loop Dict {pipe index: +1 or -1} for each pipe outside the tree,
// oriented along that pipe.
Pv find_loops(const Pv& edges, const Pv& N);

// The balance of a network with at most `sweeps` Hardy Cross sweeps (at
// least 1) and `newton_steps` Newton steps, as the Tuple (outputs Dict,
// unrounded flows): the finisher checks the loops on the unrounded flows.
Pv hardy_cross_balance(const Pv& pipes, const Pv& L, const Pv& D, const Pv& C, const Pv& demands,
                       int64_t sweeps, int64_t newton_steps);
// The largest loop head-loss imbalance, relative to the loop's total |head
// loss|, of the network given in env (the inputs by symbol) at `flows`; 1.0
// when a value is not finite.
Pv check_hardy_cross_network(Pv env, Pv flows);
// The same on the request's inputs, without a Dict of them.
Pv check_hardy_cross_network(const qv::TypedInputs& inputs, Pv flows);

// Tests: on (the default), the balance and the junction's Function run on
// machine numbers where they can and the check takes the network the
// balance read; off, all run on Pv alone. Either way the results and work
// counts are the same.
void set_hardy_cross_fast_paths(bool on);

// The sweeps and Newton steps of the hardy_cross_network procedure.
inline constexpr int64_t HARDY_CROSS_SWEEPS = 2000;
inline constexpr int64_t HARDY_CROSS_NEWTON_STEPS = 60;

// Each runs once, when the registry is made: cold keeps them together,
// away from the procedures' own pages.
[[gnu::cold]] void add_hazen_williams_procedures(ProcedureRegistry& registry);
[[gnu::cold]] void add_hardy_cross_procedures(ProcedureRegistry& registry);

inline void add_pipe_flow_procedures(ProcedureRegistry& registry) {
  add_hazen_williams_procedures(registry);
  add_hardy_cross_procedures(registry);
}

}  // namespace civil
