#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qv {

// n bytes, at most 24, copied as words that may overlap instead of through a
// call: most keys, symbols, units and numbers' digits are that short.
inline void copy_small(char* to, const char* from, std::size_t n) {
  if (n >= 8) {
    std::uint64_t head, middle, tail;
    std::memcpy(&head, from, 8);
    std::memcpy(&middle, from + n / 2 - 4, 8);
    std::memcpy(&tail, from + n - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + n / 2 - 4, &middle, 8);
    std::memcpy(to + n - 8, &tail, 8);
  } else if (n >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, from, 4);
    std::memcpy(&tail, from + n - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + n - 4, &tail, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// memcpy, with short texts (most keys and texts of a solution) copied
// without a call.
inline void copy_bytes(char* to, const char* from, std::size_t n) {
  if (n > 24) std::memcpy(to, from, n);
  else copy_small(to, from, n);
}

}  // namespace qv
