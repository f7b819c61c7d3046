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

// A number as the general readers (plain_text::read_i64, parse_double) read it, for the short texts that
// requests mostly hold: a whole number of up to 18 digits, or up to 15
// digits with a point or an exponent that scale by an exact power of ten,
// the one correctly rounded operation parse_double also makes of them.
inline ShortNumber short_number(std::string_view text) {
  static constexpr double EXACT_POWERS[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  ShortNumber out;
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = p != end && *p == '-';
  if (negative) ++p;
  auto is_digit = [&] { return p != end && static_cast<unsigned>(*p - '0') < 10; };
  std::uint64_t mantissa = 0;
  int digits = 0, scale = 0;
  if (!is_digit()) return out;
  for (; is_digit(); ++p, ++digits) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
  if (p == end) {
    if (digits > 18) return out;
    const auto whole = static_cast<std::int64_t>(mantissa);
    out.kind = ShortNumber::Kind::Int;
    out.whole = negative ? -whole : whole;
    return out;
  }
  if (*p == '.') {
    ++p;
    if (!is_digit()) return out;
    for (; is_digit(); ++p, ++digits, --scale) mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
  }
  if (p != end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool exponent_negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    if (!is_digit()) return out;
    int exponent = 0;
    for (; is_digit() && exponent < 1000; ++p) exponent = exponent * 10 + (*p - '0');
    scale += exponent_negative ? -exponent : exponent;
  }
  if (p != end || digits > 15 || scale < -22 || scale > 22) return out;
  const auto m = static_cast<double>(mantissa);
  const double value = scale < 0 ? m / EXACT_POWERS[-scale] : m * EXACT_POWERS[scale];
  out.kind = ShortNumber::Kind::Float;
  out.real = negative ? -value : value;
  return out;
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
