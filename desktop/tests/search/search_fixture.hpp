/*
 * Lookup helpers for search tests: one resolves a capability key to the index's own name and
 * topic, the other reduces entries to their keys so that their order can be compared.
 */
#pragma once

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "model_index.hpp"
#include "search.hpp"

namespace search_testing {

// The index's name and topic of a listed capability.
inline std::pair<std::string, std::string> listed(const std::string& key) {
  for (const auto& model : desktop::model_index())
    if (model.id == "civil_engineering")
      for (const auto& topic : model.topics)
        for (const auto& cap : topic.caps)
          if (cap.key == key) return {cap.name, topic.name};
  // Throws, so a key missing from the index cannot pass as an empty name.
  throw std::runtime_error("not listed: " + key);
}

inline std::vector<std::string> keys_of(const std::vector<desktop::SearchEntry>& entries) {
  std::vector<std::string> keys;
  for (const auto& entry : entries) keys.push_back(entry.key);
  return keys;
}

}  // namespace search_testing
