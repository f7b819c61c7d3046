#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

// What a short number reads as; None leaves the text to the general readers.
struct ShortNumber {
  enum class Kind : std::uint8_t { None, Int, Float } kind = Kind::None;
  std::int64_t whole = 0;
  double real = 0;
};

// The short number at the start of [p, end), read as the general readers
// (plain_text::read_i64, parse_double) read that number's text alone: a
// whole number of up to 18 digits, or up to 15 digits with a point or an
// exponent that scale by an exact power of ten, the one correctly rounded
// operation parse_double also makes of them. On success p is after the
// number; a point or an exponent without digits gives None, as does any
// other form, which is left to the general readers. Always inlined: it
// runs once per number read, and a call would keep p in memory.
[[gnu::always_inline]] inline ShortNumber short_number_prefix(const char*& p, const char* const end) {
  static constexpr double EXACT_POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  ShortNumber out;
  const char* q = p;
  const bool negative = q != end && *q == '-';
  if (negative) ++q;
  // Takes the place by value, so that q stays in a register.
  auto digit_at = [end](const char* at) { return at != end && static_cast<unsigned>(*at - '0') < 10; };
  std::uint64_t mantissa = 0;
  int digits = 0, scale = 0;
  if (!digit_at(q)) return out;
  for (; digit_at(q); ++q, ++digits) mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
  const bool whole = q == end || (*q != '.' && *q != 'e' && *q != 'E');
  if (whole) {
    if (digits > 18) return out;
    const auto value = static_cast<std::int64_t>(mantissa);
    out.kind = ShortNumber::Kind::Int;
    out.whole = negative ? -value : value;
    p = q;
    return out;
  }
  if (*q == '.') {
    ++q;
    if (!digit_at(q)) return out;
    for (; digit_at(q); ++q, ++digits, --scale) mantissa = mantissa * 10 + static_cast<unsigned>(*q - '0');
  }
  if (q != end && (*q == 'e' || *q == 'E')) {
    ++q;
    const bool exponent_negative = q != end && *q == '-';
    if (q != end && (*q == '-' || *q == '+')) ++q;
    if (!digit_at(q)) return out;
    int exponent = 0;
    for (; digit_at(q) && exponent < 1000; ++q) exponent = exponent * 10 + (*q - '0');
    if (digit_at(q)) return out;
    scale += exponent_negative ? -exponent : exponent;
  }
  if (digits > 15 || scale < -22 || scale > 22) return out;
  const auto m = static_cast<double>(mantissa);
  const double value = scale < 0 ? m / EXACT_POWERS[-scale] : m * EXACT_POWERS[scale];
  out.kind = ShortNumber::Kind::Float;
  out.real = negative ? -value : value;
  p = q;
  return out;
}

// A whole text as short_number_prefix reads it; None when anything follows
// the number.
[[gnu::always_inline]] inline ShortNumber short_number(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const ShortNumber out = short_number_prefix(p, end);
  return p == end ? out : ShortNumber{};
}

// A short number as a double, as the general readers give it; none for the
// texts they are left to.
inline std::optional<double> short_number_double(std::string_view text) {
  const ShortNumber quick = short_number(text);
  if (quick.kind == ShortNumber::Kind::Int) return static_cast<double>(quick.whole);
  if (quick.kind == ShortNumber::Kind::Float) return quick.real;
  return std::nullopt;
}

}  // namespace qv
