#pragma once

#include <cstddef>
#include <deque>
#include <vector>

namespace desktop {

// A key going down or up (a GLFW key code), or a typed character.
struct KeyEvent {
  static constexpr int CHARACTER = -1;
  int key = CHARACTER;
  bool down = false;
  unsigned character = 0;
  bool operator==(const KeyEvent&) const = default;
};

// The window's key events, handed to the GUI a frame's worth at a time. The
// GUI reads a key's state once per frame, so a press and its release that
// arrive between two frames (a quick tap) would never be seen down: a frame
// takes events in order and stops before one that changes a key it already
// changed, and before a character that follows the press of a key such as
// Enter, Tab or Backspace, since a text field reads its typed characters
// before its keys. What is left waits for the next frames.
class KeyQueue {
 public:
  void push(const KeyEvent& event) { events_.push_back(event); }
  std::vector<KeyEvent> take_frame();
  bool pending() const { return !events_.empty(); }

 private:
  std::deque<KeyEvent> events_;
};

}  // namespace desktop
