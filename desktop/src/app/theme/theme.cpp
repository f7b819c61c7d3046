/*
 * Gives ImGui its light and dark looks and keeps one style of each per ImGui context, so a context
 * must be current when they are used. apply_theme rebuilds the chosen style's colours, refreshes
 * the text sizes of both and copies the chosen one into ImGui's live style. A change to a kept
 * style therefore shows only after the next apply_theme. Which theme is in force is a single flag
 * shared by all contexts, and current_text_styles goes by it.
 */
#include "theme.hpp"

#include <cmath>
#include <cstdio>
#include <map>

#include "fonts.hpp"
#include "qv/base/unicode.hpp"
#include "ui/ui.hpp"

namespace desktop {

namespace {

constexpr ImU32 rgb(std::uint32_t hex) {
  return IM_COL32((hex >> 16) & 0xFF, (hex >> 8) & 0xFF, hex & 0xFF, 0xFF);
}

ImVec4 col(std::uint32_t hex, int alpha = 255) {
  return ImVec4(((hex >> 16) & 0xFF) / 255.0f, ((hex >> 8) & 0xFF) / 255.0f, (hex & 0xFF) / 255.0f, alpha / 255.0f);
}

struct ContextStyles {
  KeptStyle light;
  KeptStyle dark;
  bool started = false;
};

std::map<ImGuiContext*, ContextStyles>& all_styles() {
  // Never destroyed: nothing at exit can find it gone.
  static auto* all = new std::map<ImGuiContext*, ContextStyles>();
  return *all;
}

ContextStyles& styles_of_current_context() {
  // The lookup makes an entry for a context seen for the first time. Map entries do not move, so
  // references handed out stay good until start_kept_styles erases them.
  ContextStyles& styles = all_styles()[ImGui::GetCurrentContext()];
  if (!styles.started) {
    // Seeds the colours that set_visuals does not assign, such as those of tabs and plots.
    ImGui::StyleColorsLight(&styles.light.visuals);
    ImGui::StyleColorsDark(&styles.dark.visuals);
    styles.dark.dark = true;
    styles.started = true;
  }
  return styles;
}

// False until the first apply_theme, so text styles read before that are the light ones.
bool& dark_in_force() {
  static bool dark = false;
  return dark;
}

void set_visuals(ImGuiStyle& s, bool dark) {
  const std::uint32_t accent = dark ? 0xFF5C93 : 0xE0306F;
  // ImGui's style colours carry straight alpha, while selection_fill returns channels already
  // multiplied by it.
  const ImVec4 selection_straight = straight_alpha(selection_fill(dark));
  ImVec4* c = s.Colors;
  auto pick = [dark](std::uint32_t light_value, std::uint32_t dark_value) { return dark ? dark_value : light_value; };
  c[ImGuiCol_Text] = col(pick(0x1D1B26, 0xE8E6EF));
  c[ImGuiCol_TextDisabled] = col(pick(0x6B6878, 0xA09DAC));
  c[ImGuiCol_WindowBg] = col(pick(0xFFFFFF, 0x1D1C25));
  c[ImGuiCol_ChildBg] = col(0, 0);
  c[ImGuiCol_PopupBg] = col(pick(0xFFFFFF, 0x1D1C25));
  c[ImGuiCol_Border] = col(pick(0xE0DEE8, 0x302E3B));
  c[ImGuiCol_BorderShadow] = col(0, 0);
  // The three frame states share one colour, so a field's background does not change under the
  // pointer or while it is edited.
  c[ImGuiCol_FrameBg] = col(pick(0xFAF9FC, 0x14131A));
  c[ImGuiCol_FrameBgHovered] = col(pick(0xFAF9FC, 0x14131A));
  c[ImGuiCol_FrameBgActive] = col(pick(0xFAF9FC, 0x14131A));
  c[ImGuiCol_TitleBg] = col(pick(0xEEECF3, 0x17161D));
  c[ImGuiCol_TitleBgActive] = col(pick(0xEEECF3, 0x17161D));
  c[ImGuiCol_TitleBgCollapsed] = col(pick(0xEEECF3, 0x17161D));
  c[ImGuiCol_ScrollbarBg] = col(pick(0xEEECF3, 0x17161D));
  c[ImGuiCol_ScrollbarGrab] = col(pick(0xE6E6E6, 0x3C3C3C));
  c[ImGuiCol_ScrollbarGrabHovered] = col(pick(0xDCDCDC, 0x464646));
  c[ImGuiCol_ScrollbarGrabActive] = col(pick(0xA5A5A5, 0x373737));
  c[ImGuiCol_CheckMark] = col(accent);
  c[ImGuiCol_SliderGrab] = col(accent);
  c[ImGuiCol_SliderGrabActive] = col(accent);
  c[ImGuiCol_Button] = col(pick(0xE6E6E6, 0x3C3C3C));
  c[ImGuiCol_ButtonHovered] = col(pick(0xDCDCDC, 0x464646));
  c[ImGuiCol_ButtonActive] = col(pick(0xA5A5A5, 0x373737));
  c[ImGuiCol_Header] = selection_straight;
  c[ImGuiCol_HeaderHovered] = col(pick(0xDCDCDC, 0x464646));
  c[ImGuiCol_HeaderActive] = col(pick(0xA5A5A5, 0x373737));
  c[ImGuiCol_Separator] = col(pick(0xE0DEE8, 0x302E3B));
  c[ImGuiCol_SeparatorHovered] = col(pick(0x696969, 0x969696));
  c[ImGuiCol_SeparatorActive] = col(accent);
  c[ImGuiCol_ResizeGrip] = col(pick(0xE6E6E6, 0x3C3C3C));
  c[ImGuiCol_ResizeGripHovered] = col(pick(0xDCDCDC, 0x464646));
  c[ImGuiCol_ResizeGripActive] = col(pick(0xA5A5A5, 0x373737));
  c[ImGuiCol_TextSelectedBg] = selection_straight;
  c[ImGuiCol_NavHighlight] = col(accent);
  c[ImGuiCol_ModalWindowDimBg] = col(0, dark ? 96 : 56);

  // These sizes reach only the style being applied; the other theme's style gets them when its own
  // turn comes. Spacing and frame padding are set in apply_text_styles instead, for both.
  s.WindowRounding = 10;
  s.ChildRounding = 0;
  s.FrameRounding = 6;
  s.PopupRounding = 6;
  s.GrabRounding = 6;
  s.ScrollbarRounding = 6;
  s.WindowBorderSize = 1;
  s.FrameBorderSize = 1;
  s.PopupBorderSize = 1;
  s.WindowPadding = ImVec2(12, 12);
}

}  // namespace

Palette palette_for(bool dark) {
  // The values are matched to Palette's fields by position, so both lists must keep the same
  // order. The seventh is the accent, which set_visuals and selection_fill repeat; change it in
  // all three together.
  if (dark)
    return {rgb(0x121117), rgb(0x17161d), rgb(0x1d1c25), rgb(0x302e3b), rgb(0xe8e6ef),
            rgb(0xa09dac), rgb(0xff5c93), rgb(0x3dd69b), rgb(0xff8a7a), rgb(0x14131a)};
  return {rgb(0xf5f4f8), rgb(0xeeecf3), rgb(0xffffff), rgb(0xe0dee8), rgb(0x1d1b26),
          rgb(0x6b6878), rgb(0xe0306f), rgb(0x128a5e), rgb(0xb43a2a), rgb(0xfaf9fc)};
}

Rgba8 selection_fill(bool dark) {
  const float factor = dark ? 0.45f : 0.25f;
  const std::uint32_t accent = dark ? 0xFF5C93 : 0xE0306F;
  auto scale = [factor](std::uint32_t channel) {
    // Adding a half before truncating rounds to the nearest step. Alpha is scaled along with the
    // colour, which makes the result premultiplied: the light accent 0xE0306F at 0.25 gives 56,
    // 12, 28 with alpha 64.
    const double v = std::trunc(double(channel) * double(factor) + 0.5);
    return std::uint8_t(std::clamp(v, 0.0, 255.0));
  };
  return {scale((accent >> 16) & 0xFF), scale((accent >> 8) & 0xFF), scale(accent & 0xFF), scale(255)};
}

ImVec4 straight_alpha(Rgba8 premultiplied) {
  // The floor of 1 avoids dividing by zero for a fully transparent colour. The light selection 56,
  // 12, 28, 64 comes out as 0.875, 0.1875, 0.4375 with alpha 64/255.
  const float alpha = std::max(1.0f, float(premultiplied.a));
  return ImVec4(premultiplied.r / alpha, premultiplied.g / alpha, premultiplied.b / alpha, premultiplied.a / 255.0f);
}

// The next lookup for this context starts again from ImGui's stock colours; references from
// kept_style taken before this call are dead.
void start_kept_styles() { all_styles().erase(ImGui::GetCurrentContext()); }

KeptStyle& kept_style(bool dark) {
  ContextStyles& styles = styles_of_current_context();
  return dark ? styles.dark : styles.light;
}

void apply_text_styles(KeptStyle& style) {
  TextStyles& t = style.text;
  t.heading = {std::string(FAMILY_BOLD), 22.0f};
  t.body = {std::string(FAMILY_PROPORTIONAL), 14.5f};
  t.button = {std::string(FAMILY_PROPORTIONAL), 14.0f};
  t.small = {std::string(FAMILY_PROPORTIONAL), 12.0f};
  t.monospace = {std::string(FAMILY_MONOSPACE), 14.0f};
  t.item_spacing_x = 8.0f;
  t.item_spacing_y = 7.0f;
  t.button_padding_x = 10.0f;
  t.button_padding_y = 5.0f;
  t.interact_height = 26.0f;
  // Copied from the text fields so that ImGui's own layout and code reading TextStyles use the
  // same spacing.
  style.visuals.ItemSpacing = ImVec2(t.item_spacing_x, t.item_spacing_y);
  style.visuals.FramePadding = ImVec2(t.button_padding_x, t.button_padding_y);
}

void apply_theme(bool dark) {
  dark_in_force() = dark;
  KeptStyle& chosen = kept_style(dark);
  set_visuals(chosen.visuals, dark);
  // Both themes get their text sizes, so kept_style of the theme not in force can be read too.
  apply_text_styles(kept_style(false));
  apply_text_styles(kept_style(true));
  // Has to follow the calls above, as it copies the finished style whole and overwrites edits made
  // directly to ImGui's live style.
  ImGui::GetStyle() = chosen.visuals;
  ImGuiIO& io = ImGui::GetIO();
  io.ConfigInputTextCursorBlink = true;
  // The toolkit's own widgets draw in the Body style.
  if (ImFont* body = ui::family_font(FAMILY_PROPORTIONAL)) {
    // Scale is relative to the size the font was loaded at: a font loaded at 29 would get 0.5 to
    // draw at 14.5. If the family has no font, the default font is left as it is.
    body->Scale = chosen.text.body.size / body->FontSize;
    io.FontDefault = body;
  }
}

const TextStyles& current_text_styles() { return kept_style(dark_in_force()).text; }

std::string upper_case(std::string_view text) { return qv::to_upper_full(text); }

void section_heading_ui(ImU32 colour, std::string_view text) {
  ui::label(upper_case(text), {std::string(FAMILY_BOLD), 11.5f, colour});
}

std::string colour_hex(ImU32 colour) {
  // Room for "#", six digits and the closing zero. Red sits in the lowest byte of the packed
  // colour, the reverse of the hex literals given to rgb, so rgb(0xe0306f) comes back as
  // "#e0306f"; alpha is dropped.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", unsigned(colour & 0xFF), unsigned((colour >> 8) & 0xFF),
                unsigned((colour >> 16) & 0xFF));
  return text;
}

}  // namespace desktop
