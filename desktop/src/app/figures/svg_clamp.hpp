#pragma once

#include <string>
#include <string_view>

namespace desktop {

// Rewrites the numbers of the geometry attributes of an SVG text so that no
// extreme value reaches the renderer: magnitudes are limited to 100000,
// non-finite numbers become 0, and far-reaching straight-line paths are
// clipped to a box around the 520 x 340 document.
std::string clamp_svg_geometry(std::string_view svg);

// Every numeric token of the text through flush_svg_number.
std::string clamp_svg_numbers(std::string_view text);

// Appends the token, limited, to `out` and empties it.
void flush_svg_number(std::string& token, std::string& out);

// Two decimals at most, without trailing zeros: 12.5, 3, -0.
std::string format_svg_number(double value);

}  // namespace desktop
