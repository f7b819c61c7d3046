#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qv/base/json.hpp"

namespace qv {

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
