// The traverse's bearings are checked, its stations adjusted and its
// enclosed area summed on Floats; it is held here to the same result and
// work as its run on Pv alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "civil/dispatch.hpp"
#include "civil/pv.hpp"
#include "fast_path_runs.hpp"
#include "procedures/surveying/surveying.hpp"
#include "qv/runtime/py_text.hpp"

namespace {

using civil::Pv;

Pv numbers(const std::vector<Pv>& xs) {
  std::vector<qv::PyValue> out;
  for (const Pv& x : xs) out.push_back(x.value());
  return civil::list(std::move(out));
}

void set_fast(bool on) { civil::surveying_fast_paths = on; }

TEST(ProceduresSurveyingFastPaths, TraverseAreaAgreesWithItsPvRun) {
  struct Case {
    const char* name;
    std::vector<Pv> az, d;
    Pv E0, N0;
  };
  const Case CASES[] = {
      {"example", {45, 135.01, 225, 315}, {100, 100.02, 99.98, 100}, 0.0, 0.0},
      {"Float bearings, a start away from the origin", {10.5, 130.25, 250.75}, {50.0, 60.5, 55.25}, 1000.5, -250.25},
      // Int start coordinates: the first station is no Float.
      {"Int start", {0, 90, 180, 270}, {10, 10, 10, 10}, 5, 7},
      {"huge legs", {0, 120, 240}, {1e300, 1e300, 1e300}, 0.0, 0.0},
      // The bearings' check fails at its first or its second comparison.
      {"a bearing of 360", {45, 360.0, 225}, {100, 100, 100}, 0.0, 0.0},
      {"a negative bearing", {45, 135, -0.5}, {100, 100, 100}, 0.0, 0.0},
  };
  for (const Case& c : CASES) {
    const auto run = [&] {
      const std::vector<qv::PyValue> args = {numbers(c.az).value(), numbers(c.d).value(), c.E0.value(),
                                             c.N0.value()};
      std::vector<qv::PyValue> in(args);
      const qv::PyResult r =
          civil::procedure_registry().procedure(civil::capability_index("traverse_bowditch_adjustment"))(in);
      return r.ok() ? qv::py_repr(r.value()) : "error: " + r.error().message;
    };
    expect_same_runs(run, 1, c.name, set_fast);
  }
}

}  // namespace
