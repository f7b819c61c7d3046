/*
 * Checks the runtime's built-in operations by turning each outcome into text and comparing it with
 * a literal. Most tests walk a table: a row holds operands and the expected text, the loop makes
 * one call, and show gives either the value's repr or the error's text, so success and failure
 * share one column. Where text can't tell two outcomes apart, a test also checks the value's kind
 * or its identity. Containers are handles to shared payloads, so the mutation tests look at a
 * change through a second handle. The work counter is shared between calls, so it is read as a
 * difference from a starting value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "qv/runtime/py_builtins.hpp"
#include "qv/runtime/py_compare.hpp"
#include "qv/runtime/py_text.hpp"
#include "qv/runtime/work_limit.hpp"
#include "qv/symbolic/expr.hpp"
#include "qv/symbolic/sym_runtime.hpp"
#include "runtime_test_values.hpp"

namespace qv {
namespace {

using namespace test_values;

const int64_t I64_MAX = std::numeric_limits<int64_t>::max();
const int64_t I64_MIN = std::numeric_limits<int64_t>::min();

// Tests for success before reading the flag, because the Result holds a bool only when it is ok. A
// failed membership test therefore never shows up as "False".
std::string show_flag(const Result<bool, PyError>& r) {
  return r.ok() ? (*r ? "True" : "False") : show_error(r.error());
}
// py_setitem hands back an optional error and no value, so success is shown by the repr of the
// container after the write. The const reference fixes only the handle; the shared payload behind
// it still changes, and a caller that passes the same container again sees the earlier writes.
std::string show_set(const PyValue& container, const PyValue& key, PyValue value) {
  auto e = py_setitem(container, key, std::move(value));
  return e ? show_error(*e) : py_repr(container);
}

TEST(RuntimeBuiltins, Subscripts) {
  struct Case {
    const char* name;
    PyValue container, key;
    std::string expected;
  };
  // Text is indexed by code point, not by byte: "héllo" has 5 code points but 6 bytes in UTF-8, so
  // -1 means 5 - 1 = 4, the 'o', while -6 gives -1 and is out of range. True counts as index 1,
  // yet 2.0 is refused although it is integral. The most negative index must stay negative after
  // the length is added and end as a plain Index error. Dict keys are matched by equality, so 1.0
  // finds the key 1.
  const Case cases[] = {
      {"second code point", S("héllo"), I(1), "'é'"},
      {"last code point", S("héllo"), I(-1), "'o'"},
      {"past the end of a text", S("héllo"), I(5), "Index"},
      {"before the start of a text", S("héllo"), I(-6), "Index"},
      {"Bool index", L({I(10), I(20), I(30)}), B(true), "20"},
      {"Float index", L({I(10), I(20)}), F(2.0), "Type: an integer is required"},
      {"BigInt index", L({I(1)}), Big("1180591620717411303424"), "Unsupported: an integer beyond 64 bits"},
      {"most negative index", L({I(1)}), I(I64_MIN), "Index"},
      {"tuple", T({I(1), I(2)}), I(-2), "1"},
      {"dict key by equality", D({{I(1), S("a")}}), F(1.0), "'a'"},
      {"missing Int key", D({{I(1), S("a")}}), I(2), "Key: 2"},
      {"missing Str key", D({{S("k"), I(1)}}), S("x"), "Key: 'x'"},
      {"not subscriptable", PyValue(), I(0), "Type: object is not subscriptable"},
      {"set is not subscriptable", St({I(1)}), I(0), "Type: object is not subscriptable"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(py_getitem(c.container, c.key)), c.expected) << c.name;
}

TEST(RuntimeBuiltins, ItemAssignment) {
  // Tuples and texts refuse the write because of their type, even though index 0 exists in both.
  EXPECT_EQ(show_set(T({I(1), I(2)}), I(0), I(9)), "Type: object does not support item assignment");
  EXPECT_EQ(show_set(S("ab"), I(0), S("x")), "Type: object does not support item assignment");
  EXPECT_EQ(show_set(L({I(1), I(2)}), I(5), I(9)), "Index");
  // A negative index counts from the end for writes as well: -1 + 2 = 1, so the second item is
  // replaced.
  EXPECT_EQ(show_set(L({I(1), I(2)}), I(-1), I(9)), "[1, 9]");
  EXPECT_EQ(show_set(L({I(1)}), F(0.0), I(9)), "Type: an integer is required");
  // An equal key keeps its place and its first key object; a new key goes last.
  PyValue d = D({{I(1), S("a")}, {I(2), S("b")}});
  // 1.0 equals the stored key 1, so only the value changes and the repr still prints the key as 1.
  // The next call works on this same dict and relies on the 'c' written here.
  EXPECT_EQ(show_set(d, F(1.0), S("c")), "{1: 'c', 2: 'b'}");
  EXPECT_EQ(show_set(d, S("k"), PyValue()), "{1: 'c', 2: 'b', 'k': None}");
  // The change is seen through every holder of the list.
  PyValue list = L({I(1)});
  PyValue alias = list;
  // An empty optional means that the write succeeded, hence ASSERT_FALSE.
  ASSERT_FALSE(py_setitem(list, I(0), S("x")));
  EXPECT_EQ(py_repr(alias), "['x']");
}

TEST(RuntimeBuiltins, Slices) {
  using O = std::optional<int64_t>;
  struct Case {
    const char* name;
    PyValue v;
    // An empty optional stands for a bound or step left out, which differs from 0: an omitted
    // start means the last item when the step is negative.
    O start, stop, step;
    std::string expected;
  };
  const PyValue digits = L({I(0), I(1), I(2), I(3), I(4), I(5), I(6), I(7), I(8), I(9)});
  // Negative bounds first get the length added and are then clamped. For "down past the start", -3
  // becomes 7 and -100 falls before index 0, so the walk visits 7, 5, 3, 1. With start 5 on three
  // items the walk begins at index 2 and stops before 1, giving [3]. The extreme steps must yield
  // one item and end without overflow; I64_MIN has no positive counterpart in 64 bits, so it can't
  // simply be negated. Dicts and sets slice into a list. The last row has two faults, and the type
  // error is reported before the zero step.
  const Case cases[] = {
      {"text backwards by two", S("abcdef"), {}, {}, -2, "'fdb'"},
      {"code points", S("héllo"), 1, 3, {}, "'él'"},
      {"start clamped going down", L({I(1), I(2), I(3)}), 5, 1, -1, "[3]"},
      {"tuple tail", T({I(1), I(2), I(3)}), -2, {}, {}, "(2, 3)"},
      {"dict keys", D({{S("a"), I(1)}, {S("b"), I(2)}}), 1, {}, {}, "['b']"},
      {"set", St({I(1), I(2), I(3)}), {}, {}, -1, "[3, 2, 1]"},
      {"every third", digits, {}, {}, 3, "[0, 3, 6, 9]"},
      {"down past the start", digits, -3, -100, -2, "[7, 5, 3, 1]"},
      {"bounds far outside", L({I(1), I(2), I(3)}), -100, 100, {}, "[1, 2, 3]"},
      {"largest step", L({I(1), I(2), I(3)}), {}, {}, I64_MAX, "[1]"},
      {"most negative step", L({I(1), I(2), I(3)}), {}, {}, I64_MIN, "[3]"},
      {"empty range", L({I(1), I(2), I(3)}), 2, 1, {}, "[]"},
      {"zero step", L({I(1), I(2)}), {}, {}, 0, "Value: slice step cannot be zero"},
      {"not iterable", I(5), {}, {}, 0, "Type: object is not iterable"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(py_slice(c.v, c.start, c.stop, c.step)), c.expected) << c.name;
}

TEST(RuntimeBuiltins, LengthAndMembership) {
  // The length is in code points, so the two-byte 'é' counts once.
  EXPECT_EQ(show(py_len(S("héllo"))), "5");
  EXPECT_EQ(show(py_len(L({I(1), I(2)}))), "2");
  EXPECT_EQ(show(py_len(T({}))), "0");
  EXPECT_EQ(show(py_len(D({{I(1), I(2)}}))), "1");
  EXPECT_EQ(show(py_len(St({I(1), I(2), I(3)}))), "3");
  EXPECT_EQ(show(py_len(I(5))), "Type: object has no len()");

  EXPECT_EQ(show_flag(py_contains(S("abc"), S(""))), "True");
  EXPECT_EQ(show_flag(py_contains(S("abc"), S("bc"))), "True");
  EXPECT_EQ(show_flag(py_contains(S("abc"), S("ac"))), "False");
  // A text can only be searched for another text; other keys give an error rather than False.
  EXPECT_EQ(show_flag(py_contains(S("abc"), I(1))), "Type: a str is required");
  EXPECT_EQ(show_flag(py_contains(I(5), I(1))), "Type: object is not iterable");
  // Membership in a dict looks at the keys alone: 2 is found, while the value 0 stored under it is
  // not.
  EXPECT_EQ(show_flag(py_contains(D({{I(2), I(0)}}), I(2))), "True");
  EXPECT_EQ(show_flag(py_contains(D({{I(2), I(0)}}), I(0))), "False");
  EXPECT_EQ(show_flag(py_contains(L({I(1)}), F(1.0))), "True");
  // Set lookup goes by equality, so a list can be a set item and is found through a separate but
  // equal list.
  EXPECT_EQ(show_flag(py_contains(St({L({I(1)})}), L({I(1)}))), "True");
}

TEST(RuntimeBuiltins, InPlaceAdd) {
  PyValue x = L({I(1), I(2)});
  PyValue y = x;
  // A list is extended in place and accepts a tuple on the right. The result must be the same
  // object as x, and y, which shares the payload, must show the new item too.
  PyResult r = py_iadd(x, T({I(3)}));
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(py_is(*r, x));
  EXPECT_EQ(py_repr(y), "[1, 2, 3]");
  // The list is both source and target here. Only the three items present at the start may be
  // copied; reading on while the list grows would never reach an end.
  EXPECT_EQ(show(py_iadd(x, x)), "[1, 2, 3, 1, 2, 3]");

  PyValue t = T({I(1)});
  // A tuple isn't changed in place: the sum is a new value and t keeps its single item, as the
  // next check shows.
  EXPECT_EQ(show(py_iadd(t, T({I(2)}))), "(1, 2)");
  EXPECT_EQ(py_repr(t), "(1,)");
  EXPECT_EQ(show(py_iadd(I(1), I(2))), "3");
  // Extending a list doesn't accept everything that can be iterated: a text on the right is
  // refused, unlike the tuple above.
  EXPECT_EQ(show(py_iadd(L({}), S("ab"))), "Type: unsupported operand for +");
}

TEST(RuntimeBuiltins, IntOfText) {
  // These two sit on either side of the digit limit: 1 + 4299 = 4300 digits is still accepted,
  // 4301 is not.
  const std::string digits_4300 = "1" + std::string(4299, '0');
  const std::string digits_4301 = "1" + std::string(4300, '0');
  struct Case {
    std::string text;
    std::string expected;
  };
  // Outer whitespace, including U+3000 and U+2029, is stripped, but "\x1c" is not. One underscore
  // is allowed between two digits, never at an edge or doubled. Only ASCII digits count, so U+0663
  // fails. Errors quote the text as given, spaces included. The numeric rows step over 18 and 19
  // digits and over both ends of the 64-bit range. The sign isn't counted as a digit, so the last
  // row reports 4301. The literal "\x1c" "5" is split because a hex escape would otherwise swallow
  // the 5.
  const Case cases[] = {
      {" -1_000 ", "-1000"},
      {"+7", "7"},
      {"-0", "0"},
      {"\u3000\t12\n\u2029", "12"},
      {"007", "7"},
      {"-999_999_999_999_999_999", "-999999999999999999"},
      {"1000000000000000000", "1000000000000000000"},
      {"9223372036854775807", "9223372036854775807"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"9223372036854775808", "9223372036854775808"},
      {"1__0", "Value: invalid literal for int() with base 10: '1__0'"},
      {"_1", "Value: invalid literal for int() with base 10: '_1'"},
      {"1_", "Value: invalid literal for int() with base 10: '1_'"},
      {"0x10", "Value: invalid literal for int() with base 10: '0x10'"},
      {"\u0663", "Value: invalid literal for int() with base 10: '\u0663'"},
      {"", "Value: invalid literal for int() with base 10: ''"},
      {" - 1", "Value: invalid literal for int() with base 10: ' - 1'"},
      {"+-1", "Value: invalid literal for int() with base 10: '+-1'"},
      {"1.0", "Value: invalid literal for int() with base 10: '1.0'"},
      {"\x1c" "5", "Value: invalid literal for int() with base 10: '\\x1c5'"},
      {"-" + digits_4301,
       "Value: Exceeds the limit (4300 digits) for integer string conversion: value has 4301 digits; "
       "use sys.set_int_max_str_digits() to increase the limit"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(py_int(py_new_str(c.text))), c.expected) << c.text;

  // Exactly at the limit the conversion still works. The payload is compared directly, which
  // checks every digit of the stored number without going through show.
  PyResult big = py_int(py_new_str(digits_4300));
  ASSERT_TRUE(big.ok());
  EXPECT_TRUE(big->is(PyValueKind::BigInt));
  EXPECT_EQ(big->payload<BigIntObject>().value.to_decimal(), digits_4300);
  // The magnitude 2**63 doesn't fit in an int64_t, but its negative does, so the value must stay
  // an Int. The repr would be the same for a BigInt, hence the check of the kind.
  EXPECT_TRUE(py_int(py_new_str("-9223372036854775808"))->is(PyValueKind::Int));
}

TEST(RuntimeBuiltins, IntOfNumbers) {
  struct Case {
    const char* name;
    PyValue v;
    std::string expected;
  };
  // Conversion cuts toward zero instead of rounding down: -7/2 is -3.5 and becomes -3, not -4.
  // Doubles outside the 64-bit range keep their exact value as a BigInt. An expression is
  // converted through its numeric value, so pi gives 3, while a free symbol has no such value and
  // fails.
  const Case cases[] = {
      {"True", B(true), "1"},
      {"2.9", F(2.9), "2"},
      {"-2.9", F(-2.9), "-2"},
      {"-0.5", F(-0.5), "0"},
      {"1e19", F(1e19), "10000000000000000000"},
      {"-9.3e18", F(-9.3e18), "-9300000000000000000"},
      {"inf", F(Inf), "Overflow"},
      {"nan", F(NaN), "Value: cannot convert float NaN to integer"},
      {"Fraction -7/2", Q(-7, 2), "-3"},
      {"Fraction 7/2", Q(7, 2), "3"},
      {"BigInt", Big("18446744073709551616"), "18446744073709551616"},
      {"None", PyValue(), "Type: unsupported operand for int"},
      {"complex", PyValue::complex(1, 0), "Type: unsupported operand for int"},
      {"list", L({}), "Type: unsupported operand for int"},
      {"Expr -7/2", py_from_expr(expr_rational(rational_from_ints(-7, 2))), "-3"},
      {"Expr pi", py_from_expr(expr_pi()), "3"},
      {"Expr x", py_from_expr(expr_symbol("x")), "Type: Cannot convert expression to float"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(py_int(c.v)), c.expected) << c.name;

  EXPECT_TRUE(py_int(F(1e19))->is(PyValueKind::BigInt));
  EXPECT_EQ(show(py_int_from_float(9.2e18)), "9200000000000000000");
  EXPECT_TRUE(py_int_from_float(9.2e18)->is(PyValueKind::Int));
  // The 64-bit range isn't symmetric: -2**63 fits and stays an Int, whereas 2**63 is one past the
  // maximum. Both are exact doubles, so they test the boundary itself.
  EXPECT_EQ(show(py_int_from_float(-9223372036854775808.0)), "-9223372036854775808");
  EXPECT_TRUE(py_int_from_float(-9223372036854775808.0)->is(PyValueKind::Int));
  EXPECT_EQ(show(py_int_from_float(9223372036854775808.0)), "9223372036854775808");
  // Called directly, this function gives infinity and NaN the same Unsupported error. The separate
  // Overflow and Value errors in the table come from py_int.
  EXPECT_EQ(show(py_int_from_float(-Inf)), "Unsupported: an integer beyond 64 bits");
  EXPECT_EQ(show(py_int_from_float(NaN)), "Unsupported: an integer beyond 64 bits");
}

TEST(RuntimeBuiltins, FloatOfNumbers) {
  EXPECT_EQ(show(py_float(I(2))), "2.0");
  EXPECT_EQ(show(py_float(B(true))), "1.0");
  EXPECT_EQ(show(py_float(Q(1, 3))), "0.3333333333333333");
  // 2**53 + 1 has no exact double and lies halfway between two neighbours; rounding to even gives
  // 2**53, which ends in 992.
  EXPECT_EQ(show(py_float(I(9007199254740993))), "9007199254740992.0");
  EXPECT_EQ(show(py_float(Big(TEN_400.c_str()))), "Overflow");
  EXPECT_EQ(show(py_float(PyValue())), "Type: a number is required");
}

TEST(RuntimeBuiltins, FloatOfText) {
  struct Case {
    const char* text;
    std::string expected;
  };
  // A text too large for a double becomes inf, whereas the oversized BigInt in FloatOfNumbers is
  // an Overflow error. The sign of "-NaN" isn't shown. As with integers, an underscore needs a
  // digit on both sides, so "1_.5" fails, and an exponent needs digits in front of it.
  const Case cases[] = {
      {" 1_000.5 ", "1000.5"},
      {"-Infinity", "-inf"},
      {"nan", "nan"},
      {"-NaN", "nan"},
      {"1e999", "inf"},
      {"\u2003-2.5e-3\n", "-0.0025"},
      {"1_.5", "Value: could not convert string to float: '1_.5'"},
      {"e5", "Value: could not convert string to float: 'e5'"},
      {"--1", "Value: could not convert string to float: '--1'"},
      {".", "Value: could not convert string to float: '.'"},
      {"", "Value: could not convert string to float: ''"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(py_float(S(c.text))), c.expected) << c.text;
}

TEST(RuntimeBuiltins, Sum) {
  struct Case {
    const char* name;
    PyValue items;
    std::optional<PyValue> start;
    std::string expected;
  };
  // The sum begins with integers and moves to a float or generic phase when an item demands it.
  // The float phase keeps the rounding errors: plain addition of ten 0.1 would give
  // 0.9999999999999999, and 1e100 + 1.0 - 1e100 would give 0. The same care lets 1e-20 survive
  // between 1 and -1.0. A Bool start leads to the float phase, so True + 1 + 2 is 4.0, but with no
  // items the start comes back unchanged.
  const Case cases[] = {
      {"empty", L({}), {}, "0"},
      {"empty with a start", L({}), F(2.5), "2.5"},
      {"empty keeps a Bool start", L({}), B(true), "True"},
      {"integers stay Int", L({I(1), I(2)}), {}, "3"},
      {"into a BigInt", L({I(I64_MAX), B(true)}), {}, "9223372036854775808"},
      {"ten tenths", L(std::vector<PyValue>(10, F(0.1))), {}, "1.0"},
      {"cancelling giants", L({F(1e100), F(1.0), F(-1e100)}), {}, "1.0"},
      {"integer phase then floats", L({I(1), F(1e-20), F(-1.0)}), {}, "1e-20"},
      {"Bool start takes the float phase", L({I(1), I(2)}), B(true), "4.0"},
      {"texts", L({S("a"), S("b")}), S(""), "'ab'"},
      {"lists", L({L({I(1)}), L({I(2)})}), L({}), "[1, 2]"},
      {"fractions", L({I(1), Q(1, 2)}), {}, "Fraction(3, 2)"},
      {"float phase overflow", L({F(1.0), Big(TEN_400.c_str())}), {}, "Overflow"},
      {"generic phase error", L({I(1), S("a")}), {}, "Type: unsupported operand for +"},
      {"not iterable", I(5), {}, "Type: object is not iterable"},
  };
  for (const auto& c : cases) EXPECT_EQ(show(py_sum(c.items, c.start)), c.expected) << c.name;
  EXPECT_TRUE(py_sum(L({I(1), I(2)}), B(true))->is(PyValueKind::Float));
}

TEST(RuntimeBuiltins, SumCountsOnlyItsAdditions) {
  const uint64_t c = work_counter_read();
  ASSERT_TRUE(py_sum(L({I(1), I(2), I(3)}), {}).ok());
  // Three integers added to the initial 0 make three counted additions.
  EXPECT_EQ(work_counter_read(), c + 3);
  ASSERT_TRUE(py_sum(L({F(1.0), F(2.0), F(3.0)}), {}).ok());
  // Still c + 3: the three additions of the float phase add nothing to the counter.
  EXPECT_EQ(work_counter_read(), c + 3);
}

TEST(RuntimeBuiltins, Sequences) {
  PyValue abc[] = {L({I(1), I(2), I(3)}), S("ab")};
  // Zipping stops at the shortest input, so the 3 has no partner and is dropped.
  EXPECT_EQ(show(py_zip(abc)), "[(1, 'a'), (2, 'b')]");
  EXPECT_EQ(show(py_zip({})), "[]");
  PyValue bad[] = {L({I(1)}), I(5)};
  EXPECT_EQ(show(py_zip(bad)), "Type: object is not iterable");
  EXPECT_EQ(show(py_enumerate(S("ab"))), "[(0, 'a'), (1, 'b')]");
  EXPECT_EQ(show(py_enumerate(PyValue())), "Type: object is not iterable");
  // The result is a list even when the input is a tuple; a dict is walked by its keys.
  EXPECT_EQ(show(py_reversed(T({I(1), I(2), I(3)}))), "[3, 2, 1]");
  EXPECT_EQ(show(py_reversed(D({{S("a"), I(1)}, {S("b"), I(2)}}))), "['b', 'a']");
}

TEST(RuntimeBuiltins, DictFrom) {
  std::vector<std::pair<PyValue, PyValue>> kw;
  kw.emplace_back(S("a"), I(3));
  // Keyword pairs are applied after the elements: 'a' gets the value 3 but keeps its first place.
  // The vector is moved from and must not be used again.
  EXPECT_EQ(show(py_dict_from(L({T({S("a"), I(1)}), T({S("b"), I(2)})}), std::move(kw))), "{'a': 3, 'b': 2}");
  EXPECT_EQ(show(py_dict_from(L({T({I(1), I(2), I(3)})}), {})),
            "Value: dictionary update sequence element has the wrong length");
  // An element may be any iterable of two items, so the text "ab" maps 'a' to 'b'. The key 1
  // equals the earlier 1.0, so 7 replaces 9 and the first key object stays.
  EXPECT_EQ(show(py_dict_from(L({S("ab"), L({F(1.0), I(9)}), T({I(1), I(7)})}), {})), "{'a': 'b', 1.0: 7}");
  EXPECT_EQ(show(py_dict_from(I(5), {})), "Type: object is not iterable");
  EXPECT_EQ(show(py_dict_from(L({I(5)}), {})), "Type: object is not iterable");
  PyValue source = D({{S("k"), I(1)}});
  PyResult copy = py_dict_from(source, {});
  ASSERT_TRUE(copy.ok());
  EXPECT_EQ(py_repr(*copy), "{'k': 1}");
  // The copy must be a separate dict, or later writes to it would change the source.
  EXPECT_FALSE(py_is(*copy, source));
}

TEST(RuntimeBuiltins, DictPopChar) {
  std::vector<std::pair<PyValue, PyValue>> pairs;
  pairs.emplace_back(S("x"), I(1));
  pairs.emplace_back(S("xy"), I(2));
  pairs.emplace_back(S("y"), I(3));
  pairs.emplace_back(S("z"), I(4));
  // The key must be the one-letter text itself: "xy" contains the letter but is passed over. The
  // pair is erased from the caller's vector and the rest close up in order, so 'z' moves from
  // index 3 to 2.
  auto y = py_dict_pop_char(pairs, 'y');
  ASSERT_TRUE(y);
  EXPECT_EQ(py_repr(*y), "3");
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(py_repr(pairs[1].first), "'xy'");
  EXPECT_EQ(py_repr(pairs[2].first), "'z'");
  // A missing key gives an empty optional, not an error.
  EXPECT_FALSE(py_dict_pop_char(pairs, 'q'));
}

TEST(RuntimeBuiltins, Call) {
  PyValue twice = Func([](std::span<const PyValue> a) -> PyResult { return PyValue::integer(2 * a[0].as_int()); });
  PyValue arg[] = {I(21)};
  EXPECT_EQ(show(py_call(twice, arg)), "42");
  // Whether the value can be called is decided before its arguments matter, and a failure is
  // returned as an ordinary error.
  EXPECT_EQ(show(py_call(I(1), arg)), "Type: object is not callable");
}

}  // namespace
}  // namespace qv
