/*
 * Turns UTF-8 text into code points and numeric text into values, with no state kept between
 * calls. next_code_point carries the white-space and counting functions: they hand it a byte index
 * and it moves that index on by at least one byte, so their loops end on malformed input too. The
 * number readers work on bytes, since their grammar is pure ASCII, and they accept the whole text
 * or give nothing. read_decimal_float checks the grammar itself and leaves the digits to
 * parse_double.
 */
#include "base/plain_text.hpp"

#include <cmath>
#include <limits>

#include "qv/base/number_text.hpp"
#include "qv/base/unicode.hpp"

namespace qv::plain_text {

// The caller must pass i < text.size(), because the lead byte is read unchecked. The lead byte
// sets the length and each later byte adds six bits: E2 82 AC starts as 2, then becomes 0x82, then
// 0x20AC.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  }
  // Length 0 means a stray continuation byte or a lead of F8 and above. Only one byte is skipped,
  // so a valid character right after the damage is still found; a text ending in E2 82 reads as
  // two U+FFFD.
  if (length == 0 || i + length > text.size()) {
    ++i;
    return U'\uFFFD';
  }
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return U'\uFFFD';
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Rejects overlong forms (C0 80 would give 0, below 0x80), values past the Unicode range (F4 90
  // 80 80 gives 0x110000) and surrogates.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return U'\uFFFD';
  }
  i += length;
  return cp;
}

std::string_view trim(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = start;
    if (!is_white_space(next_code_point(text, next))) break;
    start = next;
  }
  // The end is found by walking forward: the last non-white code point
  // decides where the kept text stops.
  std::size_t end = start;
  std::size_t i = start;
  while (i < text.size()) {
    char32_t cp = next_code_point(text, i);
    // i is already past cp here, so end includes it. For "a b " end goes to 1, then 3, and the
    // last space leaves it there. An all-white text has start at its size and gives an empty view.
    if (!is_white_space(cp)) end = i;
  }
  return text.substr(start, end - start);
}

std::size_t code_point_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) next_code_point(text, i);
  return count;
}

std::string remove_white_space(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    if (!is_white_space(next_code_point(text, i))) out.append(text.substr(start, i - start));
  }
  return out;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t i = 0;
  while (true) {
    std::size_t hit = text.find(from, i);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(i, hit - i));
    out.append(to);
    // The search goes on in the source after the match, so inserted text is not searched again:
    // "aaa" with "aa" replaced by "b" gives "ba".
    i = hit + from.size();
  }
  out.append(text.substr(i));
  return out;
}

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

bool is_ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

std::optional<std::int64_t> read_i64(std::string_view text, bool allow_plus) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || (allow_plus && text.front() == '+'))) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Accumulate the magnitude negatively so that the lowest value fits.
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // value stays at or below zero: "42" goes 0, -4, -42. Either step overflowing means the number
    // does not fit.
    if (__builtin_mul_overflow(value, 10, &value) || __builtin_sub_overflow(value, c - '0', &value)) {
      return std::nullopt;
    }
  }
  if (!negative) {
    // Unsigned 9223372036854775808 reaches INT64_MIN without overflow, but has no positive
    // counterpart, and negating it would overflow.
    if (value == INT64_MIN) return std::nullopt;
    value = -value;
  }
  return value;
}

namespace {

// Only a is folded, so b must be given in lower case.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != b[i]) return false;
  }
  return true;
}

std::size_t count_digits(std::string_view text, std::size_t from) {
  std::size_t i = from;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  return i - from;
}

}  // namespace

std::optional<double> read_decimal_float(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // The sign is kept apart and multiplied in at the end, so "-0" still gives negative zero.
  double sign = negative ? -1.0 : 1.0;
  if (equals_ignoring_ascii_case(text, "inf") || equals_ignoring_ascii_case(text, "infinity")) {
    return sign * std::numeric_limits<double>::infinity();
  }
  if (equals_ignoring_ascii_case(text, "nan")) {
    return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
  }
  std::size_t whole = count_digits(text, 0);
  std::size_t i = whole;
  std::size_t fraction = 0;
  if (i < text.size() && text[i] == '.') {
    fraction = count_digits(text, i + 1);
    i += 1 + fraction;
  }
  // Digits on one side of the point are enough: "1." and ".5" pass, while "." and an empty text do
  // not.
  if (whole + fraction == 0) return std::nullopt;
  std::string_view exponent;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t start = i + 1;
    std::size_t j = start;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t digits = count_digits(text, j);
    // An exponent mark needs digits after it, so "1e" and "1e+" are refused.
    if (digits == 0) return std::nullopt;
    exponent = text.substr(start, j + digits - start);
    i = j + digits;
  }
  if (i != text.size()) return std::nullopt;
  // With a whole part the text is already in the one shape every strict
  // decimal reader takes.
  if (whole != 0) {
    auto value = parse_double(text);
    if (!value) return std::nullopt;
    return sign * *value;
  }
  // Rebuild the number in that shape.
  std::string canonical;
  // Only texts starting with the point get here, so ".5E-3" is rebuilt as "0.5e-3".
  canonical.append(whole == 0 ? std::string_view("0") : text.substr(0, whole));
  if (fraction != 0) {
    canonical.push_back('.');
    canonical.append(text.substr(whole + 1, fraction));
  }
  if (!exponent.empty()) {
    canonical.push_back('e');
    canonical.append(exponent);
  }
  auto value = parse_double(canonical);
  if (!value) return std::nullopt;
  return sign * *value;
}

}  // namespace qv::plain_text
