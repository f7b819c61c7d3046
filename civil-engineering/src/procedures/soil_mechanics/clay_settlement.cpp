// Settlement of a clay layer: primary consolidation of a thick layer
// integrated over its depth, and secondary compression after primary.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "procedures/soil_mechanics/soil_mechanics.hpp"

namespace civil {

namespace {

// Nodes and weights of the 20-point Gauss-Legendre rule on [-1, 1], one of
// each symmetric pair.
constexpr double GAUSS_NODES[10][2] = {
    {9.9312859918509492e-1, 1.7614007139152118e-2}, {9.6397192727791379e-1, 4.0601429800386941e-2},
    {9.1223442825132591e-1, 6.2672048334109064e-2}, {8.3911697182221882e-1, 8.3276741576704749e-2},
    {7.4633190646015079e-1, 1.0193011981724044e-1}, {6.3605368072651503e-1, 1.1819453196151842e-1},
    {5.108670019508271e-1, 1.3168863844917663e-1},  {3.7370608871541956e-1, 1.4209610931838205e-1},
    {2.2778585114164508e-1, 1.4917298647260375e-1}, {7.6526521133497334e-2, 1.5275338713072585e-1}};

// x ln(1 + ds/x), which tends to 0 with x.
double spread_term(double x, double ds) {
  if (x == 0.0) return 0.0;
  const double ratio = ds / x;
  // A ratio that underflowed: x ln(1 + ds/x) is ds to the last digit.
  if (ratio < DBL_MIN) return ds;
  return std::isfinite(ratio) ? x * std::log1p(ratio) : x * (std::log(ds) - std::log(x));
}

// The integral of ln(1 + ds/(a + g z)) over 0 <= z <= H, without the
// cancellation of the antiderivative form. A layer that at most doubles the
// stress keeps the integrand smooth (its singularities lie at stresses <= 0,
// a layer's width or more away), where 20 Gauss points in z are exact to
// rounding; a deeper one takes the antiderivative regrouped so that the
// terms that cancel are never formed:
// (b ln(1 + ds/b) - a ln(1 + ds/a) + ds ln(1 + gH/(a + ds)))/g, b = a + gH.
double depth_log_integral(double a, double g, double H, double ds) {
  const double gH = g * H;
  if (gH <= a) {
    const double half = H / 2.0;
    double sum = 0.0;
    for (const auto& [t, w] : GAUSS_NODES) {
      sum += w * (std::log1p(ds / (a + g * (half - half * t))) + std::log1p(ds / (a + g * (half + half * t))));
    }
    return half * sum;
  }
  const double b = a + gH;
  return ((spread_term(b, ds) - spread_term(a, ds)) + ds * std::log1p(gH / (a + ds))) / g;
}

Pv thick_clay_layer_settlement(Pv H, Pv s_top, Pv gsub, Pv ds, Pv Cc, Pv e0) {
  PV_TRY(require_positive({{"H", H}, {"s_top", s_top}, {"gsub", gsub}, {"ds", ds}, {"Cc", Cc}, {"e0", e0}}));
  const Pv& s0 = s_top;
  const Pv& g = gsub;
  // The integral of ln((s0 + g z + ds) / (s0 + g z)) over the layer, in closed form.
  PV_LET(F, clay_log_term());
  PV_LET(A, F((s0 + g * H) + ds));
  PV_LET(B, F(s0 + ds));
  PV_LET(C, F(s0 + g * H));
  PV_LET(D, F(s0));
  PV_LET(J, (((A - B) - C) + D) / g);
  // The four terms cancel where the layer is thin against its top stress
  // or the added stress is far from it (a negative settlement at
  // ds = 1e19 kPa): past three lost digits J comes from the regrouped form.
  // Tested on doubles, so the work count of an answer stays as it was.
  QV_TRY(a, s0.as_double());
  QV_TRY(weight, g.as_double());
  QV_TRY(depth, H.as_double());
  QV_TRY(added, ds.as_double());
  QV_TRY(j, J.as_double());
  double terms = 0.0;
  for (const Pv* term : {&A, &B, &C, &D}) {
    QV_TRY(t, term->as_double());
    terms = std::max(terms, std::fabs(t));
  }
  if (!(terms <= 1e3 * std::fabs(j * weight))) {
    j = depth_log_integral(a, weight, depth, added);
    J = Pv(j);
  }
  // Below the normal doubles the integral keeps too few digits to scale up.
  if (!(std::fabs(j) >= DBL_MIN)) return out_of_range();
  PV_LET(S, (Cc / ((1 + e0) * log(10))) * J);
  PV_LET(s_mid, s0 + (g * H) / 2);
  // A ratio within 1e-3 of 1 keeps few digits of its logarithm.
  QV_TRY(mid, s_mid.as_double());
  PV_LET(rise, added < 1e-3 * mid ? Pv(std::log1p(added / mid) / std::log(10.0)) : log10((s_mid + ds) / s_mid));
  PV_LET(S_one_layer, ((Cc * H) / (1 + e0)) * rise);
  return dict({{"S", clean(S)}, {"S_one_layer", clean(S_one_layer)}});
}

Pv secondary_compression_settlement(Pv Ca, Pv H, Pv ep, Pv t1, Pv t2) {
  PV_TRY(require_finite({{"Ca", Ca}, {"ep", ep}}));
  PV_TRY(require_positive({{"H", H}, {"t1", t1}, {"t2", t2}}));
  PV_TRY(require(and_(0 < Ca, [&] { return Ca <= 0.2; }), "the secondary compression index must lie in (0, 0.2]"));
  PV_TRY(require(and_(0 < ep, [&] { return ep <= 10; }),
                 "the void ratio at the end of primary consolidation must lie in (0, 10]"));
  PV_TRY(require(t1 < t2, "the later time must exceed the end of primary consolidation"));
  PV_LET(C_alpha_mod, Ca / (1 + ep));
  PV_LET(Ss, (C_alpha_mod * H) * log10(t2 / t1));
  return dict({{"Ss", clean(Ss)}, {"Ss_mm", clean(Ss * 1000.0)}, {"C_alpha_mod", clean(C_alpha_mod)}});
}

}  // namespace

void add_clay_settlement_procedures(ProcedureRegistry& registry) {
  registry.add<thick_clay_layer_settlement>("thick_clay_layer_settlement");
  registry.add<secondary_compression_settlement>("secondary_compression_settlement");
}

}  // namespace civil
