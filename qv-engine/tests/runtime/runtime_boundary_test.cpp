/*
 * Checks values as they pass from the runtime to JSON, and from solver inputs and symbolic
 * expressions into the runtime. The usual path is json_of, which converts with py_to_json, writes
 * the result and leaves a text to compare. The double formatter is also called directly, and so is
 * the lookup of recently converted numbers. py_to_json fills that store as a side effect, so the
 * test of it depends on the order of its own conversions.
 */
#include <gtest/gtest.h>

#include "runtime_test_values.hpp"

#include <cmath>
#include <optional>

#include "qv/runtime/py_numeric.hpp"
#include "qv/runtime/py_text.hpp"
#include "qv/solver/py_boundary.hpp"
#include "qv/symbolic/sym_runtime.hpp"

namespace qv {
namespace {

using namespace test_values;

std::string json_of(const PyValue& v) { return json_write(py_to_json(v)); }
Json parse_json(std::string_view text) { return json_read(text).value(); }

// Gives ValuesToJson a function value to convert, for which null is expected.
class NoopFunction : public PyFunction {
 public:
  PyResult call(std::span<const PyValue>) const override { return PyValue::none(); }
};

// The rows pin where the notation switches: 1e-5 is still written out and 1e-6 is not, while 1e15
// is written out and 1e16 is not. Whole values written out carry ".0", which tells them from
// integers. Negative zero loses its sign.
TEST(RuntimeBoundary, DoubleRule) {
  struct Case {
    double x;
    const char* want;
  };
  const Case cases[] = {
      {1.0, "1.0"},
      {0.1, "0.1"},
      {-0.0, "0.0"},
      {0.0, "0.0"},
      {1e-5, "0.00001"},
      {1.2345e-5, "0.000012345"},
      {0.000123, "0.000123"},
      {1e-6, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {123.456, "123.456"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {-2.5e20, "-2.5e+20"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {-12345678.9, "-12345678.9"},
      {0.30000000000000004, "0.30000000000000004"},
      {-1.2345678901234567, "-1.2345678901234567"},
      {-1.2345678901234567e-5, "-0.000012345678901234568"},
      {9.1e15, "9100000000000000.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(json_of(F(c.x)), c.want) << c.x;
  // JSON has no number for NaN or the infinities, so null takes their place.
  for (double x : {double{NAN}, HUGE_VAL, -HUGE_VAL}) EXPECT_EQ(json_of(F(x)), "null");
}

// Whole numbers take a path of their own up to 2^53; beyond it the general
// digits must agree with it at the seam.
TEST(RuntimeBoundary, WholeNumbersAtTheSeam) {
  // 2^53 is 9007199254740992. Above it doubles are 2 apart, so 9007199254740994 is the next one,
  // and 9999999999999998 is the last before 1e16, where the exponent form begins.
  const std::pair<double, const char*> cases[] = {
      {2.0, "2.0"},
      {-3.0, "-3.0"},
      {4000.0, "4000.0"},
      {9007199254740991.0, "9007199254740991.0"},
      {-9007199254740991.0, "-9007199254740991.0"},
      {9007199254740992.0, "9007199254740992.0"},
      {9007199254740994.0, "9007199254740994.0"},
      {9999999999999998.0, "9999999999999998.0"},
  };
  for (const auto& [x, want] : cases) {
    EXPECT_EQ(json_double_text(x), want) << x;
    char text[JSON_DOUBLE_CHARS];
    // The returned length bounds the text, so the check does not rely on a terminator. Both entry
    // points must give the same characters.
    EXPECT_EQ(std::string(text, json_double_into(x, text)), want) << x;
  }
}

// A number just converted is found again from its text and from its value,
// as reading the text and converting the value would give; an older one,
// a number nested in a container and an unseen one are not.
TEST(RuntimeBoundary, RecentNumbersAreFoundBothWays) {
  const double converted[] = {-0.0, 0.758196882083, -2.5e20, 1e-6, 3.0};
  // The result is dropped on purpose: the call is made for what it leaves in the store. All five
  // are converted before the first lookup, so they must be held together.
  for (double x : converted) py_to_json(F(x));
  for (double x : converted) {
    const std::string text = json_double_text(x);
    // Adding 0.0 turns -0.0 into 0.0 and leaves the other values alone, matching the sign that the
    // text has already lost.
    EXPECT_EQ(recent_json_number(text), std::optional<double>(x + 0.0)) << text;
    char out[JSON_DOUBLE_CHARS];
    EXPECT_EQ(std::string(out, recent_json_text(x + 0.0, out)), text) << text;
  }
  py_to_json(py_new_list({F(0.125)}));
  char out[JSON_DOUBLE_CHARS];
  // A length of 0 means not found, which no real number's text could have.
  EXPECT_EQ(recent_json_text(0.125, out), 0u);
  EXPECT_EQ(recent_json_number("0.125"), std::nullopt);
  // The same number with one more zero is not found: the lookup compares characters, not values.
  EXPECT_EQ(recent_json_number("0.7581968820830"), std::nullopt);
  EXPECT_EQ(recent_json_number(""), std::nullopt);

  // Sixteen newer numbers, 0.5 to 15.5, push out the earlier ones, while the newest is still
  // found.
  for (int i = 0; i < 16; ++i) py_to_json(F(0.5 + i));
  EXPECT_EQ(recent_json_number("0.758196882083"), std::nullopt);
  EXPECT_EQ(recent_json_text(0.758196882083, out), 0u);
  EXPECT_EQ(recent_json_number("15.5"), std::optional<double>(15.5));
}

TEST(RuntimeBoundary, ValuesToJson) {
  struct Case {
    PyValue v;
    const char* want;
  };
  // Tuples and Sets become arrays, and dict keys become texts. The keys 1 and "1" therefore meet
  // in one member, where the later value "b" wins. An integer past 64 bits is written in full, but
  // 10**4300 gives null, as does a Fraction too large for a double.
  const Case cases[] = {
      {PyValue::none(), "null"},
      {PyValue::boolean(false), "false"},
      {I(INT64_MIN), "-9223372036854775808"},
      {py_from_bigint(power(2, 64)), "18446744073709551616"},
      {py_from_bigint(power(10, 4300)), "null"},
      {py_new_fraction(Rational(BigInt(1), BigInt(3))), "0.3333333333333333"},
      {py_new_fraction(Rational(power(10, 400), BigInt(1))), "null"},
      {PyValue::complex(1.0, -0.0), "{\"re\":1.0,\"im\":0.0}"},
      {PyValue::complex(NAN, 1.0), "{\"re\":null,\"im\":1.0}"},
      {S("a \"q\""), "\"a \\\"q\\\"\""},
      {py_new_list({I(1), py_new_tuple({S("x"), F(2.5)}), py_new_set({PyValue::boolean(true)})}),
       "[1,[\"x\",2.5],[true]]"},
      {py_new_dict({{I(1), S("a")}, {S("1"), S("b")}}), "{\"1\":\"b\"}"},
      {py_new_dict({{py_new_tuple({I(1), I(2)}), I(0)}, {PyValue::none(), I(1)}, {F(0.5), I(2)},
                    {S("z"), py_new_dict({})}}),
       "{\"(1, 2)\":0,\"None\":1,\"0.5\":2,\"z\":{}}"},
      {py_new_function(new NoopFunction), "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(json_of(c.v), c.want);

  // Members keep the place of their first key.
  Json merged = py_to_json(py_new_dict({{S("k"), I(1)}, {S("m"), I(2)}, {F(1.0), I(3)}, {S("1.0"), I(4)}}));
  // The Float key 1.0 becomes the text "1.0" and meets the Str key of that spelling, so the later
  // value 4 replaces 3.
  EXPECT_EQ(json_write(merged), "{\"k\":1,\"m\":2,\"1.0\":4}");
  std::vector<PyValue> items{I(1), F(NAN)};
  // NaN still takes its place among the items, so positions are kept.
  EXPECT_EQ(py_to_json_items(items).size(), 2u);
}

TEST(RuntimeBoundary, ContainerThatHoldsItselfGivesNull) {
  PyValue list = py_new_list({I(1)});
  list.payload<ListObject>().items.push_back(list);
  EXPECT_EQ(json_of(list), "[1,null]");

  PyValue dict = py_new_dict({});
  dict.payload<DictObject>().pairs.emplace_back(S("self"), dict);
  dict.payload<DictObject>().pairs.emplace_back(S("twice"), py_new_list({dict, I(2)}));
  // The second member reaches the dict again through a list, so the check must cover the whole
  // chain of open containers and not just the direct parent.
  EXPECT_EQ(json_of(dict), "{\"self\":null,\"twice\":[null,2]}");

  // Appearing twice side by side is no cycle, so both places are written in full.
  PyValue shared = py_new_list({I(7)});
  EXPECT_EQ(json_of(py_new_list({shared, shared})), "[[7],[7]]");

  // Emptying the containers breaks the cycles, so that no object is left holding itself.
  list.payload<ListObject>().items.clear();
  dict.payload<DictObject>().pairs.clear();
}

// Converting over an earlier value gives what a fresh conversion gives,
// whatever was there: arrays longer or shorter, nested, or another kind.
TEST(RuntimeBoundary, ValuesConvertedOverEarlierOnes) {
  PyValue self = py_new_list({I(1)});
  self.payload<ListObject>().items.push_back(self);
  const PyValue values[] = {
      F(0.25),
      S("x"),
      py_new_list({}),
      py_new_list({F(1.5), F(-0.0)}),
      py_new_list({F(NAN), F(HUGE_VAL), F(-HUGE_VAL), F(1e300), F(-5e-324), F(1e-6), F(1e16), F(-3.0), F(0.0),
                   I(0), I(INT64_MIN), I(42), py_from_bigint(power(2, 64)), PyValue::boolean(true), PyValue::none()}),
      py_new_list({py_new_tuple({F(0.1), py_new_list({F(2.5e-7), I(-7)})}), py_new_list({}), S("z")}),
      py_new_tuple({py_new_list({I(1), I(2), I(3)}), S("y"), py_new_dict({{S("k"), F(2.0)}})}),
      py_new_set({PyValue::boolean(true)}),
      self,
  };
  const Json earlier[] = {Json(), Json("z"), parse_json("[]"), parse_json(R"([1,[2,3,4],{"a":[5]},"q"])"),
                          parse_json("[[0.5]]")};
  // Each of the nine values is written over each of the five earlier ones, so arrays have to grow,
  // shrink and change kind in place.
  for (const PyValue& v : values) {
    for (const Json& before : earlier) {
      // A new copy for every pair, because the conversion overwrites its target.
      Json out = before;
      py_to_json_into(v, out);
      EXPECT_EQ(json_write(out), json_of(v)) << json_write(before);
    }
  }
  self.payload<ListObject>().items.clear();
}

TEST(RuntimeBoundary, ExpressionsToJson) {
  // An expression with a value becomes its number; one with a symbol its text.
  EXPECT_EQ(json_of(py_from_expr(expr_mul2(expr_integer(2), expr_pi()))), "6.283185307179586");
  EXPECT_EQ(json_of(py_from_expr(expr_symbol("x"))), "\"x\"");
  EXPECT_EQ(json_of(py_from_expr(expr_add_pair(expr_symbol("x"), expr_integer(1)))), "\"x + 1\"");
}

TEST(RuntimeBoundary, InputsToValues) {
  struct Case {
    CoercedValue input;
    const char* want;
  };
  const Case cases[] = {
      {CoercedValue::real(-0.0), "-0.0"},
      {CoercedValue::integer(INT64_MIN), "-9223372036854775808"},
      {CoercedValue::text("it's"), "\"it's\""},
      {CoercedValue::boolean(true), "True"},
      {CoercedValue::vector({}), "[]"},
      {CoercedValue::vector({1.0, 2.5}), "[1.0, 2.5]"},
      {CoercedValue::matrix({{}}), "[[]]"},
      {CoercedValue::matrix({{1.0}, {2.0, 3.0}}), "[[1.0], [2.0, 3.0]]"},
      {CoercedValue::edges({{"a", "b", std::nullopt}, {"b", "c", 2.5}}), "[('a', 'b'), ('b', 'c', 2.5)]"},
  };
  for (const Case& c : cases) EXPECT_EQ(py_repr(py_from_input(c.input)), c.want);
  // The kind of the input decides, not its value: a real 3.0 stays a Float although it is whole.
  EXPECT_TRUE(py_from_input(CoercedValue::integer(3)).is(PyValueKind::Int));
  EXPECT_TRUE(py_from_input(CoercedValue::real(3.0)).is(PyValueKind::Float));
}

}  // namespace
}  // namespace qv
