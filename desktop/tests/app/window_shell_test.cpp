#include "window_shell.hpp"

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
