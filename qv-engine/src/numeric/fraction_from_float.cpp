/*
 * Turns decimal text into an exact rational. A double is first printed as its shortest round-trip
 * text and then takes the same path as a literal: sign, exponent and digits are split off, the
 * digits become an integer, and a power of ten scales the numerator or becomes the denominator.
 */
#include "numeric/fraction_from_float.hpp"

#include <charconv>
#include <cstdint>
#include <cmath>
#include <string>

namespace qv {

namespace {

constexpr int64_t MAX_DECIMAL_EXPONENT = 100000;

bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<Rational> decimal_literal_fraction(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }

  int64_t exponent = 0;
  const size_t e_at = text.find_first_of("eE");
  if (e_at != std::string_view::npos) {
    std::string_view exp_text = text.substr(e_at + 1);
    // std::from_chars reads a minus sign but no plus, so the plus is removed by hand. Without the
    // second test "1e+-5" would pass as 1e-5.
    if (!exp_text.empty() && exp_text.front() == '+') {
      exp_text.remove_prefix(1);
      if (!exp_text.empty() && exp_text.front() == '-') return std::nullopt;
    }
    const auto [end, ec] = std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
    if (ec != std::errc() || end != exp_text.data() + exp_text.size()) return std::nullopt;
    text = text.substr(0, e_at);
  }

  std::string digits;
  int64_t fraction_digits = 0;
  bool seen_point = false;
  for (char c : text) {
    if (c == '.') {
      if (seen_point) return std::nullopt;
      seen_point = true;
    } else if (is_digit(c)) {
      digits.push_back(c);
      if (seen_point) ++fraction_digits;
    } else {
      return std::nullopt;
    }
  }

  // exponent is a 64-bit value and fraction_digits a length, so the
  // difference is tested before it is formed.
  if (exponent < INT64_MIN + fraction_digits) return std::nullopt;
  const int64_t e = exponent - fraction_digits;
  // Tested before the power is computed, since a short text such as "1e999999999" would otherwise
  // ask for a huge integer.
  if (e < -MAX_DECIMAL_EXPONENT || e > MAX_DECIMAL_EXPONENT) return std::nullopt;

  Rational r;
  // The base is given as 10, so the leading zero of "05", from 0.5, does not select octal.
  if (!digits.empty()) mpz_set_str(mpq_numref(r.get()), digits.c_str(), 10);
  BigInt power;
  mpz_ui_pow_ui(power.get(), 10, static_cast<unsigned long>(e < 0 ? -e : e));
  if (e >= 0) {
    mpz_mul(mpq_numref(r.get()), mpq_numref(r.get()), power.get());
  } else {
    mpz_set(mpq_denref(r.get()), power.get());
    // "-1.5e-07" gives digits 15 and e = -7 - 1 = -8, so 15/10^8, which reduces to 3/20000000.
    mpq_canonicalize(r.get());
  }
  if (negative) mpq_neg(r.get(), r.get());
  return r;
}

std::optional<Rational> fraction_from_float(double x) {
  if (!std::isfinite(x)) return std::nullopt;
  // The shortest round-trip digits; the form (positional or scientific)
  // does not change the value read back.
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  if (ec != std::errc()) return std::nullopt;
  return decimal_literal_fraction(std::string_view(buf, static_cast<size_t>(end - buf)));
}

}  // namespace qv
