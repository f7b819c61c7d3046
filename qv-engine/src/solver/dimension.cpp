/*
 * Does exact fraction arithmetic on 64-bit parts and reads fractions from text. Sums, differences,
 * products and the slash and decimal forms are built in 128 bits and pass through make_rational,
 * which reduces them and refuses what no longer fits. Failure is an empty optional rather than a
 * wrapped number, so a caller has to test each result before using it.
 */
#include "qv/solver/dimension.hpp"

#include <limits>

#include "base/plain_text.hpp"

namespace qv {

namespace {

constexpr __int128 I64_MIN = std::numeric_limits<std::int64_t>::min();
constexpr __int128 I64_MAX = std::numeric_limits<std::int64_t>::max();

__int128 gcd128(__int128 a, __int128 b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) {
    __int128 t = a % b;
    a = b;
    b = t;
  }
  return a;
}

bool is_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Reduces num/den (den != 0); nothing when the reduced value leaves 64 bits.
std::optional<SmallRational> make_rational(__int128 num, __int128 den) {
  if (den == 0) return std::nullopt;
  // The sign moves to the numerator, so 1/-2 becomes -1/2 and the range check below needs no lower
  // bound for den.
  if (den < 0) {
    num = -num;
    den = -den;
  }
  __int128 g = gcd128(num, den);
  if (g > 1) {
    num /= g;
    den /= g;
  }
  if (num == 0) den = 1;
  // Checked only after reduction, so big intermediate products are accepted when their lowest
  // terms fit.
  if (num < I64_MIN || num > I64_MAX || den > I64_MAX) return std::nullopt;
  return SmallRational{static_cast<std::int64_t>(num), static_cast<std::int64_t>(den)};
}

}  // namespace

// Both operands hold 64-bit parts, so every product below fits 128 bits.
std::optional<SmallRational> rational_add(SmallRational a, SmallRational b) {
  return make_rational(static_cast<__int128>(a.num) * b.den + static_cast<__int128>(b.num) * a.den,
                       static_cast<__int128>(a.den) * b.den);
}

std::optional<SmallRational> rational_sub(SmallRational a, SmallRational b) {
  return make_rational(static_cast<__int128>(a.num) * b.den - static_cast<__int128>(b.num) * a.den,
                       static_cast<__int128>(a.den) * b.den);
}

std::optional<SmallRational> rational_mul(SmallRational a, SmallRational b) {
  return make_rational(static_cast<__int128>(a.num) * b.num, static_cast<__int128>(a.den) * b.den);
}

std::optional<SmallRational> parse_rational(std::string_view text) {
  text = plain_text::trim(text);
  if (auto slash = text.find('/'); slash != std::string_view::npos) {
    auto num = plain_text::read_i64(plain_text::trim(text.substr(0, slash)));
    auto den = plain_text::read_i64(plain_text::trim(text.substr(slash + 1)));
    if (!num || !den || *den == 0) return std::nullopt;
    return make_rational(*num, *den);
  }
  if (auto point = text.find('.'); point != std::string_view::npos) {
    std::string_view whole = text.substr(0, point);
    std::string_view fraction = text.substr(point + 1);
    bool negative = false;
    if (!whole.empty() && (whole.front() == '+' || whole.front() == '-')) {
      negative = whole.front() == '-';
      whole.remove_prefix(1);
    }
    if (whole.empty() && fraction.empty()) return std::nullopt;
    // Either side of the point may be empty, so ".5" and "5." are read; is_digits refuses an empty
    // text, hence the separate tests.
    if ((!whole.empty() && !is_digits(whole)) || (!fraction.empty() && !is_digits(fraction))) {
      return std::nullopt;
    }
    // 10^18 is the largest power of ten that fits 64 bits, and trailing zeros count towards the
    // limit.
    if (fraction.size() > 18) return std::nullopt;
    __int128 value = 0;
    for (char c : whole) {
      value = value * 10 + (c - '0');
      // Testing after each digit keeps a long input from overflowing the 128-bit value.
      if (value > I64_MAX) return std::nullopt;
    }
    for (char c : fraction) {
      value = value * 10 + (c - '0');
      if (value > I64_MAX) return std::nullopt;
    }
    __int128 den = 1;
    for (std::size_t i = 0; i < fraction.size(); ++i) den *= 10;
    // "-1.25" arrives here as -125/100 and leaves as -5/4.
    return make_rational(negative ? -value : value, den);
  }
  auto num = plain_text::read_i64(text);
  if (!num) return std::nullopt;
  return SmallRational{*num, 1};
}

}  // namespace qv
