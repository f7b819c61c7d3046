#include <vector>

#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/soil_mechanics/soil_mechanics.hpp"

namespace civil {

namespace {

Pv direct_shear_strength_parameters(Pv sigma, Pv tau) {
  PV_LET(s, numbers("normal stresses", sigma, Pv::none(), Pv::boolean(false), Pv::boolean(true)));
  PV_LET(n, len(s));
  PV_LET(t, numbers("shear stresses", tau, n, Pv::boolean(true), Pv::boolean(false)));
  PV_TRY(require(2 <= n, "give at least two tests"));
  // Equal normal stresses would meet the fit's refusal, worded for times;
  // compared in C++, so the work count of an answer stays as it was.
  if (const std::vector<qv::PyValue>* items = Pv::sequence_items(s.value()); items && all_equal_floats(*items)) {
    return qv::PyError::value("the normal stresses must not all be equal");
  }
  PV_LET(fit, linear_fit(s, t));
  QV_TRY(line, unpack(fit, 2));
  const Pv& b = line[0];
  const Pv& a = line[1];
  PV_TRY(require(0 < b, "the shear strength must rise with normal stress"));
  PV_LET(cphi, clean(degrees(atan(b))));
  // A negative intercept is reported as it comes.
  PV_LET(cc, clean(chop(a, max_of(t))));
  PV_LET(ctan_phi, clean(b));
  return dict({{"phi", cphi}, {"c", cc}, {"tan_phi", ctan_phi}});
}

}  // namespace

void add_direct_shear_procedures(ProcedureRegistry& registry) {
  registry.add<direct_shear_strength_parameters>("direct_shear_strength_parameters");
}

}  // namespace civil
