#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qv/runtime/py_value.hpp"

namespace qv {

inline constexpr uint64_t INT_MAX_STR_DIGITS = 4300;

std::string py_repr(const PyValue& v);
std::string py_str(const PyValue& v);
std::string format_i64(int64_t n);
Result<std::string, PyError> bigint_to_text(const BigInt& n);
// float_repr itself lives with the number texts (qv/number_text.hpp).
std::string float_repr_trim(double x);
std::string str_repr(std::string_view utf8);
std::vector<std::string> repr_items(std::span<const PyValue> items);

// Texts of the regular-expression kinds, defined with their payloads:
// "re.compile(<str_repr of the source>)" and
// "<re.Match object; span=(s, e), match=<str_repr of the match>>".
std::string pattern_value_repr(const PyValue& pattern);
std::string match_value_repr(const PyValue& match);

}  // namespace qv
