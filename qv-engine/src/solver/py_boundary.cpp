/*
 * Converts values between the runtime's PyValue and the engine's inputs and JSON, and writes
 * doubles as JSON number text. Inputs enter through py_from_input; results leave through
 * py_to_json, which builds a new Json, or py_to_json_into, which reuses the storage of an old one.
 * Both walk containers with a JsonStack that catches an object nested in itself, and both record a
 * finite top-level Float in a per-thread ring of number texts. recent_json_number and
 * recent_json_text search that ring, so they can hit just for numbers converted lately on the same
 * thread.
 */
#include "qv/solver/py_boundary.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/small_copy.hpp"
#include "qv/base/number_text.hpp"
#include "qv/runtime/py_numeric.hpp"
#include "qv/runtime/py_services.hpp"
#include "qv/runtime/py_text.hpp"

namespace qv {

namespace {

// JSON has no NaN or infinity, so such a value becomes null and never reaches json_double_text,
// which needs a finite number.
Json json_double(double x) {
  if (!std::isfinite(x)) return Json();
  return Json::number(json_double_text(x));
}

// The last top-level numbers py_to_json wrote, the oldest overwritten first.
// Plain data, so the thread's copy needs no set-up; an entry of size 0 is
// empty.
struct RecentNumber {
  double value;  // as its text reads back: -0.0 as 0.0
  std::uint8_t size;
  char text[JSON_DOUBLE_CHARS];
};
constexpr unsigned RECENT_NUMBERS = 8;
struct RecentNumbers {
  RecentNumber items[RECENT_NUMBERS];
  unsigned next;
};
thread_local RecentNumbers recent_numbers{};

thread_local NamedJsonList spare_named_list;

// Containers being converted, outermost first. Results nest a level or
// two, and those levels are kept in place, not allocated.
class JsonStack {
 public:
  // Compares addresses, not values: equal but distinct containers are no cycle. near_ starts
  // uninitialised, so its scan must stop at size_.
  bool contains(const PyObject* object) const {
    for (std::size_t i = 0; i < size_ && i < NEAR; ++i)
      if (near_[i] == object) return true;
    for (const PyObject* p : far_)
      if (p == object) return true;
    return false;
  }
  void push(const PyObject* object) {
    if (size_ < NEAR) near_[size_] = object;
    else far_.push_back(object);
    ++size_;
  }
  void pop() {
    // The size drops first so that it indexes the entry being removed: nine entries become 8,
    // which lies in far_; eight become 7, in near_, where nothing needs erasing.
    --size_;
    if (size_ >= NEAR) far_.pop_back();
  }

