#pragma once

#include <span>
#include <string_view>

namespace desktop {

// A font file built into the program.
struct EmbeddedFont {
  std::string_view file_name;
  std::span<const unsigned char> bytes;
};

// DejaVu Sans, Sans Bold and Sans Mono: the faces the figures are drawn
// with, the same bytes the interface installs.
EmbeddedFont dejavu_sans();
EmbeddedFont dejavu_sans_bold();
EmbeddedFont dejavu_sans_mono();
// DejaVu Serif, Serif Italic and Serif Bold: the formulas' faces.
EmbeddedFont dejavu_serif();
EmbeddedFont dejavu_serif_italic();
EmbeddedFont dejavu_serif_bold();

}  // namespace desktop
