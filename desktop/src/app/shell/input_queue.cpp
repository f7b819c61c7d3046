/*
 * Queues window events in order of arrival, cuts them into frames and writes each frame into the
 * GUI's input state. The push functions append, putting a move first where the pointer was not yet
 * known to be inside; take_frame removes events from the front, and give_frame applies them. The
 * caller keeps one PointerState across frames, since a frame holds only changes.
 */
#include "input_queue.hpp"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <iterator>

namespace desktop {

namespace {

// GLFW's numbers of the modifiers, left and right: Shift, Ctrl, Alt, Super.
constexpr int LEFT_SHIFT = 340, LEFT_CONTROL = 341, LEFT_ALT = 342, LEFT_SUPER = 343;
constexpr int RIGHT_SHIFT = 344, RIGHT_CONTROL = 345, RIGHT_ALT = 346, RIGHT_SUPER = 347;

// One range test is enough because the eight numbers are consecutive, 340 to 347.
bool is_modifier(int key) { return key >= LEFT_SHIFT && key <= RIGHT_SUPER; }

// The keys from 256 (Escape) on type nothing; the modifiers act only with
// another key.
bool acts_alone(int key) { return key >= 256 && !is_modifier(key); }

using Kind = InputEvent::Kind;

bool typing(const InputEvent& e) { return e.kind == Kind::Key || e.kind == Kind::Character; }

}  // namespace

// ImGui takes this position as no mouse. push compares with exactly this value to tell leaving
// from an ordinary move.
InputEvent InputEvent::leave() { return move(-FLT_MAX, -FLT_MAX); }

void InputQueue::push(const InputEvent& event) {
  if (event.kind == Kind::Move) pointer_inside_ = event != InputEvent::leave();
  events_.push_back(event);
}

void InputQueue::point_at(float x, float y) {
  if (!pointer_inside_) push(InputEvent::move(x, y));
}

void InputQueue::push_entry(float x, float y) { point_at(x, y); }

// The added move precedes the press and both fit in one frame, as a move is held back only after a
// button. A release ignores x and y.
void InputQueue::push_button(int button, bool down, float x, float y) {
  if (down) point_at(x, y);
  push(InputEvent::button(button, down));
}

// Ctrl down, C down, C up, Ctrl up gives two frames: the first ends before C up, which changes C
// again, and the second takes both releases. The flags start clear on each call, so a queue that
// is not empty always yields at least one event.
std::vector<InputEvent> InputQueue::take_frame() {
  std::vector<InputEvent> frame;
  bool acting_press = false;
  bool chord_press = false;
  bool typed = false;
  bool clicked = false;
  auto changed = [&](Kind kind, int code) {
    return std::any_of(frame.begin(), frame.end(), [&](const InputEvent& e) { return e.kind == kind && e.code == code; });
  };
  while (!events_.empty()) {
    // A reference into the queue: the flags and the copy must be done before pop_front destroys
    // it.
    const InputEvent& event = events_.front();
    switch (event.kind) {
      case Kind::Key:
        if (clicked || changed(Kind::Key, event.code) || (chord_press && is_modifier(event.code))) return frame;
        // A letter's key is below 256 and does not count, so its own character can follow in the
        // same frame.
        acting_press = acting_press || (event.down && acts_alone(event.code));
        chord_press = chord_press || (event.down && !is_modifier(event.code));
        break;
      case Kind::Character:
        if (clicked || acting_press) return frame;
        break;
      case Kind::Button:
        if (typed || changed(Kind::Button, event.code)) return frame;
        break;
      case Kind::Move:
        if (clicked) return frame;
        break;
      case Kind::Wheel:
        break;
    }
    typed = typed || typing(event);
    clicked = clicked || event.kind == Kind::Button;
    frame.push_back(event);
    events_.pop_front();
  }
  return frame;
}

void give_frame(const std::vector<InputEvent>& events, PointerState& pointer, ImGuiIO& io) {
  for (const InputEvent& event : events) {
    switch (event.kind) {
      case Kind::Key:
        if (event.code >= 0 && event.code < int(std::size(io.KeysDown))) io.KeysDown[event.code] = event.down;
        break;
      case Kind::Character:
        io.AddInputCharacter(event.character);
        break;
      case Kind::Button:
        if (event.code >= 0 && event.code < int(std::size(pointer.down))) pointer.down[event.code] = event.down;
        break;
      case Kind::Move:
        pointer.moved = true;
        pointer.x = event.x;
        pointer.y = event.y;
        break;
      case Kind::Wheel:
        // Turns add up within a frame, whereas of several moves the last one wins.
        io.MouseWheelH += event.x;
        io.MouseWheel += event.y;
        break;
    }
  }
  // Derived after all events, so releasing one Shift while the other is held keeps Shift on.
  io.KeyCtrl = io.KeysDown[LEFT_CONTROL] || io.KeysDown[RIGHT_CONTROL];
  io.KeyShift = io.KeysDown[LEFT_SHIFT] || io.KeysDown[RIGHT_SHIFT];
  io.KeyAlt = io.KeysDown[LEFT_ALT] || io.KeysDown[RIGHT_ALT];
  io.KeySuper = io.KeysDown[LEFT_SUPER] || io.KeysDown[RIGHT_SUPER];
  if (pointer.moved) io.MousePos = ImVec2(pointer.x, pointer.y);
  for (std::size_t i = 0; i < std::size(pointer.down); ++i) io.MouseDown[i] = pointer.down[i];
}

}  // namespace desktop
