#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/soil_mechanics/soil_mechanics.hpp"

namespace civil {

Pv u_from_tv(const Pv& Tv) {
  Pv S = 0.0;
  Pv m = 0;
  while (true) {
    PV_LET(M, (Pv(3.141592653589793) * (2 * m + 1)) / 2);
    PV_LET(T, (2 / (M * M)) * exp(((-M) * M) * Tv));
    S = S + T;
    // The term that falls below the bound is still added.
    QV_TRY(small, (T < 1e-18).truth());
    if (small) break;
    m = m + 1;
  }
  return 1 - S;
}

Pv tv_from_u(const Pv& U) {
  PV_LET(tv_residual, function([U](const Pv& Tv) -> Pv { return u_from_tv(Tv) - U; }));
  return bisect(tv_residual, 1e-7, 20.0, 300);
}

namespace {

// The time factor at U once the two named inputs are positive and U lies in
// 1% to 99%.
Pv checked_time_factor(std::initializer_list<Named> positives, const Pv& U) {
  PV_TRY(require_positive(positives));
  PV_TRY(require_finite({{"U", U}}));
  PV_TRY(require(and_(0.01 <= U, [&] { return U <= 0.99; }),
                 "the degree of consolidation must lie between 1% and 99%"));
  return tv_from_u(U);
}

Pv degree_of_consolidation(Pv cv, Pv t, Pv Hdr, Pv Sc) {
  PV_TRY(require_positive({{"cv", cv}, {"t", t}, {"Hdr", Hdr}}));
  PV_LET(Tv, (cv * t) / (Hdr * Hdr));
  PV_TRY(require(and_(0.0001 <= Tv, [&] { return Tv <= 5; }), "the time factor must lie between 1e-4 and 5"));
  PV_LET(U, u_from_tv(Tv));
  PV_LET(cTv, clean(Tv));
  PV_LET(cU, clean(U));
  PV_LET(cU_percent, clean(100 * U));
  PV_LET(out, dict({{"Tv", cTv}, {"U", cU}, {"U_percent", cU_percent}}));
  QV_TRY(given, not_(is_(Sc, Pv::none())).truth());
  if (given) {
    PV_TRY(require_positive({{"Sc", Sc}}));
    PV_TRY(out.set("St", clean(U * Sc)));
  }
  return out;
}

Pv consolidation_time(Pv cv, Pv Hdr, Pv U) {
  PV_LET(Tv, checked_time_factor({{"cv", cv}, {"Hdr", Hdr}}, U));
  PV_LET(t, ((Tv * Hdr) * Hdr) / cv);
  PV_LET(cTv, clean(Tv));
  PV_LET(ct, clean(t));
  PV_LET(ct_days, clean(t / 86400));
  return dict({{"Tv", cTv}, {"t", ct}, {"t_days", ct_days}});
}

Pv coefficient_of_consolidation(Pv Hdr, Pv t, Pv U) {
  PV_LET(Tv, checked_time_factor({{"Hdr", Hdr}, {"t", t}}, U));
  PV_LET(cv, ((Tv * Hdr) * Hdr) / t);
  PV_LET(ccv, clean(cv));
  PV_LET(cTv, clean(Tv));
  PV_LET(ccv_m2_yr, clean(cv * SECONDS_PER_YEAR()));
  return dict({{"cv", ccv}, {"Tv", cTv}, {"cv_m2_yr", ccv_m2_yr}});
}

}  // namespace

void add_consolidation_time_procedures(ProcedureRegistry& registry) {
  registry.add<degree_of_consolidation>("degree_of_consolidation");
  registry.add<consolidation_time>("consolidation_time");
  registry.add<coefficient_of_consolidation>("coefficient_of_consolidation");
}

}  // namespace civil
