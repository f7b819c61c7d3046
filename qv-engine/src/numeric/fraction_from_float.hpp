#pragma once

#include <optional>
#include <string_view>

#include "qv/numeric/mp_backend.hpp"

namespace qv {

// The exact fraction of a double's shortest decimal text: 0.1 gives 1/10,
// not the binary value. Nothing for NaN and the infinities.
std::optional<Rational> fraction_from_float(double x);

// A decimal literal ("-1.5e-07", "123.0") as an exact fraction in lowest
// terms; nothing for text of any other shape or a power of ten beyond
// 10^+-100000.
std::optional<Rational> decimal_literal_fraction(std::string_view text);

}  // namespace qv
