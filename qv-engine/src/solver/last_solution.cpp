#include "qv/solver/last_solution.hpp"

namespace qv {

LastSolutionSlot& last_solution_slot() {
  thread_local LastSolutionSlot slot;
  return slot;
}

// The text of the array [key, inputs, target], written without copying the
// members into one.
std::string figure_cache_key(const Json& request) {
  std::string key = "[";
  for (const char* member : {"key", "inputs", "target"}) {
    if (key.size() > 1) key.push_back(',');
    const Json* value = request.find(member);
    if (value) {
      json_write(*value, key);
    } else {
      key += "null";
    }
  }
  key.push_back(']');
  return key;
}

}  // namespace qv
