// The unit hydrograph derivation solves its least squares on Floats; the
// convolution, the Muskingum routing, the gamma quantile of the log Pearson
// III flood and the start of the Green-Ampt search run on Floats; the
// Thiessen cells are clipped on Floats.
// Each is held here to the same work on Pv alone.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "civil/dispatch.hpp"
#include "civil/pv.hpp"
#include "fast_path_runs.hpp"
#include "procedures/hydrology/hydrology.hpp"
#include "qv/runtime/py_text.hpp"

namespace {

using civil::Pv;

Pv floats(const std::vector<double>& xs) {
  std::vector<qv::PyValue> out;
  for (double x : xs) out.push_back(qv::PyValue::floating(x));
  return civil::list(std::move(out));
}

void set_fast(bool on) { civil::hydrology_fast_paths = on; }

std::string run_procedure(const char* key, const std::vector<Pv>& inputs) {
  std::vector<qv::PyValue> args;
  for (const Pv& input : inputs) args.push_back(input.value());
  const qv::PyResult r = civil::procedure_registry().procedure(civil::capability_index(key))(args);
  return r.ok() ? qv::py_repr(r.value()) : "error: " + r.error().message;
}

TEST(ProceduresHydrologyFastPaths, DerivationAgreesWithItsPvRun) {
  struct Case {
    const char* name;
    std::vector<double> dro, excess;
    uint64_t stride;
  };
  std::vector<double> long_runoff;
  for (int i = 0; i < 30; ++i) long_runoff.push_back((i * 37) % 23 + 0.25 * i);
  const Case CASES[] = {
      {"example", {0, 15, 61, 77, 52, 29, 11, 3}, {1.5, 2.0}, 1},
      {"three periods", {0, 15, 70, 118, 103, 59.5, 24.5, 5, 0}, {1.5, 2.5, 1}, 1},
      {"a dry period between", {0, 10, 40, 30, 45, 20, 5, 0}, {1, 0, 2}, 1},
      {"no runoff", {0, 0, 0}, {1, 2}, 1},
      {"noisy", {1.1e-3, -2.5, 3.75e5, 4, 1e-7, 0.3}, {0.7, 1e-3, 2}, 1},
      // Products underflow: the normal equations are singular.
      {"singular", {1, 2, 3, 4}, {1e-170, 1e-170}, 1},
      // The squared misfit overflows.
      {"overflow", {1e200, -1e200, 1e200, -1e200}, {1, 1}, 1},
      {"long", long_runoff, {0.5, 1.5, 0.25}, 53},
  };
  for (const Case& c : CASES) {
    const auto run = [&] { return run_procedure("unit_hydrograph_derivation", {floats(c.dro), floats(c.excess)}); };
    expect_same_runs(run, c.stride, c.name, set_fast);
  }
}

TEST(ProceduresHydrologyFastPaths, ThiessenCellsAgreeWithTheirPvRun) {
  struct Case {
    const char* name;
    std::vector<double> gx, gy, rain, bx, by;
  };
  const Case CASES[] = {
      {"example", {2, 8, 5}, {2, 3, 9}, {45, 60, 38}, {0, 10, 10, 0}, {0, 0, 10, 10}},
      {"clockwise boundary", {2, 8, 5}, {2, 3, 9}, {45, 60, 38}, {0, 0, 10, 10}, {0, 10, 10, 0}},
      // A gauge far outside: its cell empties, and the gauges after it pass it over.
      {"a gauge outside", {2, 8, 50, 5}, {2, 3, 50, 9}, {45, 60, 10, 38}, {0, 10, 10, 0}, {0, 0, 10, 10}},
      // Bisectors through the corners: corners on the line stay and add no crossing.
      {"corners on bisectors", {0, 10, 10, 0}, {0, 0, 10, 10}, {1, 2, 3, 4}, {0, 10, 10, 0}, {0, 0, 10, 10}},
      {"collinear gauges", {1, 5, 9}, {5, 5, 5}, {10, 20, 30}, {0, 10, 10, 0}, {0, 0, 10, 10}},
      {"concave boundary", {1.5, 7.25, 3, 8.5, 4.4}, {1, 2.5, 6.75, 8, 4.1}, {12.5, 30, 7.25, 40, 22},
       {0, 10, 10, 5, 0}, {0, 0, 10, 4, 10}},
      {"crossing boundary", {2, 8}, {2, 3}, {45, 60}, {0, 10, 0, 10}, {0, 10, 10, 0}},
      // A corner touching the edge it faces; and edges that run back along each other.
      {"touching boundary", {2, 8}, {2, 3}, {45, 60}, {0, 10, 10, 5, 0}, {0, 0, 10, 0, 10}},
      {"folded boundary", {2, 8}, {2, 3}, {45, 60}, {0, 10, 10, 4, 4, 6, 0}, {0, 0, 10, 10, 5, 5, 10}},
      {"two gauges at one place", {2, 8, 2}, {2, 3, 2}, {45, 60, 38}, {0, 10, 10, 0}, {0, 0, 10, 10}},
      {"a repeated corner", {2, 8}, {2, 3}, {45, 60}, {0, 10, 10, 10, 0}, {0, 0, 10, 10, 10}},
      // A cell of 5e-11 km^2 in 100: chopped to 0 against the catchment.
      {"a sliver cell", {5, 5}, {5, 15 - 1e-11}, {10, 20}, {0, 10, 10, 0}, {0, 0, 10, 10}},
      // Products overflow to inf and the clipping runs into NaN.
      {"overflow", {1e300, -1e300}, {1e300, 1e300}, {1, 2}, {0, 1e300, 1e300, 0}, {0, 0, 1e300, 1e300}},
  };
  for (const Case& c : CASES) {
    const auto run = [&] {
      return run_procedure("thiessen_polygon_rainfall",
                           {floats(c.gx), floats(c.gy), floats(c.rain), floats(c.bx), floats(c.by)});
    };
    expect_same_runs(run, 1, c.name, set_fast);
  }
}

TEST(ProceduresHydrologyFastPaths, ConvolutionAgreesWithItsPvRun) {
  struct Case {
    const char* name;
    std::vector<Pv> inputs;  // excess, uh, baseflow
  };
  const Case CASES[] = {
      {"example", {floats({1.5, 2.5, 1.0}), floats({0, 10, 30, 22, 12, 5, 0}), 0.0}},
      {"a base flow", {floats({1.5, 2.5, 1.0}), floats({0, 10, 30, 22, 12, 5, 0}), 2.5}},
      {"an Int base flow", {floats({1.5, 2.5}), floats({0, 10, 3}), 4}},
      {"one ordinate each", {floats({2}), floats({7}), 0.0}},
      // Equal peaks: the first stays.
      {"equal peaks", {floats({1, 1}), floats({3, 3, 1, 3}), 0.0}},
      {"products overflow", {floats({1e300, 1e300}), floats({1e300, 3}), 0.0}},
  };
  for (const Case& c : CASES) {
    const auto run = [&] { return run_procedure("unit_hydrograph_convolution", c.inputs); };
    expect_same_runs(run, 1, c.name, set_fast);
  }
}

TEST(ProceduresHydrologyFastPaths, LogPearsonQuantileAgreesWithItsPvRun) {
  struct Case {
    const char* name;
    std::vector<double> peaks;
    double T;
  };
  const Case CASES[] = {
      {"example", {420, 380, 510, 290, 640, 455, 370, 520, 600, 330, 880, 410}, 100},
      // A negative skew takes the reflected tail.
      {"negative skew", {1000, 900, 800, 700, 650, 600, 590, 580, 570, 560}, 2},
      {"strong skew", {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 50000}, 1000},
  };
  for (const Case& c : CASES) {
    const auto run = [&] { return run_procedure("log_pearson_iii_design_flood", {floats(c.peaks), c.T}); };
    expect_same_runs(run, 1, c.name, set_fast);
  }
}

TEST(ProceduresHydrologyFastPaths, GreenAmptStartAgreesWithItsPvRun) {
  struct Case {
    const char* name;
    std::vector<Pv> inputs;  // K, psi, dtheta, t
  };
  const Case CASES[] = {
      {"example", {3.02778e-06, 0.1101, 0.247, 3600.0}},
      {"a deficit of 1", {3.02778e-06, 0.1101, 1.0, 3600.0}},
      {"a zero time", {3.02778e-06, 0.1101, 0.247, 0.0}},
      {"an Int time", {3.02778e-06, 0.1101, 0.247, 3600}},
  };
  for (const Case& c : CASES) {
    const auto run = [&] { return run_procedure("green_ampt_infiltration", c.inputs); };
    expect_same_runs(run, 1, c.name, set_fast);
  }
}

TEST(ProceduresHydrologyFastPaths, MuskingumPeaksAgreeWithTheirPvRun) {
  struct Case {
    const char* name;
    std::vector<Pv> inputs;  // inflow, K, X, dt, O1
  };
  const Case CASES[] = {
      {"example", {floats({10, 30, 68, 50, 40, 31, 23, 15, 10}), 43200.0, 0.2, 21600.0, Pv::none()}},
      {"a start outflow", {floats({5, 12.5, 20, 15, 9}), 7200.0, 0.1, 3600.0, 4.0}},
      // Equal peaks: the first stays; a NaN ordinate compares false.
      {"equal peaks", {floats({1, 3, 1, 3, 1}), 3600.0, 0.25, 3600.0, Pv::none()}},
      {"a NaN ordinate", {floats({1, NAN, 4, 2}), 3600.0, 0.25, 3600.0, Pv::none()}},
      {"Int inflow", {civil::list({10, 30, 20, 10}), 43200.0, 0.2, 21600.0, Pv::none()}},
      // dt above 2 K (1 - X): C2 is negative.
      {"a negative coefficient", {floats({1, 2, 3}), 3600.0, 0.45, 36000.0, Pv::none()}},
      {"Int K and X", {floats({10, 30, 20, 10}), 43200, 0, 21600.0, Pv::none()}},
  };
  for (const Case& c : CASES) {
    const auto run = [&] { return run_procedure("muskingum_routing", c.inputs); };
    expect_same_runs(run, 1, c.name, set_fast);
  }
}

}  // namespace
