#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Unicode properties and case mapping of UTF-8 text, by code points.
namespace qv {

// UTF-8 as the standard defines it: no overlong forms, no surrogates,
// nothing above U+10FFFF.
bool utf8_valid(std::string_view text);
// The number of bytes at the start of `text` that are valid UTF-8; an error
// lies at that offset when it is less than text.size().
std::size_t utf8_valid_length(std::string_view text);
// Decodes valid UTF-8; an invalid byte, should one slip through, gives U+FFFD.
std::u32string utf8_decode(std::string_view valid_utf8);
std::string utf8_encode(std::u32string_view code_points);
// Appends one code point; a surrogate or a value above U+10FFFF gives U+FFFD.
void utf8_append(std::string& out, char32_t code_point);
// Code points in valid UTF-8.
std::size_t utf8_length(std::string_view valid_utf8);

bool is_white_space(char32_t c);     // White_Space property
bool is_alphabetic(char32_t c);      // Alphabetic property
bool is_decimal_digit(char32_t c);   // general category Nd
bool is_numeric_char(char32_t c);    // Numeric_Type is not None (Python's isnumeric)
// The value of a decimal digit of any script ("٣", "５", "𝟕"), or -1.
int decimal_digit_value(char32_t c);
// The value of a vulgar fraction character ("½", "⅜"), or -1.
double fraction_value(char32_t c);
bool is_lowercase(char32_t c);       // Lowercase property
bool is_uppercase(char32_t c);       // Uppercase property
bool is_cased(char32_t c);           // Cased property
bool is_case_ignorable(char32_t c);  // Case_Ignorable property
// Python's str.isprintable: not a control, format, surrogate, private-use,
// unassigned, line or paragraph separator, nor a space other than U+0020.
bool is_printable(char32_t c);
bool is_combining_mark(char32_t c);  // general category Mn, Mc or Me
// Shows nothing and is no white space: a control or format character, or
// a default-ignorable one (zero-width space, soft hyphen, byte-order mark,
// variation selector). White space is not invisible.
bool is_invisible(char32_t c);

// Full case mappings, no locale: one code point may become several ("ß" in
// upper case is "SS"). The lower-case mapping applies the final-sigma rule
// ("ΑΣ" gives "ας"), as Python does. to_title_full gives every code point its
// own title-case mapping ("ǆ" gives "ǅ", "ß" gives "Ss"); words are the
// caller's business. Input must be valid UTF-8.
std::string to_upper_full(std::string_view text);
std::string to_lower_full(std::string_view text);
std::string to_title_full(std::string_view text);

// Simple (one to one) case mappings.
char32_t simple_upper(char32_t c);
char32_t simple_lower(char32_t c);

}  // namespace qv
