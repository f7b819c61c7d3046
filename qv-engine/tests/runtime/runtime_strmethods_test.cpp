/*
 * Checks the string methods through tables of text, method name, arguments and expected outcome.
 * Results go through the general dispatcher py_call_method and are compared as repr text, while
 * errors are taken straight from py_str_method and compared as values. Some rows record arguments
 * that are accepted without effect, so a change that starts to read them shows up here. The
 * remaining tests cover integers beyond 64 bits, the bound on padded results and the helper that
 * reads a value's text.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qv/runtime/py_iter.hpp"
#include "qv/runtime/py_methods.hpp"
#include "qv/runtime/py_numeric.hpp"
#include "qv/runtime/py_text.hpp"

namespace qv {
namespace {

PyValue s(const char* t) { return py_new_str(t); }
PyValue i(int64_t v) { return PyValue::integer(v); }

// Runs text.name(args) and gives the repr of the result or the error.
std::string call(const char* text, const char* name, std::vector<PyValue> args = {}) {
  PyResult r = py_call_method(s(text), name, args);
  // The prefix keeps an error from passing for a result, since the repr of a string starts with a
  // quote.
  if (!r.ok()) return "error: " + fmt_py_error_debug(r.error());
  return py_repr(*r);
}

// Positions are code points, so l in "h\xC3\xA9llo" is at 2. An empty needle fits between all
// characters and at both ends, giving a count of 4 in "abc"; it is still found at 3, the end, but
// not from 5, beyond it.
TEST(RuntimeStrMethods, Results) {
  struct Case {
    const char* text;
    const char* name;
    std::vector<PyValue> args;
    const char* repr;
  };
  // When the padding is odd, center puts the spare character on the left for an odd width and on
  // the right for an even one: "ab" in 5 gets 2 + 1, "abc" in 6 gets 1 + 2. Only the first
  // character of a longer fill is used, and an empty fill means a space. Some texts are split into
  // two literals because a following letter such as e would otherwise be read as part of the \x
  // escape.
  const std::vector<Case> cases = {
      {"  a b  ", "split", {}, "['a', 'b']"},
      {" ", "split", {}, "[]"},
      {"a\xE2\x80\x83" "b\x1c" "c", "split", {}, "['a', 'b\\x1cc']"},
      {"a,,b,", "split", {s(",")}, "['a', '', 'b', '']"},
      {"abc", "split", {s("")}, "['', 'a', 'b', 'c', '']"},
      {"a b c", "split", {s(" "), i(1)}, "['a', 'b', 'c']"},  // maxsplit is not read
      {"h\xC3\xA9llo", "find", {s("l")}, "2"},
      {"abcabc", "find", {s("c"), i(3)}, "5"},
      {"abcabc", "find", {s("c"), i(3), i(4)}, "5"},  // the end is not read
      {"abc", "find", {s("c"), i(-1)}, "2"},
      {"abc", "find", {s(""), i(3)}, "3"},
      {"abc", "find", {s(""), i(5)}, "-1"},
      {"abc", "find", {s("a"), PyValue::none()}, "0"},
      {"abc", "find", {s("b"), PyValue::boolean(true)}, "1"},
      {"abc", "index", {s("c")}, "2"},
      {"abc", "count", {s("")}, "4"},
      {"abc", "count", {s(""), i(5)}, "0"},
      {"aaaa", "count", {s("aa")}, "2"},
      {"ab", "replace", {s(""), s("-")}, "'-a-b-'"},
      {"aaa", "replace", {s("a"), s("b"), i(1)}, "'bbb'"},  // no count
      {"ab", "center", {i(5)}, "'  ab '"},
      {"abc", "center", {i(6), s("*")}, "'*abc**'"},
      {"ab", "ljust", {i(4), s("xyz")}, "'abxx'"},
      {"ab", "rjust", {i(4), s("")}, "'  ab'"},
      {"abc", "ljust", {i(-1)}, "'abc'"},
      {"-42", "zfill", {i(5)}, "'-0042'"},
      {"-", "zfill", {i(3)}, "'-00'"},
      {"42", "zfill", {i(1)}, "'42'"},
      {"+\xC3\xA9", "zfill", {i(4)}, "'+00\xC3\xA9'"},
      {"\xC3\xA9", "center", {i(4), s("\xE2\x80\x94")}, "'\xE2\x80\x94\xC3\xA9\xE2\x80\x94\xE2\x80\x94'"},
      {"hello world", "title", {}, "'Hello World'"},
      {"HELLO", "title", {}, "'Hello'"},
      {"o'neil mc-x  2nd", "title", {}, "\"O'neil Mc-x  2nd\""},
      {"stra\xC3\x9F" "e", "upper", {}, "'STRASSE'"},
      {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "lower", {}, "'\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82'"},  // final sigma
      {"\xE2\x80\x83 ab\t\n", "strip", {}, "'ab'"},
      {"xxabyx", "strip", {s("xy")}, "'ab'"},
      {"xxab", "lstrip", {s("x")}, "'ab'"},
      {"abxx", "rstrip", {s("x")}, "'ab'"},
      {"ab", "strip", {s("")}, "'ab'"},
      {",", "join", {s("abc")}, "'a,b,c'"},
      {"", "isascii", {}, "True"},
      {"", "isdigit", {}, "False"},
      {"", "isalpha", {}, "False"},
      {"", "isspace", {}, "False"},
      {"", "isupper", {}, "False"},
      {"", "islower", {}, "False"},
      {"\xD9\xA3", "isdigit", {}, "False"},
      {"0123", "isdigit", {}, "True"},
      {"\xE4\xB8\xAD", "isupper", {}, "True"},
      {"\xE4\xB8\xAD", "islower", {}, "True"},
      {"ABC1", "isupper", {}, "True"},
      {"abc1", "islower", {}, "True"},
      {"\xC7\x85", "isupper", {}, "True"},  // titlecase: neither lower nor upper
      {"\x1c", "isspace", {}, "False"},
      {"\xC2\xA0\xE3\x80\x80", "isspace", {}, "True"},
      {"h\xC3\xA9llo", "isalpha", {}, "True"},
      {"h\xC3\xA9llo", "isascii", {}, "False"},
  };
  // Text without cased letters, such as U+4E2D, passes both isupper and islower, while empty text
  // passes neither. isdigit accepts ASCII digits only. title raises a letter after white space but
  // not after an apostrophe or a hyphen. \x1c does not count as white space, either in isspace or
  // in split.
  for (const Case& c : cases) EXPECT_EQ(call(c.text, c.name, c.args), c.repr) << c.text << "." << c.name;
}

TEST(RuntimeStrMethods, Errors) {
  struct Case {
    const char* text;
    const char* name;
    std::vector<PyValue> args;
    PyError error;
  };
  // The join row takes its expected error from py_iter, so the two cannot drift apart. The last
  // rjust row shows that the bound is in bytes: the text fills 3 of the MAX / 2 + 4 columns,
  // leaving MAX / 2 + 1 two-byte characters, just over the limit although their number is far
  // below it.
  const std::vector<Case> cases = {
      {"abc", "index", {s("x")}, PyError::value("substring not found")},
      {"abc", "index", {s("a"), i(4)}, PyError::value("substring not found")},
      {"abc", "strip", {PyValue::none()}, PyError::type("a str is required")},
      {",", "join", {py_new_list({s("a"), i(1)})}, PyError::type("a str is required")},
      {",", "join", {i(1)}, py_iter(i(1)).error()},
      {",", "join", {}, PyError::type("join")},
      {"abc", "center", {}, PyError::type("width")},
      {"abc", "zfill", {}, PyError::type("zfill")},
      {"abc", "zfill", {PyValue::floating(1.0)}, PyError::type("an integer is required")},
      {"abc", "ljust", {s("5")}, PyError::type("an integer is required")},
      {"abc", "ljust", {py_new_list({})}, PyError::type("an integer is required")},
      {"abc", "find", {}, PyError::type("missing argument")},
      {"abc", "find", {s("a"), PyValue::floating(1.0)}, PyError::type("an integer is required")},
      {"abc", "count", {i(1)}, PyError::type("a str is required")},
      {"abc", "replace", {s("a")}, PyError::type("missing argument")},
      {"abc", "startswith", {s("a")}, PyError::unsupported("str.startswith")},
      {"abc", "capitalize", {}, PyError::unsupported("str.capitalize")},
      {"abc", "UPPER", {}, PyError::unsupported("str.UPPER")},
      // Paddings past the bound of counted results, refused before any is made.
      {"abc", "center", {i(4400000000000)}, PyError::overflow()},
      {"abc", "ljust", {i(INT64_MAX)}, PyError::overflow()},
      {"-1", "zfill", {i(4400000000000)}, PyError::overflow()},
      {"abc", "rjust", {i(COUNTED_RESULT_MAX_BYTES / 2 + 4), s("\xC3\xA9")}, PyError::overflow()},
  };
  for (const Case& c : cases) {
    PyResult r = py_str_method(c.text, c.name, c.args);
    ASSERT_FALSE(r.ok()) << c.name;
    EXPECT_EQ(r.error(), c.error) << c.name;
  }
  // 10**20 does not fit in 64 bits, where the largest signed value is about 9.2 * 10**18. It is
  // reported as unsupported, unlike a width that fits but asks for too much padding, which is an
  // overflow.
  PyValue big = py_from_bigint(*BigInt::from_decimal("100000000000000000000"));
  EXPECT_EQ(py_str_method("abc", "rjust", std::vector<PyValue>{big}).error(),
            PyError::unsupported("an integer beyond 64 bits"));
  EXPECT_EQ(py_str_method("abc", "find", std::vector<PyValue>{s("a"), big}).error(),
            PyError::unsupported("an integer beyond 64 bits"));
}

TEST(RuntimeStrMethods, WidePaddingIsMadeWhole) {
  // Well below the bound a wide padding is made at its full size.
  PyResult wide = py_str_method("-7", "zfill", std::vector<PyValue>{i(1 << 24)});
  ASSERT_TRUE(wide.ok());
  // A reference into the payload of wide, which avoids copying 16 MiB of text.
  const std::string& text = wide->payload<StrObject>().text;
  // The width covers the sign and the digit too, so 16,777,214 zeros stand between the - and the
  // 7.
  EXPECT_EQ(text.size(), std::size_t{1} << 24);
  EXPECT_EQ(text.substr(0, 3), "-00");
  EXPECT_EQ(text.back(), '7');
}

TEST(RuntimeStrMethods, TextOfStr) {
  EXPECT_EQ(text_of_str(s("h\xC3\xA9")), "h\xC3\xA9");
  // A value that is not a string gives empty text and no error, so a caller that must tell it from
  // an empty string has to check the kind first.
  EXPECT_EQ(text_of_str(i(5)), "");
}

}  // namespace
}  // namespace qv
