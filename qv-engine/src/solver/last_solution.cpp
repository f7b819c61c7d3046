#include "qv/solver/last_solution.hpp"

namespace qv {

LastSolutionSlot& last_solution_slot() {
  thread_local LastSolutionSlot slot;
  return slot;
}

std::string figure_cache_key(const Json& request) {
  Json key = Json::array();
  for (const char* member : {"key", "inputs", "target"}) {
    const Json* value = request.find(member);
    key.push_back(value ? *value : Json());
  }
  return json_write(key);
}

}  // namespace qv
