#pragma once

// Byte tests shared by the JSON reader and writer: which bytes a string's
// text cannot hold as it stands, eight or sixteen at a time.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/small_copy.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

constexpr std::uint64_t HIGH_BITS = 0x8080808080808080u;

// Whether one of the eight bytes of `word` is '"', '\\' or a control byte:
// a byte a string's text cannot hold as it stands.
inline bool has_string_stop(std::uint64_t word) {
  constexpr std::uint64_t ONES = 0x0101010101010101u;
  const std::uint64_t quote = word ^ (ONES * '"'), backslash = word ^ (ONES * '\\');
  const std::uint64_t stops =
      ((quote - ONES) & ~quote) | ((backslash - ONES) & ~backslash) | ((word - ONES * 0x20) & ~word);
  return (stops & HIGH_BITS) != 0;
}

#if defined(__SSE2__)
// All ones in each of the 16 bytes that has_string_stop looks for.
inline __m128i string_stops(__m128i bytes) {
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), control = _mm_set1_epi8(0x1F);
  // A byte is a control byte when min(byte, 0x1F) is the byte itself.
  return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                      _mm_cmpeq_epi8(_mm_min_epu8(bytes, control), bytes));
}
#endif

// The end of the run from `p` that a string holds as it stands: the first
// '"', '\' or control byte, or `end`. Sets `non_ascii` when the run has a
// byte above 0x7F. Sixteen bytes at a time where SSE2 is there.
inline const char* plain_run_end(const char* p, const char* end, bool& non_ascii) {
  unsigned high = 0;
#if defined(__SSE2__)
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto stop_mask = static_cast<unsigned>(_mm_movemask_epi8(string_stops(bytes)));
    const auto high_mask = static_cast<unsigned>(_mm_movemask_epi8(bytes));
    if (stop_mask != 0) {
      const int stop = __builtin_ctz(stop_mask);
      non_ascii = high != 0 || (high_mask & ((1u << stop) - 1)) != 0;
      return p + stop;
    }
    high |= high_mask;
    p += 16;
  }
#endif
  for (; p != end; ++p) {
    const auto b = static_cast<unsigned char>(*p);
    if (b == '"' || b == '\\' || b < 0x20) break;
    high |= b & 0x80u;
  }
  non_ascii = high != 0;
  return p;
}

inline std::uint64_t load8(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

inline std::uint64_t load4(const char* p) {
  std::uint32_t word;
  std::memcpy(&word, p, 4);
  return word;
}

#if defined(__SSE2__)
inline bool has_string_stop(__m128i bytes) { return _mm_movemask_epi8(string_stops(bytes)) != 0; }

// has_escape for a text of more than 16 bytes, sixteen at a time, the last
// block overlapping the one before.
[[gnu::noinline]] inline bool long_text_has_escape(const char* p, std::size_t n) {
  const char* const last = p + n - 16;
  for (; p < last; p += 16) {
    if (has_string_stop(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))) return true;
  }
  return has_string_stop(_mm_loadu_si128(reinterpret_cast<const __m128i*>(last)));
}
#endif

// Whether one of the n bytes at `p` is one has_string_stop looks for. Short
// texts are read as two words that overlap, so no byte is looked at alone.
inline bool has_escape(const char* p, std::size_t n) {
  std::uint64_t word;
  if (n >= 8) {
#if defined(__SSE2__)
    if (n > 16) return long_text_has_escape(p, n);
    return has_string_stop(
        _mm_set_epi64x(static_cast<long long>(load8(p + n - 8)), static_cast<long long>(load8(p))));
#else
    const char* const last = p + n - 8;
    for (; p < last; p += 8) {
      if (has_string_stop(load8(p))) return true;
    }
    return has_string_stop(load8(last));
#endif
  }
  if (n >= 4) {
    word = load4(p) | load4(p + n - 4) << 32;
  } else {
    // Pad with a byte that needs no escape.
    word = 0x2020202020202020u;
    if (n > 0) word = (word << 24) | static_cast<std::uint64_t>(static_cast<unsigned char>(p[0])) |
                      static_cast<std::uint64_t>(static_cast<unsigned char>(p[n / 2])) << 8 |
                      static_cast<std::uint64_t>(static_cast<unsigned char>(p[n - 1])) << 16;
  }
#if defined(__SSE2__)
  // In a vector the test needs none of the word test's constants in registers.
  return has_string_stop(_mm_set1_epi64x(static_cast<long long>(word)));
#else
  return has_string_stop(word);
#endif
}

// Keys mostly differ in length or first byte: those are tested before the
// bytes are compared.
inline bool same_text(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.empty() || (a[0] == b[0] && a == b));
}

}  // namespace qv
