#include "civil/toolkit.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "civil/num.hpp"
#include "qv/base/number_text.hpp"
#include "qv/runtime/py_value.hpp"
#include "qv/runtime/work_limit.hpp"

namespace civil {

namespace {

using K = qv::PyValueKind;

bool is_number_kind(const Pv& v) { return v.is(K::Int) || v.is(K::BigInt) || v.is(K::Float); }

// Bool first, then the kind, then isfinite: isfinite only sees numbers.
qv::Result<bool, qv::PyError> finite_number(const Pv& v) {
  if (v.is(K::Bool) || !is_number_kind(v)) return false;
  if (v.is(K::Int)) return true;
  if (v.is(K::Float)) return std::isfinite(v.value().as_float());
  return isfinite(v).truth();
}

// The pairs of a check dict read in place, or nothing when d is not a Dict
// (then the checks go through d.items() as written).
template <class F>
std::optional<Pv> for_each_check_pair(const Pv& d, F f) {
  if (!d.is(K::Dict)) return std::nullopt;
  auto reading = qv::borrow_shared(d.value());
  if (!reading.ok()) return Pv(std::move(reading).error());
  for (const auto& [key, value] : d.value().payload<qv::DictObject>().pairs) {
    Pv outcome = f(key, value);
    if (!outcome.ok() || !outcome.is(K::None)) return outcome;
  }
  return Pv::none();
}

}  // namespace

Pv require(Pv condition, Pv message) {
  QV_TRY(holds, condition.truth());
  if (holds) return Pv::none();
  return value_error(message);
}

Pv require_finite(Pv d) {
  auto in_place = for_each_check_pair(d, [](const qv::PyValue& key, const qv::PyValue& value) -> Pv {
    QV_TRY(finite, finite_number(Pv(value)));
    if (!finite) return value_error(fstr(Pv(key), " must be a finite number"));
    return Pv::none();
  });
  if (in_place) return *in_place;
  QV_TRY(entries, iterate(d.method("items")));
  for (const Pv& entry : entries) {
    QV_TRY(pair, unpack(entry, 2));
    QV_TRY(finite, finite_number(pair[1]));
    if (!finite) {
      return value_error(fstr(pair[0], " must be a finite number"));
    }
  }
  return Pv::none();
}

Pv require_positive(Pv d) {
  PV_TRY(require_finite(d));
  auto in_place = for_each_check_pair(d, [](const qv::PyValue& key, const qv::PyValue& value) -> Pv {
    QV_TRY(not_positive, (Pv(value) <= 0).truth());
    if (not_positive) return value_error(fstr(Pv(key), " must be positive"));
    return Pv::none();
  });
  if (in_place) return *in_place;
  QV_TRY(entries, iterate(d.method("items")));
  for (const Pv& entry : entries) {
    QV_TRY(pair, unpack(entry, 2));
    QV_TRY(not_positive, (pair[1] <= 0).truth());
    if (not_positive) {
      return value_error(fstr(pair[0], " must be positive"));
    }
  }
  return Pv::none();
}

namespace {

using detail::count_units;

// dict() would have stopped at the first failed value.
const Pv* first_failed(std::initializer_list<Named> checks) {
  for (const Named& check : checks) {
    if (!check.value.ok()) return &check.value;
  }
  return nullptr;
}

// Floats and Ints, the usual inputs, are read in place.
Pv finite_in_place(std::initializer_list<Named> checks) {
  for (const Named& check : checks) {
    const qv::PyValue& v = check.value.value();
    bool finite = v.is(K::Int) || (v.is(K::Float) && std::isfinite(v.as_float()));
    if (!finite && !v.is(K::Float)) {
      QV_TRY(number, finite_number(check.value));
      finite = number;
    }
    if (!finite) return qv::PyError::value(std::string(check.name) + " must be a finite number");
  }
  return Pv::none();
}

}  // namespace

Pv require_finite(std::initializer_list<Named> checks) {
  // Finite Floats, the usual inputs, in one pass.
  bool usual = true;
  for (const Named& check : checks) {
    if (!check.value.is(K::Float) || !std::isfinite(check.value.value().as_float())) {
      usual = false;
      break;
    }
  }
  if (usual) [[likely]] return Pv::none();
  if (const Pv* failed = first_failed(checks)) return *failed;
  return finite_in_place(checks);
}

Pv require_positive(std::initializer_list<Named> checks) {
  // Finite positive Floats, the usual inputs, in one pass; their
  // comparisons with 0 count their units together.
  bool usual = true;
  for (const Named& check : checks) {
    if (!check.value.is(K::Float) || !(std::isfinite(check.value.value().as_float()) &&
                                       check.value.value().as_float() > 0.0)) {
      usual = false;
      break;
    }
  }
  if (usual && count_units(checks.size())) [[likely]] return Pv::none();
  if (const Pv* failed = first_failed(checks)) return *failed;
  PV_TRY(finite_in_place(checks));
  for (const Named& check : checks) {
    const qv::PyValue& v = check.value.value();
    bool not_positive;
    if (v.is(K::Float) || v.is(K::Int)) {
      // value <= 0 as the runtime decides it, one counted unit; an Int
      // keeps its sign as a double.
      if (auto e = qv::work_limit_check()) [[unlikely]] return std::move(*e);
      not_positive = qv::detail::machine_double(v) <= 0.0;
    } else {
      QV_TRY(t, (check.value <= 0).truth());
      not_positive = t;
    }
    if (not_positive) return qv::PyError::value(std::string(check.name) + " must be positive");
  }
  return Pv::none();
}

namespace {

// number_items of a readable List or Tuple of finite Floats that passes
// every check, with a Bool for each test and None or an Int for the length:
// the entries copied and the units of its comparisons (the length with 0,
// then each entry with 0 for each test asked) counted at once. False,
// counting nothing, for anything else, a failed check (its error comes from
// the general steps) or where the work limit would stop the steps.
bool usual_number_items(const Pv& value, const Pv& length, const Pv& positive, const Pv& nonneg,
                        std::vector<qv::PyValue>& out) {
  if (!toolkit_fast_paths || !value.ok() || !positive.is(K::Bool) || !nonneg.is(K::Bool)) return false;
  const std::vector<qv::PyValue>* items = Pv::sequence_items(value.value());
  if (items == nullptr || items->empty()) return false;
  if (!length.is(K::None) && !(length.is(K::Int) && static_cast<int64_t>(items->size()) == length.value().as_int())) {
    return false;
  }
  const bool want_positive = positive.value().as_bool();
  const bool want_nonneg = nonneg.value().as_bool();
  for (const qv::PyValue& item : *items) {
    if (!item.is(K::Float)) return false;
    const double d = item.as_float();
    if (!std::isfinite(d) || (want_positive && !(0 < d)) || (want_nonneg && !(0 <= d))) return false;
  }
  const uint64_t tests = uint64_t{want_positive} + uint64_t{want_nonneg};
  if (!count_units(1 + tests * items->size())) return false;
  out.assign(items->begin(), items->end());
  return true;
}

}  // namespace

Pv number_items(const Pv& name, const Pv& value, const Pv& length, const Pv& positive, const Pv& nonneg,
                std::vector<qv::PyValue>& out) {
  out.clear();
  if (usual_number_items(value, length, positive, nonneg, out)) [[likely]] return Pv::none();
  auto fail = [&](const char* before, const char* after) -> Pv {
    return value_error(fstr(before, name, after));
  };
  bool container = value.is(K::List) || value.is(K::Tuple);
  std::size_t size = 0;
  if (container) {
    size = value.is(K::List) ? value.value().payload<qv::ListObject>().items.size()
                             : value.value().payload<qv::TupleObject>().items.size();
    // 0 < len(value), a counted comparison of Ints.
    if (auto e = qv::work_limit_check()) [[unlikely]] return std::move(*e);
    container = size > 0;
  }
  if (!container) return fail("", " must be a list of numbers");
  // Read in place; a List under a writer goes through iterate for its error.
  const std::vector<qv::PyValue>* in_place = Pv::sequence_items(value.value());
  if (in_place == nullptr) PV_TRY(iterate(value));
  const std::vector<qv::PyValue>& items = *in_place;
  QV_TRY(want_positive, positive.truth());
  QV_TRY(want_nonneg, nonneg.truth());
  for (const qv::PyValue& item : items) {
    // Floats and Ints, the usual entries, are read in place; a comparison
    // with 0 counts its unit as the runtime's does (an Int keeps its sign
    // as a double).
    const bool machine = item.is(K::Float) || item.is(K::Int);
    const Pv x = machine ? Pv() : Pv(item);
    bool finite = item.is(K::Int) || (item.is(K::Float) && std::isfinite(item.as_float()));
    if (!machine) {
      QV_TRY(number, finite_number(x));
      finite = number;
    }
    if (!finite) return fail("", " must hold finite numbers");
    const double d = machine ? qv::detail::machine_double(item) : 0.0;
    if (want_positive) {
      bool above;
      if (machine) {
        if (auto e = qv::work_limit_check()) [[unlikely]] return std::move(*e);
        above = 0 < d;
      } else {
        QV_TRY(t, (0 < x).truth());
        above = t;
      }
      if (!above) return fail("every entry of ", " must be positive");
    }
    if (want_nonneg) {
      bool at_least;
      if (machine) {
        if (auto e = qv::work_limit_check()) [[unlikely]] return std::move(*e);
        at_least = 0 <= d;
      } else {
        QV_TRY(t, (0 <= x).truth());
        at_least = t;
      }
      if (!at_least) return fail("every entry of ", " must be zero or positive");
    }
  }
  bool any_length = length.is(K::None);
  if (!length.ok()) PV_TRY(is_(length, Pv::none()));
  if (!any_length) {
    // len(value) == length; an Int length is compared in place.
    bool matches = length.is(K::Int) && static_cast<int64_t>(size) == length.value().as_int();
    if (!length.is(K::Int)) {
      QV_TRY(equal, (len(value) == length).truth());
      matches = equal;
    }
    if (!matches) {
      return value_error(fstr(name, " must have ", length, " entries"));
    }
  }
  out.reserve(items.size());
  for (const qv::PyValue& x : items) {
    if (x.is(K::Float)) {
      out.push_back(x);
      continue;
    }
    PV_LET(f, float_(Pv(x)));
    out.push_back(std::move(f).value());
  }
  return Pv::none();
}

Pv numbers(const Pv& name, const Pv& value, const Pv& length, const Pv& positive, const Pv& nonneg) {
  std::vector<qv::PyValue> out;
  PV_TRY(number_items(name, value, length, positive, nonneg, out));
  return list(std::move(out));
}

Pv detail::clean_other(const Pv& x) {
  if (!x.ok() || x.is(K::Str) || x.is(K::Bool)) return x;
  if (x.is(K::List) || x.is(K::Tuple)) {
    const qv::PyValue& sequence = x.value();
    QV_TRY(reading, qv::borrow_shared(sequence));
    const std::vector<qv::PyValue>& items =
        sequence.is(K::List) ? sequence.payload<qv::ListObject>().items : sequence.payload<qv::TupleObject>().items;
    qv::PyValue made = new_list(items.size());
    std::vector<qv::PyValue>& out = made.payload<qv::ListObject>().items;
    for (const qv::PyValue& item : items) {
      // Floats, the usual items, without a Pv each.
      if (item.is(K::Float)) {
        double cleaned = 0.0;
        if (auto e = detail::clean_double(item.as_float(), cleaned)) [[unlikely]] return std::move(*e);
        out.push_back(qv::PyValue::floating(cleaned));
        continue;
      }
      PV_LET(c, clean_other(Pv(item)));
      out.push_back(std::move(c).value());
    }
    return made;
  }
  PV_LET(v, float_(x));
  if (v.is(K::Float)) return clean(v);
  QV_TRY(zero, (v == 0.0).truth());
  if (!zero) {
    QV_TRY(finite, isfinite(v).truth());
    if (finite) return float_(format(v, ".12g")) + 0.0;
  }
  return zero ? Pv(0.0) : v;
}

Pv chop(Pv x, Pv scale) {
  Pv a = abs(x);
  Pv s = abs(scale);
  QV_TRY(negligible, (a <= 1e-12 * s).truth());
  if (negligible) return Pv(0.0);
  return x;
}

std::vector<qv::PyValue> range_list(int64_t start, int64_t stop, int64_t step) {
  std::vector<qv::PyValue> out;
  // A step of 0 would never end: it gives nothing.
  for (int64_t v = start; (step > 0 && v < stop) || (step < 0 && v > stop);) {
    if (out.empty()) out.reserve(4);
    out.push_back(qv::PyValue::integer(v));
    if (__builtin_add_overflow(v, step, &v)) break;
  }
  return out;
}

namespace {

// The error of n checks one by one when count_units(n) failed: the first
// failure ends them, unless every check is made before any result is used.
[[gnu::noinline]] qv::PyError units_failed(uint64_t n, bool every) {
  std::optional<qv::PyError> first;
  for (uint64_t i = 0; i < n; ++i) {
    auto e = qv::work_limit_check();
    if (e && !first) first = std::move(e);
    if (first && !every) break;
  }
  return first ? *std::move(first) : qv::detail::work_limit_fail();
}

// 0.5 * (a + b) on doubles, counted as its two runtime operations.
[[gnu::always_inline]] inline qv::Result<double, qv::PyError> counted_midpoint(double a, double b) {
  if (!count_units(2)) [[unlikely]] return units_failed(2, false);
  return 0.5 * (a + b);
}

// (v < 0) == (w < 0) on doubles, counted as the two comparisons, both of
// which are made before their results are compared.
[[gnu::always_inline]] inline qv::Result<bool, qv::PyError> counted_same_side(double v, double w) {
  if (!count_units(2)) [[unlikely]] return units_failed(2, true);
  return (v < 0) == (w < 0);
}

}  // namespace

namespace {

// The largest magnitude of a List of Floats; nothing for any other item.
std::optional<double> largest_magnitude(const Pv& values) {
  const std::vector<qv::PyValue>* items = values.ok() ? Pv::sequence_items(values.value()) : nullptr;
  if (items == nullptr) return std::nullopt;
  double largest = 0.0;
  for (const qv::PyValue& v : *items) {
    if (!v.is(K::Float)) return std::nullopt;
    largest = std::fmax(largest, std::fabs(v.as_float()));
  }
  return largest;
}

}  // namespace

int magnitude_exponent(const Pv& values) {
  const std::optional<double> largest = largest_magnitude(values);
  return largest && *largest > 0.0 && std::isfinite(*largest) ? std::ilogb(*largest) : 0;
}

int far_magnitude_exponent(const Pv& values) {
  const std::optional<double> largest = largest_magnitude(values);
  if (!largest || (1e-100 <= *largest && *largest <= 1e100)) return 0;
  return magnitude_exponent(values);
}

Pv times_power_of_two(const Pv& values, int e) {
  if (!values.ok()) return values;
  const std::vector<qv::PyValue>* items = Pv::sequence_items(values.value());
  if (items == nullptr) return values;
  std::vector<qv::PyValue> out;
  out.reserve(items->size());
  for (const qv::PyValue& v : *items) {
    out.push_back(v.is(K::Float) ? qv::PyValue::floating(std::ldexp(v.as_float(), e)) : v);
  }
  return list(std::move(out));
}

Pv bisect(Pv f, Pv lo, Pv hi, Pv steps) {
  auto evaluate = [&f](const Pv& x) -> Pv {
    if (!f.is(K::Function)) return qv::PyError::type("object is not callable");
    return f(x);
  };
  PV_LET(flo, evaluate(lo));
  PV_LET(fhi, evaluate(hi));
  QV_TRY(lo_root, (flo == 0).truth());
  if (lo_root) return lo;
  QV_TRY(hi_root, (fhi == 0).truth());
  if (hi_root) return hi;
  PV_TRY(require(flo * fhi < 0, "no root in the admissible range"));
  QV_TRY(n, steps.as_int());
  // Float brackets and values take the same steps on doubles, each counted
  // as its runtime operation is (== counts nothing, + * < one each); any
  // other kind takes the runtime's own operations.
  const auto is_float = [](const Pv& v) { return v.is(K::Float); };
  // After f(mid): true for a root, else the bracket narrows.
  auto narrow = [&](const Pv& mid, const Pv& fm) -> qv::Result<bool, qv::PyError> {
    if (is_float(fm) && is_float(flo)) {
      const double v = fm.value().as_float();
      if (v == 0) return true;
      QV_TRY(same_side, counted_same_side(v, flo.value().as_float()));
      if (same_side) {
        lo = mid;
        flo = fm;
      } else {
        hi = mid;
      }
      return false;
    }
    QV_TRY(root, (fm == 0).truth());
    if (root) return true;
    QV_TRY(same_side, ((fm < 0) == (flo < 0)).truth());
    if (same_side) {
      lo = mid;
      flo = fm;
    } else {
      hi = mid;
    }
    return false;
  };
  int64_t i = 0;
  // A machine closure with Float ends: the whole loop on doubles, until the
  // closure gives something else; that step then ends on runtime values.
  const MachineCallable* machine = machine_callable(f);
  if (machine != nullptr && is_float(lo) && is_float(hi) && is_float(flo)) {
    using Stop = FloatBisection::Stop;
    FloatBisection s{
        .a = lo.value().as_float(), .b = hi.value().as_float(), .fa = flo.value().as_float(), .i = 0, .n = n};
    bool handed_over = false;
    while (!handed_over) {
      machine->bisect_fl(s);
      if (s.stop == Stop::MidpointLimit) [[unlikely]] return units_failed(2, false);
      if (s.stop == Stop::SideLimit) [[unlikely]] return units_failed(2, true);
      if (s.stop == Stop::Root) return Pv(s.m);
      if (s.stop != Stop::Lost) break;
      // The run on Floats was lost at m: the machine run decides the step.
      const double m = s.m;
      const Num r = machine->call_num(m);
      if (!r.ok() || !r.is_float()) {
        lo = Pv(s.a);
        hi = Pv(s.b);
        flo = Pv(s.fa);
        const Pv mid(m);
        PV_LET(fm, r.ok() ? Pv(r.value()) : evaluate(mid));
        QV_TRY(root, narrow(mid, fm));
        if (root) return mid;
        handed_over = true;
      } else {
        using detail::SideStep;
        const SideStep side = detail::float_side_step(m, r.as_float(), s.a, s.b, s.fa);
        if (side == SideStep::Root) return Pv(m);
        if (side == SideStep::Limit) [[unlikely]] return units_failed(2, true);
      }
      ++s.i;
    }
    if (!handed_over) {
      lo = Pv(s.a);
      hi = Pv(s.b);
      return 0.5 * (lo + hi);
    }
    i = s.i;
  }
  for (; i < n; ++i) {
    Pv mid;
    if (is_float(lo) && is_float(hi)) {
      const double a = lo.value().as_float();
      const double b = hi.value().as_float();
      QV_TRY(m, counted_midpoint(a, b));
      if (m == a || m == b) break;
      mid = Pv(m);
    } else {
      PV_LET(m, 0.5 * (lo + hi));
      QV_TRY(at_lo, (m == lo).truth());
      QV_TRY(at_hi, (m == hi).truth());
      if (at_lo || at_hi) break;
      mid = m;
    }
    PV_LET(fm, evaluate(mid));
    QV_TRY(root, narrow(mid, fm));
    if (root) return mid;
  }
  return 0.5 * (lo + hi);
}

Pv solve_linear(Pv A, Pv b) {
  PV_LET(size, len(b));
  QV_TRY(n, size.as_int());
  QV_TRY(rows, iterate(enumerate(A)));
  std::vector<qv::PyValue> augmented;
  for (const Pv& entry : rows) {
    QV_TRY(pair, unpack(entry, 2));
    PV_LET(row, pair[1].slice(std::nullopt, std::nullopt) + list({b[pair[0]]}));
    augmented.push_back(std::move(row).value());
  }
  const Pv M = list(std::move(augmented));
  for (int64_t k = 0; k < n; ++k) {
    const Pv column = k;
    const Pv pivot_key = function([M, column](const Pv& r) { return abs(M[r][column]); });
    PV_LET(p, max_by(list(range_list(k, n, 1)), pivot_key));
    PV_TRY(require(1e-300 < abs(M[p][k]), "singular loop system"));
    PV_LET(row_k, M[k]);
    PV_LET(row_p, M[p]);
    PV_TRY(M.set(k, row_p));
    PV_TRY(M.set(p, row_k));
    for (int64_t i = k + 1; i < n; ++i) {
      PV_LET(f, M[i][k] / M[k][k]);
      QV_TRY(nonzero, f.truth());
      if (!nonzero) continue;
      for (int64_t j = k; j <= n; ++j) {
        const Pv row = M[i];
        PV_TRY(row.set(j, row[j] - f * M[k][j]));
      }
    }
  }
  PV_LET(x, list({0.0}) * n);
  for (int64_t i = n - 1; i >= 0; --i) {
    std::vector<qv::PyValue> products;
    for (int64_t j = i + 1; j < n; ++j) {
      PV_LET(t, M[i][j] * x[j]);
      products.push_back(std::move(t).value());
    }
    const Pv s = sum(list(std::move(products)));
    PV_TRY(x.set(i, (M[i][n] - s) / M[i][i]));
  }
  return x;
}

namespace {

// linear_fit of two readable sequences of n >= 2 Floats on doubles: the
// same sums, with their 4 n + 6 units (the two means, each deviation's
// square, 0 < sxx, each cross product's three operations, the slope and the
// intercept's two) counted at once. Nothing, counting nothing, for other
// sequences, equal times (their error comes from the general steps), an
// overflowing square or where the work limit would stop the steps.
std::optional<Pv> float_linear_fit(const Pv& x, const Pv& y) {
  const std::vector<qv::PyValue>* xs = toolkit_fast_paths && x.ok() ? Pv::sequence_items(x.value()) : nullptr;
  const std::vector<qv::PyValue>* ys = toolkit_fast_paths && y.ok() ? Pv::sequence_items(y.value()) : nullptr;
  if (xs == nullptr || ys == nullptr || xs->size() < 2 || ys->size() != xs->size()) return std::nullopt;
  const auto floats = [](const std::vector<qv::PyValue>& items) {
    return std::all_of(items.begin(), items.end(), [](const qv::PyValue& v) { return v.is(K::Float); });
  };
  if (!floats(*xs) || !floats(*ys)) return std::nullopt;
  const std::size_t n = xs->size();
  const auto mean = [n](const std::vector<qv::PyValue>& items) {
    qv::CompensatedSum total(0.0);
    for (const qv::PyValue& v : items) total.add(v.as_float());
    return total.total() / static_cast<double>(n);
  };
  const double mx = mean(*xs), my = mean(*ys);
  qv::CompensatedSum squares(0.0);
  bool all_equal = true;
  for (const qv::PyValue& v : *xs) {
    double square;
    if (!detail::float_power(v.as_float() - mx, 2.0, square)) return std::nullopt;
    squares.add(square);
    all_equal = all_equal && v.as_float() == xs->front().as_float();
  }
  const double sxx = squares.total();
  if (!(0 < sxx) || all_equal || !count_units(4 * n + 6)) return std::nullopt;
  qv::CompensatedSum cross(0.0);
  for (std::size_t i = 0; i < n; ++i) cross.add(((*xs)[i].as_float() - mx) * ((*ys)[i].as_float() - my));
  const double slope = cross.total() / sxx;
  return tuple({slope, my - slope * mx});
}

}  // namespace

Pv linear_fit(Pv x, Pv y) {
  if (std::optional<Pv> fast = float_linear_fit(x, y)) return *fast;
  const Pv n = len(x);
  PV_LET(mx, sum(x) / n);
  PV_LET(my, sum(y) / n);
  QV_TRY(xs, iterate(x));
  std::vector<qv::PyValue> squares;
  for (const Pv& xi : xs) {
    PV_LET(t, pow(xi - mx, 2));
    squares.push_back(std::move(t).value());
  }
  PV_LET(sxx, sum(list(std::move(squares))));
  // When the mean of equal times is inexact, sxx comes out a rounding
  // residue above 0 and the slope is noise: equal times are refused as such.
  bool all_equal = true;
  for (const Pv& xi : xs) {
    QV_TRY(same, (xi == xs.front()).truth());
    all_equal = all_equal && same;
  }
  PV_TRY(require(and_(0 < sxx, [&] { return Pv::boolean(!all_equal); }), "the times must not all be equal"));
  QV_TRY(pairs, iterate(zip(x, y)));
  std::vector<qv::PyValue> cross;
  for (const Pv& pair : pairs) {
    QV_TRY(xy, unpack(pair, 2));
    PV_LET(t, (xy[0] - mx) * (xy[1] - my));
    cross.push_back(std::move(t).value());
  }
  PV_LET(sxy, sum(list(std::move(cross))));
  PV_LET(slope, sxy / sxx);
  return tuple({slope, my - slope * mx});
}

namespace {

// mean_std of a List or Tuple of two or more Floats on doubles: the same
// sums and the same n + 3 counted units (the mean's division, each
// deviation, n - 1 and the variance's division). Nothing, with the count as
// it was, for any other sequence, an overflowing square or the work limit.
std::optional<Pv> float_mean_std(const Pv& x) {
  const std::vector<qv::PyValue>* items = toolkit_fast_paths && x.ok() ? Pv::sequence_items(x.value()) : nullptr;
  if (items == nullptr || items->size() < 2) return std::nullopt;
  for (const qv::PyValue& v : *items) {
    if (!v.is(K::Float)) return std::nullopt;
  }
  const double n = static_cast<double>(items->size());
  double mean = 0.0;
  const Fl variance = machine_run_fl([&] {
    qv::CompensatedSum total(0.0);
    for (const qv::PyValue& v : *items) total.add(v.as_float());
    const Fl m = Fl(total.total()) / n;
    mean = m.as_float();
    qv::CompensatedSum squares(0.0);
    bool ok = true;
    for (const qv::PyValue& v : *items) {
      const Fl square = pow(Fl(v.as_float()) - m, 2.0);
      ok = ok && square.ok();
      squares.add(square.as_float());
    }
    detail::count_unit_unchecked();  // n - 1, of Ints
    const Fl var = Fl(squares.total(), ok) / (n - 1.0);
    // A NaN takes math.sqrt's own path.
    return var.ok() && var.as_float() >= 0.0 ? var : Fl::lost();
  });
  if (!variance.ok()) return std::nullopt;
  return tuple({Pv(mean), Pv(std::sqrt(variance.as_float()))});
}

}  // namespace

Pv mean_std(Pv x) {
  if (std::optional<Pv> fast = float_mean_std(x)) return *fast;
  const Pv n = len(x);
  PV_LET(m, sum(x) / n);
  QV_TRY(xs, iterate(x));
  std::vector<qv::PyValue> squares;
  for (const Pv& v : xs) {
    PV_LET(t, pow(v - m, 2));
    squares.push_back(std::move(t).value());
  }
  PV_LET(s, sqrt(sum(list(std::move(squares))) / (n - 1)));
  return tuple({m, s});
}

namespace {

// polygon_area of three or more (x, y) pairs of Floats on doubles: the same
// sum, with its 4 n + 2 units (3 <= len(pts), then for each corner the +
// of (i + 1) % n and the three operations of its cross term, then 0.5 *
// the sum) counted at once. Nothing, counting nothing, for any other points
// or where the work limit would stop the steps.
std::optional<Pv> float_polygon_area(const Pv& pts) {
  const std::vector<qv::PyValue>* items = toolkit_fast_paths && pts.ok() ? Pv::sequence_items(pts.value()) : nullptr;
  if (items == nullptr || items->size() < 3) return std::nullopt;
  const std::size_t n = items->size();
  std::vector<std::pair<double, double>> corners;
  corners.reserve(n);
  for (const qv::PyValue& point : *items) {
    const std::vector<qv::PyValue>* xy = Pv::sequence_items(point);
    if (xy == nullptr || xy->size() != 2 || !(*xy)[0].is(K::Float) || !(*xy)[1].is(K::Float)) return std::nullopt;
    corners.emplace_back((*xy)[0].as_float(), (*xy)[1].as_float());
  }
  if (!count_units(4 * n + 2)) return std::nullopt;
  qv::CompensatedSum total(0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& [xi, yi] = corners[i];
    const auto& [xj, yj] = corners[(i + 1) % n];
    total.add(xi * yj - xj * yi);
  }
  return Pv(0.5 * total.total());
}

}  // namespace

Pv polygon_area(Pv pts) {
  if (std::optional<Pv> fast = float_polygon_area(pts)) return *fast;
  QV_TRY(enough, (3 <= len(pts)).truth());
  if (!enough) return Pv(0.0);
  // len() counts no work and the list does not change: it is read once.
  const Pv size = len(pts);
  QV_TRY(count, size.as_int());
  std::vector<qv::PyValue> terms;
  terms.reserve(static_cast<std::size_t>(count));
  for (int64_t i = 0; i < count; ++i) {
    const Pv j = (Pv(i) + 1) % size;
    PV_LET(term, pts[i][0] * pts[j][1] - pts[j][0] * pts[i][1]);
    terms.push_back(std::move(term).value());
  }
  return 0.5 * sum(list(std::move(terms)));
}

}  // namespace civil
