#include "key_queue.hpp"

#include <algorithm>

namespace desktop {

namespace {

// GLFW numbers the keys that type nothing from 256 (Escape) on; the
// modifiers (340 to 347) act only with another key.
bool acts_alone(int key) { return key >= 256 && !(key >= 340 && key <= 347); }

}  // namespace

std::vector<KeyEvent> KeyQueue::take_frame() {
  std::vector<KeyEvent> frame;
  bool acting_press = false;
  while (!events_.empty()) {
    const KeyEvent& event = events_.front();
    if (event.key == KeyEvent::CHARACTER) {
      if (acting_press) break;
    } else {
      const bool changed = std::any_of(frame.begin(), frame.end(), [&](const KeyEvent& e) { return e.key == event.key; });
      if (changed) break;
      acting_press = acting_press || (event.down && acts_alone(event.key));
    }
    frame.push_back(event);
    events_.pop_front();
  }
  return frame;
}

}  // namespace desktop
