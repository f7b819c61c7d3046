// The unit hydrograph derivation solves its least squares on Floats; held
// here to the same work on Pv alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "civil/dispatch.hpp"
#include "civil/pv.hpp"
#include "fast_path_runs.hpp"
#include "procedures/hydrology/hydrology.hpp"
#include "qv/runtime/py_text.hpp"

namespace {

using civil::Pv;

// Every entry is made a Float, so a whole ordinate such as 15 reaches the procedure as 15.0 and
// not as an Int.
Pv floats(const std::vector<double>& xs) {
  std::vector<qv::PyValue> out;
  for (double x : xs) out.push_back(qv::PyValue::floating(x));
  return civil::list(std::move(out));
}

// The flag is global, so a value set here holds for every later call until it is set again.
void set_fast(bool on) { civil::hydrograph_fast_paths = on; }

TEST(ProceduresHydrographFastPaths, DerivationAgreesWithItsPvRun) {
  struct Case {
    const char* name;
    std::vector<double> dro, excess;
    uint64_t stride;
  };
  std::vector<double> long_runoff;
  // The remainder makes the runoff jump about while the second term lifts it: i = 1 gives 14 +
  // 0.25 = 14.25 and i = 2 gives 5 + 0.5 = 5.5. Thirty ordinates with three excess periods leave
  // 28 unknown ordinates.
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
  const civil::ProcedureCall call =
      civil::procedure_registry().procedure(civil::capability_index("unit_hydrograph_derivation"));
  for (const Case& c : CASES) {
    const auto run = [&] {
      std::vector<qv::PyValue> args = {floats(c.dro).value(), floats(c.excess).value()};
      const qv::PyResult r = call(args);
      // A failure becomes text as well, so both runs must fail with the same message.
      return r.ok() ? qv::py_repr(r.value()) : "error: " + r.error().message;
    };
    // The long case tries the work limit at every 53rd unit, the others at each one.
    expect_same_runs(run, c.stride, c.name, set_fast);
  }
}

}  // namespace
