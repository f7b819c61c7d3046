#pragma once

// Code-point steps over text the runtime already knows to be valid UTF-8;
// whole-text conversions and properties are in base/unicode.hpp.

#include <cstddef>
#include <cstdint>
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

// Number of code points in s[0..bytes).
inline uint64_t count(std::string_view s, std::size_t bytes = std::string_view::npos) {
  if (bytes > s.size()) bytes = s.size();
  uint64_t n = 0;
  for (std::size_t i = 0; i < bytes; ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace qv::utf8
