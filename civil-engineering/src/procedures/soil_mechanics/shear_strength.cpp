// The Mohr-Coulomb criterion both ways: cohesion and friction angle from the
// failure circles of triaxial tests (a line through their tops), and the
// major principal stress at failure with the stresses on the failure plane.

#include <vector>

#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/soil_mechanics/soil_mechanics.hpp"

namespace civil {

namespace {

const double PI = 3.141592653589793;

Pv triaxial_strength_parameters(Pv s3, Pv s1) {
  PV_LET(minor, numbers("s3", s3, Pv::none(), Pv::boolean(false), Pv::boolean(true)));
  PV_LET(major, numbers("s1", s1, len(minor), Pv::boolean(false), Pv::boolean(false)));
  PV_TRY(require(2 <= len(minor), "give at least two tests"));
  QV_TRY(tests, iterate(zip(major, minor)));
  // Every pair is compared before the verdict, as all() over a list would.
  std::vector<qv::PyValue> ordered;
  for (const Pv& test : tests) {
    PV_LET(flag, test[1] < test[0]);
    ordered.push_back(std::move(flag).value());
  }
  bool all_ordered = true;
  for (const qv::PyValue& flag : ordered) {
    QV_TRY(holds, Pv(flag).truth());
    all_ordered = all_ordered && holds;
  }
  PV_TRY(require(Pv::boolean(all_ordered), "each s1 must exceed its s3"));
  // Circle centres p and radii q, in test order.
  std::vector<qv::PyValue> centres;
  std::vector<qv::PyValue> radii;
  for (const Pv& test : tests) {
    PV_LET(p, (test[0] + test[1]) / 2);
    PV_LET(q, (test[0] - test[1]) / 2);
    centres.push_back(std::move(p).value());
    radii.push_back(std::move(q).value());
  }
  const Pv q = list(std::move(radii));
  // Equal centres would meet the fit's refusal, worded for times; compared
  // in C++, so the work count of an answer stays as it was.
  if (all_equal_floats(centres)) return qv::PyError::value("the tests must not all have the same mean stress (s1 + s3)/2");
  QV_TRY(line, unpack(linear_fit(list(std::move(centres)), q), 2));
  const Pv& m = line[0];
  const Pv& a = line[1];
  PV_TRY(require(and_(0 < m, [&] { return m < 1; }),
                 "the stress points do not define a friction angle between 0 and 90 degrees"));
  PV_LET(phi_r, asin(m));
  PV_LET(c, a / cos(phi_r));
  PV_TRY(require(-1e-9 * max_of(q) <= c,
                 "the fitted cohesion is negative: the data do not fit Mohr-Coulomb with c >= 0"));
  // A cohesion within rounding of zero is reported as 0.0 when it is negative.
  QV_TRY(negligible, (abs(c) < 1e-9 * max_of(q)).truth());
  PV_LET(c_out, negligible ? max(c, 0.0) : c);
  return dict({{"phi", clean(degrees(phi_r))}, {"c", clean(c_out)}, {"alpha", clean(degrees(atan(m)))}});
}

Pv mohr_coulomb_failure_stress(Pv s3, Pv c, Pv phi) {
  PV_TRY(require_finite({{"s3", s3}, {"c", c}, {"phi", phi}}));
  PV_TRY(require(and_(0 <= s3, [&] { return 0 <= c; }), "s3 and c must be zero or positive"));
  PV_TRY(require(and_(0 < phi, [&] { return phi < 60; }), "the friction angle must lie between 0 and 60 degrees"));
  PV_LET(phi_r, radians(phi));
  PV_LET(t, tan(PI / Pv(4) + phi_r / 2));
  PV_LET(s1, (s3 * t) * t + (2 * c) * t);
  PV_LET(p, (s1 + s3) / 2);
  PV_LET(r, (s1 - s3) / 2);
  // t >= 1, so s1 >= s3; at a friction angle near zero tan(45 degrees)
  // rounds below 1 and the radius to a little below zero.
  if (r.is(qv::PyValueKind::Float) && r.value().as_float() < 0.0) r = Pv(0.0);
  return dict({{"s1", clean(s1)},
               {"sigma_f", clean(p - r * sin(phi_r))},
               {"tau_f", clean(r * cos(phi_r))},
               {"theta", clean(45 + phi / 2)}});
}

}  // namespace

void add_shear_strength_procedures(ProcedureRegistry& registry) {
  registry.add<triaxial_strength_parameters>("triaxial_strength_parameters");
  registry.add<mohr_coulomb_failure_stress>("mohr_coulomb_failure_stress");
}

}  // namespace civil
