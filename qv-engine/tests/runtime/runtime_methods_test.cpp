/*
 * Checks the methods of lists, tuples, dicts, sets and strings by calling them by name through
 * py_call_method. Most tests are tables: expect_calls runs each row through call, which turns the
 * result and the receiver's state after the call into one line of text, or the error into its
 * debug text. One comparison thus covers both the returned value and the change made in place.
 * Aliasing, such as a list extended by itself, is checked apart from the tables, because it needs
 * the same object in two places.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qv/runtime/py_methods.hpp"
#include "qv/runtime/py_numeric.hpp"
#include "qv/runtime/py_text.hpp"

namespace qv {
namespace {

PyValue s(const char* t) { return py_new_str(t); }
PyValue i(int64_t v) { return PyValue::integer(v); }
PyValue list(std::vector<PyValue> v) { return py_new_list(std::move(v)); }
PyValue tuple(std::vector<PyValue> v) { return py_new_tuple(std::move(v)); }
PyValue set(std::vector<PyValue> v) { return py_new_set(std::move(v)); }
PyValue dict(std::vector<std::pair<PyValue, PyValue>> p) { return py_new_dict(std::move(p)); }

// "result ; receiver afterwards", or the error.
std::string call(const PyValue& receiver, const char* name, std::vector<PyValue> args = {}) {
  // The receiver is rendered after the call, so it shows any change made in place. On an error
  // just the error is returned, and the state of the receiver is not looked at.
  PyResult r = py_call_method(receiver, name, args);
  if (!r.ok()) return fmt_py_error_debug(r.error());
  return py_repr(*r) + " ; " + py_repr(receiver);
}

// Expected errors go through the same formatter as the actual ones in call, so the rows do not
// depend on how that text is laid out.
std::string err(PyError e) { return fmt_py_error_debug(e); }

// One method call on a receiver and the text it must give.
struct MethodCase {
  // A PyValue shares its container, so a method changes the object even through this const row.
  // Each row therefore needs a receiver of its own.
  PyValue receiver;
  const char* name;
  std::vector<PyValue> args;
  std::string expected;
};

void expect_calls(const std::vector<MethodCase>& cases) {
  for (const MethodCase& c : cases) EXPECT_EQ(call(c.receiver, c.name, c.args), c.expected) << c.name;
}

TEST(RuntimeMethods, ListAndTuple) {
  // For three items pop takes positions -3 to 2, so 3 and -4 are refused. insert clamps instead:
  // -10 goes to the front, 10 to the end, and -1 lands before the last item. remove and discard
  // drop just the first match, and index compares by value, so the int 2 finds 2.0. Lists also
  // answer to names of sets and deques: add and update skip values already present, which turns
  // [1] updated with [1, 2, 2] into [1, 2], and popleft takes the first item. Tuples have count
  // and index but refuse append.
  const std::vector<MethodCase> cases = {
      {list({}), "pop", {}, err(PyError::index())},
      {list({}), "pop", {PyValue::floating(1.0)}, err(PyError::index())},  // emptiness is checked first
      {list({i(1), i(2), i(3)}), "pop", {i(-1)}, "3 ; [1, 2]"},
      {list({i(1), i(2), i(3)}), "pop", {}, "3 ; [1, 2]"},
      {list({i(1), i(2), i(3)}), "pop", {i(3)}, err(PyError::index())},
      {list({i(1), i(2), i(3)}), "pop", {i(-4)}, err(PyError::index())},
      {list({i(1)}), "pop", {PyValue::floating(1.0)}, err(PyError::type("an integer is required"))},
      {list({i(1), i(2)}), "insert", {i(-10), i(0)}, "None ; [0, 1, 2]"},
      {list({i(1), i(2)}), "insert", {i(10), i(3)}, "None ; [1, 2, 3]"},
      {list({i(1), i(2)}), "insert", {i(-1), i(9)}, "None ; [1, 9, 2]"},
      {list({i(1)}), "insert", {i(0)}, err(PyError::type("insert() missing an argument"))},
      {list({i(1), i(2), i(1)}), "remove", {i(1)}, "None ; [2, 1]"},
      {list({i(1)}), "remove", {i(5)}, err(PyError::value("list.remove(x): x not in list"))},
      {list({i(1), i(2)}), "index", {i(3)}, err(PyError::value("3 is not in list"))},
      {list({s("a")}), "index", {s("b")}, err(PyError::value("'b' is not in list"))},
      {list({i(1), PyValue::floating(2.0)}), "index", {i(2)}, "1 ; [1, 2.0]"},
      {list({i(1), i(2)}), "popleft", {}, "1 ; [2]"},
      {list({}), "popleft", {}, err(PyError::index())},
      {list({i(1), i(2)}), "add", {i(2)}, "None ; [1, 2]"},
      {list({i(1), i(2)}), "add", {i(3)}, "None ; [1, 2, 3]"},
      {list({i(1), i(2), i(1)}), "discard", {i(1)}, "None ; [2, 1]"},
      {list({i(1)}), "update", {list({i(1), i(2), i(2)})}, "None ; [1, 2]"},
      {list({i(1)}), "extend", {tuple({i(2), i(3)})}, "None ; [1, 2, 3]"},
      {list({i(1)}), "extend", {i(5)}, err(PyError::type("object is not iterable"))},
      {list({i(1), i(2)}), "reverse", {}, "None ; [2, 1]"},
      {list({i(1), i(2)}), "clear", {}, "None ; []"},
      {list({i(1), i(2), i(1)}), "count", {i(1)}, "2 ; [1, 2, 1]"},
      {list({i(1)}), "append", {}, err(PyError::type("append() missing an argument"))},
      {list({i(1)}), "sort", {}, err(PyError::unsupported("method .sort"))},
      {tuple({i(1), i(2), i(1)}), "count", {i(1)}, "2 ; (1, 2, 1)"},
      {tuple({i(1), i(2)}), "index", {i(2)}, "1 ; (1, 2)"},
      {tuple({i(1), i(2)}), "append", {i(3)}, err(PyError::unsupported("method .append"))},
  };
  expect_calls(cases);

  PyValue l = list({i(1), i(2)});
  // The source grows while it is being appended to, so the items have to be fixed beforehand;
  // reading them live would never reach an end.
  EXPECT_EQ(call(l, "extend", {l}), "None ; [1, 2, 1, 2]");  // extended by itself: doubled
  // The copy has its own items: appending 5 to it leaves the original as it was. Plain assignment,
  // tried further down, shares them.
  PyValue copy = *py_call_method(l, "copy", {});
  EXPECT_EQ(call(copy, "append", {i(5)}), "None ; [1, 2, 1, 2, 5]");
  EXPECT_EQ(py_repr(l), "[1, 2, 1, 2]");
  PyValue shared = l;  // a second holder sees the change
  ASSERT_TRUE(py_call_method(l, "append", std::vector<PyValue>{i(7)}).ok());
  EXPECT_EQ(py_repr(shared), "[1, 2, 1, 2, 7]");
}

TEST(RuntimeMethods, Dict) {
  // Builds a new dict on each call, because rows such as pop and clear change theirs in place.
  auto ab = [] { return dict({{s("a"), i(1)}, {s("b"), i(2)}}); };
  // get never fails on a missing key and gives None or the default, while pop without a default
  // raises a key error holding the key's repr, quotes included. A default given to pop is returned
  // and not stored. update overwrites b where it stands and puts the new key c at the end, so
  // insertion order survives.
  const std::vector<MethodCase> cases = {
      {ab(), "get", {s("c")}, "None ; {'a': 1, 'b': 2}"},
      {ab(), "get", {s("c"), i(0)}, "0 ; {'a': 1, 'b': 2}"},
      {ab(), "get", {s("b")}, "2 ; {'a': 1, 'b': 2}"},
      {ab(), "get", {}, err(PyError::type("get() missing an argument"))},
      {ab(), "pop", {s("c")}, err(PyError::key("'c'"))},
      {ab(), "pop", {s("c"), i(5)}, "5 ; {'a': 1, 'b': 2}"},
      {ab(), "pop", {s("a")}, "1 ; {'b': 2}"},
      {ab(), "update", {list({tuple({s("b"), i(2)})})}, err(PyError::unsupported("dict.update with a non-dict"))},
      {ab(), "update", {dict({{s("b"), i(3)}, {s("c"), i(4)}})}, "None ; {'a': 1, 'b': 3, 'c': 4}"},
      {ab(), "items", {}, "[('a', 1), ('b', 2)] ; {'a': 1, 'b': 2}"},
      {ab(), "keys", {}, "['a', 'b'] ; {'a': 1, 'b': 2}"},
      {ab(), "values", {}, "[1, 2] ; {'a': 1, 'b': 2}"},
      {ab(), "clear", {}, "None ; {}"},
      {ab(), "copy", {}, "{'a': 1, 'b': 2} ; {'a': 1, 'b': 2}"},
      {ab(), "index", {s("a")}, err(PyError::unsupported("method .index"))},
  };
  expect_calls(cases);
  PyValue d = ab();
  // Here the source and the target are one object. Each key is found already present, so nothing
  // is added while the pairs are read.
  EXPECT_EQ(call(d, "update", {d}), "None ; {'a': 1, 'b': 2}");
}

TEST(RuntimeMethods, Set) {
  // Sets keep insertion order, which makes the texts predictable: pop takes the first item, 3 from
  // {3, 1}. The plain operations leave the receiver alone, and the _update forms change it and
  // return None. Repeats in an argument count once, so {1, 2} against [2, 3, 3] gives {1, 3}
  // instead of toggling 3 twice. intersection with no argument returns all the items. An unknown
  // name gives the same error with or without arguments.
  const std::vector<MethodCase> cases = {
      {set({i(3), i(1)}), "pop", {}, "3 ; {1}"},
      {set({}), "pop", {}, err(PyError::key("'pop from an empty set'"))},
      {set({i(1), i(2)}), "remove", {i(5)}, err(PyError::key("5"))},
      {set({i(1), i(2)}), "discard", {i(5)}, "None ; {1, 2}"},
      {set({i(1), i(2)}), "add", {i(2)}, "None ; {1, 2}"},
      {set({i(1), i(2)}), "union", {list({i(2), i(3)}), tuple({i(4), i(1)})}, "{1, 2, 3, 4} ; {1, 2}"},
      {set({i(1), i(2), i(3)}), "intersection", {list({i(3), i(2)}), list({i(2)})}, "{2} ; {1, 2, 3}"},
      {set({i(1), i(2), i(3)}), "intersection", {}, "{1, 2, 3} ; {1, 2, 3}"},
      {set({i(1), i(2), i(3)}), "difference", {list({i(1)}), list({i(3)})}, "{2} ; {1, 2, 3}"},
      {set({i(1), i(2)}), "symmetric_difference", {list({i(2), i(3), i(3)})}, "{1, 3} ; {1, 2}"},
      {set({i(1), i(2)}), "issubset", {list({i(1), i(2), i(3)})}, "True ; {1, 2}"},
      {set({i(1), i(2)}), "issuperset", {list({i(1), i(1)})}, "True ; {1, 2}"},
      {set({i(1), i(2)}), "isdisjoint", {list({i(3)})}, "True ; {1, 2}"},
      {set({i(1)}), "issubset", {}, err(PyError::type("issubset() missing an argument"))},
      {set({i(1)}), "union", {i(5)}, err(PyError::type("object is not iterable"))},
      {set({i(1), i(2)}), "update", {list({i(3)})}, "None ; {1, 2, 3}"},
      {set({i(1), i(2)}), "intersection_update", {list({i(2)})}, "None ; {2}"},
      {set({i(1), i(2)}), "difference_update", {list({i(2)})}, "None ; {1}"},
      {set({i(1)}), "sort", {}, err(PyError::unsupported("method set.sort"))},
      {set({i(1)}), "sort", {i(5)}, err(PyError::unsupported("method set.sort"))},
  };
  expect_calls(cases);
}

// Integers, None and floats refuse the methods tried here. The error names the bare method for
// them, but puts the type in front for strings, as it does for sets.
TEST(RuntimeMethods, KindsWithoutMethods) {
  EXPECT_EQ(call(i(5), "bit_length"), err(PyError::unsupported("method .bit_length")));
  EXPECT_EQ(call(PyValue::none(), "x"), err(PyError::unsupported("method .x")));
  EXPECT_EQ(call(PyValue::floating(1.5), "is_integer"), err(PyError::unsupported("method .is_integer")));
  EXPECT_EQ(call(s("a"), "startswith", {s("a")}), err(PyError::unsupported("str.startswith")));
  // Upper case can lengthen a string: the one sharp s becomes SS, and the receiver keeps its text.
  // The literal is split before the e because a hex escape would otherwise take that letter in as
  // another digit.
  EXPECT_EQ(call(s("stra\xC3\x9F" "e"), "upper"), "'STRASSE' ; 'stra\xC3\x9F" "e'");
}

}  // namespace
}  // namespace qv
