#pragma once

// format(value, spec) of the runtime, and the significant-digit formatter
// that every display text of the engine goes through.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qv/runtime/py_value.hpp"

namespace qv {

// x with n significant digits, as the "g" presentation writes it; n = 0
// counts as 1. Never fails for n up to 65536.
std::string format_sig(double x, uint64_t n);

struct FormatSpec {
  char32_t fill = U' ';
  char align = 0;  // '<', '>', '=', '^', or 0 for the presentation's default
  char sign = '-';
  bool alternate = false;
  bool zero = false;
  uint64_t width = 0;
  char grouping = 0;  // ',', '_' or 0
  std::optional<uint64_t> precision;
  std::string type;  // zero or one code point
};

inline constexpr uint64_t FORMAT_MAX_WIDTH = 1048576;

std::optional<FormatSpec> parse_format_spec(std::string_view spec);

// The float presentation; never fails.
std::string format_float_spec(double x, std::string_view spec);

Result<std::string, PyError> py_format(const PyValue& value, std::string_view spec);

}  // namespace qv
