/*
 * Runs a method call on a runtime value, chosen by the receiver's kind and the method's name.
 * py_call_method picks the handler; those for lists, dicts, sets, expressions and polynomials
 * return an empty optional for a name they do not know, which becomes an unsupported error. A
 * filled optional may itself hold an error, and that goes to the caller unchanged. The container
 * handlers hold the object's borrow word exclusively while they change its items, and find equal
 * items by linear search with py_eq.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "qv/runtime/py_compare.hpp"
#include "qv/runtime/py_iter.hpp"
#include "qv/runtime/py_methods.hpp"
#include "qv/runtime/py_numeric.hpp"
#include "qv/runtime/py_regex.hpp"
#include "qv/runtime/py_services.hpp"
#include "qv/runtime/py_text.hpp"

namespace qv {

namespace {

// The borrow word of a List, Dict or Set for the length of one step.
class Borrow {
 public:
  // Above 0 the word counts readers; -1 marks a writer.
  Borrow(int64_t& word, bool exclusive) : word_(word), exclusive_(exclusive) {
    if (exclusive_) word_ = -1;
    else ++word_;
  }
  // Ending a writer sets 0 and restores no earlier count, so a reader and a writer must not
  // overlap on one word: a reader ending after the writer would take it from 0 to -1, and the
  // object would look held.
  ~Borrow() {
    if (exclusive_) word_ = 0;
    else --word_;
  }
  // A copy would release the same borrow a second time.
  Borrow(const Borrow&) = delete;
  Borrow& operator=(const Borrow&) = delete;

 private:
  int64_t& word_;
  bool exclusive_;
};

PyError missing(std::string_view name) { return PyError::type(std::string(name) + "() missing an argument"); }

// Gives the position of the first equal item, or nothing.
std::optional<std::size_t> find_equal(const std::vector<PyValue>& items, const PyValue& x) {
  for (std::size_t k = 0; k < items.size(); ++k)
    if (py_eq(items[k], x)) return k;
  return std::nullopt;
}

bool contains(const std::vector<PyValue>& items, const PyValue& x) { return find_equal(items, x).has_value(); }

// Serves lists and tuples. Any name other than "index" is counted, so callers must pass only
// "index" or "count".
PyResult sequence_index(const std::vector<PyValue>& items, std::string_view name, std::span<const PyValue> args) {
  if (args.empty()) return missing(name);
  if (name == "index") {
    if (auto k = find_equal(items, args[0])) return PyValue::integer(static_cast<int64_t>(*k));
    return PyError::value(py_repr(args[0]) + " is not in list");
  }
  int64_t n = 0;
  for (const PyValue& y : items)
    if (py_eq(y, args[0])) ++n;
  return PyValue::integer(n);
}

// An empty optional means the name is not a list method; a missing argument or a bad index is a
// filled result that holds an error.
std::optional<PyResult> list_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
  ListObject& list = receiver.payload<ListObject>();
  std::vector<PyValue>& items = list.items;
  if (name == "index" || name == "count") {
    // The search runs on a copy, so the borrow lasts only for the copying and not for the
    // comparisons.
    std::vector<PyValue> copy;
    {
      Borrow shared(list.borrow, false);
      copy = items;
    }
    return sequence_index(copy, name, args);
  }
  if (name == "append") {
    if (args.empty()) return missing(name);
    Borrow exclusive(list.borrow, true);
    items.push_back(args[0]);
    return PyValue::none();
  }
  if (name == "extend" || name == "update") {
    if (args.empty()) return missing(name);
    // The argument is read before the exclusive borrow starts, because it may be this same list,
    // which py_iter must still be able to borrow. Extending [1, 2] with itself thus gives [1, 2,
    // 1, 2].
    QV_TRY(added, py_iter(args[0]));
    Borrow exclusive(list.borrow, true);
    // With "update" each item is tested against the list as it grows, so repeats within the
    // argument are dropped too: [1] updated with [2, 2] becomes [1, 2].
    for (PyValue& x : added)
      if (name == "extend" || !contains(items, x)) items.push_back(std::move(x));
    return PyValue::none();
  }
  if (name == "insert") {
    if (args.size() < 2) return missing(name);
    QV_TRY(i, py_as_int(args[0]));
    Borrow exclusive(list.borrow, true);
    const int64_t n = static_cast<int64_t>(items.size());
    // An index out of range is clamped and gives no error. With n = 3, -1 becomes 2, -5 becomes 0
    // and 9 becomes 3, which appends.
    int64_t p = i >= 0 ? i : std::max<int64_t>(i + n, 0);
    p = std::min(p, n);
    items.insert(items.begin() + p, args[1]);
    return PyValue::none();
  }
  if (name == "remove" || name == "discard") {
    if (args.empty()) return missing(name);
    Borrow exclusive(list.borrow, true);
    if (auto k = find_equal(items, args[0])) {
      items.erase(items.begin() + static_cast<std::ptrdiff_t>(*k));
      return PyValue::none();
    }
    // Only "remove" reports an absent item; "discard" leaves the list as it was.
    if (name == "remove") return PyError::value("list.remove(x): x not in list");
    return PyValue::none();
  }
  if (name == "add") {
    if (args.empty()) return missing(name);
    Borrow exclusive(list.borrow, true);
    // "add" treats the list as a set: an item equal to one already there is not added.
    if (!contains(items, args[0])) items.push_back(args[0]);
    return PyValue::none();
  }
  if (name == "pop") {
    // Emptiness is tested before the argument is read, so an empty list gives an index error
    // whatever the argument is.
    if (items.empty()) return PyError::index();
    const int64_t n = static_cast<int64_t>(items.size());
    int64_t i = n - 1;
    if (!args.empty()) {
      QV_TRY(given, py_as_int(args[0]));
      // A negative index counts from the end and, unlike in "insert", is not clamped: with n = 3,
      // -1 becomes 2, while -4 becomes -1 and is an index error.
      i = given < 0 ? given + n : given;
      if (i < 0 || i >= n) return PyError::index();
    }
    Borrow exclusive(list.borrow, true);
    PyValue item = std::move(items[static_cast<std::size_t>(i)]);
    items.erase(items.begin() + i);
    return item;
  }
  if (name == "popleft") {
    if (items.empty()) return PyError::index();
    Borrow exclusive(list.borrow, true);
    PyValue item = std::move(items.front());
    // The remaining items all shift down by one, so the cost grows with the length of the list.
    items.erase(items.begin());
    return item;
  }
  if (name == "clear") {
    // Declared before the borrow and so destroyed after it: the old items are released once the
    // list is already empty and its word is back to 0.
    std::vector<PyValue> released;
    Borrow exclusive(list.borrow, true);
    released.swap(items);
    return PyValue::none();
  }
  if (name == "copy") {
    Borrow shared(list.borrow, false);
    return py_new_list(items);
  }
  if (name == "reverse") {
    Borrow exclusive(list.borrow, true);
    std::reverse(items.begin(), items.end());
    return PyValue::none();
  }
  return std::nullopt;
}

// Follows the same convention as list_method. Pairs stay in a plain vector in insertion order, so
// each key look-up is a linear scan.
std::optional<PyResult> dict_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
  DictObject& dict = receiver.payload<DictObject>();
  auto& pairs = dict.pairs;
  // The position found holds only until pairs next changes.
  auto find_key = [&](const PyValue& key) -> std::optional<std::size_t> {
    for (std::size_t k = 0; k < pairs.size(); ++k)
      if (py_eq(pairs[k].first, key)) return k;
    return std::nullopt;
  };
  if (name == "get") {
    if (args.empty()) return missing(name);
    Borrow shared(dict.borrow, false);
    if (auto k = find_key(args[0])) return pairs[*k].second;
    // An absent key is not an error here: the second argument is the default, and None stands in
    // when there is none.
    return args.size() >= 2 ? args[1] : PyValue::none();
  }
  if (name == "pop") {
    if (args.empty()) return missing(name);
    std::optional<std::size_t> k;
    {
      Borrow shared(dict.borrow, false);
      k = find_key(args[0]);
    }
    if (!k) {
      // A given default is returned as it is, so the key error arises only for a call with the key
      // alone.
      if (args.size() >= 2) return args[1];
      return PyError::key(py_repr(args[0]));
    }
    Borrow exclusive(dict.borrow, true);
    PyValue value = std::move(pairs[*k].second);
    pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(*k));
    return value;
  }
  if (name == "keys" || name == "values" || name == "items") {
    Borrow shared(dict.borrow, false);
    // The result is a separate list and not a live view: keys added to the dict later do not
    // appear in it.
    std::vector<PyValue> out;
    out.reserve(pairs.size());
    for (const auto& [key, value] : pairs) {
      if (name == "keys") out.push_back(key);
      else if (name == "values") out.push_back(value);
      else out.push_back(py_new_tuple({key, value}));
    }
    return py_new_list(std::move(out));
  }
  if (name == "copy") {
    Borrow shared(dict.borrow, false);
    return py_new_dict(pairs);
  }
  if (name == "clear") {
    // Outlives the borrow, as in the list's "clear", so the old pairs are released after the word
    // is reset.
    std::vector<std::pair<PyValue, PyValue>> released;
    Borrow exclusive(dict.borrow, true);
    released.swap(pairs);
    return PyValue::none();
  }
  if (name == "update") {
    if (args.empty()) return missing(name);
    if (!args[0].is(PyValueKind::Dict)) return PyError::unsupported("dict.update with a non-dict");
    // A copy first: the argument may be the receiver itself.
    std::vector<std::pair<PyValue, PyValue>> incoming = args[0].payload<DictObject>().pairs;
    Borrow exclusive(dict.borrow, true);
    for (auto& [key, value] : incoming) {
      // A key already present keeps its place and its key object, and only the value is replaced;
      // new keys go to the end. {a: 1, b: 2} updated with {b: 3, c: 4} becomes {a: 1, b: 3, c: 4}.
      if (auto k = find_key(key)) pairs[*k].second = std::move(value);
      else pairs.emplace_back(std::move(key), std::move(value));
    }
    return PyValue::none();
  }
  return std::nullopt;
}

// Keeps the first of equal values in their order: [2, 1, 2] becomes [2, 1].
std::vector<PyValue> distinct(std::vector<PyValue> values) {
  std::vector<PyValue> out;
  for (PyValue& v : values)
    if (!contains(out, v)) out.push_back(std::move(v));
  return out;
}

// Works out results on a copy of the items and touches set.items only to store a change, so the
// comparisons run with no borrow held on the receiver.
std::optional<PyResult> set_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
  SetObject& set = receiver.payload<SetObject>();
  std::vector<PyValue> items;
  {
    Borrow shared(set.borrow, false);
    items = set.items;
  }
  // After the swap the parameter holds the old items. It is destroyed after the local borrow, so
  // they are released once the word is reset.
  auto replace_items = [&](std::vector<PyValue> result) {
    Borrow exclusive(set.borrow, true);
    set.items.swap(result);
  };
  if (name == "add" || name == "remove" || name == "discard") {
    if (args.empty()) return missing(name);
    // The position comes from the copy but is used on set.items below, so the two must still have
    // the same order at that point.
    std::optional<std::size_t> k = find_equal(items, args[0]);
    if (name == "add") {
      if (!k) {
        Borrow exclusive(set.borrow, true);
        set.items.push_back(args[0]);
      }
      return PyValue::none();
    }
    if (!k) {
      if (name == "remove") return PyError::key(py_repr(args[0]));
      return PyValue::none();
    }
    Borrow exclusive(set.borrow, true);
    set.items.erase(set.items.begin() + static_cast<std::ptrdiff_t>(*k));
    return PyValue::none();
  }
  static constexpr std::string_view KNOWN[] = {
      "pop", "clear", "copy", "union", "update", "intersection", "intersection_update", "difference",
      "difference_update", "symmetric_difference", "issubset", "isdisjoint", "issuperset"};
  // Unknown names leave before the arguments are iterated; otherwise a call of an unknown method
  // with a number would report the argument and not the method.
  if (std::find(std::begin(KNOWN), std::end(KNOWN), name) == std::end(KNOWN)) return std::nullopt;
  // Every argument is read in full before anything changes, so one that cannot be iterated leaves
  // the set untouched.
  std::vector<std::vector<PyValue>> others;
  for (const PyValue& a : args) {
    QV_TRY(seq, py_iter(a));
    others.push_back(std::move(seq));
  }
  if (name == "pop") {
    if (items.empty()) return PyError::key("'pop from an empty set'");
    Borrow exclusive(set.borrow, true);
    PyValue first = std::move(set.items.front());
    set.items.erase(set.items.begin());
    return first;
  }
  if (name == "clear") {
    replace_items({});
    return PyValue::none();
  }
  if (name == "copy") return py_new_set(std::move(items));
  auto equals_some = [](const std::vector<PyValue>& seq, const PyValue& x) { return contains(seq, x); };
  if (name == "union" || name == "update") {
    // Starts from the receiver's items, so these come first and a call with no arguments gives
    // them unchanged.
    std::vector<PyValue> result = items;
    for (const auto& other : others)
      for (const PyValue& x : other)
        if (!contains(result, x)) result.push_back(x);
    if (name == "union") return py_new_set(std::move(result));
    replace_items(std::move(result));
    return PyValue::none();
  }
  if (name == "intersection" || name == "intersection_update" || name == "difference" ||
      name == "difference_update") {
    // An intersection drops x as soon as one argument lacks it, a difference as soon as one has
    // it. For {1, 2, 3}, intersection with [2, 3] and [3] keeps 3, and difference with [2] and [3]
    // keeps 1. With no arguments both keep everything.
    const bool keep_common = name.starts_with("intersection");
    std::vector<PyValue> result;
    for (const PyValue& x : items) {
      bool keep = true;
      for (const auto& other : others) {
        bool found = equals_some(other, x);
        if (keep_common ? !found : found) {
          keep = false;
          break;
        }
      }
      if (keep) result.push_back(x);
    }
    if (!name.ends_with("_update")) return py_new_set(std::move(result));
    replace_items(std::move(result));
    return PyValue::none();
  }
  if (name == "symmetric_difference") {
    if (others.empty()) return missing(name);
    // Repeats are removed first, since the second loop tests only against the receiver: {1, 2}
    // with [2, 3, 3] gives 1 and 3, with 3 pushed once.
    std::vector<PyValue> o = distinct(others[0]);
    std::vector<PyValue> result;
    for (const PyValue& x : items)
      if (!equals_some(o, x)) result.push_back(x);
    for (const PyValue& x : o)
      if (!equals_some(items, x)) result.push_back(x);
    return py_new_set(std::move(result));
  }
  if (name == "issubset" || name == "isdisjoint" || name == "issuperset") {
    if (others.empty()) return missing(name);
    const std::vector<PyValue>& other = others[0];
    // Starting from true makes the empty cases hold: an empty set is a subset of and disjoint from
    // anything, and any set is a superset of an empty argument. Once false, the answer stays so
    // and && skips further comparisons.
    bool answer = true;
    if (name == "issubset") {
      for (const PyValue& x : items) answer = answer && equals_some(other, x);
    } else if (name == "isdisjoint") {
      for (const PyValue& x : items) answer = answer && !equals_some(other, x);
    } else {
      for (const PyValue& x : other) answer = answer && equals_some(items, x);
    }
    return PyValue::boolean(answer);
  }
  return std::nullopt;
}

std::optional<PyResult> expr_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
  if (name == "has") {
    // Arguments of other kinds are passed over; one Expr that is found is enough.
    for (const PyValue& a : args)
      if (a.is(PyValueKind::Expr) && sym_has(receiver, a)) return PyValue::boolean(true);
    return PyValue::boolean(false);
  }
  if (name == "subs") {
    if (args.empty()) return PyError::type(".subs() missing an argument");
    // Two arguments are one old and new pair; a single argument must be a dict of replacements.
    if (args.size() >= 2) return sym_subs_pair(receiver, args[0], args[1]);
    if (args[0].is(PyValueKind::Dict)) return sym_subs_dict(receiver, args[0]);
    return PyError::type("subs() arguments");
  }
  if (name == "diff") {
    // The receiver becomes the first argument of the free function: e.diff(x, 2) calls "diff" with
    // e, x, 2.
    std::vector<PyValue> call_args{receiver};
    call_args.insert(call_args.end(), args.begin(), args.end());
    return sym_call("diff", call_args);
  }
  if (name == "evalf") return sym_call("N", std::span<const PyValue>(&receiver, 1));
  if (name == "expand") return sym_expand_value(receiver);
  if (name == "as_expr") return receiver;
  return std::nullopt;
}

// Evaluates exactly when the point has an exact rational value, and in floating point otherwise.
// The coefficients must be rational; poly_method handles the other polynomials before it gets
// here.
PyResult poly_eval(const PyValue& poly, std::span<const PyValue> args) {
  if (args.empty()) return eval_needs_point_error();
  const PyValue& p = args[0];
  const std::vector<Rational> coefficients = poly_rational_coefficients(poly);
  // A float point skips the exact path, so its result is a float as well.
  if (!p.is(PyValueKind::Float)) {
    if (std::optional<PyValue> e = py_expr_opt(p)) {
      if (std::optional<Rational> point = expr_exact_rational(*e))
        return expr_from_rational(sym_fold(coefficients, *point));
    }
  }
  QV_TRY(x, py_to_float(p));
  double acc = 0.0;
  // Horner's rule from the highest power down, with coefficients stored lowest first: [1, 2, 3] at
  // x = 2 gives 3, 8, 17. With no coefficients the result stays 0.0.
  for (auto c = coefficients.rbegin(); c != coefficients.rend(); ++c) acc = acc * x + c->to_double();
  return PyValue::floating(acc);
}

std::optional<PyResult> poly_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
  // With expression coefficients only these two names are served; the rest return empty, and
  // unknown_method then words the error for this case.
  if (poly_has_expr_coefficients(receiver)) {
    if (name == "degree") return PyValue::integer(static_cast<int64_t>(poly_coefficient_count(receiver)) - 1);
    if (name == "as_expr") return poly_as_expr_value(receiver);
    return std::nullopt;
  }
  if (name == "degree") {
    uint64_t n = poly_coefficient_count(receiver);
    // No coefficients means the zero polynomial, whose degree is minus infinity and so has to be a
    // float; three coefficients give the integer 2.
    if (n == 0) return PyValue::floating(-std::numeric_limits<double>::infinity());
    return PyValue::integer(static_cast<int64_t>(n) - 1);
  }
  if (name == "as_expr") return poly_as_expr_value(receiver);
  if (name == "diff") return poly_diff_value(receiver);
  if (name == "monic") return poly_monic_value(receiver);
  if (name == "eval") return poly_eval(receiver, args);
  return std::nullopt;
}

PyError unknown_method(const PyValue& receiver, std::string_view name) {
  const std::string n(name);
  switch (receiver.kind()) {
    case PyValueKind::Set: return PyError::unsupported("method set." + n);
    case PyValueKind::Expr: return PyError::unsupported("expression method ." + n);
    case PyValueKind::Poly:
      if (poly_has_expr_coefficients(receiver))
        return PyError::unsupported("method ." + n + " of a polynomial with irrational coefficients");
      return PyError::unsupported("polynomial method ." + n);
    default: return PyError::unsupported("method ." + n);
  }
}

}  // namespace

void py_list_push(const PyValue& list, PyValue value) {
  list.payload<ListObject>().items.push_back(std::move(value));
}

PyResult py_call_method(const PyValue& receiver, std::string_view name, std::span<const PyValue> args) {
  std::optional<PyResult> result;
  switch (receiver.kind()) {
    // Strings, patterns and matches return directly: their handlers give a finished result, so
    // unknown_method is not reached for them.
    case PyValueKind::Str: return py_str_method(receiver.payload<StrObject>().text, name, args);
    case PyValueKind::Pattern: return re_pattern_method(receiver.payload<CompiledPattern>(), name, args);
    case PyValueKind::Match: return match_method(receiver.payload<MatchObject>(), name, args);
    case PyValueKind::List: result = list_method(receiver, name, args); break;
    case PyValueKind::Tuple:
      // Other names leave result empty and fall through to the unsupported error.
      if (name == "index" || name == "count")
        result = sequence_index(receiver.payload<TupleObject>().items, name, args);
      break;
    case PyValueKind::Dict: result = dict_method(receiver, name, args); break;
    case PyValueKind::Set: result = set_method(receiver, name, args); break;
    case PyValueKind::Expr: result = expr_method(receiver, name, args); break;
    case PyValueKind::Poly: result = poly_method(receiver, name, args); break;
    default: break;
  }
  if (result) return std::move(*result);
  return unknown_method(receiver, name);
}

}  // namespace qv
