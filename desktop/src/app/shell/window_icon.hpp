#pragma once

#include "window_shell.hpp"

#include <cstdint>
#include <optional>
#include <span>

namespace desktop {

// The program's icon as embedded PNG bytes (256 x 256, RGBA).
std::span<const unsigned char> embedded_icon_png();

// The largest width or height decode_png accepts.
inline constexpr uint32_t MAX_ICON_SIDE = 1024;

// Decodes a PNG into RGBA pixels; nothing when the bytes are not a PNG the
// decoder can read or declare a side above MAX_ICON_SIDE.
std::optional<RgbaImage> decode_png(std::span<const unsigned char> png);

}  // namespace desktop
