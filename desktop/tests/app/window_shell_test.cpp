#include "window_shell.hpp"
#include "one_line_text.hpp"

#include <gtest/gtest.h>

namespace {

// The window's inner size and minimum on work areas of several screens.
TEST(ShellWindow, FitsTheWorkArea) {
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

}  // namespace

// A pasted data sheet keeps its lines apart in a one-line field, and the ask
// box gives them back: no two lines glue into one number.
TEST(OneLineText, LineBreaksShowAsAMarkAndComeBack) {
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
