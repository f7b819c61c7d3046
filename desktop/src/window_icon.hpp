#pragma once

#include "window_shell.hpp"

#include <optional>
#include <span>

namespace desktop {

// The program's icon as embedded PNG bytes (256 x 256, RGBA).
std::span<const unsigned char> embedded_icon_png();

// Decodes a PNG into RGBA pixels; nothing when the bytes are not a PNG the
// decoder can read.
std::optional<RgbaImage> decode_png(std::span<const unsigned char> png);

}  // namespace desktop
