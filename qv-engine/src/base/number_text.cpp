#include "qv/base/number_text.hpp"

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

#include "base/plain_text.hpp"

namespace qv {

namespace {

// Splits to_chars' scientific output "[-]d[.ddd]e(+|-)xx" into its parts.
DecimalDigits split_scientific(std::string_view text) {
  DecimalDigits out;
  std::size_t i = 0;
  if (text[i] == '-') {
    out.negative = true;
    ++i;
  }
  std::size_t e = text.find('e', i);
  assert(e != std::string_view::npos);
  for (std::size_t k = i; k < e; ++k) {
    if (text[k] != '.') out.digits.push_back(text[k]);
  }
  int exponent = 0;
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);
  out.exponent = exponent;
  return out;
}

}  // namespace

DecimalDigits shortest_digits(double finite_value) {
  assert(std::isfinite(finite_value));
  if (finite_value == 0) return DecimalDigits{std::signbit(finite_value), "0", 0};
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, finite_value, std::chars_format::scientific);
  assert(ec == std::errc());
  return split_scientific(std::string_view(buffer, end - buffer));
}

DecimalDigits rounded_digits(double finite_value, int significant) {
  assert(std::isfinite(finite_value) && significant >= 1);
  // Sign, point, "e-324" and the digits.
  std::string buffer(static_cast<std::size_t>(significant) + 16, '\0');
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), finite_value,
                                 std::chars_format::scientific, significant - 1);
  assert(ec == std::errc());
  return split_scientific(std::string_view(buffer.data(), end - buffer.data()));
}

std::string fixed_digits(double finite_value, int decimals) {
  assert(std::isfinite(finite_value) && decimals >= 0);
  // Sign, 309 integer digits, point, decimals.
  std::string buffer(static_cast<std::size_t>(decimals) + 320, '\0');
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), finite_value,
                                 std::chars_format::fixed, decimals);
  assert(ec == std::errc());
  buffer.resize(static_cast<std::size_t>(end - buffer.data()));
  return buffer;
}

namespace {

bool append_non_finite(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
  } else if (std::isinf(value)) {
    out += value > 0 ? "inf" : "-inf";
  } else {
    return false;
  }
  return true;
}

// The digits written out with the point in place: no exponent, no ".0".
void append_positional(std::string& out, const DecimalDigits& d) {
  const int n = static_cast<int>(d.digits.size());
  const int e = d.exponent;
  if (e < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out += d.digits;
  } else if (e < n - 1) {
    out.append(d.digits, 0, static_cast<std::size_t>(e + 1));
    out.push_back('.');
    out.append(d.digits, static_cast<std::size_t>(e + 1));
  } else {
    out += d.digits;
    out.append(static_cast<std::size_t>(e + 1 - n), '0');
  }
}

}  // namespace

void append_fixed(std::string& out, double value, int decimals) {
  assert(decimals >= 0 && decimals <= 2);
  if (append_non_finite(out, value)) return;
  // Sign, 309 integer digits, point and decimals.
  char buffer[320];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  assert(ec == std::errc());
  out.append(buffer, end);
}

void append_plain(std::string& out, double value) {
  if (append_non_finite(out, value)) return;
  const DecimalDigits d = shortest_digits(value);
  if (d.negative) out.push_back('-');
  append_positional(out, d);
}

std::string float_repr(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  DecimalDigits d = shortest_digits(value);
  std::string out;
  if (d.negative) out.push_back('-');
  const int n = static_cast<int>(d.digits.size());
  const int e = d.exponent;
  if (e >= -4 && e < 16) {
    append_positional(out, d);
    if (e >= n - 1) out += ".0";
    return out;
  }
  out.push_back(d.digits[0]);
  if (n > 1) {
    out.push_back('.');
    out.append(d.digits, 1);
  }
  out.push_back('e');
  out.push_back(e < 0 ? '-' : '+');
  int magnitude = e < 0 ? -e : e;
  if (magnitude < 10) out.push_back('0');
  out += std::to_string(magnitude);
  return out;
}

std::string plain_decimal(double value, std::string_view nan_text) {
  if (std::isnan(value)) return std::string(nan_text);
  std::string out;
  append_plain(out, value);
  return out;
}

std::optional<double> parse_double(std::string_view text) {
  std::size_t i = 0;
  const std::size_t size = text.size();
  bool negative = false;
  if (i < size && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t start = i;
  auto is_digit = [&](std::size_t k) { return k < size && text[k] >= '0' && text[k] <= '9'; };
  std::size_t int_digits = 0, frac_digits = 0;
  // The decimal position of the first non-zero digit, to tell an overflow
  // from an underflow when from_chars gives no value.
  long long first_nonzero = 0;
  bool seen_nonzero = false;
  while (is_digit(i)) {
    if (!seen_nonzero && text[i] != '0') seen_nonzero = true;
    if (seen_nonzero) ++first_nonzero;
    ++i;
    ++int_digits;
  }
  if (i < size && text[i] == '.') {
    ++i;
    while (is_digit(i)) {
      if (!seen_nonzero) {
        --first_nonzero;
        if (text[i] != '0') seen_nonzero = true;
      }
      ++i;
      ++frac_digits;
    }
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  long long exponent = 0;
  if (i < size && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool exponent_negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-')) {
      exponent_negative = text[i] == '-';
      ++i;
    }
    if (!is_digit(i)) return std::nullopt;
    while (is_digit(i)) {
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
      ++i;
    }
    if (exponent_negative) exponent = -exponent;
  }
  if (i != size) return std::nullopt;

  double value = 0;
  auto [end, ec] = std::from_chars(text.data() + start, text.data() + size, value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value untouched; the magnitude decides the side.
    const bool overflow = seen_nonzero && first_nonzero + exponent > 0;
    value = overflow ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || end != text.data() + size) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::optional<double> parse_float_text(std::string_view text) {
  std::string_view rest = plain_text::trim(text);
  double sign = 1.0;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    if (rest.front() == '-') sign = -1.0;
    rest.remove_prefix(1);
  }
  if (rest.empty()) return std::nullopt;
  std::string lowered = lower_ascii(rest);
  if (lowered == "inf" || lowered == "infinity") return sign * std::numeric_limits<double>::infinity();
  if (lowered == "nan") return std::numeric_limits<double>::quiet_NaN();

  std::string cleaned;
  cleaned.reserve(rest.size());
  for (std::size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (c == '_') {
      if (i == 0 || i + 1 == rest.size() || !is_digit(rest[i - 1]) || !is_digit(rest[i + 1])) return std::nullopt;
      continue;
    }
    cleaned.push_back(c);
  }
  bool has_digit = false;
  for (char c : cleaned) {
    if (is_digit(c)) {
      has_digit = true;
    } else if (c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-') {
      return std::nullopt;
    }
  }
  if (!has_digit) return std::nullopt;
  char first = cleaned.front();
  if (first == 'e' || first == 'E' || first == '+' || first == '-') return std::nullopt;
  auto value = plain_text::read_decimal_float(cleaned);
  if (!value) return std::nullopt;
  return sign * *value;
}

std::string float32_plain(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // The widest fixed form of a float (FLT_MAX or the smallest subnormal)
  // has fewer than 64 characters.
  char buffer[64];
  const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, written.ptr);
}

}  // namespace qv
