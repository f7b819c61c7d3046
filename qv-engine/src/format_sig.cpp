/*
 * Writes doubles as text, either as the shortest digits that read back to the same value or
 * rounded to a number of significant digits. Both ways let std::to_chars produce scientific text,
 * split it into a digit string and a decimal exponent, and then place the point, zeros or exponent
 * themselves. Sign, zero, NaN and infinity are settled beforehand, so the digit code sees the
 * magnitude of a finite, non-zero number.
 */
#include <charconv>
#include <cmath>
#include <string>

#include "format_digits.hpp"
#include "qv/py_format.hpp"

namespace qv {

namespace format_detail {

namespace {

// Digits and exponent of to_chars' scientific text "d.ddde+XX".
SigDigits parse_scientific(const char* first, const char* last) {
  SigDigits out;
  const char* p = first;
  for (; p != last && *p != 'e'; ++p)
    if (*p != '.') out.digits += *p;
  if (p != last) {
    ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    int e = 0;
    for (; p != last; ++p) e = e * 10 + (*p - '0');
    out.exponent = negative ? -e : e;
  }
  return out;
}

}  // namespace

SigDigits sig_digits(double x, uint64_t n) {
  // The 32 spare characters hold the point and the exponent. n must be at least 1, since n - 1 is
  // the precision passed on.
  std::string buf(n + 32, '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(x),
                         std::chars_format::scientific, static_cast<int>(n - 1));
  return parse_scientific(buf.data(), r.ptr);
}

std::string fixed_magnitude(double x, uint64_t decimals) {
  // The largest double has 309 digits before the point, so 340 spare characters suffice for any
  // finite x.
  std::string buf(decimals + 340, '\0');
  auto r = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(x),
                         std::chars_format::fixed, static_cast<int>(decimals));
  buf.resize(static_cast<std::size_t>(r.ptr - buf.data()));
  return buf;
}

std::string repr_of_float(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  std::string sign = std::signbit(x) ? "-" : "";
  if (x == 0) return sign + "0.0";
  char buf[64];
  // Without a precision argument to_chars gives the shortest digits that round-trip.
  auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(x), std::chars_format::scientific);
  SigDigits d = parse_scientific(buf, r.ptr);
  int e = d.exponent;
  const std::string& D = d.digits;
  int n = static_cast<int>(D.size());
  if (e >= -4 && e < 16) {
    // 0.001 has the digit "1" and e = -3, so two zeros go in after "0.".
    if (e < 0) return sign + "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + D;
    // Whole numbers are padded up to the units place and keep a ".0": 100 has the digit "1" and e
    // = 2, which gives "100.0".
    if (n <= e + 1) return sign + D + std::string(static_cast<std::size_t>(e + 1 - n), '0') + ".0";
    return sign + D.substr(0, static_cast<std::size_t>(e + 1)) + "." + D.substr(static_cast<std::size_t>(e + 1));
  }
  std::string mant = D.substr(0, 1);
  if (n > 1) mant += "." + D.substr(1);
  std::string exp = std::to_string(e < 0 ? -e : e);
  if (exp.size() < 2) exp.insert(0, "0");
  return sign + mant + "e" + (e < 0 ? "-" : "+") + exp;
}

}  // namespace format_detail

std::string format_sig(double x, uint64_t n) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  std::string sign = std::signbit(x) ? "-" : "";
  if (x == 0) return sign + "0";
  if (n == 0) n = 1;
  format_detail::SigDigits d = format_detail::sig_digits(x, n);
  const std::string& D = d.digits;
  const int64_t E = d.exponent;
  const int64_t N = static_cast<int64_t>(n);

  auto trim = [](std::string s) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    return s;
  };

  // E is the exponent after rounding. With n = 4, 9999.6 rounds to 1.000e+04, so E = 4 reaches N
  // and the text is "1e+04"; 123456 becomes "1.235e+05".
  if (E < -4 || E >= N) {
    std::string rest = trim(D.substr(1));
    std::string text = sign + D.substr(0, 1);
    if (!rest.empty()) text += "." + rest;
    std::string exp = std::to_string(E < 0 ? -E : E);
    if (exp.size() < 2) exp.insert(0, "0");
    return text + "e" + (E < 0 ? "-" : "+") + exp;
  }
  if (E < 0) return sign + "0." + std::string(static_cast<std::size_t>(-E - 1), '0') + trim(D);
  // Zeros are trimmed from the fraction alone, so those of the whole part survive: 2.5 with n = 4
  // has the digits "2500" and prints "2.5", while 1000 stays "1000".
  std::string fraction = trim(D.substr(static_cast<std::size_t>(E + 1)));
  std::string text = sign + D.substr(0, static_cast<std::size_t>(E + 1));
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

}  // namespace qv
