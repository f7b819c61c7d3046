// Vertical parabolic and horizontal circular curves.

#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/surveying/surveying.hpp"

namespace civil {

namespace {

Pv vertical_parabolic_curve(Pv g1, Pv g2, Pv L, Pv PVI, Pv elev_PVI, Pv x) {
  PV_TRY(require_finite({{"g1", g1}, {"g2", g2}, {"PVI", PVI}, {"elev_PVI", elev_PVI}, {"x", x}}));
  PV_TRY(require_positive({{"L", L}}));
  PV_TRY(require(and_(abs(g1) < 0.3, [&] { return abs(g2) < 0.3; }), "grades are fractions (or %) below 30%"));
  PV_TRY(require(g1 != g2, "the grades must differ"));
  PV_LET(BVC, PVI - L / 2);
  // A station a rounding step outside either end still counts as on the curve.
  PV_TRY(require(and_(BVC - 1e-9 <= x, [&] { return x <= (BVC + L) + 1e-9; }),
                 "the station must lie on the curve (between BVC and EVC)"));
  PV_LET(elev_BVC, elev_PVI - (g1 * L) / 2);
  PV_LET(r, (g2 - g1) / L);
  const Pv curve_elevation = function([elev_BVC, g1, BVC, r](const Pv& s) {
    return (elev_BVC + g1 * (s - BVC)) + (r * pow(s - BVC, 2)) / 2;
  });
  // The vertex of the parabola, unless it lies outside the curve: then the
  // higher end of a crest curve or the lower end of a sag curve.
  PV_LET(x_vertex, BVC - g1 / r);
  QV_TRY(inside, and_(BVC < x_vertex, [&] { return x_vertex < BVC + L; }).truth());
  Pv x_turn = x_vertex;
  if (!inside) {
    PV_LET(e0, curve_elevation(BVC));
    PV_LET(e1, curve_elevation(BVC + L));
    QV_TRY(at_start, ((e1 < e0) == (g2 < g1)).truth());
    x_turn = at_start ? BVC : BVC + L;
    if (!x_turn.ok()) return x_turn;
  }
  return dict({{"elev", clean(curve_elevation(x))},
               {"x_turn", clean(x_turn)},
               {"elev_turn", clean(curve_elevation(x_turn))},
               {"r", clean(r * 100)},
               {"BVC", clean(BVC)},
               {"elev_BVC", clean(elev_BVC)}});
}

Pv horizontal_circular_curve(Pv R, Pv Delta, Pv PI) {
  PV_TRY(require_positive({{"R", R}}));
  PV_TRY(require_finite({{"Delta", Delta}, {"PI", PI}}));
  PV_TRY(require(and_(0 < Delta, [&] { return Delta < 180; }), "the deflection angle must lie between 0 and 180 degrees"));
  PV_LET(D, radians(Delta));
  PV_LET(T, R * tan(D / 2));
  PV_LET(L, R * D);
  return dict({{"T", clean(T)},
               {"L", clean(L)},
               {"LC", clean((2 * R) * sin(D / 2))},
               {"E", clean(R * (1 / cos(D / 2) - 1))},
               {"M", clean(R * (1 - cos(D / 2)))},
               {"PC", clean(PI - T)},
               {"PT", clean((PI - T) + L)}});
}

}  // namespace

void add_curve_procedures(ProcedureRegistry& r) {
  r.add<vertical_parabolic_curve>("vertical_parabolic_curve");
  r.add<horizontal_circular_curve>("horizontal_circular_curve");
}

}  // namespace civil
