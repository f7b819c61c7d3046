#pragma once

#include <cstddef>
#include <deque>
#include <vector>

struct ImGuiIO;

namespace desktop {

// One event of the window's input, as it arrived: a key going down or up (a
// GLFW key code), a typed character, a mouse button going down or up, the
// pointer moving (or leaving the window), or the wheel turning.
struct InputEvent {
  enum class Kind : unsigned char { Key, Character, Button, Move, Wheel };
  Kind kind = Kind::Key;
  int code = 0;  // the key or the button
  bool down = false;
  unsigned character = 0;
  float x = 0, y = 0;  // where the pointer went; the wheel's turn

  static InputEvent key(int code, bool down) { return {Kind::Key, code, down}; }
  static InputEvent typed(unsigned character) { return {Kind::Character, 0, false, character}; }
  static InputEvent button(int button, bool down) { return {Kind::Button, button, down}; }
  static InputEvent move(float x, float y) { return {Kind::Move, 0, false, 0, x, y}; }
  // Out of the window: no widget is under the pointer.
  static InputEvent leave();
  static InputEvent wheel(float x, float y) { return {Kind::Wheel, 0, false, 0, x, y}; }
  bool operator==(const InputEvent&) const = default;
};

// The pointer as the events taken so far leave it.
struct PointerState {
  bool moved = false;  // no position is known before the first move
  float x = 0, y = 0;
  bool down[5] = {};
};

// The window's input, handed to the GUI a frame's worth at a time and in the
// order it came, keys and clicks alike: a click never overtakes keys typed
// before it. The GUI reads a key's or a button's state once per frame, so a
// press and its release between two frames (a quick tap or click) would
// never be seen down: a frame takes events in order and stops before
//  - one that changes a key or a button it already changed;
//  - a character that follows the press of a key such as Enter, Tab or
//    Backspace, since a text field reads its typed characters before its keys;
//  - a change of Ctrl, Shift, Alt or Super after another key went down in
//    it, so a chord counts with the modifiers held when its key went down,
//    whatever order the releases come in;
//  - a button after keys or characters, and keys, characters or a move after
//    a button, so that typing and a click never share a frame and a click
//    lands where it was made.
// What is left waits for the next frames.
class InputQueue {
 public:
  void push(const InputEvent& event);
  // A pointer can come into the window without a move (a warp, a touch, a
  // remote desktop); the window then says where it is, at its entry and at
  // a press, and a press acts there. Once a move has put the pointer in the
  // window, the moves say best where a press was made.
  void push_entry(float x, float y);
  void push_button(int button, bool down, float x, float y);
  std::vector<InputEvent> take_frame();
  bool pending() const { return !events_.empty(); }

 private:
  void point_at(float x, float y);

  std::deque<InputEvent> events_;
  bool pointer_inside_ = false;  // as the events queued leave it
};

// Gives the GUI a frame's events: keys (with the modifiers they leave held),
// characters and the wheel, and the pointer and its buttons as `pointer`
// holds them once the events are taken. Called every frame, after the
// platform's own update, whose pointer it replaces.
void give_frame(const std::vector<InputEvent>& events, PointerState& pointer, ImGuiIO& io);

}  // namespace desktop
