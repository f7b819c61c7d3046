#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// Files embedded with qv_embed_file(<target> <symbol> <file>) (see
// cmake/QvEmbed.cmake). QV_EMBEDDED(symbol) gives the bytes as a
// std::span<const unsigned char> and QV_EMBEDDED_TEXT(symbol) as a
// std::string_view; both work in any scope but an unnamed namespace (whose
// internal linkage the symbol's declaration would take), with no
// declaration needed. The symbol must be embedded into the program that
// uses it.
#define QV_EMBEDDED(symbol)                                                               \
  ([]() -> std::span<const unsigned char> {                                               \
    extern const unsigned char symbol[] __asm__(#symbol);                                  \
    extern const unsigned long long symbol##_size __asm__(#symbol "_size");                \
    return std::span<const unsigned char>(symbol, static_cast<std::size_t>(symbol##_size)); \
  }())

#define QV_EMBEDDED_TEXT(symbol)                                                          \
  ([]() -> std::string_view {                                                             \
    const std::span<const unsigned char> bytes = QV_EMBEDDED(symbol);                     \
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());   \
  }())
