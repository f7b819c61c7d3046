#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "math_fonts.hpp"

struct ImGuiContext;
struct ImFont;

// The six fonts the program carries and the families built from them.
namespace desktop {

// The toolkit's own families and its built-in font.
inline constexpr std::string_view FAMILY_PROPORTIONAL = "proportional";
inline constexpr std::string_view FAMILY_MONOSPACE = "monospace";
inline constexpr std::string_view FAMILY_BOLD = "bold";
inline constexpr std::string_view TOOLKIT_DEFAULT_FONT = "default";

// Plain data: font name to static bytes (empty for the toolkit's built-in
// font), family to its fonts in fallback order. Both keep insertion order.
struct FontDefinitions {
  std::vector<std::pair<std::string, std::span<const unsigned char>>> font_data;
  std::vector<std::pair<std::string, std::vector<std::string>>> families;

  const std::vector<std::string>* family(std::string_view key) const;
  std::vector<std::string>* family(std::string_view key);
  void set_family(std::string key, std::vector<std::string> fonts);
  void set_font_data(std::string name, std::span<const unsigned char> bytes);
  bool operator==(const FontDefinitions& other) const;
};

// What the toolkit starts with: its built-in font in both of its families.
FontDefinitions default_font_definitions();
// The definitions install_fonts hands to the context.
FontDefinitions program_font_definitions();

// Registers the fonts and families with the context and builds its font
// atlas: one ImFont per family, merged in list order so the first font that
// has a glyph wins. Call it outside a frame. Equal definitions rebuild
// nothing; gives true when the atlas was rebuilt (a renderer then has to
// upload the font texture again). The glyphs are the scripts and symbol
// blocks formulas use and every character of the embedded documents.
bool install_fonts(ImGuiContext& context);

// Lays text out with the ImFonts of the context's families; an unknown key
// falls back to the proportional family.
class ImGuiFontSystem final : public FontSystem {
 public:
  explicit ImGuiFontSystem(ImGuiContext& context);
  LaidTextRef lay_out(std::string_view text, std::string_view family, float size,
                      std::uint32_t color) override;
  const ImFont* font(std::string_view family) const;

 private:
  std::vector<std::pair<std::string, ImFont*>> fonts_;
};

}  // namespace desktop
