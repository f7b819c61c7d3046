#pragma once

// Looking a name up in a constant table of (name, value) pairs.

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

namespace qv {

template <class T, std::size_t N>
constexpr std::optional<T> find_named(const std::pair<std::string_view, T> (&table)[N], std::string_view name) {
  for (const auto& [text, value] : table) {
    if (text == name) return value;
  }
  return std::nullopt;
}

}  // namespace qv
