#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qv/base/json.hpp"

namespace qv {

// The most items a thread's spare tables keep between reads: a larger
// document's are freed after it.
inline constexpr std::size_t SPARE_KEPT_ITEMS = 1 << 16;

// The node and key tables a JsonDocument's views point into.
struct JsonDocumentStorage {
  std::vector<JsonView> nodes;
  std::vector<std::string_view> keys;
  // Strings that had escapes, each in a place of its own that stays put:
  // nothing is allocated here for a document without escapes.
  std::vector<std::unique_ptr<std::string>> decoded;

  void clear() {
    nodes.clear();
    keys.clear();
    decoded.clear();
  }
};

}  // namespace qv
