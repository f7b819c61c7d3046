/*
 * Checks that the embedded icon decodes to RGBA pixels, that unusable bytes give no image, and
 * that the main window settings carry the expected names, sizes and icon.
 */
#include "start_up.hpp"
#include "window_icon.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Pixels lie row by row, four bytes each with alpha last. In a 256 x 256 image, (255, 255) gives
// (255 * 256 + 255) * 4 + 3 = 262143, the final byte. Nothing checks the range, so the caller must
// keep x and y inside the image.
unsigned char alpha_at(const desktop::RgbaImage& image, int x, int y) {
  return image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3];
}

}  // namespace

TEST(DesktopWindowIcon, EmbeddedIconDecodesToRgba) {
  auto icon = desktop::decode_png(desktop::embedded_icon_png());
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 256);
  EXPECT_EQ(icon->height, 256);
  // This must stop the test on a mismatch, because the alpha reads below index straight into the
  // buffer.
  ASSERT_EQ(icon->pixels.size(), 256u * 256u * 4u);
  // Rounded tile: the corners are clear, the middle is solid.
  EXPECT_EQ(alpha_at(*icon, 0, 0), 0);
  EXPECT_EQ(alpha_at(*icon, 255, 255), 0);
  EXPECT_EQ(alpha_at(*icon, 128, 128), 255);
}

TEST(DesktopWindowIcon, UndecodableBytesGiveNoIcon) {
  // Kept in a local variable so that the iterator pairs below come from the same vector.
  auto png = desktop::embedded_icon_png();
  const std::string not_png = "GIF89a, not a PNG at all";
  const std::vector<std::vector<unsigned char>> cases = {
      {},
      {not_png.begin(), not_png.end()},
      {png.begin(), png.begin() + 8},               // the signature alone
      {png.begin(), png.begin() + png.size() / 2},  // cut off inside the pixel data
  };
  for (const auto& bytes : cases) {
    EXPECT_FALSE(desktop::decode_png(bytes).has_value()) << bytes.size() << " bytes";
  }
}

TEST(DesktopWindowIcon, MainWindowSettings) {
  desktop::WindowSettings settings = desktop::main_window_settings();
  EXPECT_EQ(settings.title, "Quelta Civil Engineering");
  EXPECT_EQ(settings.app_id, "quelta-civil-engineering");
  EXPECT_EQ(settings.width, 1320);
  EXPECT_EQ(settings.height, 860);
  EXPECT_EQ(settings.min_width, 760);
  EXPECT_EQ(settings.min_height, 520);
  ASSERT_TRUE(settings.icon.has_value());
  EXPECT_EQ(settings.icon->width, 256);
}
