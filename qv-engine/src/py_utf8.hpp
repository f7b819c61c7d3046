/*
 * Converts between UTF-8 bytes and code points and counts characters. Decoding steps through the
 * text with next, encoding builds it with append, and both keep the order of the characters. Valid
 * input is a precondition, since malformed sequences are not reported.
 */
#pragma once

// Code-point steps over text the runtime already knows to be valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::utf8 {

inline std::size_t seq_len(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

// The code point at byte i; i advances past it.
inline char32_t next(std::string_view s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  std::size_t n = seq_len(c);
  if (i + n > s.size()) n = s.size() - i;
  char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += n;
  return cp;
}

// The inverse of next: 0x20AC falls in the three-byte range and becomes E2 82 AC.
inline void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

inline std::u32string decode(std::string_view s) {
  std::u32string out;
  // There are never more code points than bytes, so this one reservation is enough.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) out += next(s, i);
  return out;
}

inline std::string encode(std::u32string_view cps) {
  std::string out;
  out.reserve(cps.size());
  for (char32_t c : cps) append(out, c);
  return out;
}

// Number of code points in s[0..bytes).
inline uint64_t count(std::string_view s, std::size_t bytes = std::string_view::npos) {
  if (bytes > s.size()) bytes = s.size();
  uint64_t n = 0;
  for (std::size_t i = 0; i < bytes; ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace qv::utf8
