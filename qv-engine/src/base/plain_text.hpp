#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::plain_text {

// The code point at byte i of a UTF-8 text, advancing i past it. A byte
// that does not start a well-formed sequence reads as U+FFFD, one byte long.
char32_t next_code_point(std::string_view text, std::size_t& i);

// The text without Unicode White_Space at either end.
std::string_view trim(std::string_view text);

// The number of code points, counting each malformed byte as one.
std::size_t code_point_count(std::string_view text);

// The text with every Unicode White_Space character removed.
std::string remove_white_space(std::string_view text);

// Every occurrence of `from` replaced by `to`, left to right, not overlapping.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

bool is_ascii_digit(char32_t c);
bool is_ascii_letter(char32_t c);

// An optional sign ('-', and '+' when allow_plus), then one or more ASCII
// digits, within signed 64 bits; anything else gives nothing.
std::optional<std::int64_t> read_i64(std::string_view text, bool allow_plus = true);

// The decimal float grammar shared by the solver's number readers: an
// optional sign, then "inf", "infinity" or "nan" in any case, or digits with
// an optional point (not a lone point) and an optional exponent. Correctly
// rounded; magnitudes beyond the double range read as infinities.
std::optional<double> read_decimal_float(std::string_view text);

}  // namespace qv::plain_text
