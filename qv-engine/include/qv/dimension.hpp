#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

// An exact fraction, always reduced with a positive denominator (zero is 0/1).
struct Rational {
  std::int64_t num = 0;
  std::int64_t den = 1;

  friend bool operator==(const Rational&, const Rational&) = default;
};

// Reduces num/den (den != 0); nothing when the reduced value leaves 64 bits.
std::optional<Rational> make_rational(__int128 num, __int128 den);
std::optional<Rational> rational_add(Rational a, Rational b);
std::optional<Rational> rational_sub(Rational a, Rational b);
std::optional<Rational> rational_mul(Rational a, Rational b);

// Reads "2", "-1/2", "2/4", "0.5", ".5", "3." as reduced fractions; refuses
// "1/0", "1.5/2", "1e3", a lone sign and the empty text.
std::optional<Rational> parse_rational(std::string_view text);

// Exponents in the order mass, length, time, current, temperature, amount,
// luminous intensity, angle.
inline constexpr std::size_t DIMENSION_COUNT = 8;

struct Dimension {
  std::array<Rational, DIMENSION_COUNT> exponents{};

  friend bool operator==(const Dimension&, const Dimension&) = default;
};

}  // namespace qv
