#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The one place where doubles become text and text becomes doubles. Built on
// std::to_chars / std::from_chars, which are exact and locale-free.
namespace qv {

// Python's repr(float): "inf", "-inf", "nan", "-0.0", "1.0", "1e+16",
// "1e-05", "0.0001", "123456789012345.6". Shortest digits that read back as
// the same double; positional for decimal exponents -4 to 15, otherwise
// scientific with at least two exponent digits.
std::string float_repr(double value);

// append_plain as a text of its own, with NaN written as nan_text
// (callers differ in its case): "0.0000000025", "-0", "inf".
std::string plain_decimal(double value, std::string_view nan_text = "nan");

// value = d1.d2d3... x 10^exponent, where d1 d2 d3 ... are `digits`.
struct DecimalDigits {
  bool negative = false;
  std::string digits;
  int exponent = 0;

  bool operator==(const DecimalDigits&) const = default;
};

// The shortest digits that read back as the value; no leading or trailing
// zeros, "0" (exponent 0) for zero. The value must be finite.
DecimalDigits shortest_digits(double finite_value);

// The value correctly rounded to `significant` digits (half-even on the exact
// binary value, like "%.{significant-1}e"); `digits` has exactly
// `significant` characters, all zeros for zero. significant >= 1.
DecimalDigits rounded_digits(double finite_value, int significant);

// The digits of a finite non-zero magnitude in a fixed buffer, for the hot
// formatting paths: value = d1.d2d3... x 10^exponent.
struct DigitBuffer {
  static constexpr int MAX_SIGNIFICANT = 40;
  char digits[MAX_SIGNIFICANT + 8];
  int count = 0;
  int exponent = 0;
};

// As shortest_digits (significant 0) or rounded_digits (1 to
// MAX_SIGNIFICANT) of a finite value's magnitude, without allocating; zero
// gives "0".
void digits_into(double finite_value, int significant, DigitBuffer& out);

// Python's format(value, ".{significant}g") ("g" with at least one digit)
// written into out, which must hold significant + 16 characters; gives the
// length. significant <= DigitBuffer::MAX_SIGNIFICANT.
std::size_t general_format_into(double value, int significant, char* out);

// The double nearest to the value rounded to `significant` decimal digits:
// what reading back format(value, ".{significant}g") gives. Finite values,
// 1 <= significant <= DigitBuffer::MAX_SIGNIFICANT.
double round_significant(double finite_value, int significant);

// Python's repr(float) written into out (at least 32 characters); gives the
// length.
std::size_t float_repr_into(double value, char* out);
// The shortest digits of a finite double that reads back from a decimal of
// at most 15 significant digits (a value rounded to 12 digits, an input such
// as 0.35); false for the others, which need the general conversion.
bool short_digits_into(double finite_value, DigitBuffer& out);

// Like "%.{decimals}f": sign, integer digits, and a point with `decimals`
// correctly rounded digits when decimals > 0. decimals >= 0.
std::string fixed_digits(double finite_value, int decimals);

// The number forms of figure markup, appended to a growing text. Fixed point
// with `decimals` digits (0 to 2), correctly rounded with an exact tie going
// to the even digit: 96 gives "96.0" with one decimal, 108.25 "108.2".
// Non-finite values give "NaN", "inf" or "-inf".
void append_fixed(std::string& out, double value, int decimals);
// The shortest digits that read back as the value, positional: no exponent
// and no trailing ".0" (44 gives "44", 1e20 "100000000000000000000", 1e23
// "100000000000000000000000"). Non-finite values as append_fixed.
void append_plain(std::string& out, double value);

// Reads a decimal number: an optional sign, digits with an optional point
// (at least one digit on either side), and an optional exponent (e or E, an
// optional sign, digits). Nothing else: no blanks, "_", inf, nan or hex.
// Correctly rounded; magnitudes beyond the double range give +-inf, those
// below the smallest subnormal give +-0.
std::optional<double> parse_double(std::string_view text);

// Reads a float the way Python's float() reads a string: blanks around it,
// one sign, "inf"/"infinity"/"nan" in any case, '_' only between digits.
// Magnitudes beyond the double range give infinities. Nothing for any other
// text; it never fails otherwise.
std::optional<double> parse_float_text(std::string_view text);

// A 32-bit float as the shortest digits that read back as the same float,
// positional: no exponent, no trailing ".0" ("10.8", "0", "-0"); "NaN",
// "inf" and "-inf" for the special values.
std::string float32_plain(float value);

}  // namespace qv
