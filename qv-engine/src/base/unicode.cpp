/*
 * Validates, decodes, encodes, classifies and case-maps UTF-8 text, with ICU supplying the
 * character data. sequence_length alone judges what is well formed: validation, decoding and
 * title-casing step through the text by its result and so agree on where a sequence ends. The full
 * case maps run through map_case, which owns the output buffer and its retry, and they fall back
 * to the unconverted text when ICU cannot open a map or convert.
 */
#include "qv/base/unicode.hpp"

#include <algorithm>
#include <memory>

#include <unicode/ucasemap.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace qv {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Length of the valid UTF-8 sequence at text[i], or 0 when none starts
// there. Byte ranges of the standard's table of well-formed sequences.
std::size_t sequence_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) return 1;
  const std::size_t left = text.size() - i;
  auto cont = [&](std::size_t k, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    // The test k < left runs before the byte is read, so text cut off in mid-sequence is refused
    // without reading past its end: E2 82 alone gives 0.
    return k < left && byte(i + k) >= lo && byte(i + k) <= hi;
  };
  // C0 and C1 are left out because they could only start overlong forms of ASCII. They reach the
  // final return 0, as do stray continuation bytes.
  if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    // After E0, a second byte below A0 would encode a value under U+0800, which belongs in two
    // bytes: E0 9F BF is refused, E0 A0 80 is U+0800. F0 has the same kind of bound below.
    const unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
    const unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;  // no surrogates
    return cont(1, lo, hi) && cont(2) ? 3 : 0;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    const unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
    const unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
    return cont(1, lo, hi) && cont(2) && cont(3) ? 4 : 0;
  }
  return 0;
}

struct CaseMapCloser {
  void operator()(UCaseMap* map) const { ucasemap_close(map); }
};
using CaseMap = std::unique_ptr<UCaseMap, CaseMapCloser>;

CaseMap open_case_map(uint32_t options) {
  UErrorCode status = U_ZERO_ERROR;
  // The empty locale is the root locale: no language-specific mappings.
  CaseMap map(ucasemap_open("", options, &status));
  // ICU warnings count as success here; only an error gives the empty pointer that the callers
  // test for.
  return U_SUCCESS(status) ? std::move(map) : CaseMap();
}

const UCaseMap* root_case_map() {
  // Opened once, on the first call. A failed open is kept too, so later calls get null again
  // instead of retrying.
  static const CaseMap map = open_case_map(0);
  return map.get();
}

template <class Convert>
std::string map_case(std::string_view text, Convert convert) {
  // Three bytes out for each byte in, plus 16, is a first guess: 4 bytes of text start with a
  // buffer of 28. If that overflows, ICU reports the length it needs and the second attempt uses
  // it, with one more for the terminator.
  std::string out(text.size() * 3 + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = convert(out.data(), static_cast<int32_t>(out.size()), text.data(),
                                   static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(length) + 1);
      continue;
    }
    if (U_FAILURE(status)) break;
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::string(text);
}

bool has_category(char32_t c, uint32_t mask) {
  // U_MASK turns the single category of c into one bit, so one test covers a whole set of
  // categories.
  return (U_MASK(u_charType(static_cast<UChar32>(c))) & mask) != 0;
}

}  // namespace

// Counts the bytes before the first ill-formed sequence: 'a', 'b', FF, 'c' gives 2. Empty text
// gives 0 and therefore passes utf8_valid.
std::size_t utf8_valid_length(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t n = sequence_length(text, i);
    if (n == 0) break;
    i += n;
  }
  return i;
}

bool utf8_valid(std::string_view text) { return utf8_valid_length(text) == text.size(); }

std::u32string utf8_decode(std::string_view valid_utf8) {
  std::u32string out;
  out.reserve(valid_utf8.size());
  std::size_t i = 0;
  while (i < valid_utf8.size()) {
    const auto b0 = static_cast<unsigned char>(valid_utf8[i]);
    const std::size_t n = sequence_length(valid_utf8, i);
    // Ill-formed input is accepted despite the parameter's name: one U+FFFD stands for each bad
    // byte, and decoding resumes at the next byte. E2 82 followed by 'A' gives two replacements
    // and then 'A'.
    if (n == 0) {
      out.push_back(REPLACEMENT);
      ++i;
      continue;
    }
    // The lead byte keeps its 5, 4 or 3 payload bits and each continuation byte adds six. For E2
    // 82 AC, c goes from 0x2 to 0x82 to 0x20AC.
    char32_t c = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(valid_utf8[i + k]) & 0x3F);
    out.push_back(c);
    i += n;
  }
  return out;
}

