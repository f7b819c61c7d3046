#include "civil/pv.hpp"
#include "qv/runtime/py_builtins.hpp"
#include "civil/toolkit.hpp"
#include "procedures/hydrology/hydrology.hpp"

namespace civil {

namespace {

qv::PyResult rational_method_peak_runoff(Pv C, Pv i, Pv A) {
  PV_TRY(require_finite({{"C", C}}));
  PV_TRY(require_positive({{"i", i}, {"A", A}}));
  PV_TRY(require(and_(0 < C, [&] { return C <= 1; }), "the runoff coefficient must lie in (0, 1]"));
  PV_TRY(require(A <= 8000000.0, "the rational method is for small catchments (at most 800 ha here)"));
  // All SI, so m^3/s without the 0.278 of the mm/h and km^2 form.
  PV_LET(Q, (C * i) * A);
  return dict({{"Q", clean(Q)}, {"Q_Ls", clean(Q * 1000.0)}});
}

qv::PyResult kirpich_time_of_concentration(Pv L, Pv S) {
  PV_TRY(require_positive({{"L", L}, {"S", S}}));
  PV_TRY(require(S <= 1, "the slope must be at most 1 (m/m)"));
  PV_TRY(require(L <= 100000.0, "the flow length must be at most 100 km"));
  // The formula works in feet and minutes.
  PV_LET(L_ft, L / 0.3048);
  PV_LET(tc_min, (0.0078 * pow(L_ft, 0.77)) * pow(S, -Pv(0.385)));
  return dict({{"tc", clean(tc_min * 60)}, {"tc_min", clean(tc_min)}, {"tc_h", clean(tc_min / 60)}});
}

// P arrives in metres; the formula's constants are in millimetres.
qv::PyResult scs_curve_number_runoff(Pv P_m, Pv CN, Pv lam) {
  PV_TRY(require_finite({{"P", P_m}, {"CN", CN}, {"lam", lam}}));
  PV_LET(P, P_m * 1000.0);
  PV_TRY(require(0 <= P, "the rainfall depth must be zero or positive"));
  PV_TRY(require(and_(30 <= CN, [&] { return CN <= 100; }), "the curve number must lie between 30 and 100"));
  PV_TRY(
      require(and_(0 <= lam, [&] { return lam <= 0.3; }), "the initial-abstraction ratio must lie between 0 and 0.3"));
  PV_LET(S, 25400.0 / CN - 254.0);
  PV_LET(Ia, lam * S);
  QV_TRY(runs_off, (Ia < P).truth());
  PV_LET(Q, runs_off ? pow(P - Ia, 2) / ((P - Ia) + S) : Pv(0.0));
  QV_TRY(wet, (0 < P).truth());
  PV_LET(C, wet ? Q / P : Pv(0.0));
  return dict({{"Q", clean(Q)}, {"S", clean(S)}, {"Ia", clean(Ia)}, {"C", clean(C)}});
}

// The smallest k for which the k largest depths, less R, spread as one loss
// per interval, leave the (k+1)-th largest depth at or under that loss.
// R arrives in metres and is taken in millimetres, the rainfall's unit.
qv::PyResult phi_index(Pv rain, Pv dt, Pv R_m) {
  PV_LET(x, numbers("rainfall", rain, Pv::none(), Pv::boolean(false), Pv::boolean(true)));
  PV_TRY(require_positive({{"dt", dt}}));
  PV_TRY(require_finite({{"R", R_m}}));
  PV_LET(R, R_m * 1000.0);
  PV_TRY(require(and_(0 < R, [&] { return R < sum(x); }),
                 "the runoff depth must be positive and less than the total rainfall"));
  PV_LET(ranked, sorted(x, true));
  PV_LET(n, len(ranked));
  QV_TRY(count, n.as_int());
  const Pv largest = ranked[0];
  Pv loss = Pv::none();
  // The k largest depths as one running sum: after k depths it holds what
  // summing ranked[0:k] afresh would give, compensation and all.
  qv::CompensatedSum largest_k(0.0);
  for (int64_t k = 1; k <= count; ++k) {
    QV_TRY(depth, ranked[k - 1].as_double());
    largest_k.add(depth);
    PV_LET(p, (Pv(largest_k.total()) - R) / k);
    QV_TRY(inner, (Pv(k) < n).truth());
    PV_LET(next, inner ? ranked[k] : Pv(0.0));
    // Only the lower bound is relaxed, so a loss equal to a depth up to
    // rounding is taken at the smaller k.
    QV_TRY(consistent, and_(next - 1e-15 * largest <= p, [&] { return p <= ranked[k - 1]; }).truth());
    if (consistent) {
      loss = p;
      break;
    }
  }
  PV_TRY(require(not_(is_(loss, Pv::none())), "no phi-index fits the data"));
  PV_LET(excess, collect(x, [&](const Pv& xi) { return chop(max(xi - loss, 0.0), largest); }));
  // The count of wet intervals: a sum of the Int 1, so it stays an Int.
  QV_TRY(items, iterate(excess));
  std::vector<qv::PyValue> ones;
  for (const Pv& e : items) {
    QV_TRY(wet, (e > 0).truth());
    if (wet) ones.push_back(qv::PyValue::integer(1));
  }
  // Some interval carries the runoff; none does when the runoff depth is
  // lost in the rounding of the loss (R = 20 mm beside depths of 1e300).
  if (ones.empty()) {
    return qv::PyError::value(
        "the runoff depth is too small against the rainfall depths to resolve (keep it above about 1e-12 of the "
        "largest depth)");
  }
  PV_LET(contributing, sum(list(std::move(ones))));
  PV_LET(phi, loss / (dt / 3600));
  return dict({{"phi", clean(phi)}, {"excess", clean(excess)}, {"contributing", contributing}});
}

}  // namespace

void add_runoff_procedures(ProcedureRegistry& registry) {
  registry.add<rational_method_peak_runoff>("rational_method_peak_runoff");
  registry.add<kirpich_time_of_concentration>("kirpich_time_of_concentration");
  registry.add<scs_curve_number_runoff>("scs_curve_number_runoff");
  registry.add<phi_index>("phi_index");
}

}  // namespace civil
