// Bakes the desktop's font atlas at build time: rasterises it as the program
// would and writes its bytes, which the program embeds and loads at start.
//
//   font_atlas_gen <atlas out>
#include <imgui.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "fonts.hpp"

namespace desktop {
// This program makes the baked atlas, so it has none.
std::span<const unsigned char> baked_font_atlas() { return {}; }
}  // namespace desktop

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: font_atlas_gen <atlas out>\n", stderr);
    return 2;
  }
  ImFontAtlas atlas;
  desktop::rasterise_font_atlas(atlas);
  const std::string bytes = desktop::font_atlas_bytes(atlas);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "font_atlas_gen: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
