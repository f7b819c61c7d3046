/*
 * Turns text into a double: it trims, takes one sign, settles the words for infinity and NaN, then
 * drops underscores and screens the characters before the decimal reader sees them. Text that
 * fails a step gives nullopt.
 */
#include "qv/coerced_value.hpp"

#include <cmath>
#include <limits>

#include "solver_text.hpp"

namespace qv {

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
  std::string_view rest = solver_text::trim(text);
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
      // An underscore needs a digit on both sides: 1_000 reads as 1000, while _1 and 1__0 are
      // refused. The first two tests keep both neighbour reads inside rest.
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
  // One sign is already taken, so a second one, as in +-5, is refused here.
  if (first == 'e' || first == 'E' || first == '+' || first == '-') return std::nullopt;
  auto value = solver_text::read_decimal_float(cleaned);
  if (!value) return std::nullopt;
  return sign * *value;
}

}  // namespace qv
