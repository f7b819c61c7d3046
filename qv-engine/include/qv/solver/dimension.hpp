#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

// An exact fraction of 64-bit parts, always reduced with a positive
// denominator (zero is 0/1): the exponents of dimensions and units.
struct SmallRational {
  std::int64_t num = 0;
  std::int64_t den = 1;

  friend bool operator==(const SmallRational&, const SmallRational&) = default;
};

// Exact sums, differences and products; nothing when the reduced result
// leaves 64 bits.
std::optional<SmallRational> rational_add(SmallRational a, SmallRational b);
std::optional<SmallRational> rational_sub(SmallRational a, SmallRational b);
std::optional<SmallRational> rational_mul(SmallRational a, SmallRational b);

// Reads "2", "-1/2", "2/4", "0.5", ".5", "3." as reduced fractions; refuses
// "1/0", "1.5/2", "1e3", a lone sign and the empty text.
std::optional<SmallRational> parse_rational(std::string_view text);

// Exponents in the order mass, length, time, current, temperature, amount,
// luminous intensity, angle.
inline constexpr std::size_t DIMENSION_COUNT = 8;

struct Dimension {
  std::array<SmallRational, DIMENSION_COUNT> exponents{};

  friend bool operator==(const Dimension&, const Dimension&) = default;
};

}  // namespace qv
