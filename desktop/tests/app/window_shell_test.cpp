#include "window_shell.hpp"
#include "input_queue.hpp"
#include "one_line_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The window's inner size and minimum on work areas of several screens.
TEST(DesktopShellWindow, FitsTheWorkArea) {
  desktop::WindowSettings wanted;
  wanted.width = 1320;
  wanted.height = 860;
  wanted.min_width = 760;
  wanted.min_height = 520;
  struct Case {
    int area_width, area_height, frame_width, frame_height;
    desktop::WindowSize size;
  };
  const Case cases[] = {
      {0, 0, 0, 0, {1320, 860, 760, 520}},           // area unknown
      {1920, 1080, 0, 0, {1320, 860, 760, 520}},     // a larger screen keeps the size
      {1320, 860, 0, 0, {1320, 860, 760, 520}},      // just fits
      {800, 600, 0, 0, {800, 600, 760, 520}},        // no frame
      {1366, 738, 2, 30, {1320, 708, 760, 520}},     // a panel and a title bar
      {640, 480, 4, 24, {636, 456, 636, 456}},       // smaller than the minimum
  };
  for (const Case& c : cases) {
    const desktop::WindowSize got = desktop::fit_window(wanted, c.area_width, c.area_height, c.frame_width, c.frame_height);
    EXPECT_EQ(got.width, c.size.width) << c.area_width << "x" << c.area_height;
    EXPECT_EQ(got.height, c.size.height) << c.area_width << "x" << c.area_height;
    EXPECT_EQ(got.min_width, c.size.min_width) << c.area_width << "x" << c.area_height;
    EXPECT_EQ(got.min_height, c.size.min_height) << c.area_width << "x" << c.area_height;
  }
}

// Input that comes between two frames is shared out over frames in the
// order it came: every press is seen down for one frame, a chord with the
// modifiers held when its key went down, and a click after the keys typed
// before it.
TEST(DesktopShellInput, EveryEventIsSeenInItsOrder) {
  using E = desktop::InputEvent;
  // Key codes as GLFW numbers them.
  constexpr int A = 65, K = 75, ENTER = 257, TAB = 258, BACKSPACE = 259, CTRL = 341, SHIFT = 340;
  auto down = [](int key) { return E::key(key, true); };
  auto up = [](int key) { return E::key(key, false); };
  auto typed = [](char c) { return E::typed(unsigned(c)); };
  const E press = E::button(0, true), release = E::button(0, false), to = E::move(40, 50);
  struct Case {
    const char* what;
    std::vector<std::vector<E>> arrivals;  // the events each poll brings before a frame
    std::vector<std::vector<E>> frames;
  };
  const Case cases[] = {
      {"a tap of Enter", {{down(ENTER), up(ENTER)}}, {{down(ENTER)}, {up(ENTER)}}},
      {"Ctrl+A tapped", {{down(CTRL), down(A), up(A), up(CTRL)}}, {{down(CTRL), down(A)}, {up(A), up(CTRL)}}},
      // Ctrl seen down alone, then K with Ctrl's release before its own.
      {"Ctrl up before K", {{down(CTRL)}, {down(K), up(CTRL), up(K)}}, {{down(CTRL)}, {down(K)}, {up(CTRL), up(K)}}},
      {"typing, then Enter",
       {{down(A), typed('a'), up(A), down(A), typed('a'), up(A), down(ENTER), up(ENTER)}},
       {{down(A), typed('a')}, {up(A)}, {down(A), typed('a')}, {up(A), down(ENTER)}, {up(ENTER)}}},
      {"a capital with Shift", {{down(SHIFT), down(A), typed('A'), up(A), up(SHIFT)}},
       {{down(SHIFT), down(A), typed('A')}, {up(A), up(SHIFT)}}},
      // A character after Tab or Backspace goes to the field they lead to,
      // or after the character they delete.
      {"Tab, then typing", {{down(TAB), up(TAB), typed('x')}}, {{down(TAB)}, {up(TAB), typed('x')}}},
      {"Backspace between characters", {{typed('a'), down(BACKSPACE), typed('b'), up(BACKSPACE)}},
       {{typed('a'), down(BACKSPACE)}, {typed('b'), up(BACKSPACE)}}},
      {"a key held down: its press alone", {{down(ENTER)}}, {{down(ENTER)}}},
      {"a quick click where the pointer went", {{to, press, release}}, {{to, press}, {release}}},
      {"typing, then a click", {{down(A), typed('a'), up(A), to, press, release}},
       {{down(A), typed('a')}, {up(A), to}, {press}, {release}}},
      {"a click, then typing", {{press, release, typed('x')}}, {{press}, {release}, {typed('x')}}},
      {"dragging", {{press, to, E::move(60, 70), release}}, {{press}, {to, E::move(60, 70), release}}},
  };
  for (const Case& c : cases) {
    desktop::InputQueue queue;
    std::vector<std::vector<E>> frames;
    for (const auto& arrived : c.arrivals) {
      for (const E& event : arrived) queue.push(event);
      frames.push_back(queue.take_frame());
    }
    while (queue.pending()) frames.push_back(queue.take_frame());
    EXPECT_EQ(frames, c.frames) << c.what;
  }
  // A hundred taps in a row: each is seen down, then up.
  desktop::InputQueue queue;
  for (int i = 0; i < 100; ++i) {
    queue.push(down(ENTER));
    queue.push(up(ENTER));
  }
  int presses = 0, frames = 0;
  while (queue.pending()) {
    ++frames;
    for (const E& event : queue.take_frame()) presses += event.down ? 1 : 0;
  }
  EXPECT_EQ(presses, 100);
  EXPECT_EQ(frames, 200);
  EXPECT_TRUE(queue.take_frame().empty());
}

}  // namespace

// A pasted data sheet keeps its lines apart in a one-line field, and the ask
// box gives them back: no two lines glue into one number.
TEST(DesktopOneLineText, LineBreaksShowAsAMarkAndComeBack) {
  const struct {
    const char* pasted;
    const char* shown;
  } cases[] = {
      {"Q = 0.25\n2 pipes", "Q = 0.25\xE2\x86\xB5" "2 pipes"},
      {"Weir crest: 6.5 m\r\nCd: 0.93\rFind: Q", "Weir crest: 6.5 m\xE2\x86\xB5" "Cd: 0.93\xE2\x86\xB5" "Find: Q"},
      {"Head\t0.42\tm", "Head 0.42 m"},
      {"one line", "one line"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(desktop::one_line_text(c.pasted), c.shown) << c.pasted;
  }
  EXPECT_EQ(desktop::text_lines("Q = 0.25\xE2\x86\xB5" "2 pipes"), "Q = 0.25\n2 pipes");
  EXPECT_EQ(desktop::text_lines(desktop::one_line_text("a\r\nb\nc")), "a\nb\nc");
}
