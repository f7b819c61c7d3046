/*
 * Exposes the icon bytes linked into the program and decodes PNG bytes into an image that owns its
 * pixels. decode_png passes data to stb_image only after the size and header checks succeed, and
 * reports every failure as an empty result.
 */
#include "window_icon.hpp"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <iterator>

extern "C" const unsigned char quelta_icon_png[];
extern "C" const unsigned long long quelta_icon_png_size;

namespace desktop {

std::span<const unsigned char> embedded_icon_png() {
  return {quelta_icon_png, static_cast<std::size_t>(quelta_icon_png_size)};
}

namespace {

constexpr unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Widened before shifting, as a byte of 0x80 or more shifted by 24 would not fit an int. The
// caller ensures that at + 3 is within the bytes.
uint32_t big_endian_at(std::span<const unsigned char> bytes, std::size_t at) {
  return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) |
         uint32_t{bytes[at + 3]};
}

// The decoder allocates what the header declares before it reads a pixel,
// so only a PNG whose first chunk declares an icon-sized image is decoded.
bool icon_sized_png(std::span<const unsigned char> png) {
  // Signature, chunk length, chunk type and data: 29 bytes, which covers every read below.
  constexpr std::size_t IHDR_END = 8 + 4 + 4 + 13;
  if (png.size() < IHDR_END || !std::equal(std::begin(PNG_SIGNATURE), std::end(PNG_SIGNATURE), png.begin())) {
    return false;
  }
  if (big_endian_at(png, 8) != 13 || !std::equal(png.begin() + 12, png.begin() + 16, "IHDR")) return false;
  const uint32_t width = big_endian_at(png, 16);
  const uint32_t height = big_endian_at(png, 20);
  return width >= 1 && height >= 1 && width <= MAX_ICON_SIDE && height <= MAX_ICON_SIDE;
}

}  // namespace

std::optional<RgbaImage> decode_png(std::span<const unsigned char> png) {
  // The decoder takes the length as an int.
  if (png.size() > INT_MAX || !icon_sized_png(png)) return std::nullopt;
  int width = 0;
  int height = 0;
  int channels = 0;
  // The final 4 requests RGBA whatever the file stores, which the size computed below relies on.
  stbi_uc* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &width, &height,
                                          &channels, 4);
  if (pixels == nullptr) return std::nullopt;
  RgbaImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
  stbi_image_free(pixels);
  return image;
}

}  // namespace desktop