void utf8_append(std::string& out, char32_t c) {
  // Surrogates and values above U+10FFFF have no UTF-8 form. Replacing them here keeps what
  // utf8_encode returns valid for any input.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = REPLACEMENT;
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string utf8_encode(std::u32string_view code_points) {
  std::string out;
  out.reserve(code_points.size());
  for (char32_t c : code_points) utf8_append(out, c);
  return out;
}

std::size_t utf8_length(std::string_view valid_utf8) {
  std::size_t count = 0;
  for (char ch : valid_utf8) {
    // Counts the bytes that are not continuation bytes, which equals the number of code points for
    // valid text only: a lone 82 counts 0 here, yet utf8_decode makes one character of it.
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++count;
  }
  return count;
}

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }
bool is_alphabetic(char32_t c) { return u_isUAlphabetic(static_cast<UChar32>(c)); }
bool is_decimal_digit(char32_t c) { return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER; }
bool is_numeric_char(char32_t c) {
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}
int decimal_digit_value(char32_t c) {
  return is_decimal_digit(c) ? u_charDigitValue(static_cast<UChar32>(c)) : -1;
}
double fraction_value(char32_t c) {
  if (u_charType(static_cast<UChar32>(c)) != U_OTHER_NUMBER) return -1.0;
  const double v = u_getNumericValue(static_cast<UChar32>(c));
  // U+00BD gives 0.5. Superscript two is in the same category, but its value 2 lies outside the
  // open interval and gives -1.
  return v > 0.0 && v < 1.0 ? v : -1.0;
}
bool is_lowercase(char32_t c) { return u_isULowercase(static_cast<UChar32>(c)); }
bool is_uppercase(char32_t c) { return u_isUUppercase(static_cast<UChar32>(c)); }
bool is_cased(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CASED); }
bool is_case_ignorable(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CASE_IGNORABLE); }

bool is_printable(char32_t c) {
  // The blank must be let through first, because the mask hides all space separators; U+00A0, for
  // one, is not printable.
  if (c == U' ') return true;
  constexpr uint32_t hidden = U_GC_CC_MASK | U_GC_CF_MASK | U_GC_CS_MASK | U_GC_CO_MASK | U_GC_CN_MASK |
                              U_GC_ZL_MASK | U_GC_ZP_MASK | U_GC_ZS_MASK;
  return c <= 0x10FFFF && !has_category(c, hidden);
}

bool is_combining_mark(char32_t c) { return has_category(c, U_GC_M_MASK); }

bool is_invisible(char32_t c) {
  // White space leaves first, since tab and line feed are control characters and would match
  // below.
  if (c > 0x10FFFF || is_white_space(c)) return false;
  return has_category(c, U_GC_CC_MASK | U_GC_CF_MASK) ||
         u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

std::string to_upper_full(std::string_view text) {
  const UCaseMap* map = root_case_map();
  if (map == nullptr) return std::string(text);
  return map_case(text, [map](char* dst, int32_t cap, const char* src, int32_t len, UErrorCode* status) {
    return ucasemap_utf8ToUpper(map, dst, cap, src, len, status);
  });
}

std::string to_lower_full(std::string_view text) {
  // ASCII maps A-Z alone, without a call into ICU: choice inputs and their
  // choices are lowered at every solve.
  std::string ascii(text);
  bool plain = true;
  for (char& c : ascii) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      // The partly lowered copy is dropped and ICU starts again from text, because a mapping can
      // depend on neighbours, as with the Greek final sigma.
      plain = false;
      break;
    }
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (plain) return ascii;
  const UCaseMap* map = root_case_map();
  if (map == nullptr) return std::string(text);
  return map_case(text, [map](char* dst, int32_t cap, const char* src, int32_t len, UErrorCode* status) {
    return ucasemap_utf8ToLower(map, dst, cap, src, len, status);
  });
}

// ASCII letters all become capitals, so "abc" gives "ABC". The result differs from to_upper_full
// where a character has its own title form: U+01C6 becomes U+01C5, not U+01C4.
std::string to_title_full(std::string_view text) {
  // Each code point is its own "string" to title-case: no word breaks, no
  // lower-casing of what follows. The map keeps per-call state, hence one
  // per thread.
  thread_local const CaseMap map =
      open_case_map(U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_LOWERCASE | U_TITLECASE_NO_BREAK_ADJUSTMENT);
  if (!map) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // An ill-formed byte is taken as a piece of one byte, so the loop advances; the test against
    // 0x80 then keeps it off the ASCII path.
    const std::size_t n = std::max<std::size_t>(sequence_length(text, i), 1);
    const std::string_view one = text.substr(i, n);
    if (n == 1 && static_cast<unsigned char>(one[0]) < 0x80) {
      const char ch = one[0];
      out.push_back(ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch);
    } else {
      out += map_case(one, [](char* dst, int32_t cap, const char* src, int32_t len, UErrorCode* status) {
        return ucasemap_utf8ToTitle(map.get(), dst, cap, src, len, status);
      });
    }
    i += n;
  }
  return out;
}

// Maps one code point to one, so expansions are out of reach: U+00DF stays as it is, where
// to_upper_full gives "SS".
char32_t simple_upper(char32_t c) { return static_cast<char32_t>(u_toupper(static_cast<UChar32>(c))); }
char32_t simple_lower(char32_t c) { return static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))); }

}  // namespace qv
