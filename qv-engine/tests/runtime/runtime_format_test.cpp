/*
 * Checks the text that values give under Python-style format specs, from the digits of one double
 * up to whole specs. The number kernel is tested first, through format_sig and format_float_spec,
 * with tables of ties and carries and with hashes over generated doubles. After that py_format is
 * run on runtime values of several kinds, for its texts, its errors and its caps on precision, and
 * parse_format_spec is checked field by field. The tests share just constants and value builders,
 * so they can run in any order.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "qv/runtime/py_format.hpp"
#include "qv/runtime/py_numeric.hpp"
#include "qv/runtime/py_text.hpp"

namespace qv {
namespace {

// The plain name NAN is a macro of <cmath> and could not be declared as a constant here.
const double NAN_ = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

TEST(RuntimeFormatSig, Table) {
  struct Case {
    double x;
    uint64_t n;
    const char* text;
  };
  // The exponent that chooses the notation is taken after rounding: scientific below -4 or from n
  // upward. So 999999.5 at n = 6 rounds to 1000000, its exponent becomes 6, and the text is 1e+06.
  // Ties go to the even digit, 2.5 to 2 and 3.5 to 4, but 0.15 is no tie: the double lies just
  // below it and gives 0.1. Zero digits count as one, hence 1e+03 for 1234.
  const std::vector<Case> cases = {
      {123456.7, 6, "123457"},     {1234567.0, 6, "1.23457e+06"}, {999999.5, 6, "1e+06"},
      {9.999995, 6, "10"},         {1.0, 6, "1"},                 {100.0, 6, "100"},
      {2.5, 6, "2.5"},             {-0.5, 6, "-0.5"},             {0.0001234567, 6, "0.000123457"},
      {0.00001234567, 6, "1.23457e-05"}, {1e-5, 6, "1e-05"},     {1e100, 6, "1e+100"},
      {1.5e-300, 6, "1.5e-300"},   {0.0, 6, "0"},                 {-0.0, 6, "-0"},
      {NAN_, 6, "nan"},            {-INF, 6, "-inf"},             {INF, 6, "inf"},
      {0.1, 6, "0.1"},             {1.0 / 3.0, 6, "0.333333"},    {2.5, 1, "2"},
      {3.5, 1, "4"},               {0.15, 1, "0.1"},              {12345.0, 4, "1.234e+04"},
      {0.000123, 4, "0.000123"},   {1234.0, 0, "1e+03"},          {0.1 + 0.2, 12, "0.3"},
      {2.0 / 3.0, 12, "0.666666666667"}, {5e-324, 17, "4.9406564584124654e-324"},
      {1.7976931348623157e308, 17, "1.7976931348623157e+308"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_sig(c.x, c.n), c.text) << c.x << " n=" << c.n;
}

// Values where rounding by exact integer scaling can go wrong: exact ties,
// carries into a new digit or across the positional/scientific boundary,
// the edges of the range that scaling covers, and what lies beyond it.
TEST(RuntimeFormatSig, RoundingBoundaries) {
  struct Case {
    double x;
    int n;
    const char* text;
  };
  // 0.125 and 0.375 are exact in binary, so they are true ties and go to the even digit, 0.12 and
  // 0.38. 999999999999.5 carries into a thirteenth digit, which turns it scientific, while
  // 999999999998.5 stays on the even 8. The carry also works the other way: 9.99999999999949e-05
  // has exponent -5 before rounding and -4 after it, so it is written as 0.0001.
  const std::vector<Case> cases = {
      {0.125, 2, "0.12"},
      {0.375, 2, "0.38"},
      {999999999999.5, 12, "1e+12"},
      {999999999998.5, 12, "999999999998"},
      {123456789012.5, 12, "123456789012"},
      {123456789013.5, 12, "123456789014"},
      {123456789.125, 11, "123456789.12"},
      {9999999999999500.0, 12, "1e+16"},
      {9.99999999999949e-05, 12, "0.0001"},
      {9.9999999999995e-06, 12, "1e-05"},
      {1e15, 12, "1e+15"},
      {1e12, 12, "1e+12"},
      {1.5e-19, 12, "1.5e-19"},
      {5.421010862427522e-20, 12, "5.42101086243e-20"},
      {1.8446744073709552e+19, 12, "1.84467440737e+19"},
      {1e+19, 17, "1e+19"},
      {9007199254740994.0, 17, "9007199254740994"},
      {9007199254740994.0, 16, "9007199254740994"},
      {0.1, 17, "0.10000000000000001"},
      {0.1, 18, "0.100000000000000006"},
      {1.0 / 3.0, 17, "0.33333333333333331"},
      {5e-324, 12, "4.94065645841e-324"},
      {2.2250738585072014e-308, 12, "2.22507385851e-308"},
      {1.7976931348623157e+308, 12, "1.79769313486e+308"},
      {1e-300, 3, "1e-300"},
  };
  for (const Case& c : cases) {
    const std::string spec = "." + std::to_string(c.n) + "g";
    EXPECT_EQ(format_float_spec(c.x, spec), c.text) << c.x << " spec " << spec;
    // Rounding half to even is symmetric about zero, so the negated value must give the same
    // digits behind a minus sign. This holds for the whole table because each x in it is positive.
    EXPECT_EQ(format_float_spec(-c.x, spec), "-" + std::string(c.text)) << -c.x << " spec " << spec;
  }
}

// Advances the caller's state in place and returns a mixed copy of it; the unsigned arithmetic
// wraps modulo 2^64 by definition. The expected hashes below rest on this exact sequence, so a
// change here or in the seed would make them all stale.
uint64_t splitmix(uint64_t& state) {
  state += 0x9E3779B97F4A7C15ULL;
  uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// 10,000 doubles (raw bit patterns, short decimals, large integers) under
// '.{n}g' for n = 1..17; each precision's texts hashed with FNV-1a 64, the
// expected hashes computed with CPython's format().
TEST(RuntimeFormatSig, GoldenAgainstCPython) {
  // Entry n - 1 belongs to precision n. The hashes depend on the values, on their order and on the
  // newline after each text, so a change to any of these needs the whole table computed again.
  const uint64_t expected[17] = {
      0x1ab45b835ff025a6ULL, 0x6540a97a7d067538ULL, 0xb7b177fd34ad8f00ULL, 0xbe94cf73c28c6699ULL,
      0x245f8f7393ede268ULL, 0xfc7445e775f45067ULL, 0x47fad7f3496eb357ULL, 0x0dcce76eb599ed24ULL,
      0x6c61dda6f559b08fULL, 0x19e683bf18de43baULL, 0x5b290ac47c391bd2ULL, 0xb28d630026007f95ULL,
      0x141c38b5be83c313ULL, 0xee449b4dfa4e2a74ULL, 0xbaf913be756285f2ULL, 0x932249abf7359984ULL,
      0xfd979b7ae7ebe6bfULL,
  };
  std::vector<double> values;
  uint64_t state = 0x9E3779B97F4A7C15ULL;
  const double pow10[8] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
  for (int i = 0; i < 10000; ++i) {
    uint64_t b = splitmix(state);
    double x;
    // The three branches take turns by index. This one reads the random bits as a double, so NaN,
    // infinities and subnormals can turn up too.
    if (i % 3 == 0) {
      std::memcpy(&x, &b, sizeof x);
    } else if (i % 3 == 1) {
      // Separate bits choose the parts: the remainder gives up to seven digits, bits 60 to 62 the
      // power of ten, and bit 59 the sign. For example, 1234567 with index 3 gives 1234.567.
      x = static_cast<double>(b % 10000000) / pow10[(b >> 60) % 8];
      if ((b >> 59) & 1) x = -x;
    } else {
      // The integer is below 2^60, so it can have more than the 53 bits a double holds; the
      // conversion then rounds it before formatting begins.
      x = static_cast<double>(b % (1ULL << 60));
    }
    values.push_back(x);
  }
  for (int n = 1; n <= 17; ++n) {
    // The hash starts afresh for each precision, so a failure points to one value of n. It can't
    // tell which of the 10,000 texts differed.
    uint64_t h = 0xcbf29ce484222325ULL;
    for (double x : values) {
      // The newline marks where a text ends. Without it the texts 1 and 23 would hash the same as
      // 12 and 3.
      std::string s = format_float_spec(x, "." + std::to_string(n) + "g") + "\n";
      // Bytes are read as unsigned char because a plain char may be signed, and a negative one
      // would set the high bits of the hash when widened.
      for (unsigned char c : s) {
        h ^= c;
        h *= 0x100000001b3ULL;
      }
    }
    EXPECT_EQ(h, expected[n - 1]) << "precision " << n;
  }
}


// The parse result is dereferenced unchecked, so the text must be a valid decimal integer.
PyValue big(const char* decimal) { return py_from_bigint(*BigInt::from_decimal(decimal)); }
PyValue frac(int64_t n, int64_t d) { return py_new_fraction(Rational(BigInt(n), BigInt(d))); }

// Expected texts from CPython's format() where the two agree, and from the
// runtime's own rules where they deliberately differ (marked "ours").
TEST(RuntimeFormat, Table) {
  struct Case {
    PyValue value;
    const char* spec;
    const char* text;
  };
  // Width counts characters, not bytes: two-byte fills around 1.5 at width 7 give two on each
  // side. Zero padding goes after the sign and any prefix, so -3.14159 under 010.3f becomes
  // -00003.142 and 255 under #010x becomes 0x000000ff. An underscore groups binary digits by four
  // and decimal digits by three. A fraction with a plain f spec is rounded half to even, 5/2 to 2
  // and 7/2 to 4. Several type letters that do not suit an integer send it through the float, so 5
  // under s gives 5.0.
  const std::vector<Case> cases = {
      {PyValue::floating(0.1 + 0.2), ".12g", "0.3"},
      {PyValue::floating(1e16), ".12g", "1e+16"},
      {PyValue::floating(123456789012345.0), ".12g", "1.23456789012e+14"},
      {PyValue::floating(0.0001), ".12g", "0.0001"},
      {PyValue::floating(0.00001), ".12g", "1e-05"},
      {PyValue::floating(-0.0), ".12g", "-0"},
      {PyValue::floating(NAN_), ".12g", "nan"},
      {PyValue::floating(2.0 / 3.0), ".12g", "0.666666666667"},
      {PyValue::floating(0.1 + 0.2), "", "0.30000000000000004"},
      {PyValue::floating(1e16), "", "1e+16"},
      {PyValue::floating(1e-7), "", "1e-07"},
      {PyValue::floating(1.5), "10", "       1.5"},
      {PyValue::floating(1.5), "+", "+1.5"},
      {PyValue::floating(1.5), " ", " 1.5"},
      {PyValue::floating(1.5), "-.2f", "1.500000"},  // ours
      {PyValue::floating(1234.5), ",", "1,234.5"},
      {PyValue::floating(1234.5), "+,", "+1,234.5"},
      {PyValue::floating(1.0), ".3", "1"},  // ours
      {PyValue::floating(0.0), ",", "0"},   // ours
      {PyValue::floating(2.5), ".0f", "2"},
      {PyValue::floating(1.5), ".0f", "2"},
      {PyValue::floating(0.125), ".2f", "0.12"},
      {PyValue::floating(1234567.891), ",.2f", "1,234,567.89"},
      {PyValue::floating(-3.14159), "010.3f", "-00003.142"},
      {PyValue::floating(-1.5), "08.2f", "-0001.50"},
      {PyValue::floating(3.0), "010", "00000003.0"},
      {PyValue::floating(0.125), ".1%", "12.5%"},
      {PyValue::floating(-0.001), ".2f", "-0.00"},
      {PyValue::floating(-0.0), ".3f", "-0.000"},
      {PyValue::floating(12345.678), ".2e", "1.23e+04"},
      {PyValue::floating(12345.678), " .2f", " 12345.68"},
      {PyValue::floating(123.0), "e", "1.230000e+02"},
      {PyValue::floating(1.0), "E", "1.000000e+00"},  // ours
      {PyValue::floating(1e100), "e", "1.000000e+100"},
      {PyValue::floating(1e20), "G", "1e+20"},  // ours
      {PyValue::floating(INF), "+.3f", "+inf"},
      {PyValue::floating(NAN_), "+.2f", "+nan"},
      {PyValue::floating(1.5), "^10.2e", " 1.50e+00 "},
      {PyValue::floating(1.5), "=+8.2f", "+   1.50"},
      {PyValue::floating(1.5), "x<8", "1.5xxxxx"},
      {PyValue::floating(1.5), "\xC3\xA9^7", "\xC3\xA9\xC3\xA9" "1.5\xC3\xA9\xC3\xA9"},
      {PyValue::floating(1234.5), "_.2f", "1234.500000"},  // ours: no "_" for floats
      {PyValue::floating(1.5), "s", "1.5"},                // ours: no error
      {PyValue::integer(255), "#x", "0xff"},
      {PyValue::integer(255), "#X", "0XFF"},
      {PyValue::integer(255), "#010x", "0x000000ff"},
      {PyValue::integer(255), "_b", "1111_1111"},
      {PyValue::integer(-255), "_b", "-1111_1111"},
      {PyValue::integer(1234567), ",", "1,234,567"},
      {PyValue::integer(123456789), ",d", "123,456,789"},
      {PyValue::integer(12345), "_", "12_345"},
      {PyValue::integer(-42), "+05", "-0042"},
      {PyValue::integer(65), "<05", "65   "},  // ours: an explicit alignment keeps its fill
      {PyValue::integer(255), "=+10,d", "+      255"},
      {PyValue::integer(0), "+d", "+0"},
      {PyValue::integer(65), "c", "A"},
      {PyValue::integer(65), "^5c", "  A  "},
      {PyValue::integer(65), ".2c", "A"},
      {PyValue::integer(0x4E2D), "c", "\xE4\xB8\xAD"},
      {PyValue::integer(5), ".2f", "5.00"},
      {PyValue::integer(5), "s", "5.0"},    // ours
      {PyValue::integer(5), "abc", "5.0"},  // ours
      {PyValue::integer(5), "", "5"},
      {PyValue::boolean(true), "", "True"},
      {PyValue::boolean(true), "d", "1"},
      {PyValue::boolean(false), "05.1f", "000.0"},
      {big("18446744073709551616"), "x", "10000000000000000"},
      {big("18446744073709551616"), "#o", "0o2000000000000000000000"},
      {big("-18446744073709551616"), "+#x", "-0x10000000000000000"},
      {big("-1180591620717411303424"), ",d", "-1,180,591,620,717,411,303,424"},
      {big("100000000000000000000"), "_", "100_000_000_000_000_000_000"},
      {big("100000000000000000000"), " d", " 100000000000000000000"},
      {big("18446744073709551616"), ".2e", "1.84e+19"},
      {PyValue::complex(1, 2), ".1f", "1.0+2.0j"},
      {PyValue::complex(1, -2), ".1f", "1.0-2.0j"},
      {PyValue::complex(1, 2), "+.1f", "+1.0+2.0j"},
      {frac(1, 3), ".5f", "0.33333"},
      {frac(5, 2), ".0f", "2"},
      {frac(7, 2), ".0f", "4"},
      {frac(-1, 1000), ".2f", "-0.00"},
      {frac(-5, 2), ".+0f", "-2"},
      {frac(1, 3), ".3g", "0.333"},
      {frac(1, 3), ".3F", "0.333"},  // not the exact road: through the float
      {py_new_str("abc"), "", "abc"},
  };
  for (const Case& c : cases) {
    Result<std::string, PyError> got = py_format(c.value, c.spec);
    // Must stop the test on failure, since the next line dereferences the result.
    ASSERT_TRUE(got.ok()) << "spec '" << c.spec << "': " << got.error().message;
    EXPECT_EQ(*got, c.text) << "spec '" << c.spec << "'";
  }
}

TEST(RuntimeFormat, Errors) {
  // The two literals join into one message, and the long run of spaces at the start of the second
  // belongs to it. The length check below catches an edit that alters the spacing.
  const std::string limit =
      "Exceeds the limit (4300 digits) for integer string conversion; use"
      "                          sys.set_int_max_str_digits() to increase the limit";
  ASSERT_EQ(limit.size(), 142u);
  // These two sit on either side of the limit: 10^4300 has 4301 digits, and 4300 nines are the
  // largest number that still has 4300.
  std::string digits4301 = "1" + std::string(4300, '0');
  std::string digits4300 = std::string(4300, '9');
  struct Case {
    PyValue value;
    const char* spec;
    PyError error;
  };
  // The c type takes a code point, so it refuses negatives, the surrogate 0xD800, the first value
  // past 0x10FFFF and integers beyond 64 bits, all with the same message. In the f row 1024 / 3 +
  // 10 is 351, so the value is 10^351, above the largest double of about 1.8e308, and the
  // conversion overflows. Strings and None refuse the specs given here and repeat the spec in the
  // error.
  const std::vector<Case> cases = {
      {PyValue::integer(-1), "c", PyError::value("%c arg not in range(0x110000)")},
      {PyValue::integer(0xD800), "c", PyError::value("%c arg not in range(0x110000)")},
      {PyValue::integer(0x110000), "c", PyError::value("%c arg not in range(0x110000)")},
      {big("18446744073709551616"), "c", PyError::value("%c arg not in range(0x110000)")},
      {PyValue::integer(5), ".2", PyError::value("Precision not allowed in integer format specifier")},
      {PyValue::integer(5), ",.2x", PyError::value("Precision not allowed in integer format specifier")},
      {PyValue::integer(255), ",x", PyError::value("Cannot specify ',' with 'x'.")},
      {PyValue::integer(255), ",b", PyError::value("Cannot specify ',' with 'b'.")},
      {big(digits4301.c_str()), ">10", PyError::value(limit)},
      {big(digits4301.c_str()), "_", PyError::value(limit)},
      {big(("1" + std::string(1024 / 3 + 10, '0')).c_str()), "f", PyError::overflow()},
      {py_new_str("abc"), ">5", PyError::unsupported("format spec >5 for this value")},
      {PyValue::none(), "d", PyError::unsupported("format spec d for this value")},
  };
  for (const Case& c : cases) {
    Result<std::string, PyError> got = py_format(c.value, c.spec);
    ASSERT_FALSE(got.ok()) << "spec '" << c.spec << "' gave " << *got;
    EXPECT_EQ(got.error(), c.error) << "spec '" << c.spec << "'";
  }
  // Near the limit the digits are counted: 4300 nines pass, 10^4300 does not.
  EXPECT_TRUE(py_format(big(digits4300.c_str()), ">10").ok());
  // The plain decimal road keeps the error of the integer text itself.
  PyValue huge = big(digits4301.c_str());
  // The expected error comes from bigint_to_text itself instead of a copied message, so the empty
  // spec and d have to pass that error on unchanged.
  EXPECT_EQ(py_format(huge, "").error(), bigint_to_text(*BigInt::from_decimal(digits4301)).error());
  EXPECT_EQ(py_format(huge, "d").error(), bigint_to_text(*BigInt::from_decimal(digits4301)).error());
  EXPECT_FALSE(py_format(huge, ",").ok());
}

// Precisions past the contract are capped instead of exhausting memory.
TEST(RuntimeFormat, HugePrecisions) {
  // The request for nearly 10^16 digits is cut to 65536, and the two further characters are the
  // leading zero and the point.
  Result<std::string, PyError> fraction = py_format(frac(1, 3), ".9999999999999999f");
  ASSERT_TRUE(fraction.ok());
  EXPECT_EQ(fraction->size(), 2u + 65536u);
  EXPECT_EQ(fraction->substr(0, 8), "0.333333");
  // The precision here is 2^64 - 1, the largest unsigned 64-bit value, so adding to it would wrap.
  // The exact digits of 0.5 end at once and g drops trailing zeros, which leaves 0.5.
  EXPECT_EQ(py_format(PyValue::floating(0.5), ".18446744073709551615g").value(), "0.5");
}

TEST(RuntimeFormat, ParseSpec) {
  // One spec fills each field, in the order the grammar fixes: fill, alignment, sign, #, 0, width,
  // grouping, precision, type. The 0 in 012 is read as the zero flag and not as part of the width,
  // which is 12.
  std::optional<FormatSpec> s = parse_format_spec("*^+#012,.3f");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->fill, U'*');
  EXPECT_EQ(s->align, '^');
  EXPECT_EQ(s->sign, '+');
  EXPECT_TRUE(s->alternate);
  EXPECT_TRUE(s->zero);
  EXPECT_EQ(s->width, 12u);
  EXPECT_EQ(s->grouping, ',');
  EXPECT_EQ(s->precision, 3u);
  EXPECT_EQ(s->type, "f");
  EXPECT_TRUE(parse_format_spec("<<"));  // an alignment character as the fill
  // The largest width is 1048576, or 2^20, and one more is refused. The twenty-digit width does
  // not fit in 64 bits, so it must be refused too and not wrap to a small number.
  EXPECT_TRUE(parse_format_spec("1048576"));
  EXPECT_FALSE(parse_format_spec("1048577"));
  EXPECT_FALSE(parse_format_spec("99999999999999999999"));
  // A point needs a precision after it, and the type is a single character. That means one code
  // point, not one byte: the last check passes a type of three UTF-8 bytes.
  EXPECT_FALSE(parse_format_spec(".f"));
  EXPECT_FALSE(parse_format_spec("ff"));
  EXPECT_EQ(parse_format_spec("\xE4\xB8\xAD")->type, "\xE4\xB8\xAD");
}

}  // namespace
}  // namespace qv
