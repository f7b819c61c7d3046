#include "qv/solver/last_solution.hpp"

#include "solver/solution_reuse.hpp"

namespace qv {

LastSolutionSlot& last_solution_slot() {
  thread_local LastSolutionSlot slot;
  return slot;
}

// The text of the array [key, inputs, target], written without copying the
// members into one.
namespace {

template <class Value>
void cache_key_into(const Value& request, std::string& out) {
  out.clear();
  JsonWriter writer(out, 128);
  writer.raw('[');
  bool first = true;
  for (const char* member : {"key", "inputs", "target"}) {
    if (!first) writer.raw(',');
    first = false;
    if (const Value* value = request.find(member)) {
      writer.value(*value);
    } else {
      writer.raw("null");
    }
  }
  writer.raw(']');
  writer.finish();
}

}  // namespace

void figure_cache_key_into(const Json& request, std::string& out) { cache_key_into(request, out); }
void figure_cache_key_into(const JsonView& request, std::string& out) { cache_key_into(request, out); }

std::string figure_cache_key(const Json& request) {
  std::string key;
  figure_cache_key_into(request, key);
  return key;
}

}  // namespace qv
