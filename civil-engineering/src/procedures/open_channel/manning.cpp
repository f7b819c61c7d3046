// Manning's flow: the velocity, the discharge of rectangular, trapezoidal and
// part-full circular sections, and the Manning n of a Chezy coefficient.

#include "procedures/open_channel/open_channel.hpp"

#include <array>
#include <cmath>

#include "civil/num.hpp"
#include "civil/toolkit.hpp"

namespace civil {

namespace {

const double PI = 3.141592653589793;

// The area of a full circle, ((pi D) D) / 4.
Pv full_circle_area(const Pv& D) { return ((PI * D) * D) / 4; }


Pv manning_velocity(Pv R, Pv S, Pv n) {
  PV_TRY(require_positive({{"R", R}}));
  PV_TRY(check_manning(S, n));
  return dict({{"V", clean(manning_v(R, S, n))}});
}

Pv manning_rectangular_discharge(Pv b, Pv y, Pv S, Pv n) {
  PV_TRY(require_positive({{"b", b}, {"y", y}}));
  PV_TRY(check_manning(S, n));
  const auto [A, P, T] = rect_parts(b, y);
  if (!T.ok()) return T;
  return mann_out(A, P, S, n);
}

// trap_parts on doubles first, for a Float width and depth and a Float or
// small Int side slope (whose products with Ints stay exact); on Pv when
// that is lost or the work limit would stop it.
std::array<Pv, 3> trap_parts_floats_first(const Pv& b, const Pv& y, const Pv& z) {
  const Fl width(b), depth(y), side(z);
  if (b.is(qv::PyValueKind::Float) && y.is(qv::PyValueKind::Float) && side.ok()) {
    std::array<Fl, 3> parts;
    const Fl done = machine_run_fl([&] {
      parts = trap_parts(width, depth, side);
      return Fl(0.0, parts[0].ok() && parts[1].ok() && parts[2].ok());
    });
    if (done.ok()) return {Pv(parts[0].as_float()), Pv(parts[1].as_float()), Pv(parts[2].as_float())};
  }
  return trap_parts(b, y, z);
}

Pv manning_trapezoidal_discharge(Pv b, Pv y, Pv z, Pv S, Pv n) {
  PV_TRY(require_positive({{"y", y}}));
  PV_TRY(check_trapezoid(b, z));
  PV_TRY(check_manning(S, n));
  const auto [A, P, T] = trap_parts_floats_first(b, y, z);
  if (!T.ok()) return T;
  return mann_out(A, P, S, n);
}

Pv manning_partially_full_pipe(Pv D, Pv y, Pv S, Pv n) {
  PV_TRY(require_positive({{"D", D}, {"y", y}}));
  PV_TRY(require(y <= D, "the depth cannot exceed the diameter"));
  PV_TRY(check_manning(S, n));
  QV_TRY(full, (y == D).truth());
  Pv A;
  Pv P;
  if (full) {
    A = full_circle_area(D);
    P = PI * D;
  } else {
    QV_TRY(segment, unpack(circle_segment(D, y), 4));
    A = segment[0];
    P = segment[1];
  }
  PV_LET(out, mann_out(A, P, S, n));
  PV_LET(Q_full, full_circle_area(D) * manning_v(D / 4, S, n));
  PV_TRY(out.set("Q_full", clean(Q_full)));
  PV_TRY(out.set("ratio", clean(out["Q"] / Q_full)));
  return out;
}

Pv manning_from_chezy(Pv C, Pv R) {
  PV_TRY(require_positive({{"C", C}, {"R", R}}));
  PV_LET(n, pow(R, Pv(1.0) / 6.0) / C);
  PV_TRY(require(and_(0.005 <= n, [&] { return n <= 0.2; }), "the equivalent Manning n falls outside 0.005 to 0.2"));
  return dict({{"n", clean(n)}});
}

}  // namespace

Pv mann_out(const Pv& A, const Pv& P, const Pv& S, const Pv& n) {
  PV_LET(R, A / P);
  PV_LET(V, float_first([&](auto type) -> typename decltype(type)::type {
           using N = typename decltype(type)::type;
           return manning_v(N(R), N(S), N(n));
         }));
  PV_LET(Q, V * A);
  // Water in the channel flows: a zero here is a perimeter that overflowed
  // (z = 1e300) or a product that underflowed.
  if (not_above_zero(R) || not_above_zero(V) || not_above_zero(Q)) return out_of_range();
  PV_LET(cQ, clean(Q));
  PV_LET(cV, clean(V));
  PV_LET(cA, clean(A));
  PV_LET(cR, clean(R));
  return dict({{"Q", cQ}, {"V", cV}, {"A", cA}, {"R", cR}});
}

Pv check_manning(const Pv& S, const Pv& n) {
  // Floats that pass, the usual inputs: the 5 comparisons counted at once.
  if (S.is(qv::PyValueKind::Float) && n.is(qv::PyValueKind::Float)) {
    const double slope = S.value().as_float(), roughness = n.value().as_float();
    if (std::isfinite(slope) && std::isfinite(roughness) && 0 < slope && slope < 1 && 0.005 <= roughness &&
        roughness <= 0.2 && detail::count_units(5)) {
      return Pv::none();
    }
  }
  PV_TRY(require_positive({{"S", S}, {"n", n}}));
  PV_TRY(require(S < 1, "the slope S is a fraction (m/m) below 1"));
  PV_TRY(require(and_(0.005 <= n, [&] { return n <= 0.2; }), "Manning's n must lie between 0.005 and 0.2"));
  return Pv::none();
}

void add_manning_procedures(ProcedureRegistry& registry) {
  registry.add<manning_velocity>("manning_velocity");
  registry.add<manning_rectangular_discharge>("manning_rectangular_discharge");
  registry.add<manning_trapezoidal_discharge>("manning_trapezoidal_discharge");
  registry.add<manning_partially_full_pipe>("manning_partially_full_pipe");
  registry.add<manning_from_chezy>("manning_from_chezy");
}

}  // namespace civil
