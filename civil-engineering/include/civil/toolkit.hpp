#pragma once

// The procedures' shared checks, output normalising and numeric solvers,
// written with Pv like the procedures themselves. A broken rule is a Value
// error with one sentence, which the finisher turns into invalid input.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "civil/pv.hpp"
#include "qv/base/number_text.hpp"

namespace civil {

// numbers, mean_std, linear_fit and polygon_area read Float sequences on
// doubles; off, they take the runtime's steps alone (the tests compare the
// two).
inline thread_local bool toolkit_fast_paths = true;

// Input checks. Each gives None or a Value error.
// A Value error carrying str(message) when condition is falsy.
Pv require(Pv condition, Pv message);
// The same with a literal message, made only when the condition fails.
template <std::size_t N>
[[gnu::always_inline]] inline Pv require(const Pv& condition, const char (&message)[N]) {
  // A comparison's Bool, the usual condition, is read in place.
  if (condition.is(qv::PyValueKind::Bool) && condition.value().as_bool()) [[likely]] return Pv::none();
  QV_TRY(holds, condition.truth());
  if (holds) return Pv::none();
  return value_error(message);
}
// Every value of the check dict (symbol -> value) a finite Int or Float:
// "{} must be a finite number".
Pv require_finite(Pv d);
// require_finite over the whole dict, then every value > 0: "{} must be positive".
Pv require_positive(Pv d);
// The same checks on a list written in place, as require_finite(dict({...}))
// without building the dict: a failed value is the result first.
// The value is referred to, not copied: a list lives for its call.
struct Named {
  std::string_view name;
  const Pv& value;
};
Pv require_finite(std::initializer_list<Named> checks);
Pv require_positive(std::initializer_list<Named> checks);
// A non-empty List or Tuple of finite numbers as a new List of Floats.
// length is None or an Int; positive and nonneg are truth values.
Pv numbers(const Pv& name, const Pv& value, const Pv& length, const Pv& positive, const Pv& nonneg);
// The same entries into out, without the List; None or the error.
Pv number_items(const Pv& name, const Pv& value, const Pv& length, const Pv& positive, const Pv& nonneg,
                std::vector<qv::PyValue>& out);

// An input at an end of the number range took a value to infinity or to
// zero where the answer cannot be: the finisher names the inputs far from
// every engineering scale.
inline Pv out_of_range() { return qv::PyError::overflow(); }
// A Float that is not above zero (NaN included), where the meaning of the
// value needs it positive; any other kind is left to the runtime's checks.
inline bool not_above_zero(const Pv& v) { return v.is(qv::PyValueKind::Float) && !(v.value().as_float() > 0.0); }

// A Float below the normal range of doubles (zero and NaN included): a
// square or a power that underflowed there kept too few digits to go on.
inline bool below_normal(const Pv& v) {
  return v.is(qv::PyValueKind::Float) && !(std::fabs(v.value().as_float()) >= std::numeric_limits<double>::min());
}

// Scaling by powers of two, which is exact within the normal range: a
// problem homogeneous in some values is solved on them brought near 1 when
// they lie so far from every scale that their products would leave the
// double range.
// The exponent of the power of two at the largest magnitude of a List of
// Floats; 0 for an empty List, one of zeros or infinities, or one with any
// other item.
int magnitude_exponent(const Pv& values);
// The same, but 0 as well where the largest magnitude lies within 1e-100
// .. 1e100.
int far_magnitude_exponent(const Pv& values);
// The Floats of a List times 2^e.
Pv times_power_of_two(const Pv& values, int e);

// Whether every item is a Float equal to the first (NaN never is); false
// for an empty list or any other kind. Tested on doubles, counting nothing.
inline bool all_equal_floats(const std::vector<qv::PyValue>& items) {
  if (items.empty()) return false;
  for (const qv::PyValue& item : items) {
    if (!item.is(qv::PyValueKind::Float) || !items.front().is(qv::PyValueKind::Float) ||
        !(item.as_float() == items.front().as_float())) {
      return false;
    }
  }
  return true;
}

// Output normalising.
// Str and Bool unchanged; Lists and Tuples item by item into Lists; any
// other number a Float rounded to 12 significant digits (zeros as +0.0,
// infinities and NaN unchanged).
namespace detail {
// format(f, ".12g") read back by float(), without the text; the error of
// the work limit, which the counted addition can meet.
[[gnu::always_inline]] inline std::optional<qv::PyError> clean_double(double f, double& out) {
  if (f == 0.0) {
    out = 0.0;
    return std::nullopt;
  }
  if (!std::isfinite(f)) {
    out = f;
    return std::nullopt;
  }
  const double rounded = qv::round_significant(f, 12);
  // rounded + 0.0, the runtime's counted Float addition.
  if (auto e = qv::work_limit_check()) [[unlikely]] return e;
  out = rounded + 0.0;
  return std::nullopt;
}
Pv clean_other(const Pv& x);
}  // namespace detail
// A Float, the usual output, is rounded in place.
[[gnu::always_inline]] inline Pv clean(const Pv& x) {
  if (x.is(qv::PyValueKind::Float)) [[likely]] {
    double cleaned = 0.0;
    if (auto e = detail::clean_double(x.value().as_float(), cleaned)) [[unlikely]] return std::move(*e);
    return Pv(qv::PyValue::floating(cleaned));
  }
  return detail::clean_other(x);
}
// The Float 0.0 when |x| <= 1e-12 |scale|, else x itself.
Pv chop(Pv x, Pv scale);
// start, start + step, ... before stop, as Int values.
std::vector<qv::PyValue> range_list(int64_t start, int64_t stop, int64_t step);

// Numeric solvers.
// A root of the Function f in [lo, hi] by at most `steps` halvings.
Pv bisect(Pv f, Pv lo, Pv hi, Pv steps);
// x with A x = b by Gaussian elimination with partial pivoting.
Pv solve_linear(Pv A, Pv b);
// The least-squares line through (x, y) as the Tuple (slope, intercept).
Pv linear_fit(Pv x, Pv y);
// The Tuple (mean, sample standard deviation).
Pv mean_std(Pv x);
// The signed shoelace area of a List of points: positive counter-clockwise.
Pv polygon_area(Pv pts);

}  // namespace civil
