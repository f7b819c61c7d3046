#pragma once

// Looking a name up in a constant table: a list of names indexed by an
// enum, or (name, value) pairs where not every value has a name.

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace qv {

template <class E, std::size_t N>
constexpr std::optional<E> enum_named(const std::string_view (&names)[N], std::string_view name) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return static_cast<E>(i);
  }
  return std::nullopt;
}

template <class T, std::size_t N>
constexpr std::optional<T> find_named(const std::pair<std::string_view, T> (&table)[N], std::string_view name) {
  for (const auto& [text, value] : table) {
    if (text == name) return value;
  }
  return std::nullopt;
}

}  // namespace qv
