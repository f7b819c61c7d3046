/*
 * Turns UTF-8 bytes into 32-bit characters and back, and builds counting, trimming and
 * lower-casing on that. Trimming finds its ends on decoded characters, then maps them back to byte
 * offsets. Counting and lower-casing take a shortcut for pure ASCII.
 */
#include "question/text_chars.hpp"

#include <algorithm>

#include "qv/base/unicode.hpp"

namespace qv {

namespace {

// Every character needs at most four bytes, and a bad byte is one character.
constexpr std::size_t MAX_CHAR_BYTES = 4;

}  // namespace

std::u32string decode_chars(std::string_view text, std::size_t limit) {
  // Dividing first keeps the product from overflowing. With limit 2 at most 8 bytes are decoded; a
  // sequence cut there has at least 5 bytes before it, hence two characters, and its remains fall
  // to the resize.
  if (limit < text.size() / MAX_CHAR_BYTES + 1) text = text.substr(0, limit * MAX_CHAR_BYTES);
  std::u32string chars = utf8_decode(text);
  if (chars.size() > limit) chars.resize(limit);
  return chars;
}

std::string encode_chars(std::u32string_view chars) {
  std::string out;
  append_chars(out, chars);
  return out;
}

void append_chars(std::string& out, std::u32string_view chars) {
  for (char32_t c : chars) utf8_append(out, c);
}

namespace {

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

std::size_t char_count(std::string_view text) { return is_ascii(text) ? text.size() : utf8_decode(text).size(); }

std::string_view trim_white_space(std::string_view text) {
  const std::u32string chars = utf8_decode(text);
  std::size_t a = 0, b = chars.size();
  while (a < b && is_white_space(chars[a])) ++a;
  while (b > a && is_white_space(chars[b - 1])) --b;
  // Byte offsets of the kept characters: white space is valid UTF-8, so the
  // trimmed ends are whole sequences.
  std::size_t front = 0;
  for (std::size_t i = 0; i < a; ++i) front += encode_chars(std::u32string_view(&chars[i], 1)).size();
  std::size_t back = 0;
  for (std::size_t i = b; i < chars.size(); ++i) back += encode_chars(std::u32string_view(&chars[i], 1)).size();
  // For nothing but white space, front is the whole size and back is 0, which gives an empty view.
  // The view points into the caller's bytes.
  return text.substr(front, text.size() - front - back);
}

std::string lower_text(std::string_view text) {
  if (is_ascii(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  if (utf8_valid(text)) return to_lower_full(text);
  // Bad bytes become U+FFFD first, so the mapping is given valid UTF-8.
  return to_lower_full(encode_chars(utf8_decode(text)));
}

}  // namespace qv
