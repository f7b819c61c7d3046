// The length of a gradually varied flow profile in a rectangular channel.

#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "civil/constants.hpp"
#include "civil/toolkit.hpp"
#include "procedures/open_channel/open_channel.hpp"
#include "qv/numeric/mp_context.hpp"
#include "qv/numeric/mpmath_module.hpp"

namespace civil {

namespace {

// Manning's discharge of the rectangular channel at depth y (0.0 at y = 0).
Pv gvf_manning_q(const Pv& b, const Pv& S0, const Pv& n) {
  return float_machine_function(
      [](const auto& y, const auto& b, const auto& S0, const auto& n) -> std::decay_t<decltype(y)> {
        return ((manning_v((b * y) / (b + (2 * y)), S0, n)) * b) * y;
      },
      b, S0, n);
}

// dx/dy = (1 - Fr^2) / (S0 - Sf) at depth y.
Pv gvf_integrand(const Pv& b, const Pv& n, const Pv& Q, const Pv& S0) {
  return float_machine_function(
      [](const auto& y, const auto& b, const auto& n, const auto& Q, const auto& S0,
         const auto& g) -> std::decay_t<decltype(y)> {
        using N = std::decay_t<decltype(y)>;
        PV_LET_ANY(A, b * y);
        PV_LET_ANY(P, b + (2 * y));
        PV_LET_ANY(R, A / P);
        PV_LET_ANY(Sf, pow((n * Q) / A, 2) / pow(R, N(4.0) / 3.0));
        PV_LET_ANY(Fr2, (Q * Q) / (((g * A) * A) * y));
        return (1 - Fr2) / (S0 - Sf);
      },
      b, n, Q, S0, G());
}

// The quadrature hands over its points as runtime numbers: each goes
// through float() first. A Float point goes straight to the integrand's run
// on Floats, without a Pv made of either side.
class FloatCall final : public qv::PyFunction {
 public:
  explicit FloatCall(const Pv& f) : f_(f), machine_(machine_callable(f)) {}

  qv::PyResult call(std::span<const qv::PyValue> args) const override {
    if (args.size() != 1) return qv::PyError::type("the function takes 1 arguments");
    if (machine_ != nullptr && args[0].is(qv::PyValueKind::Float)) {
      const Fl r = machine_->call_fl(args[0].as_float());
      if (r.ok()) return qv::PyValue::floating(r.as_float());
    }
    if (!f_.is(qv::PyValueKind::Function)) return qv::PyError::type("object is not callable");
    return f_(float_(Pv(args[0]))).result();
  }

 private:
  // Holds the integrand alive as long as the closure.
  Pv f_;
  const MachineCallable* machine_;
};

Pv float_call(const Pv& f) { return Pv(qv::py_new_function(new FloatCall(f))); }

Pv quad(const Pv& f, const Pv& points) {
  if (!f.ok()) return f;
  if (!points.ok()) return points;
  const std::vector<qv::PyValue> args{f.value(), points.value()};
  return Pv(qv::mpmath_call("quad", std::span<const qv::PyValue>(args)));
}

Pv gradually_varied_flow_length(Pv Q, Pv b, Pv S0, Pv n, Pv y1, Pv y2) {
  PV_TRY(require_positive({{"Q", Q}, {"b", b}, {"y1", y1}, {"y2", y2}}));
  PV_TRY(check_manning(S0, n));
  PV_TRY(require(1e-6 * max(y1, y2) < abs(y1 - y2), "the two depths must differ"));
  PV_LET(q, Q / b);
  PV_LET(q2, q * q);
  // q * q underflows for a channel far wider than its discharge.
  if (below_normal(q2)) return out_of_range();
  PV_LET(yc, pow(q2 / G(), Pv(1.0) / 3.0));
  // No capacity check: bisect reports a discharge beyond the 10 km depth.
  PV_LET(yn, depth_root(minus_target(gvf_manning_q(b, S0, n), Q), 10000.0));
  if (not_above_zero(yc) || not_above_zero(yn)) return out_of_range();
  PV_LET(lo, min(y1, y2));
  PV_LET(hi, max(y1, y2));
  // The flow area or the wetted perimeter at the deeper section beyond the
  // double range: the integrand has no value there. (A check, on doubles:
  // the procedure's own steps are not counted twice.)
  if (b.is(qv::PyValueKind::Float) && hi.is(qv::PyValueKind::Float)) {
    const double width = b.value().as_float(), deepest = hi.value().as_float();
    if (!std::isfinite(width * deepest) || !std::isfinite(width + 2 * deepest)) return out_of_range();
  }
  const std::pair<Pv, const char*> sides[] = {{yn, "normal"}, {yc, "critical"}};
  for (const auto& side : sides) {
    const Pv& d = side.first;
    QV_TRY(apart, not_(and_(0.98 * lo < d, [&] { return d < 1.02 * hi; })).truth());
    // The message is made only when the check fails.
    if (!apart) {
      return value_error(fstr("the depths must stay on one side of (and 2% away from) the ", side.second, " depth"));
    }
  }
  QV_TRY(above, (max(yn, yc) < lo).truth());
  QV_TRY(below, (hi < min(yn, yc)).truth());
  const Pv zone = above ? 1 : below ? 3 : 2;
  QV_TRY(mild, (yc < yn).truth());
  const Pv letter = mild ? "M" : "S";

  Pv L;
  {
    const std::optional<uint64_t> kept = qv::mp_context_enter_f64("workdps", 15);
    // The thread's precision comes back on every way out, failures included.
    std::optional<qv::MpPrecisionRestore> restore;
    if (kept) restore.emplace(*kept);
    L = float_(quad(float_call(gvf_integrand(b, n, Q, S0)), list({y1, y2})));
  }
  if (!L.ok()) return std::move(L).error();
  PV_LET(profile, fstr(letter, zone));
  PV_LET(cL, clean(L));
  PV_LET(cyn, clean(yn));
  PV_LET(cyc, clean(yc));
  return dict({{"L", cL}, {"yn", cyn}, {"yc", cyc}, {"profile", profile}});
}

}  // namespace

void add_gradually_varied_flow_procedures(ProcedureRegistry& registry) {
  registry.add<gradually_varied_flow_length>("gradually_varied_flow_length");
}

}  // namespace civil
