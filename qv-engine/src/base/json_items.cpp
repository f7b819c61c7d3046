#include "base/json_items.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "qv/base/json.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace qv {

namespace {

// Bit i of each mask is set where byte i of the 64 at `p` is that mask's
// byte, found in one pass over them.
struct BlockMasks {
  std::uint64_t quotes = 0;
  std::uint64_t backslashes = 0;
  std::uint64_t opens = 0;   // '[' or '{'
  std::uint64_t closes = 0;  // ']' or '}'
};

inline BlockMasks block_masks(const char* p) {
  BlockMasks masks;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), open = _mm_set1_epi8('{'),
                close = _mm_set1_epi8('}'), bit_5 = _mm_set1_epi8(0x20);
  for (int k = 0; k < 4; ++k) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    // '[' and '{' differ only in bit 5, as do ']' and '}', and no other
    // byte becomes one of them with that bit set.
    const __m128i folded = _mm_or_si128(bytes, bit_5);
    auto bits = [k](__m128i found) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(found))) << (16 * k);
    };
    masks.quotes |= bits(_mm_cmpeq_epi8(bytes, quote));
    masks.backslashes |= bits(_mm_cmpeq_epi8(bytes, backslash));
    masks.opens |= bits(_mm_cmpeq_epi8(folded, open));
    masks.closes |= bits(_mm_cmpeq_epi8(folded, close));
  }
#else
  for (int k = 0; k < 64; ++k) {
    const char c = p[k];
    const std::uint64_t bit = std::uint64_t{1} << k;
    if (c == '"') masks.quotes |= bit;
    if (c == '\\') masks.backslashes |= bit;
    if (c == '[' || c == '{') masks.opens |= bit;
    if (c == ']' || c == '}') masks.closes |= bit;
  }
#endif
  return masks;
}

// The number of bits set in `x`; without a popcnt instruction in the
// baseline, the library call would cost more than this.
inline int bit_count(std::uint64_t x) {
#if defined(__POPCNT__)
  return __builtin_popcountll(x);
#else
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((x * 0x0101010101010101u) >> 56);
#endif
}

// Bit i set where an odd number of the bits 0..i of `x` are set.
inline std::uint64_t prefix_xor(std::uint64_t x) {
  for (int shift = 1; shift < 64; shift *= 2) x ^= x << shift;
  return x;
}

#if defined(__x86_64__) && defined(__GNUC__)
#define QV_JSON_WIDE_SKIP 1
// The same with the instructions that most x86-64 processors have beyond
// the baseline: 32 bytes per compare, a carry-less multiply for prefix_xor
// and popcnt.
[[gnu::target("avx2")]] inline BlockMasks block_masks_wide(const char* p) {
  const __m256i quote = _mm256_set1_epi8('"'), backslash = _mm256_set1_epi8('\\'), open = _mm256_set1_epi8('{'),
                close = _mm256_set1_epi8('}'), bit_5 = _mm256_set1_epi8(0x20);
  BlockMasks masks;
  for (int k = 0; k < 2; ++k) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k));
    const __m256i folded = _mm256_or_si256(bytes, bit_5);
    const int shift = 32 * k;
    masks.quotes |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, quote)))} << shift;
    masks.backslashes |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, backslash)))}
                         << shift;
    masks.opens |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(folded, open)))} << shift;
    masks.closes |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(folded, close)))} << shift;
  }
  return masks;
}

[[gnu::target("pclmul")]] inline std::uint64_t prefix_xor_wide(std::uint64_t x) {
  const __m128i product = _mm_clmulepi64_si128(_mm_set_epi64x(0, static_cast<long long>(x)), _mm_set1_epi8(-1), 0);
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
}

[[gnu::target("popcnt")]] inline int bit_count_wide(std::uint64_t x) { return __builtin_popcountll(x); }
#endif