 private:
  static constexpr std::size_t NEAR = 8;
  std::array<const PyObject*, NEAR> near_;
  std::size_t size_ = 0;
  std::vector<const PyObject*> far_;
};

Json to_json(const PyValue& v, JsonStack& stack);

Json items_to_json(const std::vector<PyValue>& items, JsonStack& stack) {
  Json out = Json::array();
  std::vector<Json>& list = out.items();
  list.reserve(items.size());
  for (const PyValue& item : items) list.push_back(to_json(item, stack));
  return out;
}

Json container_to_json(const PyValue& v, JsonStack& stack) {
  const PyObject* self = v.object();
  // Null ends the recursion of a container inside itself. A container met twice side by side is
  // converted both times, since it was popped in between.
  if (stack.contains(self)) return Json();
  // The borrow lasts until return, over the whole walk of the items. Both early returns come
  // before the push, so the stack stays balanced.
  Result<Borrow, PyError> borrow = borrow_shared(v);
  if (!borrow) return Json();  // under change by a writer: nothing readable
  stack.push(self);
  Json out;
  switch (v.kind()) {
    case PyValueKind::List: out = items_to_json(v.payload<ListObject>().items, stack); break;
    case PyValueKind::Set: out = items_to_json(v.payload<SetObject>().items, stack); break;
    case PyValueKind::Tuple: out = items_to_json(v.payload<TupleObject>().items, stack); break;
    default:
      out = Json::object();
      for (const auto& [key, value] : v.payload<DictObject>().pairs) out.set(py_str(key), to_json(value, stack));
      break;
  }
  stack.pop();
  return out;
}

Json to_json(const PyValue& v, JsonStack& stack) {
  switch (v.kind()) {
    case PyValueKind::None: return Json();
    case PyValueKind::Bool: return Json(v.as_bool());
    case PyValueKind::Int: return Json::number(format_i64(v.as_int()));
    case PyValueKind::BigInt: {
      Result<std::string, PyError> text = bigint_to_text(v.payload<BigIntObject>().value);
      if (!text) return Json();
      return Json::number(std::move(text).value());
    }
    case PyValueKind::Float: return json_double(v.as_float());
    case PyValueKind::Complex: {
      Json out = Json::object();
      out.set("re", json_double(v.real()));
      out.set("im", json_double(v.imag()));
      return out;
    }
    case PyValueKind::Fraction: return json_double(v.payload<FractionObject>().value.to_double());
    case PyValueKind::Str: return Json(v.payload<StrObject>().text);
    case PyValueKind::List:
    case PyValueKind::Tuple:
    case PyValueKind::Dict:
    case PyValueKind::Set: return container_to_json(v, stack);
    case PyValueKind::Function:
    case PyValueKind::Pattern:
    case PyValueKind::Match: return Json();
    case PyValueKind::Expr: {
      // An expression becomes a number when it evaluates and has no free symbols; otherwise its
      // text is kept.
      std::optional<double> x = expr_value_evalf(v);
      if (x && !expr_has_free_symbols(v)) return json_double(*x);
      return Json(expr_value_text(v));
    }
    case PyValueKind::Poly: return Json(poly_value_expr_text(v));
    case PyValueKind::Mpf: return json_double(mpf_to_f64(v));
  }
  return Json();
}

// A number written over `out`: a number there keeps its storage.
void number_into(double x, Json& out) {
  if (!std::isfinite(x)) {
    out = Json();
    return;
  }
  char text[JSON_DOUBLE_CHARS];
  out.assign_number(std::string_view(text, json_double_into(x, text)));
}

// As to_json, into `out`: an array there keeps its storage, and so do its
// items. Floats and Ints, the usual items, are written in place.
void to_json_into(const PyValue& v, JsonStack& stack, Json& out) {
  const PyValueKind kind = v.kind();
  if (kind == PyValueKind::Float) {
    number_into(v.as_float(), out);
    return;
  }
  if (kind == PyValueKind::Int) {
    char text[24];
    out.assign_number(std::string_view(text, std::to_chars(text, text + sizeof text, v.as_int()).ptr - text));
    return;
  }
  const bool sequence = kind == PyValueKind::List || kind == PyValueKind::Tuple || kind == PyValueKind::Set;
  // A sequence already on the stack goes to to_json, which finds it there too and gives null.
  // Dicts take the same route with the same stack, so a cycle through one is also caught.
  if (!sequence || stack.contains(v.object())) {
    out = to_json(v, stack);
    return;
  }
  Result<Borrow, PyError> borrow = borrow_shared(v);
  if (!borrow) {
    out = Json();
    return;
  }
  const std::vector<PyValue>& items = kind == PyValueKind::List    ? v.payload<ListObject>().items
                                      : kind == PyValueKind::Tuple ? v.payload<TupleObject>().items
                                                                   : v.payload<SetObject>().items;
  if (!out.is_array()) out = Json::array();
  stack.push(v.object());
  std::vector<Json>& list = out.items();
  // Items that remain keep their storage for the recursive call to overwrite; surplus ones are
  // dropped and missing ones start fresh.
  list.resize(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) to_json_into(items[i], stack, list[i]);
  stack.pop();
}

// A top-level number, remembered with its text, written over `out`.
void recent_number_into(double x, Json& out) {
  if (!std::isfinite(x)) {
    out = Json();
    return;
  }
  // The ninth number lands in the slot of the first. Non-finite values have returned already and
  // use up no slot.
  RecentNumber& slot = recent_numbers.items[recent_numbers.next++ % RECENT_NUMBERS];
  slot.size = static_cast<std::uint8_t>(json_double_into(x, slot.text));
  slot.value = x + 0.0;
  out.assign_number(std::string_view(slot.text, slot.size));
}

}  // namespace

// Returns the length and writes no terminating zero. `out` needs room for JSON_DOUBLE_CHARS even
// when the text is short: zeros() stores four bytes for any count up to four, so bytes past the
// returned length may be touched.
std::size_t json_double_into(double finite, char* out) {
  const double x = finite + 0.0;  // -0.0 becomes 0.0
  char* p = out;
  if (x == 0.0) {
    std::memcpy(p, "0.0", 3);
    return 3;
  }
  // A whole number below 2^53 is its own shortest digits: any other
  // decimal of as many digits is at least 1 away, beyond half its spacing.
  // (A round trip through the integer is the test for a whole number: it
  // needs no call, as std::trunc does without SSE4.1.)
  if (std::fabs(x) < 9007199254740992.0 && static_cast<double>(static_cast<std::int64_t>(x)) == x) {
    // -42.0 takes this path. The bound is tested before the cast because converting a double
    // outside the integer's range is undefined.
    p = std::to_chars(p, p + 20, static_cast<std::int64_t>(x)).ptr;
    std::memcpy(p, ".0", 2);
    return static_cast<std::size_t>(p + 2 - out);
  }
  if (x < 0) *p++ = '-';
  DigitBuffer d;
  // The first routine may decline a value; digits_into then supplies the digits.
  if (!short_digits_into(x, d)) digits_into(x, 0, d);
  const char* digits = d.digits;
  const int n = d.count;
  const int e = d.exponent;
  auto put = [&p](const char* from, int count) {
    copy_small(p, from, static_cast<std::size_t>(count));
    p += count;
  };
  auto zeros = [&p](int count) {
    // Four at most after a point ("0.0000d"); more only before ".0" of a
    // whole number beyond 2^53.
    if (count <= 4) std::memcpy(p, "0000", 4);
    else std::memset(p, '0', static_cast<std::size_t>(count));
    p += count;
  };
  // e is the decimal exponent of the first digit. From -5 to 15 the number is written out, so
  // 0.00001 stays plain while 1e-6 and 1e+16 take the exponent form.
  if (e >= -5 && e <= 15) {
    if (e < 0) {
      // 0.00123 has digits 123 and e = -3: "0.", two zeros, then 123.
      put("0.", 2);
      zeros(-e - 1);
      put(digits, n);
    } else if (e < n - 1) {
      // 12.5 has digits 125 and e = 1: two digits before the point and one after.
      put(digits, e + 1);
      *p++ = '.';
      put(digits + e + 1, n - e - 1);
    } else {
      // 9.1e15 has digits 91 and e = 15: fourteen zeros follow, then ".0".
      put(digits, n);
      zeros(e + 1 - n);
      put(".0", 2);
    }
  } else {
    *p++ = digits[0];
    if (n > 1) {
      *p++ = '.';
      put(digits + 1, n - 1);
    }
    put(e < 0 ? "e-" : "e+", 2);
    p = std::to_chars(p, p + 4, e < 0 ? -e : e).ptr;
  }
  return static_cast<std::size_t>(p - out);
}

std::string json_double_text(double finite) {
  char text[JSON_DOUBLE_CHARS];
  return std::string(text, json_double_into(finite, text));
}

PyValue py_from_input(const CoercedValue& input) {
  switch (input.kind()) {
    case CoercedValue::Kind::Float: return PyValue::floating(input.as_float());
    case CoercedValue::Kind::Int: return PyValue::integer(input.as_int());
    case CoercedValue::Kind::Text: return py_new_str(input.as_text());
    case CoercedValue::Kind::Bool: return PyValue::boolean(input.as_bool());
    case CoercedValue::Kind::Vector: return py_new_float_list(input.as_vector());
    case CoercedValue::Kind::Matrix: {
      std::vector<PyValue> rows;
      rows.reserve(input.as_matrix().size());
      for (const std::vector<double>& row : input.as_matrix()) rows.push_back(py_new_float_list(row));
      return py_new_list(std::move(rows));
    }
    case CoercedValue::Kind::Edges: {
      std::vector<PyValue> edges;
      edges.reserve(input.as_edges().size());
      for (const Edge& edge : input.as_edges()) {
        std::vector<PyValue> parts{py_new_str(edge.first), py_new_str(edge.second)};
        // An edge without a weight becomes a pair, one with a weight a triple.
        if (edge.weight) parts.push_back(PyValue::floating(*edge.weight));
        edges.push_back(py_new_tuple(std::move(parts)));
      }
      return py_new_list(std::move(edges));
    }
  }
  return PyValue::none();
}

// Floats inside a container go through json_double instead and are not remembered.
Json py_to_json(const PyValue& v) {
  if (v.kind() == PyValueKind::Float) {
    Json out;
    recent_number_into(v.as_float(), out);
    return out;
  }
  JsonStack stack;
  return to_json(v, stack);
}

void py_to_json_into(const PyValue& v, Json& out) {
  // The usual output: a number written over the one an earlier result left.
  if (v.kind() == PyValueKind::Float) {
    recent_number_into(v.as_float(), out);
    return;
  }
  JsonStack stack;
  to_json_into(v, stack, out);
}

// Matches the exact bytes: once 1.5 is written, "1.5" hits but "1.50" misses. A miss therefore
// does not mean the text is no number.
std::optional<double> recent_json_number(std::string_view text) {
  for (const RecentNumber& item : recent_numbers.items) {
    if (item.size != 0 && item.size == text.size() && std::memcmp(item.text, text.data(), text.size()) == 0) {
      return item.value;
    }
  }
  return std::nullopt;
}

std::size_t recent_json_text(double finite, char* out) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &finite, sizeof bits);
  for (const RecentNumber& item : recent_numbers.items) {
    std::uint64_t item_bits = 0;
    std::memcpy(&item_bits, &item.value, sizeof item_bits);
    // Bits are compared, so -0.0 misses a stored 0.0. The size test matters because an empty entry
    // has the bits of 0.0.
    if (item.size != 0 && item_bits == bits) {
      // A fixed-size copy: `out` needs room for JSON_DOUBLE_CHARS, and just the first item.size
      // bytes count. On a miss `out` is untouched and 0 is returned.
      std::memcpy(out, item.text, JSON_DOUBLE_CHARS);
      return item.size;
    }
  }
  return 0;
}

// Leaves the spare empty, so a second take before the give-back gets an empty list.
NamedJsonList take_spare_named_list() { return std::exchange(spare_named_list, {}); }

void give_back_named_list(NamedJsonList& list) {
  // The given entries stay in the spare uncleared, ready for the next take to overwrite; the
  // caller ends up with an empty list.
  spare_named_list.swap(list);
  list.clear();
}

// Each item counts as top-level, so with more than eight finite Floats just the last eight stay
// remembered.
std::vector<Json> py_to_json_items(std::span<const PyValue> items) {
  std::vector<Json> out;
  out.reserve(items.size());
  for (const PyValue& v : items) out.push_back(py_to_json(v));
  return out;
}

}  // namespace qv
