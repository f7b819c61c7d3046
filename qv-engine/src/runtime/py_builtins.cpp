/*
 * Carries out Python-style operations on PyValue operands: subscripting, slicing, membership, int
 * and float conversion, summing and the building of lists and dicts. Each public function picks
 * its path by the operand's kind, and failures come back as PyError values that QV_TRY hands on to
 * the caller. List and Dict contents read or changed in place are mostly reached under a borrow
 * held until its scope ends, while other paths work on the vector py_iter returns and may move
 * items out of it. Dicts are plain vectors of pairs, so lookup and assignment go through a linear
 * search that keeps insertion order.
 */
#include "qv/runtime/py_builtins.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "qv/base/number_text.hpp"
#include "qv/base/unicode.hpp"
#include "qv/runtime/py_arith.hpp"
#include "qv/runtime/py_compare.hpp"
#include "qv/runtime/py_iter.hpp"
#include "qv/runtime/py_methods.hpp"
#include "qv/runtime/py_numeric.hpp"
#include "qv/runtime/py_regex.hpp"
#include "qv/runtime/py_services.hpp"
#include "qv/runtime/py_text.hpp"
#include "runtime/py_utf8.hpp"

namespace qv {
namespace {

using K = PyValueKind;

const char* const BEYOND_64_BITS = "an integer beyond 64 bits";

// A subscript position within `length` items: negative counts from the end
// once; anything still outside is an Index error.
Result<std::size_t, PyError> resolve_index(const PyValue& key, std::size_t length) {
  QV_TRY(i, py_as_int(key));
  // With three items, -1 becomes 2 and -3 becomes 0, while -4 becomes -1 and fails the test below.
  // Nothing is clamped here, unlike the bounds in py_slice.
  if (i < 0) i += static_cast<int64_t>(length);
  if (i < 0 || static_cast<uint64_t>(i) >= length) return PyError::index();
  return static_cast<std::size_t>(i);
}

// Byte offsets of the code points of a valid UTF-8 text, with the end last.
std::vector<std::size_t> code_point_starts(std::string_view text) {
  // For "aé", bytes 61 C3 A9, this gives 0, 1, 3. The extra end entry lets starts[i + 1] -
  // starts[i] be the byte width of any code point, the last included, and makes size() - 1 the
  // number of code points.
  std::vector<std::size_t> starts;
  starts.reserve(text.size() + 1);
  for (std::size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}

// Scans from the front and returns the position of the first key that py_eq accepts. Cost grows
// with the number of pairs, and the result is valid only until the vector changes.
std::optional<std::size_t> find_key(const std::vector<std::pair<PyValue, PyValue>>& pairs,
                                    const PyValue& key) {
  for (std::size_t i = 0; i < pairs.size(); ++i)
    if (py_eq(pairs[i].first, key)) return i;
  return std::nullopt;
}

// Assignment to a dict key: an equal key keeps its place and takes the value.
void assign_key(std::vector<std::pair<PyValue, PyValue>>& pairs, const PyValue& key, PyValue value) {
  // On a match only the value is replaced: the key object already stored stays, even when the new
  // one is a different object that compares equal.
  if (auto i = find_key(pairs, key)) pairs[*i].second = std::move(value);
  else pairs.emplace_back(key, std::move(value));
}

// Returns a view into s, so the text behind it must outlive the result. Text made only of white
// space gives an empty view, because begin reaches the end and the backward loop never runs.
std::string_view trim_white_space(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    std::size_t next = begin;
    if (!is_white_space(utf8::next(s, next))) break;
    begin = next;
  }
  std::size_t end = s.size();
  while (end > begin) {
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so that a multi-byte
    // character is decoded whole and removed whole.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    std::size_t probe = start;
    if (!is_white_space(utf8::next(s, probe))) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

// Checks the whole text and collects its digits in one pass, then picks a machine integer or a
// BigInt by digit count. At most one sign is accepted, and it must touch the first digit.
PyResult int_from_text(const PyValue& v) {
  const std::string_view t = trim_white_space(v.payload<StrObject>().text);
  const bool signed_text = !t.empty() && (t[0] == '+' || t[0] == '-');
  const std::string_view rest = signed_text ? t.substr(1) : t;
  // Underscores may only stand singly between digits: "1_000" passes and gives 1000, while "_1",
  // "1_" and "1__0" fail. A lone sign fails too, since rest is then empty.
  bool valid = !rest.empty() && rest.front() != '_' && rest.back() != '_' &&
               rest.find("__") == std::string_view::npos;
  std::string digits;
  digits.reserve(rest.size() + 1);
  if (signed_text && t[0] == '-') digits += '-';
  for (char c : rest) {
    if (c >= '0' && c <= '9') digits += c;
    else if (c != '_') valid = false;
  }
  if (!valid) return PyError::value("invalid literal for int() with base 10: " + py_repr(v));
  // digits[0] exists here: a valid rest is not empty and does not start with an underscore, so at
  // least one digit was collected. Leading zeros count towards the limit, but the sign and
  // underscores do not.
  const std::size_t count = digits.size() - (digits[0] == '-' ? 1 : 0);
  // Tested before any conversion, so an overlong text is refused without the cost of building its
  // BigInt.
  if (count > INT_MAX_STR_DIGITS) {
    return PyError::value("Exceeds the limit (" + std::to_string(INT_MAX_STR_DIGITS) +
                          " digits) for integer string conversion: value has " +
                          std::to_string(count) +
                          " digits; use sys.set_int_max_str_digits() to increase the limit");
  }
  // Up to 18 digits fit a machine integer.
  if (count <= 18) {
    int64_t n = 0;
    for (char c : std::string_view(digits).substr(digits.size() - count)) n = n * 10 + (c - '0');
    return PyValue::integer(digits[0] == '-' ? -n : n);
  }
  // digits now holds at least 19 digits behind an optional minus; a plus sign and underscores have
  // already been dropped.
  auto n = BigInt::from_decimal(digits);
  return bigint_result(std::move(*n));
}

// NaN and infinity get their own errors here, before py_int_from_float, which would report both as
// unsupported.
PyResult int_from_double(double x) {
  if (std::isnan(x)) return PyError::value("cannot convert float NaN to integer");
  if (std::isinf(x)) return PyError::overflow();
  return py_int_from_float(std::trunc(x));
}

PyValue truncate_rational(const Rational& q) {
  BigInt n;
  // mpz_tdiv_q rounds towards zero, as int() needs: -7/2 gives -3, where floor division would give
  // -4.
  mpz_tdiv_q(n.get(), mpq_numref(q.get()), mpq_denref(q.get()));
  return py_from_bigint(std::move(n));
}

// The item kinds py_sum may add up as doubles. Any other kind, such as Fraction or Expr, sends the
// rest of the sum through py_add.
bool is_float_phase_kind(K k) {
  return k == K::Bool || k == K::Int || k == K::BigInt || k == K::Float || k == K::Mpf;
}

}  // namespace

PyResult py_call(const PyValue& f, std::span<const PyValue> args) {
  if (!f.is(K::Function)) return PyError::type("object is not callable");
  return f.payload<PyFunction>().call(args);
}

PyResult py_getitem(const PyValue& container, const PyValue& key) {
  switch (container.kind()) {
    case K::Dict: {
      // The borrow spans the search and the copying of the value into the result, because pairs is
      // a reference into the dict itself.
      QV_TRY(reading, borrow_shared(container));
      const auto& pairs = container.payload<DictObject>().pairs;
      if (auto i = find_key(pairs, key)) return pairs[*i].second;
      return PyError::key(py_repr(key));
    }
    case K::Match: return match_group_by_key(container, key);
    case K::Str: {
      const std::string& text = container.payload<StrObject>().text;
      // Str positions count code points, not bytes, so each subscript scans the whole text to find
      // them. In "aé", index -1 resolves to 1 and yields the two bytes of "é".
      const std::vector<std::size_t> starts = code_point_starts(text);
      QV_TRY(i, resolve_index(key, starts.size() - 1));
      return py_new_str(std::string_view(text).substr(starts[i], starts[i + 1] - starts[i]));
    }
    case K::List: {
      QV_TRY(reading, borrow_shared(container));
      const auto& items = container.payload<ListObject>().items;
      QV_TRY(i, resolve_index(key, items.size()));
      return items[i];
    }
    case K::Tuple: {
      const auto& items = container.payload<TupleObject>().items;
      QV_TRY(i, resolve_index(key, items.size()));
      return items[i];
    }
    default: return PyError::type("object is not subscriptable");
  }
}

std::optional<PyError> py_setitem(const PyValue& container, const PyValue& key, PyValue value) {
  if (container.is(K::List) || container.is(K::Dict)) {
    // The exclusive borrow comes before the size is read and is held until the return, so the
    // index is checked against the same items that are written. An empty optional means success.
    auto writing = borrow_exclusive(container);
    if (!writing.ok()) return std::move(writing).error();
    if (container.is(K::Dict)) {
      assign_key(container.payload<DictObject>().pairs, key, std::move(value));
      return std::nullopt;
    }
    auto& items = container.payload<ListObject>().items;
    auto i = resolve_index(key, items.size());
    if (!i.ok()) return std::move(i).error();
    items[*i] = std::move(value);
    return std::nullopt;
  }
  return PyError::type("object does not support item assignment");
}

PyResult py_slice(const PyValue& v, std::optional<int64_t> start, std::optional<int64_t> stop,
                  std::optional<int64_t> step) {
  // Works on the items py_iter returns, which is why they can be moved out below: a nonzero step
  // visits each position at most once.
  QV_TRY(items, py_iter(v));
  const int64_t n = static_cast<int64_t>(items.size());
  // A negative bound counts from the end once; whatever is still out of range is clamped later
  // instead of failing. With five items, a start of -2 becomes 3, and -9 becomes -4 and then 0 for
  // a forward step.
  if (start && *start < 0) *start += n;
  if (stop && *stop < 0) *stop += n;
  // A zero step must stop here, since it would fall into the backward branch below, where pos
  // would never move.
  if (step && *step == 0) return PyError::value("slice step cannot be zero");
  const int64_t by = step.value_or(1);

  std::vector<PyValue> picked;
  if (by > 0) {
    const int64_t begin = start ? std::clamp<int64_t>(*start, 0, n) : 0;
    const int64_t end = stop ? std::clamp<int64_t>(*stop, 0, n) : n;
    for (int64_t pos = begin; pos < end;) {
      picked.push_back(std::move(items[pos]));
      // A huge step can carry pos past the int64_t range. No later position could lie within the
      // items, so the loop just ends.
      if (__builtin_add_overflow(pos, by, &pos)) break;
    }
  } else {
    // Going backwards, the limits are -1 and n - 1, with -1 meaning one before the first item.
    // Five items with step -2 and no bounds visit 4, 2, 0. With no items both limits are -1 and
    // nothing is picked.
    const int64_t begin = start ? std::clamp<int64_t>(*start, -1, n - 1) : n - 1;
    const int64_t end = stop ? std::clamp<int64_t>(*stop, -1, n - 1) : -1;
    // pos stays at or above 0 inside the loop, so pos + by cannot overflow.
    for (int64_t pos = begin; pos > end; pos += by) picked.push_back(std::move(items[pos]));
  }

  if (v.is(K::Str)) {
    std::string text;
    for (const PyValue& c : picked) text += text_of_str(c);
    return py_new_str(text);
  }
  if (v.is(K::Tuple)) return py_new_tuple(std::move(picked));
  return py_new_list(std::move(picked));
}

PyResult py_len(const PyValue& v) {
  switch (v.kind()) {
    // Counts code points, so the length agrees with the positions py_getitem accepts for a Str.
    case K::Str: return PyValue::integer(static_cast<int64_t>(utf8::count(v.payload<StrObject>().text)));
    case K::List: return PyValue::integer(static_cast<int64_t>(v.payload<ListObject>().items.size()));
    case K::Tuple: return PyValue::integer(static_cast<int64_t>(v.payload<TupleObject>().items.size()));
    case K::Dict: return PyValue::integer(static_cast<int64_t>(v.payload<DictObject>().pairs.size()));
    case K::Set: return PyValue::integer(static_cast<int64_t>(v.payload<SetObject>().items.size()));
    default: return PyError::type("object has no len()");
  }
}

Result<bool, PyError> py_contains(const PyValue& container, const PyValue& item) {
  if (container.is(K::Str)) {
    if (!item.is(K::Str)) return PyError::type("a str is required");
    // A byte search is enough: in valid UTF-8 a match can only begin at a code point boundary. An
    // empty item is found in every text.
    return container.payload<StrObject>().text.find(item.payload<StrObject>().text) != std::string::npos;
  }
  // Only keys are compared, never values.
  if (container.is(K::Dict)) {
    QV_TRY(reading, borrow_shared(container));
    return find_key(container.payload<DictObject>().pairs, item).has_value();
  }
  QV_TRY(items, py_iter(container));
  for (const PyValue& y : items)
    if (py_eq(y, item)) return true;
  return false;
}

PyResult py_iadd(const PyValue& left, const PyValue& right) {
  if (left.is(K::List) && (right.is(K::List) || right.is(K::Tuple))) {
    // Copy first: `a += a` must append the items a had before.
    QV_TRY(extra, py_iter(right));
    // Taken only once the copy is complete, then held while the list grows. The same list object
    // is returned, so its other holders see the added items.
    QV_TRY(writing, borrow_exclusive(left));
    auto& items = left.payload<ListObject>().items;
    for (PyValue& x : extra) items.push_back(std::move(x));
    return left;
  }
  return py_add(left, right);
}

PyResult py_int(const PyValue& v) {
  switch (v.kind()) {
    case K::Bool: return PyValue::integer(v.as_bool() ? 1 : 0);
    case K::Int:
    case K::BigInt: return v;
    case K::Float: return int_from_double(v.as_float());
    case K::Fraction: return truncate_rational(v.payload<FractionObject>().value);
    case K::Expr: {
      // An Expr with an exact rational value is truncated exactly; only the others pass through a
      // double, which may round before the truncation.
      if (auto q = expr_exact_rational(v)) return truncate_rational(*q);
      QV_TRY(x, py_to_float(v));
      return int_from_double(x);
    }
    case K::Mpf: {
      QV_TRY(x, py_to_float(v));
      return int_from_double(x);
    }
    case K::Str: return int_from_text(v);
    default: return PyError::type("unsupported operand for int");
  }
}

PyResult py_int_from_float(double x) {
  // 9.2e18 lies just below 2^63, about 9.223e18, so the cast cannot overflow. The cast itself
  // drops any fraction towards zero.
  if (std::fabs(x) < 9.2e18) return PyValue::integer(static_cast<int64_t>(x));
  // NaN fails the comparison above and so arrives here along with the infinities; mpz_set_d
  // accepts only finite values.
  if (!std::isfinite(x)) return PyError::unsupported(BEYOND_64_BITS);
  BigInt n;
  mpz_set_d(n.get(), x);  // exact: a double this large is a whole number
  return py_from_bigint(std::move(n));
}

PyResult py_float(const PyValue& v) {
  if (v.is(K::Str)) {
    auto x = parse_float_text(v.payload<StrObject>().text);
    if (!x) return PyError::value("could not convert string to float: " + py_repr(v));
    return PyValue::floating(*x);
  }
  QV_TRY(x, py_to_float(v));
  return PyValue::floating(x);
}

// Sums in up to three phases that share the index i: exact integers first, then compensated
// doubles if all remaining items allow it, otherwise py_add item by item. For [1, 2, 0.5] the
// integer phase stops at i = 2 with total 3, and the float phase goes on from 3.0 to 3.5.
PyResult py_sum(const PyValue& iterable, std::optional<PyValue> start) {
  PyValue total = start ? std::move(*start) : PyValue::integer(0);
  // A List (read under its borrow) or Tuple is summed in place.
  std::vector<PyValue> copied;
  const std::vector<PyValue>* in_place = nullptr;
  if (iterable.is(K::Tuple)) in_place = &iterable.payload<TupleObject>().items;
  // Held until the function returns, because in_place may point straight into the list's own
  // storage.
  QV_TRY(reading, borrow_shared(iterable));
  if (iterable.is(K::List)) in_place = &iterable.payload<ListObject>().items;
  if (in_place == nullptr) {
    QV_TRY(items, py_iter(iterable));
    copied = std::move(items);
    in_place = &copied;
  }
  const std::vector<PyValue>& items = *in_place;
  std::size_t i = 0;
  while (i < items.size() && (total.is(K::Int) || total.is(K::BigInt)) &&
         (items[i].is(K::Bool) || items[i].is(K::Int) || items[i].is(K::BigInt))) {
    QV_TRY(next, py_add(total, items[i]));
    total = std::move(next);
    ++i;
  }
  // Nothing is left over, so the total keeps its integer kind. An empty iterable ends here too and
  // returns start, or 0 without one.
  if (i == items.size()) return total;

  bool all_float_path = is_float_phase_kind(total.kind());
  // Looks at all remaining items before adding any: a single Fraction near the end sends the whole
  // remainder through py_add.
  for (std::size_t j = i; all_float_path && j < items.size(); ++j)
    all_float_path = is_float_phase_kind(items[j].kind());
  if (all_float_path) {
    QV_TRY(c, py_to_float(total));
    CompensatedSum sum(c);
    for (; i < items.size(); ++i) {
      QV_TRY(x, py_to_float(items[i]));
      sum.add(x);
    }
    return PyValue::floating(sum.total());
  }

  for (; i < items.size(); ++i) {
    QV_TRY(next, py_add(total, items[i]));
    total = std::move(next);
  }
  return total;
}

PyResult py_zip(std::span<const PyValue> iterables) {
  std::vector<std::vector<PyValue>> columns;
  columns.reserve(iterables.size());
  std::size_t rows = SIZE_MAX;
  for (const PyValue& it : iterables) {
    QV_TRY(items, py_iter(it));
    rows = std::min(rows, items.size());
    columns.push_back(std::move(items));
  }
  // Without iterables rows would still be SIZE_MAX, and the reserve below would ask for that many
  // entries.
  if (columns.empty()) rows = 0;
  std::vector<PyValue> out;
  out.reserve(rows);
  for (std::size_t r = 0; r < rows; ++r) {
    std::vector<PyValue> row;
    row.reserve(columns.size());
    // Safe to move because every argument has its own vector from py_iter, even when the same list
    // is passed twice. Items beyond the shortest column are dropped.
    for (auto& column : columns) row.push_back(std::move(column[r]));
    out.push_back(py_new_tuple(std::move(row)));
  }
  return py_new_list(std::move(out));
}

PyResult py_enumerate(const PyValue& iterable) {
  QV_TRY(items, py_iter(iterable));
  std::vector<PyValue> out;
  out.reserve(items.size());
  for (std::size_t k = 0; k < items.size(); ++k) {
    std::vector<PyValue> pair;
    pair.reserve(2);
    pair.push_back(PyValue::integer(static_cast<int64_t>(k)));
    pair.push_back(std::move(items[k]));
    out.push_back(py_new_tuple(std::move(pair)));
  }
  return py_new_list(std::move(out));
}

PyResult py_reversed(const PyValue& iterable) {
  QV_TRY(items, py_iter(iterable));
  std::reverse(items.begin(), items.end());
  return py_new_list(std::move(items));
}

PyResult py_dict_from(const PyValue& source, std::vector<std::pair<PyValue, PyValue>> keywords) {
  std::vector<std::pair<PyValue, PyValue>> pairs;
  if (source.is(K::Dict)) {
    QV_TRY(reading, borrow_shared(source));
    // Re-adding each pair through assign_key builds a separate vector, so later changes to the new
    // dict's pairs leave the source's pairs alone.
    for (const auto& [k, v] : source.payload<DictObject>().pairs) assign_key(pairs, k, v);
  } else {
    QV_TRY(items, py_iter(source));
    for (const PyValue& item : items) {
      QV_TRY(kv, py_iter(item));
      // Each element must itself be iterable and yield exactly two items, the key and then the
      // value. One bad element fails the whole call, and the pairs gathered so far are discarded.
      if (kv.size() != 2) return PyError::value("dictionary update sequence element has the wrong length");
      assign_key(pairs, kv[0], std::move(kv[1]));
    }
  }
  // Keywords come last, so they override equal keys from the source while those keys keep their
  // earlier place.
  for (auto& [k, v] : keywords) assign_key(pairs, k, std::move(v));
  return py_new_dict(std::move(pairs));
}

// Removes the first pair whose key is a Str of exactly this one byte and returns its value, or an
// empty optional if there is none. It works on a bare pair vector and takes no borrow itself.
std::optional<PyValue> py_dict_pop_char(std::vector<std::pair<PyValue, PyValue>>& pairs, char key) {
  for (auto it = pairs.begin(); it != pairs.end(); ++it) {
    const PyValue& k = it->first;
    if (k.is(K::Str) && k.payload<StrObject>().text.size() == 1 && k.payload<StrObject>().text[0] == key) {
      // The value must be moved out before the erase, which shifts later pairs down over this slot
      // and invalidates both it and k.
      PyValue value = std::move(it->second);
      pairs.erase(it);
      return value;
    }
  }
  return std::nullopt;
}

}  // namespace qv
