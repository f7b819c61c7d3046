#pragma once

// The decimal digits behind format_sig and the format presentations. They
// come from the number-text module (correctly rounded, ties to even on the
// exact binary value); these adapters give them the shape the formatters use.

#include <cstdint>
#include <string>

namespace qv::format_detail {

// n >= 1 significant digits of |x| (finite, non-zero), value d1.d2... x 10^exponent.
struct SigDigits {
  std::string digits;
  int exponent = 0;
};
SigDigits sig_digits(double x, uint64_t n);

// |x| (finite) with exactly `decimals` digits after the point, no sign.
std::string fixed_magnitude(double x, uint64_t decimals);

// CPython's repr of a float.
std::string repr_of_float(double x);

}  // namespace qv::format_detail
