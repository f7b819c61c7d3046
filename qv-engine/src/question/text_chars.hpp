#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Characters of texts that may hold any bytes: a byte that is not part of
// valid UTF-8 is one character U+FFFD, so nothing here can fail.
namespace qv {

// The first `limit` characters of `text`.
std::u32string decode_chars(std::string_view text, std::size_t limit);
std::string encode_chars(std::u32string_view chars);
void append_chars(std::string& out, std::u32string_view chars);
// Characters in `text`, counted as decode_chars counts them.
std::size_t char_count(std::string_view text);
// The text without white space at either end.
std::string_view trim_white_space(std::string_view text);
// The lower-case mapping of any bytes.
std::string lower_text(std::string_view text);

}  // namespace qv
