#include "qv/solver/last_solution.hpp"

#include "solver/solution_reuse.hpp"

namespace qv {

namespace {

// Most solves are never followed by figures: the slot's cache key is made
// from the request's text when someone first looks at the slot.
struct SlotState {
  LastSolutionSlot slot;
  std::string request_text;
  bool key_pending = false;
};

SlotState& slot_state() {
  thread_local SlotState state;
  return state;
}

}  // namespace

LastSolutionSlot& last_solution_slot() {
  SlotState& state = slot_state();
  if (state.key_pending) {
    state.key_pending = false;
    // The text was read once already, so it reads again.
    auto request = json_read_document(state.request_text);
    if (state.slot && request.ok()) figure_cache_key_into(request->root(), state.slot->cache_key);
  }
  return state.slot;
}

LastSolutionSlot& last_solution_slot_unkeyed() {
  SlotState& state = slot_state();
  state.key_pending = false;
  return state.slot;
}

void key_last_solution_later(std::string_view request_text) {
  SlotState& state = slot_state();
  state.request_text.assign(request_text);
  state.key_pending = true;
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
