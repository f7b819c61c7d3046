// Chezy's velocity and the Chezy coefficient of a Manning n.

#include "civil/toolkit.hpp"
#include "procedures/open_channel/open_channel.hpp"

namespace civil {

namespace {

Pv chezy_velocity(Pv C, Pv R, Pv S) {
  PV_TRY(require_positive({{"C", C}, {"R", R}, {"S", S}}));
  PV_TRY(require(S < 1, "the slope S is a fraction (m/m) below 1"));
  PV_LET(V, C * sqrt(R * S));
  return dict({{"V", clean(V)}});
}

Pv chezy_from_manning(Pv n, Pv R) {
  PV_TRY(require_positive({{"R", R}}));
  // Only the roughness rule matters here: the fixed slope always passes.
  PV_TRY(check_manning(0.5, n));
  PV_LET(C, pow(R, Pv(1.0) / 6.0) / n);
  return dict({{"C", clean(C)}});
}

}  // namespace

void add_chezy_procedures(ProcedureRegistry& registry) {
  registry.add<chezy_velocity>("chezy_velocity");
  registry.add<chezy_from_manning>("chezy_from_manning");
}

}  // namespace civil
