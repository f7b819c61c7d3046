// numbers, mean_std, linear_fit and polygon_area read Float sequences on
// doubles; each is held here to the same result and work as its steps on Pv
// alone, at every work limit. sum, zip, max, min and the regularised
// incomplete gamma read Floats in place: they are held to the runtime's own.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "civil/pv.hpp"
#include "civil/toolkit.hpp"
#include "fast_path_runs.hpp"
#include "qv/numeric/mpmath_module.hpp"
#include "qv/runtime/py_builtins.hpp"
#include "qv/runtime/py_compare.hpp"
#include "qv/runtime/py_text.hpp"

namespace {

using civil::Pv;

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Puts success and failure into one string, so that runs can be compared whichever way they end.
// The repr tells 2 from 2.0 and 0.0 from -0.0, and as text a NaN equals a NaN, which it would not
// as a double.
std::string text_of(const Pv& r) { return r.ok() ? qv::py_repr(r.value()) : "error: " + r.error().message; }

// Makes every entry a Float, even one written as 2 or 0. A civil::list({1, 2}) holds Ints instead,
// and the cases below use that difference to choose whether a sequence can be read on doubles.
Pv floats(const std::vector<double>& xs) {
  std::vector<qv::PyValue> out;
  for (double x : xs) out.push_back(qv::PyValue::floating(x));
  return civil::list(std::move(out));
}

// Switches a global flag. expect_same_runs() receives this function so that it can run the same
// closure with the fast paths on and off.
void set_fast(bool on) { civil::toolkit_fast_paths = on; }

TEST(ModelToolkitFastPaths, NumbersAgreeWithTheirPvRun) {
  // The fields after the name are handed to civil::numbers() as its value, length, positive and
  // nonneg arguments.
  struct Case {
    const char* name;
    Pv value, length, positive, nonneg;
  };
  const Pv yes = Pv::boolean(true), no = Pv::boolean(false);
  // The table mixes plain Float lists with inputs that are not, such as Int entries, a Tuple, a
  // Float length or Int flags. Either kind must give the same text and the same work, so a
  // shortcut may not change a sentence, the order of the checks or the entry at which they stop.
  const Case CASES[] = {
      {"plain", floats({1.5, -2, 0}), Pv::none(), no, no},
      {"positive", floats({1.5, 2, 3}), 3, yes, no},
      {"zero or positive", floats({0.0, 2, 3}), Pv::none(), no, yes},
      {"both tests", floats({0.5, 2}), 2, yes, yes},
      {"a zero where positive", floats({1, 0.0, 3}), Pv::none(), yes, no},
      {"a negative zero where zero or positive", floats({1, -0.0}), Pv::none(), no, yes},
      {"a negative entry", floats({1, -1e-300}), Pv::none(), no, yes},
      {"an infinite entry", floats({1, INF}), Pv::none(), no, no},
      {"a NaN entry", floats({NaN, 1}), Pv::none(), yes, no},
      {"the wrong length", floats({1, 2}), 3, no, no},
      {"a Float length", floats({1, 2}), 2.0, no, no},
      {"Int entries", civil::list({1, 2.5, 3}), Pv::none(), yes, no},
      {"a Tuple", civil::tuple({1.0, 2.5}), Pv::none(), yes, yes},
      {"empty", civil::list(std::vector<qv::PyValue>{}), Pv::none(), no, no},
      {"Int tests", floats({1, 2}), Pv::none(), 1, 0},
  };
  for (const Case& c : CASES) {
    const auto run = [&] { return text_of(civil::numbers("x", c.value, c.length, c.positive, c.nonneg)); };
    expect_same_runs(run, 1, c.name, set_fast);
  }
}

TEST(ModelToolkitFastPaths, MeanStdLinearFitAndPolygonAreaAgreeWithTheirPvRuns) {
  struct Case {
    const char* name;
    Pv values;
  };
  // One value leaves n - 1 = 0 as a divisor, and 1e200 squared exceeds the largest double, about
  // 1.8e308. Failures and infinities have to come out the same with the fast paths on and off.
  const Case SPREADS[] = {
      {"peaks", floats({2.62, 2.58, 2.71, 2.46, 2.81, 2.66, 2.57, 2.72, 2.78, 2.52, 2.94, 2.61})},
      {"two equal", floats({3.3, 3.3})},
      {"one value", floats({4})},
      {"a square overflows", floats({1e200, -1e200, 3})},
      {"an infinity", floats({1, INF})},
      {"Int values", civil::list({1, 2, 4})},
      {"a Tuple", civil::tuple({1.0, 2.0, 4.5})},
  };
  for (const Case& c : SPREADS) {
    expect_same_runs([&] { return text_of(civil::mean_std(c.values)); }, 1, c.name, set_fast);
  }
  struct Fit {
    const char* name;
    Pv x, y;
  };
  // Equal times give a zero spread in x. Three times of 0.1 may leave a tiny residue instead, as
  // their mean is inexact, so the refusal has to hold there too. The lists of unequal length check
  // that both runs pair the entries alike.
  const Fit FITS[] = {
      {"readings", floats({1, 1.30103, 1.69897, 2, 2.30103, 2.69897}), floats({0.62, 0.79, 1.02, 1.19, 1.36, 1.59})},
      {"equal times", floats({2, 2, 2}), floats({1, 2, 3})},
      {"times equal but inexact", floats({0.1, 0.1, 0.1}), floats({1, 2, 3})},
      {"a square overflows", floats({1e200, -1e200}), floats({1, 2})},
      {"more times than drawdowns", floats({1, 2, 3}), floats({1, 2})},
      {"Int times", civil::list({1, 2, 4}), floats({1, 2, 3})},
  };
  for (const Fit& c : FITS) {
    expect_same_runs([&] { return text_of(civil::linear_fit(c.x, c.y)); }, 1, c.name, set_fast);
  }
  // Builds each corner as a Tuple of two Floats, since x and y are doubles even where the table
  // writes 0.
  const auto points = [](const std::vector<std::pair<double, double>>& xy) {
    std::vector<qv::PyValue> out;
    for (const auto& [x, y] : xy) out.push_back(civil::tuple({x, y}).value());
    return civil::list(std::move(out));
  };
  // The last two polygons break the pattern at their first corner, one with Int coordinates and
  // one with a third coordinate, so the irregular corner is met before any regular one.
  const Case POLYGONS[] = {
      {"square", points({{0, 0}, {10, 0}, {10, 10}, {0, 10}})},
      {"clockwise", points({{0, 0}, {0, 10}, {10, 10}, {10, 0}})},
      {"two points", points({{0, 0}, {1, 1}})},
      {"products overflow", points({{1e300, 0}, {0, 1e300}, {-1e300, -1e300}})},
      {"an Int corner", civil::list({civil::tuple({0, 0}), civil::tuple({4.0, 0.0}), civil::tuple({4.0, 3.0})})},
      {"a corner of three",
       civil::list({civil::tuple({0.0, 0.0, 1.0}), civil::tuple({4.0, 0.0}), civil::tuple({4.0, 3.0})})},
  };
  for (const Case& c : POLYGONS) {
    expect_same_runs([&] { return text_of(civil::polygon_area(c.values)); }, 1, c.name, set_fast);
  }
}

TEST(ModelToolkitFastPaths, SumZipExtremesAndGammaincMatchTheRuntime) {
  // Chosen where order or kind matters: 1e16 + 1 - 1e16 depends on how rounding is handled, INF -
  // INF is NaN, a NaN makes comparisons false, and -0.0 equals 0.0 but prints differently.
  // Repeated extremes such as 5, 5 and -1, -1 exercise ties.
  const Pv SEQUENCES[] = {
      floats({0.1, 0.2, 0.3}),  floats({1e16, 1, -1e16}), floats({INF, 1}), floats({INF, -INF}),
      floats({NaN, 2}),         floats({-0.0, 0.0}),      civil::list({1, 2.5}), civil::tuple({0.5, 0.25}),
      floats({3, NaN, 3, 5, 5}), floats({2, -1, -1, 0.5}),
      civil::list(std::vector<qv::PyValue>{}),
  };
  for (const Pv& s : SEQUENCES) {
    const std::string expected = qv::py_repr(qv::py_sum(s.value(), std::nullopt).value());
    EXPECT_EQ(text_of(civil::sum(s)), expected) << qv::py_repr(s.value());
    // Every sequence is paired with every other and with itself, in both orders, so unequal
    // lengths and the empty List turn up on either side.
    for (const Pv& t : SEQUENCES) {
      const qv::PyValue both[2] = {s.value(), t.value()};
      EXPECT_EQ(text_of(civil::zip(s, t)), qv::py_repr(qv::py_zip(both).value()));
    }
  }
  // max() and min() count a unit per comparison: the runtime's own at every limit.
  for (const Pv& s : SEQUENCES) {
    for (const bool maximum : {true, false}) {
      const auto fast = [&] { return text_of(maximum ? civil::max_of(s) : civil::min_of(s)); };
      const auto runtime = [&] {
        // The span holds one argument, the sequence itself, which is the max(xs) form and not
        // max(a, b).
        return text_of(qv::py_min_max(std::span<const qv::PyValue>(&s.value(), 1), maximum));
      };
      const RunOutcome unlimited = measured_run(runtime, qv::WORK_UNLIMITED);
      // An ASSERT, because the loop below takes its bound from this outcome: the second member of
      // unlimited is the work of a full run, and each smaller limit cuts the run short somewhere.
      ASSERT_EQ(measured_run(fast, qv::WORK_UNLIMITED), unlimited) << qv::py_repr(s.value());
      for (uint64_t limit = 0; limit < std::get<1>(unlimited); ++limit) {
        ASSERT_EQ(measured_run(fast, limit), measured_run(runtime, limit)) << qv::py_repr(s.value()) << ", " << limit;
      }
    }
  }
  // Covers small, equal and large arguments, x = 0 and a negative a, for which the wrapper has to
  // agree with the runtime's result or its error.
  const std::pair<double, double> GAMMAS[] = {{0.5, 0.1}, {2.5, 2.5}, {40, 55.5}, {1500, 1490}, {3, 0.0}, {-1, 2}};
  for (const auto& [a, x] : GAMMAS) {
    // The bounds are 0 and x, so this asks for the lower incomplete gamma function, and the
    // regularized flag divides it by gamma(a).
    const qv::PyValue args[3] = {qv::PyValue::floating(a), qv::PyValue::integer(0), qv::PyValue::floating(x)};
    const std::pair<std::string, qv::PyValue> regularized[1] = {{"regularized", qv::PyValue::boolean(true)}};
    EXPECT_EQ(text_of(civil::gammainc_regularized(a, x)), text_of(qv::mpmath_call("gammainc", args, regularized)))
        << a << ", " << x;
  }
}

}  // namespace
