/*
 * Formats a double as text with n significant digits, in the shorter of the positional and
 * scientific layouts as printf's %g chooses it. Small n goes through a stack buffer; a larger n
 * takes rounded decimal digits and lays them out here, dropping trailing zeros.
 */
#include <cmath>
#include <string>

#include "qv/base/number_text.hpp"
#include "qv/runtime/py_format.hpp"

namespace qv {

std::string format_sig(double x, uint64_t n) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  std::string sign = std::signbit(x) ? "-" : "";
  if (x == 0) return sign + "0";
  if (n == 0) n = 1;
  if (n <= static_cast<uint64_t>(DigitBuffer::MAX_SIGNIFICANT)) {
    char text[DigitBuffer::MAX_SIGNIFICANT + 16];
    return std::string(text, general_format_into(x, static_cast<int>(n), text));
  }
  const DecimalDigits d = rounded_digits(std::fabs(x), static_cast<int>(n));
  const std::string& D = d.digits;
  const int64_t E = d.exponent;
  const int64_t N = static_cast<int64_t>(n);

  auto trim = [](std::string s) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    return s;
  };

  // The first digit stands for 10^E. With n = 40, 1e-5 has E = -5 and turns scientific, while 1e-4
  // stays positional.
  if (E < -4 || E >= N) {
    std::string rest = trim(D.substr(1));
    std::string text = sign + D.substr(0, 1);
    if (!rest.empty()) text += "." + rest;
    std::string exp = std::to_string(E < 0 ? -E : E);
    if (exp.size() < 2) exp.insert(exp.begin(), '0');
    return text + "e" + (E < 0 ? "-" : "+") + exp;
  }
  // For 0.00123, E is -3, so two zeros go before the digits.
  if (E < 0) return sign + "0." + std::string(static_cast<std::size_t>(-E - 1), '0') + trim(D);
  std::string fraction = trim(D.substr(static_cast<std::size_t>(E + 1)));
  std::string text = sign + D.substr(0, static_cast<std::size_t>(E + 1));
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

}  // namespace qv
