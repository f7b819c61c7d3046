#include "qv/base/unicode.hpp"

#include <gtest/gtest.h>

#include <string>

// Expected values: Python 3.11 (str methods, unicodedata) and the `regex`
// module's \p{...} for the properties Python does not expose.
TEST(FoundationUnicode, CharacterProperties) {
  const struct {
    char32_t c;
    bool white_space, alphabetic, decimal_digit, numeric, lowercase, uppercase, cased, case_ignorable, printable,
        combining_mark;
  } cases[] = {
      // code point, white space, alphabetic, decimal digit, numeric, lowercase, uppercase, cased, case ignorable,
      // printable, combining mark
      {0x0041, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0},    // LATIN CAPITAL LETTER A
      {0x0061, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0},    // LATIN SMALL LETTER A
      {0x0031, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0},    // DIGIT ONE
      {0x0020, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0},    // SPACE
      {0x0009, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},    // tab
      {0x001C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},    // file separator: Python's isspace says yes, White_Space no
      {0x0085, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},    // next line
      {0x00A0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},    // NO-BREAK SPACE
      {0x200B, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},    // ZERO WIDTH SPACE
      {0x2028, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},    // LINE SEPARATOR
      {0x3000, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},    // IDEOGRAPHIC SPACE
      {0x180E, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},    // MONGOLIAN VOWEL SEPARATOR
      {0x00DF, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0},    // LATIN SMALL LETTER SHARP S
      {0x01C5, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0},    // titlecase Dz with caron: neither lower nor upper
      {0x02B0, 0, 1, 0, 0, 1, 0, 1, 1, 1, 0},    // MODIFIER LETTER SMALL H
      {0x00AA, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0},    // FEMININE ORDINAL INDICATOR
      {0x216B, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0},    // ROMAN NUMERAL TWELVE
      {0x24B6, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0},    // CIRCLED LATIN CAPITAL LETTER A
      {0x0345, 0, 1, 0, 0, 1, 0, 1, 1, 1, 1},    // COMBINING GREEK YPOGEGRAMMENI
      {0x0301, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1},    // COMBINING ACUTE ACCENT
      {0x0903, 0, 1, 0, 0, 0, 0, 0, 0, 1, 1},    // DEVANAGARI SIGN VISARGA (Mc)
      {0x20DD, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1},    // COMBINING ENCLOSING CIRCLE (Me)
      {0x0663, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0},    // ARABIC-INDIC DIGIT THREE
      {0x00B2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0},    // SUPERSCRIPT TWO
      {0x00BD, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0},    // VULGAR FRACTION ONE HALF
      {0x4E00, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0},    // CJK ideograph one
      {0x4E2D, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0},    // CJK ideograph middle
      {0x00AD, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},    // SOFT HYPHEN
      {0x0027, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0},    // APOSTROPHE
      {0x002E, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0},    // FULL STOP
      {0x007F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},    // delete
      {0xE000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},    // private use
      {0xD800, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},    // surrogate
      {0x10FFFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // unassigned
      {0x1D7D8, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0},   // MATHEMATICAL DOUBLE-STRUCK DIGIT ZERO
      {0x10400, 0, 1, 0, 0, 0, 1, 1, 0, 1, 0},   // DESERET CAPITAL LETTER LONG I
      {0x1F600, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},   // GRINNING FACE
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << static_cast<unsigned>(c.c));
    EXPECT_EQ(qv::is_white_space(c.c), c.white_space);
    EXPECT_EQ(qv::is_alphabetic(c.c), c.alphabetic);
    EXPECT_EQ(qv::is_decimal_digit(c.c), c.decimal_digit);
    EXPECT_EQ(qv::is_numeric_char(c.c), c.numeric);
    EXPECT_EQ(qv::is_lowercase(c.c), c.lowercase);
    EXPECT_EQ(qv::is_uppercase(c.c), c.uppercase);
    EXPECT_EQ(qv::is_cased(c.c), c.cased);
    EXPECT_EQ(qv::is_case_ignorable(c.c), c.case_ignorable);
    EXPECT_EQ(qv::is_printable(c.c), c.printable);
    EXPECT_EQ(qv::is_combining_mark(c.c), c.combining_mark);
  }
}

