// Transient drawdown around pumped wells (Theis), one well or several by
// superposition.

#include <cstdint>
#include <utility>
#include <vector>

#include "civil/constants.hpp"
#include "civil/num.hpp"
#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/groundwater/groundwater.hpp"

namespace civil {

namespace {

// Finds the drawdown as Q/(4 pi T) times the well function W(u), where u = r^2 S/(4 T t). Both
// procedures validate, form u and pass it to well_function, which picks a power series for small u
// and a continued fraction for the rest. Beyond u = 50 the single-well procedure returns an error,
// while the well field counts that well as zero and sums the others.
const double PI = 3.141592653589793;

// Sums W(u) = -gamma - ln u + u - u^2/(2*2!) + ..., with term holding (-u)^k/k!. At u = 1 the
// added values c are 1, -0.25, 0.0556 and so on. The logarithm requires u > 0.
Pv well_series(const Pv& u) {
  // The terms on doubles first: a call sums a dozen or more. On doubles k
  // is carried as a Float: its values stay whole and far below 2^53.
  PV_LET(total, float_first([&](auto type) -> typename decltype(type)::type {
           using N = typename decltype(type)::type;
           const N x(u);
           N total = 0.0;
           N term = 1.0;
           // At most 201 terms: the stop test sees k = 201 before giving up.
           for (N k = 1;; k = k + 1) {
             term = term * ((-x) / k);
             PV_LET_ANY(c, (-term) / k);
             total = total + c;
             // abs(c) < 1e-17 * abs(total) or k > 200
             QV_TRY(small, (abs(c) < 1e-17 * abs(total)).truth());
             if (small) break;
             QV_TRY(last, (k > 200).truth());
             if (last) break;
           }
           return total;
         }));
  return ((-EULER_GAMMA()) - log(u)) + total;
}

// E1 by the modified Lentz method; an unconverged fraction keeps its last h.
Pv well_fraction(const Pv& u) {
  // On doubles first, as the series.
  PV_LET(h, float_first([&](auto type) -> typename decltype(type)::type {
           using N = typename decltype(type)::type;
           const N x(u);
           N b = x + 1.0;
           // The huge starting c stands in for infinity, so a / c vanishes in the first round and
           // c becomes b.
           N c = N(1.0) / 1e-300;
           N d = N(1.0) / b;
           N h = d;
           for (int64_t i = 1; i < 500; ++i) {
             const N a = N(-i) * i;
             b = b + 2.0;
             d = N(1.0) / (a * d + b);
             c = b + a / c;
             PV_LET_ANY(delta, c * d);
             h = h * delta;
             // Doubles next to 1 differ from it by more than 1e-16, so on doubles this passes only
             // when delta is exactly 1.
             QV_TRY(converged, (abs(delta - 1.0) < 1e-16).truth());
             if (converged) break;
           }
           return h;
         }));
  // The fraction gives E1 without its exponential factor, which is applied once here.
  return h * exp(-u);
}

// T and t must use the same time unit, or u is not dimensionless.
Pv theis_u(const Pv& r, const Pv& S, const Pv& T, const Pv& t) {
  return float_first([&](auto type) -> typename decltype(type)::type {
    using N = typename decltype(type)::type;
    return ((N(r) * N(r)) * N(S)) / ((4 * N(T)) * N(t));
  });
}

Pv theis_drawdown(Pv Q, Pv T, Pv S, Pv r, Pv t) {
  PV_TRY(require_positive({{"Q", Q}, {"T", T}, {"S", S}, {"r", r}, {"t", t}}));
  PV_TRY(require(S < 1, "the storativity is a fraction below 1"));
  PV_LET(u, theis_u(r, S, T, t));
  PV_TRY(require(u <= 50, "u exceeds 50: the drawdown is negligible (below 1e-23 of Q/(4 pi T))"));
  PV_LET(W, well_function(u));
  PV_LET(s, float_first([&](auto type) -> typename decltype(type)::type {
           using N = typename decltype(type)::type;
           return (N(Q) / ((N(4) * PI) * N(T))) * N(W);
         }));
  return dict({{"s", clean(s)}, {"u", clean(u)}, {"W", clean(W)}});
}

Pv well_field_drawdown(Pv wx, Pv wy, Pv Qs, Pv T, Pv S, Pv t, Pv x0, Pv y0) {
  const Pv no = Pv::boolean(false);
  PV_LET(xs, numbers("well x", wx, Pv::none(), no, no));
  PV_LET(ys, numbers("well y", wy, len(xs), no, no));
  PV_LET(rates, numbers("pumping rates", Qs, len(xs), no, no));
  PV_TRY(require_positive({{"T", T}, {"S", S}, {"t", t}}));
  PV_TRY(require(S < 1, "the storativity is a fraction below 1"));
  PV_TRY(require_finite({{"x0", x0}, {"y0", y0}}));
  QV_TRY(x, iterate(xs));
  QV_TRY(y, iterate(ys));
  QV_TRY(q, iterate(rates));
  std::vector<qv::PyValue> parts;
  parts.reserve(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    PV_LET(r, hypot(x[i] - x0, y[i] - y0));
    // W(u) grows without bound as r goes to 0, so a point on a well has no finite drawdown.
    PV_TRY(require(0.05 <= r, "the point is at (or within 5 cm of) a well: give a point away from the wells"));
    PV_LET(u, theis_u(r, S, T, t));
    QV_TRY(negligible, (u > 50).truth());
    // A negligible well keeps a 0.0 entry, so parts stays aligned with the order of the wells.
    Pv part = 0.0;
    // Rates here are per day and T is per second, hence 86400; theis_drawdown takes Q without this
    // conversion.
    if (!negligible) part = ((q[i] / 86400) / ((Pv(4) * PI) * T)) * well_function(u);
    if (!part.ok()) return part;
    parts.push_back(std::move(part).value());
  }
  const Pv all = list(std::move(parts));
  return dict({{"s", clean(sum(all))}, {"parts", clean(all)}});
}

}  // namespace

// Either form works near u = 1, but the series suffers growing cancellation above it and the
// fraction converges slowly below it. The value 1 itself takes the series.
Pv well_function(Pv u) {
  QV_TRY(series, (u <= 1.0).truth());
  return series ? well_series(u) : well_fraction(u);
}

void add_theis_procedures(ProcedureRegistry& r) {
  r.add<theis_drawdown>("theis_drawdown");
  r.add<well_field_drawdown>("well_field_drawdown");
}

}  // namespace civil
