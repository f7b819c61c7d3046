#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <imgui.h>

namespace desktop {

// The ten colours of a theme, opaque, packed as ImGui's IM_COL32.
struct Palette {
  ImU32 bg, panel, card, border, text, weak, accent, green, red, contrast;
};

Palette palette_for(bool dark);

// Premultiplied selection fill: the accent with all four channels times the
// theme's factor (0.25 light, 0.45 dark).
struct Rgba8 {
  std::uint8_t r, g, b, a;
  bool operator==(const Rgba8&) const = default;
};
Rgba8 selection_fill(bool dark);
// ImGui blends straight alpha: a premultiplied colour with its alpha divided
// back out.
ImVec4 straight_alpha(Rgba8 premultiplied);

struct TextStyle {
  std::string family;
  float size = 0;
};

// The named text styles and spacing of one kept style.
struct TextStyles {
  TextStyle heading, body, button, small, monospace;
  float item_spacing_x = 0, item_spacing_y = 0;
  float button_padding_x = 0, button_padding_y = 0;
  float interact_height = 0;
};

// ImGui holds one style; the light and the dark one are kept here per
// context, and the one in force is copied into ImGui's.
struct KeptStyle {
  ImGuiStyle visuals;
  TextStyles text;
  bool dark = false;
};
KeptStyle& kept_style(bool dark);
// The toolkit's stock styles again, for a new application on this context.
void start_kept_styles();

void apply_text_styles(KeptStyle& style);

// Sets the whole look of the current context for the chosen theme.
void apply_theme(bool dark);

// The text styles of the theme in force.
const TextStyles& current_text_styles();

// Upper case with the full Unicode mapping ("ß" becomes "SS").
std::string upper_case(std::string_view text);

// A label in capitals in the bold family at 11.5.
void section_heading_ui(ImU32 colour, std::string_view text);

// The colour channels as #rrggbb, for tests and messages.
std::string colour_hex(ImU32 colour);

}  // namespace desktop
