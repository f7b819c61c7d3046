// The helpers the soil mechanics and foundations procedures share: the
// Rankine active diagram, the influence terms under surface loads, and the
// soil constants and curve functions.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "civil/pv.hpp"
#include "procedures/foundations/foundations.hpp"
#include "procedures/soil_mechanics/soil_mechanics.hpp"
#include "qv/runtime/py_text.hpp"

namespace {

using civil::Pv;

std::string repr(const Pv& v) { return v.ok() ? qv::py_repr(v.value()) : "error " + qv::fmt_py_error_debug(v.error()); }

double num(const Pv& v) {
  auto x = v.as_double();
  EXPECT_TRUE(x.ok()) << repr(v);
  return x.ok() ? x.value() : std::nan("");
}

// (1 - sin 30 deg) / (1 + sin 30 deg) as the Rankine procedure forms it.
constexpr double KA_30 = 0.3333333333333333;

TEST(ProceduresSoilHelpers, RankineActiveDiagram) {
  struct Case {
    const char* what;
    double H, c, q;
    const char* dict;
  };
  const Case cases[] = {
      // Ka gam H^2 / 2, resultant at H / 3, base pressure Ka gam H.
      {"dry cohesionless", 6.0, 0.0, 0.0,
       "{'Ka': 0.333333333333, 'sigma_base': 36000.0, 'Pa': 108000.0, 'z_crack': 0.0, 'ybar': 2.0}"},
      // The crack at 2c / (gam sqrt Ka) = 1.9245008972987525 m; a triangle below it.
      {"cohesion", 6.0, 10000.0, 0.0,
       "{'Ka': 0.333333333333, 'sigma_base': 24452.9946162, 'Pa': 49829.0788084, 'z_crack': 1.9245008973, "
       "'ybar': 1.3584997009}"},
      // 2c / sqrt Ka below q: no crack, a trapezoid from Ka q - 2c sqrt Ka.
      {"surcharge", 6.0, 10000.0, 40000.0,
       "{'Ka': 0.333333333333, 'sigma_base': 37786.3279495, 'Pa': 118717.967697, 'z_crack': 0.0, "
       "'ybar': 2.09028092297}"},
      // The crack passes the base: no thrust, the base pressure as computed.
      {"crack through", 6.0, 100000.0, 0.0,
       "{'Ka': 0.333333333333, 'sigma_base': -79470.0538379, 'Pa': 0.0, 'z_crack': 6.0, 'ybar': 0.0}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(repr(civil::rankine_active_diagram(30.0, 18000.0, c.H, c.c, c.q, KA_30)), c.dict) << c.what;
    // phi is not used beyond the Ka passed.
    EXPECT_EQ(repr(civil::rankine_active_diagram(45.0, 18000.0, c.H, c.c, c.q, KA_30)), c.dict) << c.what;
  }
}

TEST(ProceduresSoilHelpers, RankineCrackDepthIsWherePressureVanishes) {
  const Pv d = civil::rankine_active_diagram(30.0, 18000.0, 6.0, 10000.0, 0.0, KA_30);
  const double z = num(d["z_crack"]);
  const double base = num(d["sigma_base"]);
  EXPECT_NEAR(z, 2 * 10000.0 / (18000.0 * std::sqrt(KA_30)), 1e-9);
  // The triangle below the crack: the pressure at the crack is zero.
  EXPECT_NEAR(num(d["Pa"]), base * (6.0 - z) / 2, 1e-6);
  EXPECT_NEAR(num(d["ybar"]), (6.0 - z) / 3, 1e-9);
}

TEST(ProceduresSoilHelpers, RectangleInfluenceFactor) {
  auto I = [](double m, double n) { return num(civil::rect_load_influence(m, n)); };
  EXPECT_EQ(repr(civil::rect_load_influence(1.0, 2.0)), "0.1999410725983518");
  EXPECT_NEAR(I(2.0, 1.0), I(1.0, 2.0), 1e-15);
  EXPECT_NEAR(I(0.3, 7.0), I(7.0, 0.3), 1e-15);
  // Just below the surface a corner takes a quarter of the load, the centre
  // (four corners) all of it; far below, nothing.
  EXPECT_NEAR(I(1e4, 1e4), 0.25, 1e-9);
  EXPECT_NEAR(4 * I(1e4, 1e4), 1.0, 1e-9);
  EXPECT_LT(I(1e-6, 1.0), 1e-6);
  EXPECT_LT(I(1.0, 1e-6), 1e-6);
  // m^2 n^2 passes m^2 + n^2 + 1 between m = n = 1.5 and 1.6: the angle goes
  // past pi/2 without a jump.
  double last = I(1.29, 1.29);
  for (double m = 1.3; m < 2.0; m += 0.01) {
    const double now = I(m, m);
    EXPECT_GT(now, last) << m;
    EXPECT_LT(now - last, 0.002) << m;
    last = now;
  }
}

TEST(ProceduresSoilHelpers, StripLoadTerm) {
  const Pv F = civil::strip_load_term(2.0);
  EXPECT_EQ(repr(F(0.0)), "0.0");
  EXPECT_EQ(repr(F(1.5)), "1.1235011087932842");
  for (double u : {0.1, 1.5, 40.0}) EXPECT_EQ(num(F(-u)), -num(F(u))) << u;
}

TEST(ProceduresSoilHelpers, ShapeFactorsAndWaterDensity) {
  const Pv table = civil::TERZAGHI_SHAPE_FACTORS();
  EXPECT_EQ(repr(table), "{'strip': (1.0, 0.5), 'square': (1.3, 0.4), 'circular': (1.3, 0.3)}");
  EXPECT_FALSE(table["Square"].ok());
  EXPECT_EQ(repr(civil::RHO_W()), "1000.0");
  EXPECT_EQ(repr(civil::SECONDS_PER_YEAR()), "31557600.0");
  // Each thread makes its own.
  std::string other;
  std::thread([&] { other = repr(civil::TERZAGHI_SHAPE_FACTORS()) + repr(civil::RHO_W()); }).join();
  EXPECT_EQ(other, repr(table) + "1000.0");
}

TEST(ProceduresSoilHelpers, SizeAtPercent) {
  const Pv curve = civil::list({civil::tuple({0.075, 8.0}), civil::tuple({0.15, 20.0}), civil::tuple({0.6, 45.0}),
                                civil::tuple({2.0, 70.0}), civil::tuple({4.75, 95.0})});
  const Pv D = civil::size_at_percent(curve);
  // At a point of the curve, that point's size; an inner point is answered
  // by the pair that ends there.
  EXPECT_EQ(repr(D(8.0)), "0.07500000000000001");
  EXPECT_EQ(repr(D(20)), "0.15");
  EXPECT_EQ(repr(D(45)), "0.6");
  EXPECT_EQ(repr(D(95.0)), "4.75");
  // Halfway in percent, the geometric mean of the sizes.
  EXPECT_NEAR(num(D(32.5)), std::sqrt(0.15 * 0.6), 1e-15);
  for (double P : {7.9, 95.1, 0.0}) {
    const Pv r = D(P);
    ASSERT_FALSE(r.ok()) << P;
    EXPECT_EQ(r.error().message, "percentage outside the curve") << P;
  }
}

TEST(ProceduresSoilHelpers, ClayLogTerm) {
  const Pv F = civil::clay_log_term();
  EXPECT_EQ(repr(F(1.0)), "-1.0");
  EXPECT_NEAR(num(F(M_E)), 0.0, 1e-15);
  EXPECT_FALSE(F(0.0).ok());
}

}  // namespace