template <bool WIDE>
[[gnu::always_inline]] inline const char* skip_container_in(const char* start, const char* end) {
  std::ptrdiff_t depth = 0;
  bool in_string = false;  // at the start of the block
  bool escaped = false;    // the block starts with an escaped byte
  char block[64];
  for (const char* p = start; p < end; p += 64) {
    const char* bytes = p;
    const std::size_t length = std::min<std::size_t>(64, static_cast<std::size_t>(end - p));
    if (length < 64) {
      std::memset(block, ' ', sizeof block);
      std::memcpy(block, p, length);
      bytes = block;
    }
    BlockMasks masks;
    std::uint64_t inside = 0;
#if QV_JSON_WIDE_SKIP
    if constexpr (WIDE) {
      masks = block_masks_wide(bytes);
      inside = prefix_xor_wide(masks.quotes);
    }
#endif
    if constexpr (!WIDE) {
      masks = block_masks(bytes);
      inside = prefix_xor(masks.quotes);
    }
    if (!escaped && masks.backslashes == 0) {
      // Bytes inside strings: between an opening quote (counted) and its
      // closing one (not counted).
      if (in_string) inside = ~inside;
      const std::uint64_t opens = masks.opens & ~inside;
      const std::uint64_t closes = masks.closes & ~inside;
      in_string = (inside >> 63) != 0;
      // Depth cannot come back to zero in a block with fewer closing
      // brackets than the open ones: count them all at once.
      int closing = 0, opening = 0;
#if QV_JSON_WIDE_SKIP
      if constexpr (WIDE) {
        closing = bit_count_wide(closes);
        opening = bit_count_wide(opens);
      }
#endif
      if constexpr (!WIDE) {
        closing = bit_count(closes);
        opening = bit_count(opens);
      }
      if (depth > closing) {
        depth += opening - closing;
        continue;
      }
      for (std::uint64_t brackets = opens | closes; brackets != 0; brackets &= brackets - 1) {
        const int at = __builtin_ctzll(brackets);
        depth += (opens >> at) & 1 ? 1 : -1;
        if (depth == 0) return p + at + 1;
      }
      continue;
    }
    // A block with escapes goes byte by byte.
    for (std::size_t i = 0; i < length; ++i) {
      const char c = bytes[i];
      if (escaped) {
        escaped = false;
      } else if (in_string) {
        if (c == '\\') escaped = true;
        if (c == '"') in_string = false;
      } else if (c == '"') {
        in_string = true;
      } else if (c == '[' || c == '{') {
        ++depth;
      } else if ((c == ']' || c == '}') && --depth == 0) {
        return p + i + 1;
      }
    }
  }
  return end;
}

#if QV_JSON_WIDE_SKIP
[[gnu::target("avx2,pclmul,popcnt")]] const char* skip_container_wide(const char* start, const char* end) {
  return skip_container_in<true>(start, end);
}
#endif

#if QV_JSON_WIDE_SKIP
// Asked of the processor once, when first needed. __builtin_cpu_supports
// would link in the compiler's start-up probe, which every process then
// pays, at a dozen trapped cpuid calls in a virtual machine.
bool wide_skip_available() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
  if ((c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0 || (c & bit_PCLMUL) == 0 || (c & bit_POPCNT) == 0) return false;
  // The system saves the 256-bit registers (XCR0 bits 1 and 2).
  unsigned low = 0, high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  if ((low & 6) != 6) return false;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
  return (b & bit_AVX2) != 0;
}
#endif

}  // namespace

const char* skip_container(const char* start, const char* end) {
#if QV_JSON_WIDE_SKIP
  static const bool wide = wide_skip_available();
  if (wide) return skip_container_wide(start, end);
#endif
  return skip_container_in<false>(start, end);
}

std::vector<std::string_view> json_array_item_texts(std::string_view array_text) {
  std::vector<std::string_view> items;
  const char* p = array_text.data();
  const char* const end = p + array_text.size();
  const auto skip_white_space = [&] {
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
  };
  skip_white_space();
  if (p == end || *p != '[') return items;
  ++p;
  for (;;) {
    skip_white_space();
    if (p == end || *p == ']') return items;
    const char* const start = p;
    if (*p == '[' || *p == '{') {
      p = skip_container(p, end);
    } else if (*p == '"') {
      for (++p; p < end && *p != '"'; ++p) {
        if (*p == '\\' && p + 1 < end) ++p;
      }
      p = std::min(p + 1, end);
    } else {
      while (p < end && *p != ',' && *p != ']' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') ++p;
    }
    items.emplace_back(start, static_cast<std::size_t>(p - start));
    skip_white_space();
    if (p < end && *p == ',') ++p;
  }
}

}  // namespace qv
