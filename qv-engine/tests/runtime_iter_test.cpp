/*
 * Checks how the runtime walks a value, either by collecting the items at once with `py_iter` or
 * by stepping with `list_iter_new` and `list_iter_next`. A list is stepped through live, so a loop
 * body that changes it changes the visits, while a dict is walked as it stood at the start. The
 * `loop` helper records each integer before it runs the body, and the tests compare those records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "qv/py_iter.hpp"
#include "qv/py_text.hpp"

namespace qv {
namespace {

PyValue i(int64_t n) { return PyValue::integer(n); }
PyValue s(const char* t) { return py_new_str(t); }

std::string reprs(const std::vector<PyValue>& items) { return py_repr(py_new_list(items)); }

TEST(RuntimeIter, ItemsOfEachKind) {
  // Text is split by code point, not by byte: é takes two bytes and the emoji four, yet each is
  // one item.
  EXPECT_EQ(reprs(*py_iter(s("h\xc3\xa9llo"))), "['h', '\xc3\xa9', 'l', 'l', 'o']");
  EXPECT_EQ(reprs(*py_iter(s("\xf0\x9f\x98\x80" "a"))), "['\xf0\x9f\x98\x80', 'a']");
  EXPECT_TRUE(py_iter(s(""))->empty());
  EXPECT_EQ(reprs(*py_iter(py_new_dict({{s("a"), i(1)}, {s("b"), i(2)}}))), "['a', 'b']");
  // Set items come out in the order given, 3 before 1. A dict yields its keys without the values.
  EXPECT_EQ(reprs(*py_iter(py_new_set({i(3), i(1)}))), "[3, 1]");
  EXPECT_EQ(reprs(*py_iter(py_new_tuple({i(1), i(2)}))), "[1, 2]");
  EXPECT_EQ(reprs(*py_iter(py_new_list({i(1), i(2)}))), "[1, 2]");
  for (const PyValue& v : {i(5), PyValue::none(), PyValue::floating(1.0)})
    EXPECT_EQ(py_iter(v).error(), PyError::type("object is not iterable"));
}

std::vector<int64_t> loop(const PyValue& v, const std::function<void(const PyValue&)>& body) {
  std::vector<int64_t> seen;
  // The result is unwrapped without a check, so `v` has to be iterable and its items integers.
  ListIter it = *list_iter_new(v);
  while (std::optional<PyValue> x = list_iter_next(it)) {
    seen.push_back(x->as_int());
    body(*x);
  }
  return seen;
}

TEST(RuntimeIter, LiveListSeesChangesMadeInTheLoop) {
  // Expected visits: the same loops in Python.
  PyValue grows = py_new_list({i(1), i(2)});
  auto& grows_items = grows.payload<ListObject>().items;
  EXPECT_EQ(loop(grows,
                 [&](const PyValue& x) {
                   // Visiting 1 appends 10, 2 appends 20 and 10 appends 100. The list then has
                   // five items, so 20 and 100 are visited without adding more.
                   if (grows_items.size() < 5) grows_items.push_back(i(x.as_int() * 10));
                 }),
            (std::vector<int64_t>{1, 2, 10, 20, 100}));

  PyValue shrinks = py_new_list({i(1), i(2), i(3), i(4)});
  auto& shrinks_items = shrinks.payload<ListObject>().items;
  // The position advances even though the items shift. Erasing 1 leaves 2, 3, 4, and position 1 is
  // now 3; erasing that leaves 2, 4, and position 2 is past the end. So 2 and 4 are never visited.
  EXPECT_EQ(loop(shrinks,
                 [&](const PyValue& x) {
                   auto at = std::find_if(shrinks_items.begin(), shrinks_items.end(),
                                          [&](const PyValue& y) { return y.as_int() == x.as_int(); });
                   shrinks_items.erase(at);
                 }),
            (std::vector<int64_t>{1, 3}));

  EXPECT_TRUE(loop(py_new_list({}), [](const PyValue&) {}).empty());
}

TEST(RuntimeIter, SnapshotIgnoresChanges) {
  PyValue dict = py_new_dict({{i(1), i(0)}, {i(2), i(0)}});
  // Each pass adds a pair with key 9 to the dict, but the walk still ends after the two keys it
  // started with.
  EXPECT_EQ(loop(dict, [&](const PyValue&) { dict.payload<DictObject>().pairs.emplace_back(i(9), i(0)); }),
            (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(list_iter_new(PyValue::none()).error(), PyError::type("object is not iterable"));
}

TEST(RuntimeIter, LiveLoopHoldsTheListAlive) {
  std::optional<ListIter> it;
  {
    PyValue list = py_new_list({i(4)});
    // Once the block ends, the iterator is the list's only holder, and the next step still has to
    // read the item.
    it = *list_iter_new(list);
  }
  EXPECT_EQ(list_iter_next(*it)->as_int(), 4);
  EXPECT_FALSE(list_iter_next(*it));
}

}  // namespace
}  // namespace qv
