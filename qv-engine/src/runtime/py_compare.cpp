/*
 * Gives runtime values Python-style equality, ordering, identity, sorting, min/max selection and
 * set building. eq_at and compare_at do the core work: each tests the pair of kinds in a fixed
 * order, where an earlier test claims mixed pairs from later ones, and recurses into containers
 * along a Path chain. Equality has no error channel, so failed borrows and conversions read as
 * unequal, while ordering reports them as errors. py_lt and py_le settle sets and NaN-prone number
 * pairs themselves before falling back on py_compare. The sorts collect a failed comparison in an
 * optional error that must be checked before the result is used.
 */
#include "qv/runtime/py_compare.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "qv/runtime/py_iter.hpp"
#include "qv/runtime/py_numeric.hpp"
#include "qv/runtime/py_services.hpp"
#include "qv/runtime/work_limit.hpp"

namespace qv {
namespace {

using K = PyValueKind;

// Bool counts as an integer, so True equals 1 and is less than 2 by way of small_int.
bool is_small_int(K k) { return k == K::Bool || k == K::Int; }
bool is_machine_number(K k) { return k == K::Bool || k == K::Int || k == K::Float; }
// The kind must already be Bool or Int, since whatever is not Bool is read with as_int.
int64_t small_int(const PyValue& v) { return v.is(K::Bool) ? int64_t{v.as_bool()} : v.as_int(); }

// Built on < alone, so a NaN operand would come out as Equal. float_order filters NaN before
// calling.
template <class T>
Ordering order_of(const T& x, const T& y) {
  return x < y ? Ordering::Less : (y < x ? Ordering::Greater : Ordering::Equal);
}

// Looks at the sign of c alone, because three-way comparisons such as string_view::compare may
// return any magnitude.
Ordering order_of_sign(int c) {
  return c < 0 ? Ordering::Less : (c > 0 ? Ordering::Greater : Ordering::Equal);
}

// Expects a List, Tuple or Set, as the default branch reads a Set payload. The reference points
// into the object, so it must not outlive it or be used across a change to the items.
const std::vector<PyValue>& sequence_items(const PyValue& v) {
  switch (v.kind()) {
    case K::List: return v.payload<ListObject>().items;
    case K::Tuple: return v.payload<TupleObject>().items;
    default: return v.payload<SetObject>().items;
  }
}

// The containers being compared on the current recursion path, one chain per
// side. A payload met again on its own side means the container holds itself;
// together with the depth cap this keeps the recursion finite.
struct Path {
  const PyObject* left;
  const PyObject* right;
  const Path* up;
  int depth;
};

// Depth starts at 1 for the outermost pair, so 1000 nested pairs can be entered and the next one
// is blocked.
constexpr int MAX_DEPTH = 1000;
const char* const RECURSION_MESSAGE = "maximum recursion depth exceeded in comparison";

// Must run before enter, or each container would find itself on its own path. The chain holds
// ancestors and not siblings, so [x, x] is fine, while a list holding itself is stopped at its
// first inner visit. Equality turns a blocked path into false and ordering turns it into an error.
bool path_blocked(const Path* up, const PyObject* left, const PyObject* right) {
  if (up != nullptr && up->depth >= MAX_DEPTH) return true;
  for (const Path* p = up; p != nullptr; p = p->up)
    if (p->left == left || p->right == right) return true;
  return false;
}

// The returned node points at its parent on an outer stack frame, so it is valid just for the
// recursion below the caller and must not be stored.
Path enter(const Path* up, const PyValue& a, const PyValue& b) {
  return Path{a.object(), b.object(), up, up == nullptr ? 1 : up->depth + 1};
}

// Declared early because contains_equal and dict_eq call back into it for nested values.
bool eq_at(const PyValue& a, const PyValue& b, const Path* up);

// A linear scan using equality alone, with no hashing or ordering. x must come from the left
// container and the items from the right one, so that the path keeps each side's chain apart.
bool contains_equal(const std::vector<PyValue>& items, const PyValue& x, const Path* path) {
  for (const PyValue& y : items)
    if (eq_at(x, y, path)) return true;
  return false;
}

// Ignores the order of pairs: {1: 'x', 2: 'y'} equals {2: 'y', 1: 'x'}. With equal sizes and
// distinct keys, finding each left pair on the right is enough. The cost grows with the product of
// the sizes. The caller holds the borrows and has entered the path.
bool dict_eq(const PyValue& a, const PyValue& b, const Path* path) {
  const auto& pa = a.payload<DictObject>().pairs;
  const auto& pb = b.payload<DictObject>().pairs;
  if (pa.size() != pb.size()) return false;
  for (const auto& [ka, va] : pa) {
    bool found = false;
    for (const auto& [kb, vb] : pb) {
      if (eq_at(ka, kb, path) && eq_at(va, vb, path)) {
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

// Equality of two containers of one kind: sizes first, then `items_match`
// under shared borrows, with the pair entered on the comparison path so a
// container that holds itself ends the walk.
template <class Match>
bool items_equal(const PyValue& a, const PyValue& b, const Path* up, Match items_match) {
  const auto& xa = sequence_items(a);
  const auto& xb = sequence_items(b);
  if (xa.size() != xb.size()) return false;
  if (path_blocked(up, a.object(), b.object())) return false;
  // Both guards stay alive until the return, so the items are borrowed during the whole match. A
  // refused borrow counts as unequal because a bool cannot carry the error.
  auto ra = borrow_shared(a);
  auto rb = borrow_shared(b);
  if (!ra.ok() || !rb.ok()) return false;
  const Path path = enter(up, a, b);
  return items_match(xa, xb, &path);
}

// The order of the tests matters. Mpf is tested before a lone Poly, Expr, Complex and the exact
// kinds, so it decides those mixed pairs, and machine numbers come last. Pairs that no test
// claims, such as a List with a Tuple, are unequal.
bool eq_at(const PyValue& a, const PyValue& b, const Path* up) {
  const K ka = a.kind();
  const K kb = b.kind();
  if (ka == K::Int && kb == K::Int) return a.as_int() == b.as_int();
  // Follows IEEE rules: NaN is unequal to itself and 0.0 equals -0.0.
  if (ka == K::Float && kb == K::Float) return a.as_float() == b.as_float();

  if (ka == K::None && kb == K::None) return true;
  if (ka == K::Str && kb == K::Str) return a.payload<StrObject>().text == b.payload<StrObject>().text;
  if (ka == kb && (ka == K::List || ka == K::Tuple)) {
    return items_equal(a, b, up, [](const auto& xa, const auto& xb, const Path* path) {
      for (std::size_t i = 0; i < xa.size(); ++i)
        if (!eq_at(xa[i], xb[i], path)) return false;
      return true;
    });
  }
  if (ka == K::Set && kb == K::Set) {
    // One direction is enough: the sizes are already equal, so if each distinct left item is found
    // on the right, nothing on the right is left over.
    return items_equal(a, b, up, [](const auto& xa, const auto& xb, const Path* path) {
      for (const PyValue& x : xa)
        if (!contains_equal(xb, x, path)) return false;
      return true;
    });
  }
  if (ka == K::Poly && kb == K::Poly) return poly_values_eq(a, b);
  // An Unordered result, as for NaN, also reads as unequal.
  if (ka == K::Mpf || kb == K::Mpf) return py_compare_mpf(a, b) == Ordering::Equal;
  // Two Polys have returned above, so here one side is a Poly and the other is another kind.
  if (ka == K::Poly || kb == K::Poly) return false;
  if (ka == K::Expr || kb == K::Expr) {
    auto ea = py_expr_opt(a);
    if (!ea) return false;
    auto eb = py_expr_opt(b);
    return eb && expr_values_eq(*ea, *eb);
  }
  if (ka == K::Dict && kb == K::Dict) {
    if (path_blocked(up, a.object(), b.object())) return false;
    auto ra = borrow_shared(a);
    auto rb = borrow_shared(b);
    if (!ra.ok() || !rb.ok()) return false;
    const Path path = enter(up, a, b);
    return dict_eq(a, b, &path);
  }
  // If one side has no complex reading, the pair is not answered here and goes on to the tests
  // below.
  if (ka == K::Complex || kb == K::Complex) {
    auto ca = py_complex_opt(a);
    auto cb = py_complex_opt(b);
    if (ca && cb) return *ca == *cb;
  }
  // Compares as exact ratios, with no rounding to double. Fraction 1/10 is therefore unequal to
  // Float 0.1, whose exact ratio differs slightly from 1/10.
  if (ka == K::BigInt || kb == K::BigInt || ka == K::Fraction || kb == K::Fraction) {
    auto r = py_compare_exact(a, b);
    return r.ok() && *r == Ordering::Equal;
  }
  if (is_machine_number(ka) && is_machine_number(kb)) {
    // Integers stay out of double, where large neighbouring values could round to the same number.
    if (is_small_int(ka) && is_small_int(kb)) return small_int(a) == small_int(b);
    auto x = py_to_float(a);
    auto y = py_to_float(b);
    return x.ok() && y.ok() && *x == *y;
  }
  return false;
}

// A number read exactly for py_compare_exact; nullopt marks a NaN.
Result<std::optional<Rational>, PyError> exact_value(const PyValue& v) {
  // An infinity has no integer ratio, so py_compare_exact must settle infinite Floats before
  // calling this.
  if (v.is(K::Float)) {
    const double x = v.as_float();
    if (std::isnan(x)) return std::optional<Rational>();
    auto r = float_as_integer_ratio(x);
    if (!r.ok()) return std::move(r).error();
    return std::optional<Rational>(std::move(r).value());
  }
  auto r = py_to_rational(v);
  if (!r) return PyError::type("unsupported operand for <");
  return std::optional<Rational>(std::move(*r));
}

Result<Ordering, PyError> float_order(const PyValue& a, const PyValue& b) {
  QV_TRY(x, py_to_float(a));
  QV_TRY(y, py_to_float(b));
  // NaN must become an error here, since order_of would call it Equal.
  if (std::isnan(x) || std::isnan(y)) return PyError::unsupported("nan");
  return order_of(x, y);
}

// Either gives a definite Less, Equal or Greater, or an error; Unordered from the helpers is
// turned into an error before it returns. Callers can therefore treat "not Greater" as "less or
// equal".
Result<Ordering, PyError> compare_at(const PyValue& a, const PyValue& b, const Path* up) {
  const K ka = a.kind();
  const K kb = b.kind();
  if (is_small_int(ka) && is_small_int(kb)) return order_of(small_int(a), small_int(b));
  if (ka == K::Mpf || kb == K::Mpf) {
    const Ordering o = py_compare_mpf(a, b);
    if (o == Ordering::Unordered) return PyError::unsupported("nan or not a number");
    return o;
  }
  // Symbolic values are ordered by their double values, so one that py_to_float cannot read gives
  // its error.
  if (ka == K::Expr || kb == K::Expr) return float_order(a, b);
  if (ka == K::BigInt || kb == K::BigInt || ka == K::Fraction || kb == K::Fraction) {
    QV_TRY(o, py_compare_exact(a, b));
    if (o == Ordering::Unordered) return PyError::unsupported("nan");
    return o;
  }
  if (is_machine_number(ka) && is_machine_number(kb)) return float_order(a, b);
  if (ka == K::Str && kb == K::Str) {
    const std::string_view x = a.payload<StrObject>().text;
    const std::string_view y = b.payload<StrObject>().text;
    // For UTF-8 text, byte order is also code point order, which is how Python orders strings.
    return order_of_sign(x.compare(y));  // char_traits<char> compares bytes as unsigned
  }
  if (ka == kb && (ka == K::List || ka == K::Tuple)) {
    if (path_blocked(up, a.object(), b.object())) return PyError::unsupported(RECURSION_MESSAGE);
    // Unlike in equality, a refused borrow is passed on to the caller.
    QV_TRY(ra, borrow_shared(a));
    QV_TRY(rb, borrow_shared(b));
    const Path path = enter(up, a, b);
    const auto& xa = sequence_items(a);
    const auto& xb = sequence_items(b);
    const std::size_t n = std::min(xa.size(), xb.size());
    // The first unequal pair decides and later items are not looked at: [1, 2, 9] against [1, 3]
    // stops at index 1, where 2 < 3 gives Less. If the common prefix is equal, the shorter
    // sequence is less, so [1, 2] comes before [1, 2, 0].
    for (std::size_t i = 0; i < n; ++i)
      if (!py_eq(xa[i], xb[i])) return compare_at(xa[i], xb[i], &path);
    return order_of(xa.size(), xb.size());
  }
  // Sets end here too; their subset ordering lives in py_lt and py_le, which test for them before
  // calling py_compare.
  return PyError::type("'<' not supported");
}

bool is_float_or_mpf(K k) { return k == K::Float || k == K::Mpf; }
bool is_le_double_kind(K k) { return k == K::Bool || k == K::Int || k == K::Float || k == K::Mpf; }

// Plain double comparison makes a NaN operand give false, where compare_at would give an error.
bool doubles_lt(const PyValue& a, const PyValue& b, bool or_equal) {
  // Both operands are of kinds py_to_float always reads.
  const double x = py_to_float(a).value();
  const double y = py_to_float(b).value();
  return or_equal ? x <= y : x < y;
}

}  // namespace

// Starts with an empty path, so a call from compare_at counts its depth anew.
bool py_eq(const PyValue& a, const PyValue& b) { return eq_at(a, b, nullptr); }

Result<Ordering, PyError> py_compare(const PyValue& a, const PyValue& b) {
  return compare_at(a, b, nullptr);
}

// Infinities are settled first because they have no ratio to compare. eq_at and compare_at call
// this when a side is a BigInt or Fraction, so from them at most one operand is an infinite Float.
// A NaN gives Unordered, and a failed conversion gives an error.
Result<Ordering, PyError> py_compare_exact(const PyValue& a, const PyValue& b) {
  if (b.is(K::Float) && std::isinf(b.as_float()))
    return b.as_float() > 0 ? Ordering::Less : Ordering::Greater;
  if (a.is(K::Float) && std::isinf(a.as_float()))
    return a.as_float() > 0 ? Ordering::Greater : Ordering::Less;
  QV_TRY(x, exact_value(a));
  QV_TRY(y, exact_value(b));
  if (!x || !y) return Ordering::Unordered;
  return order_of_sign(compare(*x, *y));
}

// Callers read Unordered differently: eq_at as unequal, py_lt as false, and compare_at as an
// error.
Ordering py_compare_mpf(const PyValue& a, const PyValue& b) {
  const std::optional<int> c = mpf_compare_values(a, b);
  return c ? order_of_sign(*c) : Ordering::Unordered;
}

// An empty left set is a subset of any set that can be borrowed. A refused borrow answers false,
// and the cost grows with the product of the sizes.
bool set_is_subset(const PyValue& a, const PyValue& b) {
  auto ra = borrow_shared(a);
  auto rb = borrow_shared(b);
  if (!ra.ok() || !rb.ok()) return false;
  const auto& xb = sequence_items(b);
  for (const PyValue& x : sequence_items(a))
    if (!contains_equal(xb, x, nullptr)) return false;
  return true;
}

PyResult py_lt(const PyValue& a, const PyValue& b) {
  // Checked on each call, so a long run of comparisons, such as the loop in py_min_max, can be
  // stopped between steps.
  if (auto e = work_limit_check()) return std::move(*e);
  const K ka = a.kind();
  const K kb = b.kind();
  if (ka == K::Int && kb == K::Int) return PyValue::boolean(a.as_int() < b.as_int());
  if (ka == K::Float && kb == K::Float) return PyValue::boolean(a.as_float() < b.as_float());
  if (ka == K::Set || kb == K::Set) {
    if (ka != kb) return PyError::type("unsupported operand for <");
    // A proper subset: {1} < {1, 2} holds, while for equal sets both tests are true and the result
    // is false.
    return PyValue::boolean(set_is_subset(a, b) && !set_is_subset(b, a));
  }
  if (ka == K::Mpf || kb == K::Mpf) return PyValue::boolean(py_compare_mpf(a, b) == Ordering::Less);
  // Must come before py_compare, which would report a NaN as an error instead of answering false.
  if ((ka == K::Float && is_machine_number(kb)) || (kb == K::Float && is_machine_number(ka)))
    return PyValue::boolean(doubles_lt(a, b, false));
  QV_TRY(o, py_compare(a, b));
  return PyValue::boolean(o == Ordering::Less);
}

PyResult py_le(const PyValue& a, const PyValue& b) {
  if (auto e = work_limit_check()) return std::move(*e);
  const K ka = a.kind();
  const K kb = b.kind();
  if (ka == K::Int && kb == K::Int) return PyValue::boolean(a.as_int() <= b.as_int());
  if (ka == K::Float && kb == K::Float) return PyValue::boolean(a.as_float() <= b.as_float());
  if (ka == K::Set || kb == K::Set) {
    if (ka != kb) return PyError::type("unsupported operand for <=");
    return PyValue::boolean(set_is_subset(a, b));
  }
  // At least one side must be a Float or Mpf. Pairs of Bool and Int go on to py_compare, which
  // compares them as integers.
  if (is_le_double_kind(ka) && is_le_double_kind(kb) && (is_float_or_mpf(ka) || is_float_or_mpf(kb)))
    return PyValue::boolean(doubles_lt(a, b, true));
  QV_TRY(o, py_compare(a, b));
  return PyValue::boolean(o != Ordering::Greater);
}

bool py_is(const PyValue& a, const PyValue& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case K::None: return true;
    case K::Bool: return a.as_bool() == b.as_bool();
    // Mirrors CPython's cache of small integers: 256 is 256 holds, while 257 is 257 does not.
    case K::Int: return a.as_int() == b.as_int() && a.as_int() >= -5 && a.as_int() <= 256;
    case K::Str:
    case K::List:
    case K::Tuple:
    case K::Dict:
    // The other object kinds are the same when both values share one payload, whatever their
    // contents.
    case K::Set: return a.object() == b.object();
    default: return false;
  }
}

namespace {

// Lets a sort run to its end after a failed comparison, since less can return just a bool. Once
// error is set, the order of the values means nothing.
struct SortState {
  std::optional<PyError>& error;
  bool less(const PyValue& x, const PyValue& y) {
    auto o = py_compare(x, y);
    if (!o.ok()) {
      error = std::move(o).error();
      return false;
    }
    return *o == Ordering::Less;
  }
};

// Merges the sorted runs [lo, mid) and [mid, hi) through `buffer`. An item of
// the right run goes first only when it is strictly less, which keeps the sort
// stable; a failing comparison counts as not less, so every merge ends.
template <class T, class Less>
void merge_runs(std::vector<T>& v, std::size_t lo, std::size_t mid, std::size_t hi, std::vector<T>& buffer,
                Less& less) {
  buffer.clear();
  for (std::size_t i = lo; i < mid; ++i) buffer.push_back(std::move(v[i]));
  std::size_t i = 0;
  std::size_t j = mid;
  std::size_t out = lo;
  // Writing forward in place cannot overwrite an unread right item, because j stays ahead of out
  // by the number of items left in the buffer. With [3, 5] and [1, 4] the writes are 1, 3, 4, and
  // then 5 from the buffer. If the buffer empties first, the rest of the right run already stands
  // in place.
  while (i < buffer.size() && j < hi) {
    if (less(v[j], buffer[i])) v[out++] = std::move(v[j++]);
    else v[out++] = std::move(buffer[i++]);
  }
  while (i < buffer.size()) v[out++] = std::move(buffer[i++]);
}

// Bottom-up: runs of width 1, 2, 4, ... merged left to right.
template <class T, class Less>
void merge_sort(std::vector<T>& values, Less& less) {
  const std::size_t n = values.size();
  std::vector<T> buffer;
  buffer.reserve(n / 2 + 1);
  for (std::size_t width = 1; width < n; width *= 2) {
    // The condition demands a non-empty right run; a lone tail waits for a wider pass. With five
    // items, the last one is first merged at width 4, as [0, 4) with [4, 5).
    for (std::size_t lo = 0; lo + width < n; lo += 2 * width) {
      const std::size_t mid = lo + width;
      const std::size_t hi = std::min(n, lo + 2 * width);
      merge_runs(values, lo, mid, hi, buffer, less);
    }
  }
}

// Sorts doubles without NaN as a stable sort would. Equal doubles are the
// same bits except 0.0 and -0.0, so an unstable sort only needs its run of
// zeros put back in their first order.
void stable_sort_doubles(std::vector<double>& values) {
  // One entry per zero, in input order, taken before the sort can mix the two signs.
  std::vector<bool> zero_signs;
  for (double v : values) {
    if (v == 0.0) zero_signs.push_back(std::signbit(v));
  }
  std::sort(values.begin(), values.end());
  if (zero_signs.empty()) return;
  // Finds the first zero of either sign, as -0.0 < 0.0 is false. The run is as long as zero_signs,
  // so the writes stay inside it: 0.0, -1.0, -0.0 becomes -1.0, 0.0, -0.0.
  auto zero = std::lower_bound(values.begin(), values.end(), 0.0);
  for (bool negative : zero_signs) *zero++ = negative ? -0.0 : 0.0;
}

}  // namespace

// Sorts in place, ascending. The caller passes an empty error and must check it afterwards.
void sort_values(std::vector<PyValue>& values, std::optional<PyError>& error) {
  // All Floats without a NaN (which fails its comparisons): py_compare's
  // Less is plain < there, so any stable sort puts them (-0.0 and 0.0 too)
  // where the merges put them.
  const bool floats = std::all_of(values.begin(), values.end(), [](const PyValue& v) {
    return v.is(K::Float) && !std::isnan(v.as_float());
  });
  // An empty vector also passes all_of and leaves through this branch.
  if (floats) {
    std::vector<double> doubles(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) doubles[i] = values[i].as_float();
    stable_sort_doubles(doubles);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = PyValue::floating(doubles[i]);
    return;
  }
  SortState state{error};
  auto less = [&state](const PyValue& x, const PyValue& y) { return state.less(x, y); };
  merge_sort(values, less);
}

namespace {

// A List of Floats without NaN, sorted as doubles straight from its items
// (as sort_values sorts them) into a new List; null for anything else.
std::optional<PyValue> sorted_float_list(const PyValue& iterable, bool reverse) {
  if (!iterable.is(K::List)) return std::nullopt;
  auto borrow = borrow_shared(iterable);
  // Not reported here: a null result sends py_sorted to py_iter, which meets the same value and
  // gives its own outcome.
  if (!borrow.ok()) return std::nullopt;
  const std::vector<PyValue>& items = iterable.payload<ListObject>().items;
  std::vector<double> doubles(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Giving up midway costs nothing but the copy, since the list itself has not been changed.
    if (!items[i].is(K::Float) || std::isnan(items[i].as_float())) return std::nullopt;
    doubles[i] = items[i].as_float();
  }
  stable_sort_doubles(doubles);
  if (reverse) std::reverse(doubles.begin(), doubles.end());
  return py_new_float_list(doubles);
}

}  // namespace

// Tries the double-only road first, then collects the items and sorts them by py_compare. The
// error is tested before the items are used.
PyResult py_sorted(const PyValue& iterable, bool reverse) {
  if (auto sorted = sorted_float_list(iterable, reverse)) return std::move(*sorted);
  QV_TRY(items, py_iter(iterable));
  std::optional<PyError> error;
  sort_values(items, error);
  if (error) return std::move(*error);
  if (reverse) std::reverse(items.begin(), items.end());
  return py_new_list(std::move(items));
}

PyResult py_min_max(std::span<const PyValue> args, bool is_max) {
  // Keeps the iterated items alive while candidates points at them.
  std::vector<PyValue> owned;
  std::span<const PyValue> candidates = args;
  if (args.size() == 1) {
    QV_TRY(items, py_iter(args[0]));
    owned = std::move(items);
    candidates = owned;
  }
  if (candidates.empty()) return PyError::value("min() arg is an empty sequence");
  std::size_t best = 0;
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    // Swapping the operands turns the same strict test into max. Since best moves just on a strict
    // win, the earliest of equal candidates is kept.
    QV_TRY(better, is_max ? py_lt(candidates[best], candidates[i])
                          : py_lt(candidates[i], candidates[best]));
    if (better.as_bool()) best = i;
  }
  return candidates[best];
}

// Picks the item whose key is largest, and the first such item on a tie. The key function runs
// once per item because the winning key is kept beside its index. The empty check comes first, so
// items[0] exists when the first key is taken.
PyResult py_min_max_key(const PyValue& iterable, const PyValue& key) {
  QV_TRY(items, py_iter(iterable));
  if (items.empty()) return PyError::value("min() arg is an empty sequence");
  if (!key.is(K::Function)) return PyError::type("object is not callable");
  const PyFunction& fn = key.payload<PyFunction>();
  std::size_t best = 0;
  QV_TRY(first_key, fn.call(std::span<const PyValue>(&items[0], 1)));
  PyValue best_key = std::move(first_key);
  for (std::size_t i = 1; i < items.size(); ++i) {
    QV_TRY(k, fn.call(std::span<const PyValue>(&items[i], 1)));
    QV_TRY(better, py_lt(best_key, k));
    if (better.as_bool()) {
      best = i;
      best_key = std::move(k);
    }
  }
  return std::move(items[best]);
}

// Keeps the first of equal items in input order: 1, True, 1.0 leaves just 1. Two NaNs both stay,
// since py_eq finds them unequal. Set equality relies on the items being distinct.
PyResult py_set(const PyValue& iterable) {
  QV_TRY(items, py_iter(iterable));
  std::vector<PyValue> kept;
  for (PyValue& x : items) {
    bool seen = false;
    for (const PyValue& y : kept) {
      if (py_eq(y, x)) {
        seen = true;
        break;
      }
    }
    if (!seen) kept.push_back(std::move(x));
  }
  return py_new_set(std::move(kept));
}

}  // namespace qv
