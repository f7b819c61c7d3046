/*
 * Hands out the PNG bytes linked into the program and decodes such bytes into an image that owns
 * its pixels.
 */
#include "window_icon.hpp"

#include <stb_image.h>

#include <climits>
#include <cstddef>

extern "C" const unsigned char quelta_icon_png[];
extern "C" const unsigned long long quelta_icon_png_size;

namespace desktop {

std::span<const unsigned char> embedded_icon_png() {
  return {quelta_icon_png, static_cast<std::size_t>(quelta_icon_png_size)};
}

std::optional<RgbaImage> decode_png(std::span<const unsigned char> png) {
  // stb_image takes the length as an int, so longer input must stop before the cast.
  if (png.empty() || png.size() > INT_MAX) return std::nullopt;
  int width = 0;
  int height = 0;
  int channels = 0;
  // The 4 forces four channels whatever the source holds, as the copy below relies on.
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
