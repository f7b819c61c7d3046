/*
 * Checks the decoding of PNG bytes into RGBA pixels and the settings the main window starts with.
 * The embedded icon must decode to a 256 by 256 image, while cut-off, foreign or oversized input
 * must give an empty optional instead of an image. The tests share only the alpha helper, and the
 * size test builds its too-tall image from one of the two PNG tables.
 */
#include "start_up.hpp"
#include "window_icon.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace {

// Pixels lie row by row, four bytes each with alpha last. In a 256-wide image (255, 255) gives
// (255 * 256 + 255) * 4 + 3 = 262143, the last byte. Coordinates are not checked, so a caller must
// stay inside the image.
unsigned char alpha_at(const desktop::RgbaImage& image, int x, int y) {
  return image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3];
}

}  // namespace

TEST(DesktopWindowIcon, EmbeddedIconDecodesToRgba) {
  auto icon = desktop::decode_png(desktop::embedded_icon_png());
  // Fatal, because the lines below dereference the optional.
  ASSERT_TRUE(icon.has_value());
  EXPECT_EQ(icon->width, 256);
  EXPECT_EQ(icon->height, 256);
  // Fatal too: alpha_at indexes the buffer without a bounds check.
  ASSERT_EQ(icon->pixels.size(), 256u * 256u * 4u);
  // Rounded tile: the corners are clear, the middle is solid.
  EXPECT_EQ(alpha_at(*icon, 0, 0), 0);
  EXPECT_EQ(alpha_at(*icon, 255, 255), 0);
  EXPECT_EQ(alpha_at(*icon, 128, 128), 255);
}

TEST(DesktopWindowIcon, UndecodableBytesGiveNoIcon) {
  // A named copy, so that both iterators of each cut range come from the same container.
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

// Grey PNGs of one row, 1024 and 1025 pixels wide, both decodable.
const std::vector<unsigned char> PNG_1024_BY_1 = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x04,
    0x00, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x65, 0x65, 0x83, 0xe9, 0x00, 0x00, 0x00, 0x11, 0x49,
    0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x68, 0x18, 0x05, 0xa3, 0x60, 0x14, 0x8c, 0x58, 0x00, 0x00, 0x40, 0x10, 0x00,
    0x1f, 0x5f, 0xa7, 0x76, 0x19, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
const std::vector<unsigned char> PNG_1025_BY_1 = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x04,
    0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x8a, 0xa7, 0xe8, 0xd7, 0x00, 0x00, 0x00, 0x11, 0x49,
    0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0x68, 0x18, 0x05, 0xa3, 0x60, 0x14, 0x8c, 0x5c, 0x00, 0x00, 0x40, 0xaf, 0x00,
    0x9f, 0x88, 0x52, 0x68, 0x07, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

TEST(DesktopWindowIcon, OnlyIconSizedPngsAreDecoded) {
  // Width 1024 is still accepted and 1025 is not, so the limit is inclusive.
  auto wide = desktop::decode_png(PNG_1024_BY_1);
  ASSERT_TRUE(wide.has_value());
  EXPECT_EQ(wide->width, 1024);
  EXPECT_FALSE(desktop::decode_png(PNG_1025_BY_1).has_value());
  // A GIF header declaring 65535 x 65535: refused before any decoding.
  const std::vector<unsigned char> gif = {'G', 'I', 'F', '8', '9', 'a', 0xff, 0xff, 0xff, 0xff, 0xf7, 0, 0,
                                          ',', 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0, 0};
  EXPECT_FALSE(desktop::decode_png(gif).has_value());
  std::vector<unsigned char> tall = PNG_1024_BY_1;
  // Bytes 20 to 23 hold the height, high byte first; with the low bytes 00 01 kept, it reads
  // 0xffff0001.
  tall[20] = tall[21] = 0xff;  // height 4294901761
  EXPECT_FALSE(desktop::decode_png(tall).has_value());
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
