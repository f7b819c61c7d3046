#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct ImFont;

// The seam between the typesetter and the toolkit's fonts: one run of text
// in a family at a size, measured by the font that will paint it.
namespace desktop {

// Family keys of the typesetter; "prose" is the toolkit's proportional
// family.
inline constexpr std::string_view FAMILY_MATH = "math";
inline constexpr std::string_view FAMILY_MATH_ITALIC = "math-it";
inline constexpr std::string_view FAMILY_MATH_BOLD = "math-bf";
inline constexpr std::string_view FAMILY_PROSE = "prose";

// Immutable once laid out; shared between a box and its painter.
struct LaidText {
  std::string text;
  const ImFont* font = nullptr;  // the font that paints it; none in fakes
  float size = 0;
  std::uint32_t color = 0;
  float width = 0;
  float height = 0;
  // The first glyph's baseline below the top; none without a glyph.
  std::optional<float> first_baseline;
};

using LaidTextRef = std::shared_ptr<const LaidText>;

class FontSystem {
 public:
  virtual ~FontSystem() = default;
  // One section without wrapping; a line break starts a new row.
  virtual LaidTextRef lay_out(std::string_view text, std::string_view family, float size,
                              std::uint32_t color) = 0;
};

}  // namespace desktop
