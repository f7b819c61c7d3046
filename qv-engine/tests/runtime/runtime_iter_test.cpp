/*
 * Checks the two ways of walking a value: py_iter returns all items at once, while list_iter_new
 * and list_iter_next hand them out one at a time. Stepping through a list reads it live, so
 * changes made by the loop body show up in later steps; a dict is walked over the keys it had at
 * the start. Values that are not iterable give the same type error on both ways.
 */
#include <gtest/gtest.h>

#include "runtime_test_values.hpp"

#include <algorithm>
#include <functional>

#include "qv/runtime/py_iter.hpp"
#include "qv/runtime/py_text.hpp"

namespace qv {
namespace {

using namespace test_values;

std::string reprs(const std::vector<PyValue>& items) { return py_repr(py_new_list(items)); }

TEST(RuntimeIter, ItemsOfEachKind) {
  // A string splits into code points, not bytes, so a character of two or four bytes is one item.
  // Dicts give their keys, and sets keep insertion order.
  EXPECT_EQ(reprs(*py_iter(S("h\xc3\xa9llo"))), "['h', '\xc3\xa9', 'l', 'l', 'o']");
  EXPECT_EQ(reprs(*py_iter(S("\xf0\x9f\x98\x80" "a"))), "['\xf0\x9f\x98\x80', 'a']");
  EXPECT_TRUE(py_iter(S(""))->empty());
  EXPECT_EQ(reprs(*py_iter(py_new_dict({{S("a"), I(1)}, {S("b"), I(2)}}))), "['a', 'b']");
  EXPECT_EQ(reprs(*py_iter(py_new_set({I(3), I(1)}))), "[3, 1]");
  EXPECT_EQ(reprs(*py_iter(py_new_tuple({I(1), I(2)}))), "[1, 2]");
  EXPECT_EQ(reprs(*py_iter(py_new_list({I(1), I(2)}))), "[1, 2]");
  for (const PyValue& v : {I(5), PyValue::none(), PyValue::floating(1.0)})
    EXPECT_EQ(py_iter(v).error(), PyError::type("object is not iterable"));
}

std::vector<int64_t> loop(const PyValue& v, const std::function<void(const PyValue&)>& body) {
  std::vector<int64_t> seen;
  ListIter it = *list_iter_new(v);
  // The body runs between two steps, so what it does to the list is there when the next item is
  // fetched. Items must be integers, as as_int is read from each.
  while (std::optional<PyValue> x = list_iter_next(it)) {
    seen.push_back(x->as_int());
    body(*x);
  }
  return seen;
}

TEST(RuntimeIter, LiveListSeesChangesMadeInTheLoop) {
  // Expected visits: the same loops in Python.
  PyValue grows = py_new_list({I(1), I(2)});
  auto& grows_items = grows.payload<ListObject>().items;
  EXPECT_EQ(loop(grows,
                 [&](const PyValue& x) {
                   // Visiting 1, 2 and 10 appends 10, 20 and 100; the list then has five items,
                   // growth stops, and 20 and 100 are still visited.
                   if (grows_items.size() < 5) grows_items.push_back(I(x.as_int() * 10));
                 }),
            (std::vector<int64_t>{1, 2, 10, 20, 100}));

  PyValue shrinks = py_new_list({I(1), I(2), I(3), I(4)});
  auto& shrinks_items = shrinks.payload<ListObject>().items;
  EXPECT_EQ(loop(shrinks,
                 [&](const PyValue& x) {
                   auto at = std::find_if(shrinks_items.begin(), shrinks_items.end(),
                                          [&](const PyValue& y) { return y.as_int() == x.as_int(); });
                   // Erasing 1 moves 2 into slot 0, so the next step, at slot 1, finds 3. Erasing
                   // that leaves [2, 4], and slot 2 is past the end.
                   shrinks_items.erase(at);
                 }),
            (std::vector<int64_t>{1, 3}));

  EXPECT_TRUE(loop(py_new_list({}), [](const PyValue&) {}).empty());
}

TEST(RuntimeIter, SnapshotIgnoresChanges) {
  PyValue dict = py_new_dict({{I(1), I(0)}, {I(2), I(0)}});
  // Each pass appends a pair straight to the payload; a live walk would go on to visit the 9s.
  EXPECT_EQ(loop(dict, [&](const PyValue&) { dict.payload<DictObject>().pairs.emplace_back(I(9), I(0)); }),
            (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(list_iter_new(PyValue::none()).error(), PyError::type("object is not iterable"));
}

TEST(RuntimeIter, LiveLoopHoldsTheListAlive) {
  std::optional<ListIter> it;
  {
    PyValue list = py_new_list({I(4)});
    // The local handle dies with this block, so the iterator needs a hold of its own for the reads
    // below.
    it = *list_iter_new(list);
  }
  EXPECT_EQ(list_iter_next(*it)->as_int(), 4);
  EXPECT_FALSE(list_iter_next(*it));
}

}  // namespace
}  // namespace qv
