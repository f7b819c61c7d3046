/*
 * Implements the operations on Pv, a wrapper that holds either a runtime value or an error. Each
 * operation first looks for a failed operand and returns it unchanged, so a long formula can be
 * written without checks and still ends with its first error. Values that pass go to the runtime's
 * Python-like functions, while sequences and Floats often take a shorter path here that must give
 * the same answer and the same work count. Literal texts, one emptied Dict and one emptied List
 * are kept per thread for reuse between calls.
 */
#include "civil/pv.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "civil/num.hpp"
#include "qv/numeric/math_module.hpp"
#include "qv/numeric/mpmath_module.hpp"
#include "qv/runtime/py_arith.hpp"
#include "qv/runtime/py_builtins.hpp"
#include "qv/runtime/py_compare.hpp"
#include "qv/runtime/py_format.hpp"
#include "qv/runtime/py_iter.hpp"
#include "qv/runtime/py_methods.hpp"
#include "qv/runtime/py_numeric.hpp"
#include "qv/runtime/py_text.hpp"

namespace civil {

namespace {

// Applies op to the value inside a, or hands back a itself when it has failed, so op can assume a
// real value.
template <class Op>
Pv unary(const Pv& a, Op op) {
  if (!a.ok()) return a;
  return Pv(op(a.value()));
}

// The left operand is checked first, so when both have failed the error on the left is the one
// reported.
template <class Op>
Pv binary(const Pv& a, const Pv& b, Op op) {
  if (!a.ok()) return a;
  if (!b.ok()) return b;
  return Pv(op(a.value(), b.value()));
}

// Stops at the first failed item, so a List or Tuple is built only when each item holds a value.
qv::PyResult items_of(std::initializer_list<Pv> items, bool as_tuple) {
  std::vector<qv::PyValue> values;
  values.reserve(items.size());
  for (const Pv& item : items) {
    if (!item.ok()) return item.error();
    values.push_back(item.value());
  }
  return as_tuple ? qv::py_new_tuple(std::move(values)) : qv::py_new_list(std::move(values));
}

// f of the arguments' values as one span, or the first failed argument.
// Calls take a few arguments: they go on the stack.
template <class F>
Pv with_values(std::initializer_list<Pv> args, F f) {
  constexpr std::size_t ON_STACK = 6;
  qv::PyValue stack[ON_STACK];
  std::vector<qv::PyValue> heap;
  qv::PyValue* values = stack;
  if (args.size() > ON_STACK) {
    heap.resize(args.size());
    values = heap.data();
  }
  std::size_t n = 0;
  for (const Pv& a : args) {
    if (!a.ok()) return a;
    values[n++] = a.value();
  }
  return f(std::span<const qv::PyValue>(values, n));
}

}  // namespace

Pv::Pv(std::string_view text) : r_(qv::py_new_str(text)) {}

// Slots keyed by the literal's address. Values stay with their thread
// (reference counts are plain), so the table is per thread.
Pv::LiteralSlot& Pv::literal_slot(const char* text) {
  constexpr std::size_t SLOTS = 512;
  thread_local std::array<LiteralSlot, SLOTS> slots;
  const uint64_t hash = reinterpret_cast<uintptr_t>(text) * 0x9E3779B97F4A7C15u;
  // The shift keeps the top 9 bits of the 64-bit product, an index from 0 to 511, so it must
  // change together with SLOTS. Two addresses may land on one slot; the later one then replaces
  // the earlier.
  return slots[hash >> 55];
}

qv::PyValue Pv::literal(const char* text, std::size_t capacity) {
  LiteralSlot& slot = literal_slot(text);
  // A matching address does not prove matching text, since a char array can be rewritten, so
  // length and bytes are compared as well. capacity counts the closing zero: for "BS" it is 3
  // while the held text has size 2. Testing the length first also keeps memcmp inside the held
  // text.
  if (slot.address == text) {
    const std::string& held = slot.value.payload<qv::StrObject>().text;
    if (held.size() + 1 == capacity && std::memcmp(held.data(), text, capacity) == 0) return slot.value;
  }
  return literal_fill(slot, text, capacity);
}

qv::PyValue Pv::literal_fill(LiteralSlot& slot, const char* text, std::size_t capacity) {
  slot.address = text;
  // The text ends at the first zero or at capacity, whichever comes first, so an array without a
  // closing zero is not read past its end.
  slot.value = qv::py_new_str(std::string_view(text, strnlen(text, capacity)));
  return slot.value;
}

Pv::Pv(const std::string& text) : r_(qv::py_new_str(text)) {}

qv::PyResult Pv::big_unsigned(uint64_t n) {
  // Goes through decimal digits; to_string of an unsigned number gives nothing else, which is why
  // the parsed result is used without a check.
  return qv::py_from_bigint(*qv::BigInt::from_decimal(std::to_string(n)));
}

qv::Result<int64_t, qv::PyError> Pv::as_int() const {
  if (!ok()) return error();
  return qv::py_as_int(value());
}

qv::Result<double, qv::PyError> Pv::as_double() const {
  if (!ok()) return error();
  return qv::py_to_float(value());
}

Pv Pv::index_slow(const Pv& key) const { return binary(*this, key, qv::py_getitem); }

Pv Pv::slice(std::optional<int64_t> start, std::optional<int64_t> stop, std::optional<int64_t> step) const {
  if (!ok()) return *this;
  return qv::py_slice(value(), start, stop, step);
}

Pv Pv::set(const Pv& key, const Pv& item) const {
  if (!ok()) return *this;
  if (!key.ok()) return key;
  if (!item.ok()) return item;
  // py_setitem returns an error only when it fails. On success the container has been changed in
  // place and the returned Pv carries no item, so callers look at it just for failure.
  if (std::optional<qv::PyError> e = qv::py_setitem(value(), key.value(), item.value())) return std::move(*e);
  return Pv();
}

Pv Pv::call_method(std::string_view name, std::initializer_list<Pv> args) const {
  if (!ok()) return *this;
  return with_values(args, [&](std::span<const qv::PyValue> values) {
    return Pv(qv::py_call_method(value(), name, values));
  });
}

Pv Pv::operator()(const Pv& arg) const {
  if (!ok()) return *this;
  if (!arg.ok()) return arg;
  return qv::py_call(value(), std::span<const qv::PyValue>(&arg.value(), 1));
}

Pv Pv::call(std::initializer_list<Pv> args) const {
  if (!ok()) return *this;
  // A single argument needs no copy into an array: operator() passes a span over the value where
  // it stands.
  if (args.size() == 1) return (*this)(*args.begin());
  return with_values(args, [&](std::span<const qv::PyValue> values) { return Pv(qv::py_call(value(), values)); });
}

// A failure on either side is stored in the left operand, and later additions return it unchanged,
// so an accumulator can be checked once after its loop.
Pv& Pv::operator+=(const Pv& b) { return *this = binary(*this, b, qv::py_iadd); }

Pv detail::arith_slow(ArithOp op, const Pv& a, const Pv& b) {
  switch (op) {
    case ArithOp::Add: return binary(a, b, qv::py_add);
    case ArithOp::Sub: return binary(a, b, qv::py_sub);
    case ArithOp::Mul: return binary(a, b, qv::py_mul);
    // Div leaves the switch for the return below it, which gives the function a result on each
    // path; Ne does the same in compare_slow.
    case ArithOp::Div: break;
  }
  return binary(a, b, qv::py_truediv);
}

Pv detail::compare_slow(CompareOp op, const Pv& a, const Pv& b) {
  switch (op) {
    case CompareOp::Lt: return binary(a, b, qv::py_lt);
    case CompareOp::Le: return binary(a, b, qv::py_le);
    case CompareOp::Eq:
      return binary(a, b, [](const qv::PyValue& x, const qv::PyValue& y) {
        return qv::PyValue::boolean(qv::py_eq(x, y));
      });
    case CompareOp::Ne: break;
  }
  return binary(a, b, [](const qv::PyValue& x, const qv::PyValue& y) {
    return qv::PyValue::boolean(!qv::py_eq(x, y));
  });
}

Pv detail::neg_slow(const Pv& a) { return unary(a, qv::py_neg); }

Pv operator%(const Pv& a, const Pv& b) { return binary(a, b, qv::py_mod); }
Pv detail::pow_slow(const Pv& a, const Pv& b) { return binary(a, b, qv::py_pow); }

// Truth testing can itself fail, and that error is returned in place of a Boolean.
Pv not_(const Pv& a) {
  QV_TRY(t, a.truth());
  return Pv::boolean(!t);
}

Pv is_(const Pv& a, const Pv& b) {
  return binary(a, b, [](const qv::PyValue& x, const qv::PyValue& y) {
    return qv::PyValue::boolean(qv::py_is(x, y));
  });
}

Pv list(std::initializer_list<Pv> items) { return items_of(items, false); }
Pv list(std::vector<qv::PyValue> items) { return qv::py_new_list(std::move(items)); }
Pv tuple(std::initializer_list<Pv> items) { return items_of(items, true); }

namespace {

// An emptied Dict that only this slot holds, or None. Values stay with their
// thread (reference counts are plain), so the slot is per thread.
thread_local qv::PyValue spare_dict;

// A Dict kept for reuse keeps its storage; one grown past the size of any
// procedure's outputs is let go.
constexpr std::size_t SPARE_DICT_CAPACITY = 32;

// The same for a List among the outputs, mostly a cleaned list of numbers,
// for the next new_list(); kept only up to a size outputs commonly have.
thread_local qv::PyValue spare_list;
constexpr std::size_t SPARE_LIST_CAPACITY = 1024;

// Keeps `v` as the spare List when it is a List only `v` holds.
void keep_spare_list(qv::PyValue& v) {
  // The slot holds one List at a time, so a second candidate is left for its owner to release.
  if (!v.is(qv::PyValueKind::List) || spare_list.is(qv::PyValueKind::List)) return;
  qv::ListObject& object = v.payload<qv::ListObject>();
  // With another reference or an open borrow, clearing the items would change a List still in use
  // elsewhere. The capacity limit stops one very long result from holding its memory for the life
  // of the thread.
  if (object.refs != 1 || object.borrow != 0 || object.items.capacity() > SPARE_LIST_CAPACITY) return;
  // clear() drops the items but keeps the storage, which is the point of reuse; new_list() relies
  // on the spare being empty.
  object.items.clear();
  spare_list = std::move(v);
}

// The text of a Str key is that of a literal array (its zero last).
bool same_text(const qv::PyValue& key, const char* literal, std::size_t capacity) {
  if (!key.is(qv::PyValueKind::Str)) return false;
  const std::string& text = key.payload<qv::StrObject>().text;
  // The size test comes first, so memcmp reads no more than both texts hold.
  return text.size() + 1 == capacity && std::memcmp(text.data(), literal, capacity - 1) == 0;
}

}  // namespace

// All entries are checked before the spare is taken, so a failed entry leaves it in place for the
// next call. Pairs are written by position and keys are not compared with each other, so the
// caller must give distinct keys.
Pv dict(std::initializer_list<DictEntry> entries) {
  for (const DictEntry& entry : entries) {
    if (entry.literal() == nullptr && !entry.key().ok()) return entry.key();
    if (!entry.value().ok()) return entry.value();
  }
  qv::PyValue made = std::move(spare_dict);
  if (!made.is(qv::PyValueKind::Dict)) made = qv::py_new_dict({});
  std::vector<std::pair<qv::PyValue, qv::PyValue>>& pairs = made.payload<qv::DictObject>().pairs;
  // The spare's keys are those of the last call, mostly the same.
  pairs.resize(entries.size());
  std::size_t i = 0;
  for (const DictEntry& entry : entries) {
    auto& [key, value] = pairs[i++];
    // A literal key is looked up only if the key left at this position has other text. Procedures
    // returning the same outputs in the same order therefore reuse their key objects.
    if (entry.literal() == nullptr) key = entry.key().value();
    else if (!same_text(key, entry.literal(), entry.literal_size())) key = Pv::literal(entry.literal(), entry.literal_size());
    value = entry.value().value();
  }
  return made;
}

void recycle_dict(qv::PyValue&& d) {
  // Takes ownership at once, so a Dict that does not qualify is released when this function
  // returns.
  qv::PyValue held(std::move(d));
  if (!held.is(qv::PyValueKind::Dict) || spare_dict.is(qv::PyValueKind::Dict)) return;
  qv::DictObject& object = held.payload<qv::DictObject>();
  if (object.refs != 1 || object.borrow != 0 || object.pairs.capacity() > SPARE_DICT_CAPACITY) return;
  // Keys stay in place for dict() to match against, while values are dropped so that the spare
  // does not keep old results alive. A List value is offered to the List slot first, because
  // resetting the pair would release it.
  for (auto& pair : object.pairs) {
    keep_spare_list(pair.second);
    pair.second = qv::PyValue();
  }
  spare_dict = std::move(held);
}

qv::PyValue new_list(std::size_t capacity) {
  qv::PyValue made = std::move(spare_list);
  if (!made.is(qv::PyValueKind::List)) made = qv::py_new_list({});
  // capacity only reserves room: the List returned has no items, and the caller appends them.
  made.payload<qv::ListObject>().items.reserve(capacity);
  return made;
}

Pv len(const Pv& x) {
  // A List or Tuple, the usual argument, is measured in place.
  if (x.is(qv::PyValueKind::List) || x.is(qv::PyValueKind::Tuple)) {
    const qv::PyValue& v = x.value();
    const std::size_t n =
        v.is(qv::PyValueKind::List) ? v.payload<qv::ListObject>().items.size() : v.payload<qv::TupleObject>().items.size();
    return Pv(qv::PyValue::integer(static_cast<int64_t>(n)));
  }
  return unary(x, qv::py_len);
}
// An empty sequence is left to py_sum, because in Python its sum is the integer 0 and not the
// Float 0.0. A mix of integers and Floats goes there too.
Pv sum(const Pv& iterable) {
  // Floats, the usual items, in place: the runtime's compensated float
  // phase from 0.0, which counts no work.
  if (const std::vector<qv::PyValue>* items = iterable.ok() ? Pv::sequence_items(iterable.value()) : nullptr;
      items != nullptr && !items->empty() &&
      std::all_of(items->begin(), items->end(), [](const qv::PyValue& v) { return v.is(qv::PyValueKind::Float); })) {
    qv::CompensatedSum total(0.0);
    for (const qv::PyValue& v : *items) total.add(v.as_float());
    return Pv(total.total());
  }
  return unary(iterable, [](const qv::PyValue& v) { return qv::py_sum(v, std::nullopt); });
}
Pv detail::abs_slow(const Pv& x) { return unary(x, qv::py_abs); }
Pv detail::float_slow(const Pv& x) { return unary(x, qv::py_float); }
Pv int_(const Pv& x) { return unary(x, qv::py_int); }
Pv str(const Pv& x) {
  return unary(x, [](const qv::PyValue& v) { return qv::py_new_str(qv::py_str(v)); });
}

// The span holds two values to compare with each other. max_of and min_of pass a span of one,
// whose single value is the iterable to search.
Pv min(const Pv& a, const Pv& b) {
  return binary(a, b, [](const qv::PyValue& x, const qv::PyValue& y) {
    const qv::PyValue both[2] = {x, y};
    return qv::py_min_max(both, false);
  });
}
Pv max(const Pv& a, const Pv& b) {
  return binary(a, b, [](const qv::PyValue& x, const qv::PyValue& y) {
    const qv::PyValue both[2] = {x, y};
    return qv::py_min_max(both, true);
  });
}
Pv max_by(const Pv& iterable, const Pv& key) { return binary(iterable, key, qv::py_min_max_key); }
namespace {

// max() or min() of a readable sequence of Floats in place, its n - 1
// comparisons (a unit each) counted at once; nothing, counting nothing, for
// any other sequence or where the work limit would stop the comparisons.
std::optional<Pv> float_extreme(const Pv& iterable, bool maximum) {
  const std::vector<qv::PyValue>* items = iterable.ok() ? Pv::sequence_items(iterable.value()) : nullptr;
  // count_units comes last in the condition, so units are counted only once the sequence is known
  // to qualify; five Floats count four. An empty sequence must be refused before the subtraction,
  // which would wrap around.
  if (items == nullptr || items->empty() ||
      !std::all_of(items->begin(), items->end(), [](const qv::PyValue& v) { return v.is(qv::PyValueKind::Float); }) ||
      !detail::count_units(items->size() - 1)) {
    return std::nullopt;
  }
  // The first of equal values wins; a NaN compares false.
  std::size_t best = 0;
  for (std::size_t i = 1; i < items->size(); ++i) {
    const double x = (*items)[i].as_float(), b = (*items)[best].as_float();
    // The strict comparison keeps the earlier of two equal values. A NaN in first place stays the
    // answer, while a later one is passed over: NaN, 1.0 gives NaN and 1.0, NaN gives 1.0.
    if (maximum ? b < x : x < b) best = i;
  }
  return Pv((*items)[best]);
}

}  // namespace

Pv max_of(const Pv& iterable) {
  // An empty sequence, a failed Pv or mixed kinds give no fast answer and continue to the runtime,
  // which decides the result or the error.
  if (std::optional<Pv> fast = float_extreme(iterable, true)) return *fast;
  return unary(iterable, [](const qv::PyValue& v) { return qv::py_min_max(std::span<const qv::PyValue>(&v, 1), true); });
}
Pv min_of(const Pv& iterable) {
  if (std::optional<Pv> fast = float_extreme(iterable, false)) return *fast;
  return unary(iterable, [](const qv::PyValue& v) { return qv::py_min_max(std::span<const qv::PyValue>(&v, 1), false); });
}
Pv sorted(const Pv& iterable, bool reverse) {
  return unary(iterable, [reverse](const qv::PyValue& v) { return qv::py_sorted(v, reverse); });
}
Pv set_(const Pv& iterable) { return unary(iterable, qv::py_set); }
Pv in_(const Pv& item, const Pv& container) {
  return binary(item, container, [](const qv::PyValue& x, const qv::PyValue& c) -> qv::PyResult {
    // py_contains takes the container first, the reverse of this function's own order.
    QV_TRY(found, qv::py_contains(c, x));
    return qv::PyValue::boolean(found);
  });
}

Pv zip(const Pv& a, const Pv& b) {
  // Two readable sequences, the usual pair, are read in place.
  const std::vector<qv::PyValue>* x = a.ok() ? Pv::sequence_items(a.value()) : nullptr;
  const std::vector<qv::PyValue>* y = b.ok() ? Pv::sequence_items(b.value()) : nullptr;
  if (x != nullptr && y != nullptr) {
    // The shorter sequence sets the number of rows. A grading curve of four points zipped with its
    // own tail of three gives the three neighbouring pairs.
    const std::size_t rows = std::min(x->size(), y->size());
    std::vector<qv::PyValue> out;
    out.reserve(rows);
    for (std::size_t r = 0; r < rows; ++r) out.push_back(qv::py_new_tuple({(*x)[r], (*y)[r]}));
    return qv::py_new_list(std::move(out));
  }
  return binary(a, b, [](const qv::PyValue& x, const qv::PyValue& y) {
    const qv::PyValue both[2] = {x, y};
    return qv::py_zip(both);
  });
}
Pv enumerate(const Pv& iterable) { return unary(iterable, qv::py_enumerate); }

Pv format(const Pv& x, std::string_view spec) {
  if (!x.ok()) return x;
  QV_TRY(text, qv::py_format(x.value(), spec));
  return Pv(text);
}

// Joins the parts in order, each formatted with an empty spec as in a Python f-string without one;
// the first failure ends the work.
Pv fstr(std::initializer_list<Pv> parts) {
  std::string out;
  for (const Pv& part : parts) {
    if (!part.ok()) return part;
    QV_TRY(text, qv::py_format(part.value(), ""));
    out += text;
  }
  return Pv(out);
}

Pv copysign(const Pv& magnitude, const Pv& sign) {
  QV_TRY(m, float_(magnitude).as_double());
  QV_TRY(s, float_(sign).as_double());
  // std::copysign reads the sign bit, so a sign of -0.0 gives a negative result where a comparison
  // with zero would not.
  return Pv(std::copysign(m, s));
}

// The result is a failed Pv carrying the message as text. If building the message failed, that
// earlier error is returned instead.
Pv value_error(const Pv& message) {
  if (!message.ok()) return message;
  return qv::PyError::value(qv::py_str(message.value()));
}

namespace detail {

Pv math(std::string_view name, const Pv& x) {
  if (!x.ok()) return x;
  return qv::math_call(name, std::span<const qv::PyValue>(&x.value(), 1));
}

Pv math(qv::MathFn fn, const Pv& x) {
  if (!x.ok()) return x;
  return qv::math_call(fn, x.value());
}

}  // namespace detail

Pv atan2(const Pv& y, const Pv& x) {
  if (!y.ok()) return y;
  if (!x.ok()) return x;
  return qv::py_atan2(y.value(), x.value());
}

Pv normal_inv_cdf(const Pv& p) { return unary(p, qv::normal_inv_cdf); }

Pv gammainc_regularized(const Pv& a, const Pv& x) {
  if (!a.ok()) return a;
  if (!x.ok()) return x;
  // Floats, the usual arguments, go straight to the function mpmath.gammainc
  // reaches: no lookup by name, no keyword list.
  if (a.is(qv::PyValueKind::Float) && x.is(qv::PyValueKind::Float)) {
    QV_TRY(p, qv::mp_gammainc(a.value().as_float(), 0.0, x.value().as_float(), true));
    return Pv(p);
  }
  // The same integral as above, from 0 to x and divided by gamma(a), for arguments that are not
  // both Floats.
  const qv::PyValue args[3] = {a.value(), qv::PyValue::integer(0), x.value()};
  const std::pair<std::string, qv::PyValue> regularized[1] = {{"regularized", qv::PyValue::boolean(true)}};
  return qv::mpmath_call("gammainc", args, regularized);
}

Pv hypot(const Pv& x, const Pv& y) {
  if (!x.ok()) return x;
  if (!y.ok()) return y;
  return qv::math_hypot(x.value(), y.value());
}

qv::Result<std::vector<Pv>, qv::PyError> iterate(const Pv& iterable) {
  if (!iterable.ok()) return iterable.error();
  if (const std::vector<qv::PyValue>* items = Pv::sequence_items(iterable.value())) {
    // The items are copied, so adding to or removing from the source List during the caller's loop
    // does not disturb it.
    return std::vector<Pv>(items->begin(), items->end());
  }
  QV_TRY(values, qv::py_iter(iterable.value()));
  std::vector<Pv> out;
  out.reserve(values.size());
  for (qv::PyValue& v : values) out.emplace_back(std::move(v));
  return out;
}

qv::Result<Unpacked, qv::PyError> unpack(const Pv& sequence, std::size_t n) {
  if (!sequence.ok()) return sequence.error();
  Unpacked out(n);
  if (const std::vector<qv::PyValue>* items = Pv::sequence_items(sequence.value())) {
    // The count must match exactly, too many failing like too few. The test has to precede the
    // copy, which writes into exactly n places and checks no bounds.
    if (items->size() != n) return qv::PyError::value("unpack");
    std::copy(items->begin(), items->end(), out.begin());
    return out;
  }
  QV_TRY(items, iterate(sequence));
  if (items.size() != n) return qv::PyError::value("unpack");
  std::move(items.begin(), items.end(), out.begin());
  return out;
}

}  // namespace civil
