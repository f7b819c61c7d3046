/*
 * Checks how runtime values are turned into text: repr and str side by side for many kinds, then
 * complex numbers, trimmed floats, very large integers and containers that hold themselves.
 * Integers past the digit limit show two behaviours, a short placeholder from repr and str and an
 * error from bigint_to_text. The expected texts are exact, down to quotes, signs of zero and the
 * wording of errors.
 */
#include <gtest/gtest.h>

#include "runtime_test_values.hpp"

#include <cmath>

#include "qv/runtime/py_numeric.hpp"
#include "qv/runtime/py_text.hpp"

namespace qv {
namespace {

using namespace test_values;

// Works on its own copy of n. The GMP calls take an unsigned amount, so a negative k is negated
// and subtracted; k must be above LONG_MIN, whose negation does not fit in a long.
BigInt add(BigInt n, long k) {
  if (k >= 0)
    mpz_add_ui(n.get(), n.get(), static_cast<unsigned long>(k));
  else
    mpz_sub_ui(n.get(), n.get(), static_cast<unsigned long>(-k));
  return n;
}

BigInt negated(BigInt n) {
  mpz_neg(n.get(), n.get());
  return n;
}

// Errors are compared whole, so this has to equal the runtime's message to the letter.
const std::string DIGIT_LIMIT_MESSAGE =
    "Exceeds the limit (4300 digits) for integer string conversion; use "
    "sys.set_int_max_str_digits() to increase the limit";

TEST(RuntimeText, StrRepr) {
  // Expected texts: Python's repr(str).
  struct Case {
    const char* text;
    const char* want;
  };
  // Double quotes are chosen only when the text has a single quote and no double quote. With both
  // present, single quotes stay outside and the inner ones are escaped.
  const Case cases[] = {
      {"", "''"},
      {"it's", "\"it's\""},
      {"say \"hi\"", "'say \"hi\"'"},
      {"both ' and \"", "'both \\' and \"'"},
      {"\x01\x1b\x7f\\\n\t\r", "'\\x01\\x1b\\x7f\\\\\\n\\t\\r'"},
      {"\n", "'\\n'"},
      {"caf\xc3\xa9 \xe2\x82\xac", "'caf\xc3\xa9 \xe2\x82\xac'"},
  };
  for (const Case& c : cases) EXPECT_EQ(str_repr(c.text), c.want);
  // The length is passed because a plain C string would end at the zero byte.
  EXPECT_EQ(str_repr(std::string_view("a\0b", 3)), "'a\\x00b'");
}

TEST(RuntimeText, ReprOfKinds) {
  struct Case {
    PyValue v;
    const char* repr;
    const char* str;
  };
  // Fractions are reduced and carry their sign on top: 6/4 prints as 3/2, and 4/-2 as Fraction(-2,
  // 1). Inside a container the items are shown by repr even under str, so 'a' keeps its quotes.
  const Case cases[] = {
      {PyValue::none(), "None", "None"},
      {PyValue::boolean(true), "True", "True"},
      {I(INT64_MIN), "-9223372036854775808", "-9223372036854775808"},
      {py_from_bigint(power(2, 64)), "18446744073709551616", "18446744073709551616"},
      {S("a"), "'a'", "a"},
      {py_new_list({I(1), S("a"), py_new_tuple({I(2)}), py_new_dict({})}), "[1, 'a', (2,), {}]",
       "[1, 'a', (2,), {}]"},
      {py_new_list({S("a")}), "['a']", "['a']"},
      {py_new_tuple({}), "()", "()"},
      {py_new_tuple({I(1), I(2)}), "(1, 2)", "(1, 2)"},
      {py_new_set({}), "set()", "set()"},
      {py_new_set({I(1), I(2)}), "{1, 2}", "{1, 2}"},
      {py_new_dict({{S("k"), PyValue::none()}}), "{'k': None}", "{'k': None}"},
      {py_new_fraction(Rational(BigInt(6), BigInt(4))), "Fraction(3, 2)", "3/2"},
      {py_new_fraction(Rational(BigInt(4), BigInt(-2))), "Fraction(-2, 1)", "-2"},
      {py_new_fraction(Rational(power(10, 4400), BigInt(3))), nullptr, nullptr},
      {F(0.1), "0.1", "0.1"},
      {F(1e16), "1e+16", "1e+16"},
      {F(-0.0), "-0.0", "-0.0"},
      {py_new_list({F(2.0), F(NAN)}), "[2.0, nan]", "[2.0, nan]"},
  };
  for (const Case& c : cases) {
    // The row without texts is too long to write out and is checked by its size after the loop.
    if (c.repr == nullptr) continue;
    EXPECT_EQ(py_repr(c.v), c.repr);
    EXPECT_EQ(py_str(c.v), c.str);
  }
  // Fractions have no digit limit.
  EXPECT_EQ(py_str(cases[14].v).size(), 4401u + 2u);
}

TEST(RuntimeText, ComplexRepr) {
  // Expected texts: Python's repr(complex).
  struct Case {
    double re, im;
    const char* want;
  };
  // The real part and the parentheses are dropped only when the real part is positive zero: 0.0
  // and 1.0 give 1j, while -0.0 and 0.0 give (-0+0j).
  const Case cases[] = {
      {1.0, 0.0, "(1+0j)"},        {0.0, 0.0, "0j"},           {-0.0, 0.0, "(-0+0j)"},
      {2.5, -1e16, "(2.5-1e+16j)"}, {0.0, 1.0, "1j"},           {0.0, -0.0, "-0j"},
      {0.0, NAN, "nanj"},           {NAN, 1.0, "(nan+1j)"},     {1.0, -HUGE_VAL, "(1-infj)"},
      {1.5, 0.25, "(1.5+0.25j)"},
  };
  for (const Case& c : cases) EXPECT_EQ(py_repr(PyValue::complex(c.re, c.im)), c.want);
}

TEST(RuntimeText, FloatReprTrim) {
  // Only a trailing ".0" goes: 1.0 becomes 1, but 2.5 and 1e+16 stay as they are.
  EXPECT_EQ(float_repr_trim(1.0), "1");
  EXPECT_EQ(float_repr_trim(-0.0), "-0");
  EXPECT_EQ(float_repr_trim(2.5), "2.5");
  EXPECT_EQ(float_repr_trim(1e16), "1e+16");
  EXPECT_EQ(float_repr_trim(-HUGE_VAL), "-inf");
}

TEST(RuntimeText, BigIntegerDigitLimit) {
  // 10**4300 has 4301 digits and 14285 bits; 10**4300 - 1 has 4300 digits
  // and the same bit length; 2**14288 has 4302 digits, refused unconverted.
  EXPECT_EQ(py_repr(py_from_bigint(power(10, 4300))), "<int of 14285 bits>");
  EXPECT_EQ(py_repr(py_from_bigint(negated(power(10, 4300)))), "<int of 14285 bits>");
  EXPECT_EQ(py_str(py_from_bigint(power(2, 20000))), "<int of 20001 bits>");
  std::string nines = py_repr(py_from_bigint(add(power(10, 4300), -1)));
  EXPECT_EQ(nines, std::string(4300, '9'));
  // The sign does not count as a digit, so this text of 4301 characters is still within the limit.
  EXPECT_EQ(py_repr(py_from_bigint(negated(add(power(10, 4300), -1)))), "-" + std::string(4300, '9'));
  // 2**14284 has 14285 bits, just like the refused 10**4300, but only 4300 digits. Bit length
  // alone therefore cannot settle cases this close to the limit.
  EXPECT_EQ(bigint_to_text(power(2, 14284))->size(), 4300u);

  EXPECT_EQ(bigint_to_text(power(10, 4300)).error(), PyError::value(DIGIT_LIMIT_MESSAGE));
  EXPECT_EQ(bigint_to_text(power(2, 14288)).error(), PyError::value(DIGIT_LIMIT_MESSAGE));
  EXPECT_EQ(*bigint_to_text(negated(power(2, 64))), "-18446744073709551616");
}

TEST(RuntimeText, ContainerThatHoldsItself) {
  // Expected texts: Python's repr of the same structures.
  PyValue list = py_new_list({I(1)});
  // Stores a second handle to the same payload, which makes the list its own second item.
  list.payload<ListObject>().items.push_back(list);
  EXPECT_EQ(py_repr(list), "[1, [...]]");

  PyValue dict = py_new_dict({});
  dict.payload<DictObject>().pairs.emplace_back(S("a"), dict);
  // The dict is met again one level further down, inside a list, and must be cut short there too,
  // not only as a direct value.
  dict.payload<DictObject>().pairs.emplace_back(S("b"), py_new_list({dict}));
  EXPECT_EQ(py_str(dict), "{'a': {...}, 'b': [{...}]}");

  PyValue inner = py_new_list({});
  // The tuple gets its items when it is made, so the cycle is closed afterwards by adding the
  // tuple to the inner list.
  PyValue tuple = py_new_tuple({inner});
  inner.payload<ListObject>().items.push_back(tuple);
  EXPECT_EQ(py_repr(tuple), "([(...)],)");

  // A container seen twice side by side is no repetition.
  PyValue shared = py_new_list({I(7)});
  EXPECT_EQ(py_repr(py_new_list({shared, shared})), "[[7], [7]]");

  // Break the cycles so the payloads are released.
  list.payload<ListObject>().items.clear();
  dict.payload<DictObject>().pairs.clear();
  inner.payload<ListObject>().items.clear();
}

TEST(RuntimeText, ReprItems) {
  std::vector<PyValue> items{I(1), S("x")};
  // Each item gets its own text, in order, with no brackets or commas added.
  EXPECT_EQ(repr_items(items), (std::vector<std::string>{"1", "'x'"}));
}

}  // namespace
}  // namespace qv