// Expected values: Python 3.11 str.upper(), str.lower(), and str.title() of
// each code point on its own.
TEST(FoundationUnicode, FullCaseMappings) {
  const struct {
    const char* text;
    const char* upper;
    const char* lower;
    const char* title;
  } cases[] = {
      {"Hello, World 42", "HELLO, WORLD 42", "hello, world 42", "HELLO, WORLD 42"},
      {"stra\u00DFe", "STRASSE", "stra\u00DFe", "STRASsE"},
      {"\u01C6\u01C5\u01C4", "\u01C4\u01C4\u01C4", "\u01C6\u01C6\u01C6", "\u01C5\u01C5\u01C5"},
      {"\u0130stanbul", "\u0130STANBUL", "i\u0307stanbul", "\u0130STANBUL"},
      {"\u0149", "\u02BCN", "\u0149", "\u02BCN"},
      {"\uFB01x", "FIX", "\uFB01x", "FiX"},
      {"\u0390", "\u0399\u0308\u0301", "\u0390", "\u0399\u0308\u0301"},
      {"\u1FB3", "\u0391\u0399", "\u1FB3", "\u1FBC"},
      {"\u1FFC", "\u03A9\u0399", "\u1FF3", "\u1FFC"},
      {"\U00010428\U00010400", "\U00010400\U00010400", "\U00010428\U00010428", "\U00010400\U00010400"},
      {"\u00B5\u017F\u01F0", "\u039CSJ\u030C", "\u00B5\u017F\u01F0", "\u039CSJ\u030C"},
      // Final sigma: a capital sigma after a cased letter and not before
      // one, case-ignorable characters skipped, becomes final.
      {"\u0391\u03A3", "\u0391\u03A3", "\u03B1\u03C2", "\u0391\u03A3"},
      {"\u0391\u03A3 \u0391", "\u0391\u03A3 \u0391", "\u03B1\u03C2 \u03B1", "\u0391\u03A3 \u0391"},
      {"\u03A3", "\u03A3", "\u03C3", "\u03A3"},
      {"\u0391\u03A3\u0391", "\u0391\u03A3\u0391", "\u03B1\u03C3\u03B1", "\u0391\u03A3\u0391"},
      {"\u0391\u03A3'", "\u0391\u03A3'", "\u03B1\u03C2'", "\u0391\u03A3'"},
      {"\u0391\u03A3\u0301", "\u0391\u03A3\u0301", "\u03B1\u03C2\u0301", "\u0391\u03A3\u0301"},
      {"\u038C\u03A3\u039F\u03A3.", "\u038C\u03A3\u039F\u03A3.", "\u03CC\u03C3\u03BF\u03C2.", "\u038C\u03A3\u039F\u03A3."},
      {"", "", "", ""},
      // ASCII round the letters' edges, and the same after a non-ASCII one.
      {"Az@[`{ 09", "AZ@[`{ 09", "az@[`{ 09", "AZ@[`{ 09"},
      {"\u00C9Az@[`{", "\u00C9AZ@[`{", "\u00E9az@[`{", "\u00C9AZ@[`{"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qv::to_upper_full(c.text), c.upper) << c.text;
    EXPECT_EQ(qv::to_lower_full(c.text), c.lower) << c.text;
    EXPECT_EQ(qv::to_title_full(c.text), c.title) << c.text;
  }
}

TEST(FoundationUnicode, SimpleCaseMappings) {
  const struct {
    char32_t c, upper, lower;
  } cases[] = {
      {U'a', U'A', U'a'},          {U'1', U'1', U'1'},
      {0x00DF, 0x00DF, 0x00DF},    // sharp s has no one-to-one upper case
      {0x01C5, 0x01C4, 0x01C6},    {0x017F, U'S', 0x017F},
      {0x0130, 0x0130, U'i'},      {0x03C2, 0x03A3, 0x03C2},
      {0xFB01, 0xFB01, 0xFB01},    {0x0345, 0x0399, 0x0345},
      {0x10428, 0x10400, 0x10428},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qv::simple_upper(c.c), c.upper) << std::hex << static_cast<unsigned>(c.c);
    EXPECT_EQ(qv::simple_lower(c.c), c.lower) << std::hex << static_cast<unsigned>(c.c);
  }
}

TEST(FoundationUnicode, Utf8) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E";  // a é € 𝄞
  const std::u32string code_points = U"a\u00E9\u20AC\U0001D11E";
  EXPECT_TRUE(qv::utf8_valid(text));
  EXPECT_EQ(qv::utf8_length(text), 4u);
  EXPECT_EQ(qv::utf8_decode(text), code_points);
  EXPECT_EQ(qv::utf8_encode(code_points), text);
  EXPECT_EQ(qv::utf8_encode(U"\U0010FFFF\u0080\u07FF\u0800\uFFFF"),
            "\xF4\x8F\xBF\xBF\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF");

  std::string out;
  qv::utf8_append(out, 0xD800);    // a surrogate cannot be encoded
  qv::utf8_append(out, 0x110000);  // nor a value past the code space
  EXPECT_EQ(out, "\xEF\xBF\xBD\xEF\xBF\xBD");

  const struct {
    const char* text;
    std::size_t valid_length;
  } invalid[] = {
      {"ab\x80", 2},              // stray continuation byte
      {"\xC3", 0},                // truncated
      {"\xC1\xBF", 0},            // overlong two bytes
      {"\xE0\x9F\xBF", 0},        // overlong three bytes
      {"x\xED\xA0\x80", 1},       // surrogate
      {"\xF0\x8F\xBF\xBF", 0},    // overlong four bytes
      {"\xF4\x90\x80\x80", 0},    // above U+10FFFF
      {"\xF5\x80\x80\x80", 0},    // lead byte out of range
      {"\xE2\x82", 0},            // truncated
      {"\xE2\x82\xAC\xFF", 3},    // 0xFF never occurs
  };
  for (const auto& c : invalid) {
    EXPECT_FALSE(qv::utf8_valid(c.text)) << c.text;
    EXPECT_EQ(qv::utf8_valid_length(c.text), c.valid_length) << c.text;
  }
  EXPECT_EQ(qv::utf8_decode("a\xFF" "b"), U"a\uFFFDb");
}
