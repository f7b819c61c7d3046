/*
 * Checks equality, ordering, identity and what is built on them: sorting, minimum and maximum, and
 * sets. Equality answers with a plain bool, so it has no way to report trouble, while the ordering
 * functions return a result that may hold an error, and the tests pin which error appears. The
 * sorting tests call sort_values, which sorts a vector in place and reports through an optional,
 * and py_sorted, which returns a new list. Stability is checked by the sign of zeros or by object
 * identity, because equal values can't otherwise be told apart. The tests for the work limit and
 * for cycles restore shared state before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "qv/runtime/py_compare.hpp"
#include "qv/runtime/py_text.hpp"
#include "qv/runtime/work_limit.hpp"
#include "qv/symbolic/expr.hpp"
#include "qv/symbolic/sym_runtime.hpp"
#include "runtime_test_values.hpp"

namespace qv {
namespace {

using namespace test_values;

// Expected from both py_lt and py_le: in most failing rows the text names '<' even when '<=' was
// asked.
const std::string TYPE_LT = "Type: '<' not supported";
const std::string NAN_ERR = "Unsupported: nan";

struct EqCase {
  const char* name;
  PyValue a, b;
  bool equal;
};

TEST(RuntimeCompare, EqualityTable) {
  PyValue f = Func([](auto) -> PyResult { return PyValue(); });
  // Int against Float goes through a double, so 2**53 + 1 rounds to 2**53 and counts as equal.
  // BigInt and Fraction are compared exactly instead: 10**22 + 1 differs from 1e22, and 1/3
  // differs from its nearest double. Containers compare item by item with the same rules, and the
  // order of dict pairs or set items doesn't matter. Values of unrelated kinds are unequal rather
  // than an error. A function isn't equal even to itself, so equality must not start with an
  // identity test.
  const EqCase cases[] = {
      {"1 == 1.0", I(1), F(1.0), true},
      {"True == 1", B(true), I(1), true},
      {"1 == Fraction 1/1", I(1), Q(1, 1), true},
      {"2**53+1 through a double", I(9007199254740993), F(9007199254740992.0), true},
      {"10**22+1 exact", Big("10000000000000000000001"), F(1e22), false},
      {"2**64 exact to its double", Big("18446744073709551616"), F(18446744073709551616.0), true},
      {"Fraction 1/2 == 0.5", Q(1, 2), F(0.5), true},
      {"Fraction 1/3 != 0.333..", Q(1, 3), F(0.3333333333333333), false},
      {"BigInt vs inf", Big("18446744073709551616"), F(Inf), false},
      {"NaN != NaN", F(NaN), F(NaN), false},
      {"1+0j == 1", PyValue::complex(1, 0), I(1), true},
      {"complex NaN part", PyValue::complex(NaN, 0), PyValue::complex(NaN, 0), false},
      {"complex vs 10**400", PyValue::complex(1, 0), Big(TEN_400.c_str()), false},
      {"1 == 'a'", I(1), S("a"), false},
      {"None == None", PyValue(), PyValue(), true},
      {"None == 0", PyValue(), I(0), false},
      {"-0.0 == 0", F(-0.0), I(0), true},
      {"texts", S("héllo"), S("héllo"), true},
      {"lists", L({I(1), I(2)}), L({I(1), I(2)}), true},
      {"nested lists, items by value", L({I(1), L({I(2), F(3.0)})}), L({B(true), L({I(2), I(3)})}), true},
      {"list vs tuple", L({I(1)}), T({I(1)}), false},
      {"tuples of other length", T({I(1)}), T({I(1), I(2)}), false},
      {"dicts in other order", D({{S("a"), I(1)}, {S("b"), I(2)}}), D({{S("b"), I(2)}, {S("a"), F(1.0)}}), true},
      {"dicts with other values", D({{S("a"), I(1)}}), D({{S("a"), I(2)}}), false},
      {"sets in other order", St({I(1), I(2)}), St({I(2), I(1)}), true},
      {"sets of other items", St({I(1), I(2)}), St({I(1), I(3)}), false},
      {"function is not itself", f, f, false},
  };
  // Both operand orders are tried, since the outcome depends on the pair of kinds and must not
  // depend on which one stands left.
  for (const auto& c : cases) {
    EXPECT_EQ(py_eq(c.a, c.b), c.equal) << c.name;
    EXPECT_EQ(py_eq(c.b, c.a), c.equal) << c.name << " (swapped)";
  }
}

TEST(RuntimeCompare, OrderingTable) {
  struct Case {
    const char* name;
    PyValue a, b;
    // Texts rather than bools, so that a row can expect an error and the two operators can differ,
    // as they do for equal values.
    std::string lt, le;
  };
  // A NaN beside an Int or Float makes both answers False, but beside a BigInt or inside a list it
  // is an error. Texts compare by unsigned bytes: 'é' starts with 0xC3, or 195, which is above 'z'
  // at 122 but would be negative as a signed char. Lists are decided by the first unequal item,
  // then by length. Sets are ordered by inclusion, so {1, 2} with {1} is False both ways without
  // being an error. The set and list row is the one where the message names the operator used.
  const Case cases[] = {
      {"1 < 2.5", I(1), F(2.5), "True", "True"},
      {"NaN < 1", F(NaN), I(1), "False", "False"},
      {"1 < NaN", I(1), F(NaN), "False", "False"},
      {"NaN <= NaN", F(NaN), F(NaN), "False", "False"},
      {"2**53+1 <= 2.0**53 through doubles", I(9007199254740993), F(9007199254740992.0), "False", "True"},
      {"10**30 with NaN", Big("1000000000000000000000000000000"), F(NaN), NAN_ERR, NAN_ERR},
      {"10**30 with a text", Big("1000000000000000000000000000000"), S("a"), "Type: unsupported operand for <",
       "Type: unsupported operand for <"},
      {"1 with a text", I(1), S("a"), TYPE_LT, TYPE_LT},
      {"None with 1", PyValue(), I(1), TYPE_LT, TYPE_LT},
      {"complex", PyValue::complex(1, 0), PyValue::complex(2, 0), TYPE_LT, TYPE_LT},
      {"True < 2", B(true), I(2), "True", "True"},
      {"2**64 < inf", Big("18446744073709551616"), F(Inf), "True", "True"},
      {"-inf < -2**64", F(-Inf), Big("-18446744073709551616"), "True", "True"},
      {"2**64 <= 2**64", Big("18446744073709551616"), Big("18446744073709551616"), "False", "True"},
      {"Fraction 1/3 < 0.34", Q(1, 3), F(0.34), "True", "True"},
      {"Fraction 1/2 <= 0.5", Q(1, 2), F(0.5), "False", "True"},
      {"upper case below lower case", S("Z"), S("a"), "True", "True"},
      {"prefix is less", S("ab"), S("abc"), "True", "True"},
      {"bytes compare unsigned", S("z"), S("é"), "True", "True"},
      {"[1, 2] < [1, 3]", L({I(1), I(2)}), L({I(1), I(3)}), "True", "True"},
      {"[1, 2] < [1, 2, 0]", L({I(1), I(2)}), L({I(1), I(2), I(0)}), "True", "True"},
      {"(1, 2) < (1, 3)", T({I(1), I(2)}), T({I(1), I(3)}), "True", "True"},
      {"equal lists", L({I(1)}), L({F(1.0)}), "False", "True"},
      {"[1] with (1,)", L({I(1)}), T({I(1)}), TYPE_LT, TYPE_LT},
      {"[NaN] with [NaN]", L({F(NaN)}), L({F(NaN)}), NAN_ERR, NAN_ERR},
      {"{1} < {1, 2}", St({I(1)}), St({I(1), I(2)}), "True", "True"},
      {"{1} with {1}", St({I(1)}), St({I(1)}), "False", "True"},
      {"{1, 2} with {1}", St({I(1), I(2)}), St({I(1)}), "False", "False"},
      {"{1} with [1]", St({I(1)}), L({I(1)}), "Type: unsupported operand for <",
       "Type: unsupported operand for <="},
      {"dicts have no order", D({}), D({}), TYPE_LT, TYPE_LT},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(show(py_lt(c.a, c.b)), c.lt) << c.name;
    EXPECT_EQ(show(py_le(c.a, c.b)), c.le) << c.name;
  }
}

TEST(RuntimeCompare, ExpressionValues) {
  PyValue x = py_from_expr(expr_symbol("x"));
  PyValue half = py_from_expr(expr_rational(rational_from_ints(1, 2)));
  PyValue pi = py_from_expr(expr_pi());
  // Symbols are equal by name; the two operands are built separately, so this doesn't rest on a
  // shared handle.
  EXPECT_TRUE(py_eq(x, py_from_expr(expr_symbol("x"))));
  EXPECT_FALSE(py_eq(x, py_from_expr(expr_symbol("y"))));
  // A rational expression compares by value with a Float and, below, with a Fraction. The text
  // "1/2" isn't parsed and stays unequal.
  EXPECT_TRUE(py_eq(half, F(0.5)));
  EXPECT_TRUE(py_eq(Q(1, 2), half));
  EXPECT_FALSE(py_eq(half, S("1/2")));
  EXPECT_FALSE(py_eq(x, F(NaN)));
  // Ordering uses the numeric value of the expression, about 3.14 for pi, so pi < 4 holds and 3.2
  // <= pi doesn't.
  EXPECT_EQ(show(py_lt(pi, I(4))), "True");
  EXPECT_EQ(show(py_le(F(3.2), pi)), "False");
  // A free symbol has no numeric value, so ordering fails where equality simply said no.
  EXPECT_EQ(show(py_lt(x, I(1))), "Type: Cannot convert expression to float");
}

TEST(RuntimeCompare, ThreeWayAndExact) {
  EXPECT_EQ(show_order(py_compare(I(1), F(1.0))), "Equal");
  EXPECT_EQ(show_order(py_compare(F(-0.0), F(0.0))), "Equal");
  EXPECT_EQ(show_order(py_compare(Q(1, 2), I(0))), "Greater");
  // py_compare treats a NaN as an error, while py_compare_exact below can answer "Unordered".
  EXPECT_EQ(show_order(py_compare(F(1.0), F(NaN))), NAN_ERR);
  EXPECT_EQ(show_order(py_compare(L({}), L({}))), "Equal");
  // The first items, 2 and 1, decide before the lengths are looked at.
  EXPECT_EQ(show_order(py_compare(T({I(2)}), T({I(1), I(5)}))), "Greater");
  // The exact comparison reads a, then b: b's error wins even after a NaN.
  EXPECT_EQ(show_order(py_compare_exact(F(NaN), Big("18446744073709551616"))), "Unordered");
  EXPECT_EQ(show_order(py_compare_exact(F(NaN), S("x"))), "Type: unsupported operand for <");
  // The nearest double lies slightly below 1/3. Rounding the fraction first would hide this and
  // report equality.
  EXPECT_EQ(show_order(py_compare_exact(Q(1, 3), F(0.3333333333333333))), "Greater");
  // A negative infinity on the left settles the answer even though the right side is a NaN.
  EXPECT_EQ(show_order(py_compare_exact(F(-Inf), F(NaN))), "Less");
  // Items are matched by equality, so the Int 1 is found as 1.0.
  EXPECT_TRUE(set_is_subset(St({I(1)}), St({F(1.0), I(2)})));
  EXPECT_FALSE(set_is_subset(St({I(3)}), St({I(1), I(2)})));
}

TEST(RuntimeCompare, OrderingCountsWorkFirst) {
  // The counter keeps running between tests, so the limit and the final check are set relative to
  // this value.
  const uint64_t c = work_counter_read();
  // A mark left by earlier work would make the later check of the hit flag pass for the wrong
  // reason.
  work_limit_hit_clear();
  // Leaves room for one counted comparison: the first py_lt brings the counter to c + 1, which is
  // still allowed, and the second goes past it.
  work_limit_set(c + 1);
  EXPECT_EQ(show(py_lt(I(1), I(2))), "True");
  // Past the limit the guard's error comes before the operands' own error.
  EXPECT_EQ(show(py_lt(I(1), S("a"))), "Unsupported: work limit");
  EXPECT_EQ(show(py_le(F(1), F(2))), "Unsupported: work limit");
  // Equality and py_compare neither count nor consult the limit, so they still answer while the
  // ordering operators are refused.
  EXPECT_TRUE(py_eq(I(1), I(1)));
  EXPECT_EQ(show_order(py_compare(I(1), I(2))), "Less");
  // Lifted before the remaining checks so that later tests in this process aren't cut short.
  work_limit_set(WORK_UNLIMITED);
  EXPECT_TRUE(work_limit_hit_take());
  // The three are the two py_lt calls and the py_le call: refused comparisons are counted as well.
  EXPECT_EQ(work_counter_read(), c + 3);
}

TEST(RuntimeCompare, Identity) {
  PyValue list = L({I(1)});
  PyValue text = S("a");
  EXPECT_TRUE(py_is(I(1), I(1)));
  // Separately made integers from -5 to 256 are identical. 257 and -6, just outside, are the first
  // that are not.
  EXPECT_TRUE(py_is(I(256), I(256)));
  EXPECT_TRUE(py_is(I(-5), I(-5)));
  EXPECT_FALSE(py_is(I(257), I(257)));
  EXPECT_FALSE(py_is(I(-6), I(-6)));
  EXPECT_TRUE(py_is(B(true), B(true)));
  // Identity looks at the kind too: True equals 1 but isn't the same object.
  EXPECT_FALSE(py_is(B(true), I(1)));
  EXPECT_TRUE(py_is(PyValue(), PyValue()));
  // Floats have no such shared range, so two equal ones made separately are different.
  EXPECT_FALSE(py_is(F(1.0), F(1.0)));
  EXPECT_TRUE(py_is(list, list));
  EXPECT_FALSE(py_is(list, L({I(1)})));
  EXPECT_TRUE(py_is(text, text));
  EXPECT_FALSE(py_is(text, S("a")));
}

TEST(RuntimeCompare, Sorted) {
  EXPECT_EQ(show(py_sorted(L({I(3), I(1), I(2)}), false)), "[1, 2, 3]");
  EXPECT_EQ(show(py_sorted(L({I(3), I(1), I(2)}), true)), "[3, 2, 1]");
  // Equal items keep their order, and reverse comes afterwards.
  EXPECT_EQ(show(py_sorted(L({I(1), F(1.0)}), true)), "[1.0, 1]");
  // 1.0, True and 1 are equal to each other, so they follow the 0 in their input order.
  EXPECT_EQ(show(py_sorted(L({F(1.0), B(true), I(1), I(0)}), false)), "[0, 1.0, True, 1]");
  EXPECT_EQ(show(py_sorted(S("bca"), false)), "['a', 'b', 'c']");
  EXPECT_EQ(show(py_sorted(L({}), false)), "[]");
  EXPECT_EQ(show(py_sorted(L({F(1.0), F(NaN)}), false)), NAN_ERR);
  EXPECT_EQ(show(py_sorted(L({I(1), S("a")}), false)), TYPE_LT);
  EXPECT_EQ(show(py_sorted(I(5), false)), "Type: object is not iterable");
  // The first merge meets the NaN; the later ones fail on the text: the last error wins.
  EXPECT_EQ(show(py_sorted(L({F(NaN), F(1.0), S("a")}), false)), TYPE_LT);
}

// Floats take their own path: it must put equal values, -0.0 and 0.0
// among them, in their input order, as a stable sort does.
TEST(RuntimeCompare, SortedFloatsAreInStableOrder) {
  // A fixed seed makes a failure repeatable.
  std::mt19937_64 rng(2024);
  // Both zeros, both infinities and the smallest subnormals of either sign are the values where a
  // special float path is most likely to go astray. NaN is left out because std::stable_sort below
  // needs a consistent order.
  const double specials[] = {0.0, -0.0, INFINITY, -INFINITY, 5e-324, -5e-324, 1.0, -1.0, 0.5};
  for (std::size_t n : {1, 2, 5, 64, 1000}) {
    std::vector<double> input;
    for (std::size_t i = 0; i < n; ++i) {
      // A quarter of the items are specials and a quarter are whole numbers from -3 to 3, which
      // gives many duplicates. The rest cover a wide range: rng() >> 11 leaves 53 bits, which a
      // double holds exactly, scaled by a power of two from -150 to 49.
      const auto pick = rng() % 4;
      if (pick == 0) input.push_back(specials[rng() % std::size(specials)]);
      else if (pick == 1) input.push_back(static_cast<double>(static_cast<int>(rng() % 7) - 3));
      else input.push_back(std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 200) - 150) *
                           (rng() % 2 ? 1 : -1));
    }
    std::vector<double> expected = input;
    // The reference order: -0.0 and 0.0 are equal under <, so a stable sort leaves them as they
    // came.
    std::stable_sort(expected.begin(), expected.end());
    std::vector<PyValue> items;
    for (double x : input) items.push_back(F(x));
    std::optional<PyError> error;
    sort_values(items, error);
    ASSERT_FALSE(error);
    ASSERT_EQ(items.size(), n);
    for (std::size_t i = 0; i < n; ++i) {
      // The signs are compared first because -0.0 == 0.0 would let swapped zeros pass the value
      // check.
      ASSERT_EQ(std::signbit(items[i].as_float()), std::signbit(expected[i])) << "n=" << n << " at " << i;
      ASSERT_EQ(items[i].as_float(), expected[i]) << "n=" << n << " at " << i;
    }
    // sorted() of a List of Floats, forwards and reversed, gives the same.
    for (bool reverse : {false, true}) {
      auto sorted = py_sorted(py_new_float_list(input), reverse);
      ASSERT_TRUE(sorted.ok());
      const auto& out = sorted.value().payload<ListObject>().items;
      ASSERT_EQ(out.size(), n);
      for (std::size_t i = 0; i < n; ++i) {
        // Reversing reads the reference from the back, so for n = 5 the first item must equal
        // expected[4]. Equal zeros are turned round too, since reversal follows the stable sort.
        const double want = expected[reverse ? n - 1 - i : i];
        ASSERT_EQ(std::signbit(out[i].as_float()), std::signbit(want)) << "n=" << n << " at " << i;
        ASSERT_EQ(out[i].as_float(), want) << "n=" << n << " at " << i;
      }
    }
  }
}

TEST(RuntimeCompare, SortIsStableOnRandomInput) {
  std::mt19937 rng(12345);
  // Small, odd and uneven lengths, so that merges with runs of unequal size occur too.
  for (int n : {2, 3, 7, 16, 33, 100, 257}) {
    std::vector<PyValue> items;
    // Five letters force many ties, while each call makes its own object, which lets identity tell
    // equal texts apart.
    for (int i = 0; i < n; ++i) items.push_back(py_new_str(std::string(1, static_cast<char>('a' + rng() % 5))));
    // Copies the handles and not the texts, so a sorted item can still be found by identity.
    std::vector<PyValue> input = items;
    std::optional<PyError> error;
    sort_values(items, error);
    ASSERT_FALSE(error);
    ASSERT_EQ(items.size(), input.size());
    for (int i = 1; i < n; ++i) {
      const auto& prev = items[i - 1].payload<StrObject>().text;
      const auto& cur = items[i].payload<StrObject>().text;
      ASSERT_LE(prev, cur);
      // Comparing neighbours is enough: within a run of equal texts, rising positions for each
      // pair mean rising positions for the whole run.
      if (prev == cur) {
        // Equal texts are distinct objects: their input order must survive.
        auto pos = [&](const PyValue& v) {
          for (int k = 0; k < n; ++k) if (py_is(input[k], v)) return k;
          return -1;
        };
        ASSERT_LT(pos(items[i - 1]), pos(items[i]));
      }
    }
  }
}

// No consistent order exists for these items, since a NaN makes comparisons False both ways and
// mixed kinds fail. The sort must still finish, report an error and lose nothing.
TEST(RuntimeCompare, SortEndsOnContradictingComparisons) {
  std::mt19937 rng(7);
  std::vector<PyValue> items;
  for (int i = 0; i < 200; ++i) {
    switch (rng() % 4) {
      case 0: items.push_back(F(NaN)); break;
      case 1: items.push_back(S("x")); break;
      case 2: items.push_back(I(static_cast<int64_t>(rng() % 10))); break;
      default: items.push_back(PyValue()); break;
    }
  }
  std::optional<PyError> error;
  sort_values(items, error);
  EXPECT_TRUE(error.has_value());
  // Even after an error the vector holds all its items; none may be dropped or duplicated by a
  // half-finished merge.
  EXPECT_EQ(items.size(), 200u);
}

TEST(RuntimeCompare, MinMax) {
  // A single argument is taken as the iterable to search. The NaN comes first and is kept, because
  // no comparison with it is ever True; with the NaN last, the 1 stays for the same reason.
  PyValue one_nan[] = {L({F(NaN), I(1)})};
  EXPECT_EQ(show(py_min_max(one_nan, false)), "nan");
  PyValue nan_last[] = {L({I(1), F(NaN)})};
  EXPECT_EQ(show(py_min_max(nan_last, false)), "1");
  // With two arguments the arguments themselves are the candidates. The flag picks the maximum
  // when true.
  PyValue two[] = {I(1), I(2)};
  EXPECT_EQ(show(py_min_max(two, true)), "2");
  EXPECT_EQ(show(py_min_max(two, false)), "1");
  PyValue ties[] = {L({I(1), F(1.0)})};
  // On a tie the first candidate wins, so the Int is returned and not the equal 1.0.
  EXPECT_EQ(show(py_min_max(ties, true)), "1");
  PyValue empty[] = {L({})};
  EXPECT_EQ(show(py_min_max(empty, true)), "Value: min() arg is an empty sequence");
  PyValue mixed[] = {I(1), S("a")};
  EXPECT_EQ(show(py_min_max(mixed, false)), TYPE_LT);
  PyValue not_iterable[] = {I(3)};
  // A lone argument is never its own answer, so a single number fails as not iterable.
  EXPECT_EQ(show(py_min_max(not_iterable, true)), "Type: object is not iterable");
}

TEST(RuntimeCompare, MaxWithKey) {
  PyValue negate = Func([](std::span<const PyValue> a) -> PyResult {
    return PyValue::integer(-a[0].as_int());
  });
  PyValue constant = Func([](auto) -> PyResult { return PyValue::integer(0); });
  PyValue failing = Func([](auto) -> PyResult { return PyError::value("bad key"); });
  // The key isn't callable either, but the empty sequence is reported first.
  EXPECT_EQ(show(py_min_max_key(L({}), I(5))), "Value: min() arg is an empty sequence");
  EXPECT_EQ(show(py_min_max_key(L({I(1), I(2)}), I(5))), "Type: object is not callable");
  // The item with the largest key wins and is returned itself, not its key: the keys are -1, -3
  // and -2, so the answer is 1.
  EXPECT_EQ(show(py_min_max_key(L({I(1), I(3), I(2)}), negate)), "1");
  PyValue first = S("first");
  // Equal keys keep the first item, and identity shows that the very same object comes back.
  EXPECT_TRUE(py_is(*py_min_max_key(L({first, S("second")}), constant), first));
  // The key is called even for a single item, and its error is passed on unchanged.
  EXPECT_EQ(show(py_min_max_key(L({I(1)}), failing)), "Value: bad key");
}

TEST(RuntimeCompare, SetKeepsFirstOfEqualItems) {
  PyResult s = py_set(L({I(1), F(1.0), B(true), I(2)}));
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(show(s), "{1, 2}");
  // 1.0 and True were dropped as equal to the first item, so the survivor must still be the Int.
  EXPECT_TRUE(s->payload<SetObject>().items[0].is(PyValueKind::Int));
  EXPECT_EQ(show(py_set(S("aba"))), "{'a', 'b'}");
  EXPECT_EQ(show(py_set(I(5))), "Type: object is not iterable");
}

TEST(RuntimeCompare, ContainersHoldingThemselves) {
  PyValue a = L({I(1)});
  // The handle goes into the payload it points to, which makes a cycle. Writing to the payload
  // directly also avoids the functions that would compare items on the way in.
  a.payload<ListObject>().items.push_back(a);
  PyValue b = L({I(1)});
  b.payload<ListObject>().items.push_back(b);
  PyValue d = D({});
  d.payload<DictObject>().pairs.emplace_back(S("self"), d);
  PyValue s = St({});
  s.payload<SetObject>().items.push_back(s);

  // There is no shortcut for identical objects, so the comparison descends until the depth cap
  // stops it. A bool can't carry an error, so the answer is false even for a value and itself.
  EXPECT_FALSE(py_eq(a, a));
  EXPECT_FALSE(py_eq(a, b));
  EXPECT_FALSE(py_eq(d, d));
  EXPECT_FALSE(py_eq(s, s));
  // The ordering functions can return an error, so hitting the same cap is reported here, and
  // sorting passes it on.
  EXPECT_EQ(show_order(py_compare(a, b)), "Unsupported: maximum recursion depth exceeded in comparison");
  EXPECT_EQ(show(py_lt(a, a)), "Unsupported: maximum recursion depth exceeded in comparison");
  EXPECT_EQ(show(py_sorted(L({a, b}), false)), "Unsupported: maximum recursion depth exceeded in comparison");

  // Deep but finite nesting still compares by value.
  PyValue x = I(0);
  PyValue y = I(0);
  // Each round wraps both values in one more list, giving two separate towers of 200 levels that
  // must still compare by value.
  for (int i = 0; i < 200; ++i) {
    x = L({x});
    y = L({y});
  }
  EXPECT_TRUE(py_eq(x, y));
  EXPECT_EQ(show_order(py_compare(x, y)), "Equal");
  // Past the depth cap a comparison gives up instead of exhausting the stack.
  for (int i = 0; i < 5000; ++i) {
    // The towers grow to 5200 levels, past the cap. Equality now says false although the values
    // match, so false at great depth doesn't prove a difference.
    x = L({x});
    y = L({y});
  }
  EXPECT_FALSE(py_eq(x, y));
  EXPECT_EQ(show_order(py_compare(x, y)), "Unsupported: maximum recursion depth exceeded in comparison");

  // Break the cycles so the values can be released.
  a.payload<ListObject>().items.clear();
  b.payload<ListObject>().items.clear();
  d.payload<DictObject>().pairs.clear();
  s.payload<SetObject>().items.clear();
}

}  // namespace
}  // namespace qv
