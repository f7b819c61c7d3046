#include <cstdint>
#include <cstring>
#include <type_traits>

#include "civil/num.hpp"
#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/soil_mechanics/soil_mechanics.hpp"

namespace civil {

namespace {

// The series on runtime values or machine numbers.
template <class N>
N u_terms(const N& Tv) {
  N S = 0.0;
  N m = 0;
  while (true) {
    PV_LET_ANY(M, (N(3.141592653589793) * (2 * m + 1)) / 2);
    PV_LET_ANY(T, (2 / (M * M)) * exp(((-M) * M) * Tv));
    S = S + T;
    // The term that falls below the bound is still added.
    QV_TRY(small, (T < 1e-18).truth());
    if (small) break;
    m = m + 1;
  }
  return 1 - S;
}

// The series on a Float Tv as doubles: the same operations in the same
// order, m carried as a Float (its values stay whole and far below 2^53, so
// every term is the one the Int m gives). A term's units are counted in a
// local sum, flushed at the end: 9 up to T, the addition and the bound test,
// then m + 1. Lost where the runtime would stop: a zero divisor or an exp
// overflow, or the work limit passed after a term (Float operations do not
// stop at it: the loop does).
Fl float_u_terms(double Tv) {
  const uint64_t start = qv::detail::work_counter;
  uint64_t units = 0;
  double S = 0.0;
  double m = 0.0;
  bool ok = true;
  while (true) {
    const double M = (3.141592653589793 * (2 * m + 1)) / 2;
    const double MM = M * M;
    double e = 0.0;
    units += 9;
    if (MM == 0.0 || !detail::math_exp(((-M) * M) * Tv, e)) {
      ok = false;
      break;
    }
    const double T = (2 / MM) * e;
    S = S + T;
    units += 2;
    if (T < 1e-18) break;
    m = m + 1;
    ++units;
    if (start + units > qv::detail::work_limit) {
      ok = false;
      break;
    }
  }
  qv::detail::work_counter = start + units;
  if (!ok) return Fl::lost();
  return 1 - Fl(S);
}

// Every time-factor bisection starts at 1e-7, where the series takes
// thousands of terms: the last long run on Floats is kept with the work it
// counted, and the same Tv again counts that work without the terms.
struct LongRun {
  double Tv = 0.0;
  double u = 0.0;
  uint64_t units = 0;
  bool held = false;
};
thread_local LongRun last_long_run;
const uint64_t LONG_RUN_UNITS = 1000;

template <class N>
N u_series(const N& Tv) {
  if constexpr (!std::is_same_v<N, Fl>) {
    return u_terms(Tv);
  } else {
    if (!Tv.ok()) return Fl::lost();
    const double x = Tv.as_float();
    LongRun& run = last_long_run;
    if (run.held && std::memcmp(&run.Tv, &x, sizeof x) == 0) {
      qv::detail::work_counter += run.units;
      return run.u;
    }
    const uint64_t start = qv::detail::work_counter;
    const Fl u = float_u_terms(x);
    const uint64_t units = qv::detail::work_counter - start;
    if (u.ok() && units >= LONG_RUN_UNITS) run = {x, u.as_float(), units, true};
    return u;
  }
}

}  // namespace

Pv u_from_tv(const Pv& Tv) {
  return float_first([&](auto type) -> typename decltype(type)::type {
    using N = typename decltype(type)::type;
    return u_series(N(Tv));
  });
}

Pv tv_from_u(const Pv& U) {
  PV_LET(tv_residual, float_machine_function(
                          [](const auto& Tv, const auto& U) -> std::decay_t<decltype(Tv)> {
                            PV_LET_ANY(u, u_series(Tv));
                            return u - U;
                          },
                          U));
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
