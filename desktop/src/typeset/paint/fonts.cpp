/*
 * Describes the program's fonts as plain data, bakes them into an ImGui atlas and measures text
 * with the result. The definitions are flattened into an ordered list of sources, and each source
 * becomes one atlas config whose name records its family and font. Those names let a later call
 * see that the atlas is already up to date, and let ImGuiFontSystem find the ImFont of a family.
 * Fonts therefore have to be installed before a font system is made, and a rebuild leaves older
 * font systems with dead pointers.
 */
#include "fonts.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>

#include "embedded_fonts.hpp"
#include "model_document.hpp"

namespace desktop {

namespace {

// Glyphs are rasterised once at this size and scaled to every other size.
constexpr float BAKE_PIXELS = 24.0f;
// Each atlas config is named "<family>:<font>", so the atlas itself tells
// which definitions it was built from.
constexpr char NAME_SEPARATOR = ':';

// The families in the atlas's font order: the proportional one first, as
// ImGui draws its own texts with font 0.
constexpr std::string_view REALISED_FAMILIES[] = {FAMILY_PROPORTIONAL, FAMILY_MONOSPACE, FAMILY_BOLD,
                                                  FAMILY_MATH,         FAMILY_MATH_ITALIC, FAMILY_MATH_BOLD};

// Linear search by key, null when absent. The return type follows the constness of the container,
// and the pointer holds only until the vector grows or shifts.
template <class Pairs>
auto find_key(Pairs& pairs, std::string_view key) -> decltype(&pairs.front()) {
  for (auto& pair : pairs)
    if (pair.first == key) return &pair;
  return nullptr;
}

// Latin, Greek, punctuation, letterlike symbols, arrows, mathematical
// operators, miscellaneous technical, the sun and moon of the theme switch,
// and the angle brackets.
constexpr ImWchar BASE_RANGES[] = {0x0020, 0x024F, 0x0370, 0x03FF, 0x2000, 0x206F, 0x2100, 0x214F,
                                   0x2190, 0x21FF, 0x2200, 0x22FF, 0x2300, 0x23FF, 0x2600, 0x26FF,
                                   0x27E8, 0x27E9, 0};

// Ranges live as long as the program: the atlas keeps pointers to them.
const ImWchar* glyph_ranges() {
  // The lock guards only the kept list; the ranges themselves are built before it is taken.
  static std::mutex mutex;
  // Each vector sits behind a unique_ptr, so its address and data stay put when the list grows.
  static std::vector<std::unique_ptr<ImVector<ImWchar>>> kept;
  ImFontGlyphRangesBuilder builder;
  builder.AddRanges(BASE_RANGES);
  for (const ModelEntry& entry : model_entries()) {
    const std::string_view text = entry.document();
    builder.AddText(text.data(), text.data() + text.size());
  }
  auto ranges = std::make_unique<ImVector<ImWchar>>();
  builder.BuildRanges(ranges.get());
  std::lock_guard lock(mutex);
  // Equal ranges give back the earlier pointer, so repeated calls with the same documents do not
  // add to the list.
  for (const auto& known : kept)
    if (known->Size == ranges->Size && std::equal(known->begin(), known->end(), ranges->begin()))
      return known->Data;
  kept.push_back(std::move(ranges));
  return kept.back()->Data;
}

bool same_ranges(const ImWchar* a, const ImWchar* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  // Both lists end in 0, and the walk stops at the shorter one's end: {32, 126, 0} against {32,
  // 126, 160, 255, 0} stops at 0 and 160 and so differs.
  for (; *a && *b; ++a, ++b)
    if (*a != *b) return false;
  return *a == *b;
}

// One source of one realised family.
struct FontSource {
  std::string name;  // "<family>:<font>"
  std::span<const unsigned char> bytes;  // empty for the toolkit's font
  // False for the source that opens a family's ImFont, true for those that add their glyphs to it.
  bool merge = false;
};

// Flattens the definitions into atlas order. The bold family of the program lists bold, sans,
// sans, default and gives "bold:bold", "bold:sans" and "bold:default", the last two merged.
std::vector<FontSource> realise(const FontDefinitions& definitions) {
  std::vector<FontSource> sources;
  for (std::string_view family : REALISED_FAMILIES) {
    const std::vector<std::string>* fonts = definitions.family(family);
    if (!fonts) continue;
    std::vector<std::string_view> seen;
    for (const std::string& font : *fonts) {
      // A repeated font would add no glyph.
      if (std::find(seen.begin(), seen.end(), font) != seen.end()) continue;
      const auto* data = find_key(definitions.font_data, font);
      // A font without data is passed over before it counts as seen, so the next usable one opens
      // the family instead of merging into the previous family's font.
      if (!data) continue;
      sources.push_back({std::string(family) + NAME_SEPARATOR + font, data->second, !seen.empty()});
      seen.push_back(font);
    }
  }
  return sources;
}

// Whether the atlas was built from exactly these sources and ranges.
bool atlas_matches(const ImFontAtlas& atlas, const std::vector<FontSource>& sources, const ImWchar* ranges) {
  // Sources and configs are compared by position, so a change of order alone also asks for a
  // rebuild.
  if (atlas.ConfigData.Size != static_cast<int>(sources.size())) return false;
  for (int k = 0; k < atlas.ConfigData.Size; ++k) {
    const ImFontConfig& config = atlas.ConfigData[k];
    const FontSource& source = sources[static_cast<std::size_t>(k)];
    if (source.name != config.Name || source.merge != config.MergeMode) return false;
    // The atlas holds its own copy of the bytes; the name says whose.
    if (!source.bytes.empty() && config.FontDataSize != static_cast<int>(source.bytes.size())) return false;
    if (!same_ranges(config.GlyphRanges, ranges)) return false;
  }
  return true;
}

// A name without a separator is returned whole, since find then gives npos.
std::string_view family_of(const char* config_name) {
  std::string_view name(config_name);
  return name.substr(0, name.find(NAME_SEPARATOR));
}

}  // namespace

const std::vector<std::string>* FontDefinitions::family(std::string_view key) const {
  const auto* found = find_key(families, key);
  return found ? &found->second : nullptr;
}

std::vector<std::string>* FontDefinitions::family(std::string_view key) {
  auto* found = find_key(families, key);
  return found ? &found->second : nullptr;
}

// Replacing keeps the key's place in the list; a new key goes to the end.
void FontDefinitions::set_family(std::string key, std::vector<std::string> fonts) {
  if (auto* found = find_key(families, key)) found->second = std::move(fonts);
  else families.emplace_back(std::move(key), std::move(fonts));
}

void FontDefinitions::set_font_data(std::string name, std::span<const unsigned char> bytes) {
  if (auto* found = find_key(font_data, name)) found->second = bytes;
  else font_data.emplace_back(std::move(name), bytes);
}

// Font bytes are compared by address and length, not by content: two copies of the same font count
// as different. Order matters in both lists.
bool FontDefinitions::operator==(const FontDefinitions& other) const {
  if (families != other.families || font_data.size() != other.font_data.size()) return false;
  for (std::size_t k = 0; k < font_data.size(); ++k) {
    const auto& a = font_data[k];
    const auto& b = other.font_data[k];
    if (a.first != b.first || a.second.data() != b.second.data() || a.second.size() != b.second.size())
      return false;
  }
  return true;
}

FontDefinitions default_font_definitions() {
  FontDefinitions definitions;
  // The empty span marks the built-in font, which install_fonts adds through ImGui's own call.
  definitions.set_font_data(std::string(TOOLKIT_DEFAULT_FONT), {});
  definitions.set_family(std::string(FAMILY_PROPORTIONAL), {std::string(TOOLKIT_DEFAULT_FONT)});
  definitions.set_family(std::string(FAMILY_MONOSPACE), {std::string(TOOLKIT_DEFAULT_FONT)});
  return definitions;
}

FontDefinitions program_font_definitions() {
  FontDefinitions definitions = default_font_definitions();
  definitions.set_font_data("sans", dejavu_sans().bytes);
  definitions.set_font_data("bold", dejavu_sans_bold().bytes);
  definitions.set_font_data("mono", dejavu_sans_mono().bytes);
  if (auto* proportional = definitions.family(FAMILY_PROPORTIONAL))
    proportional->insert(proportional->begin(), "sans");
  // Gives mono, default, sans: the built-in font is asked before the proportional face.
  if (auto* monospace = definitions.family(FAMILY_MONOSPACE)) {
    monospace->insert(monospace->begin(), "mono");
    monospace->push_back("sans");
  }
  // Returns a copy because set_family may append to the families and move them, which would leave
  // a pointer into the list dangling. It has to run after sans was put in front above, so that the
  // copies include it.
  auto proportional_copy = [&] {
    const auto* proportional = definitions.family(FAMILY_PROPORTIONAL);
    return proportional ? *proportional : std::vector<std::string>{};
  };
  std::vector<std::string> bold{"bold", "sans"};
  for (std::string& font : proportional_copy()) bold.push_back(std::move(font));
  definitions.set_family(std::string(FAMILY_BOLD), std::move(bold));

  definitions.set_font_data("serif", dejavu_serif().bytes);
  definitions.set_font_data("serif-it", dejavu_serif_italic().bytes);
  definitions.set_font_data("serif-bf", dejavu_serif_bold().bytes);
  const std::vector<std::string> copy = proportional_copy();
  for (auto [family, first] : {std::pair{FAMILY_MATH, "serif"}, std::pair{FAMILY_MATH_ITALIC, "serif-it"},
                               std::pair{FAMILY_MATH_BOLD, "serif-bf"}}) {
    std::vector<std::string> fonts{first};
    // The italic and bold formula families fall back to the upright serif before the proportional
    // fonts, giving for example serif-it, serif, sans, default.
    if (std::string_view(first) != "serif") fonts.push_back("serif");
    fonts.insert(fonts.end(), copy.begin(), copy.end());
    definitions.set_family(std::string(family), std::move(fonts));
  }
  return definitions;
}

// Works on the given context by making it current for a while; the previous one is put back on the
// way out, whether or not anything was rebuilt.
bool install_fonts(ImGuiContext& context) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(&context);
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  const std::vector<FontSource> sources = realise(program_font_definitions());
  const ImWchar* ranges = glyph_ranges();
  const bool rebuild = !atlas_matches(atlas, sources, ranges);
  if (rebuild) {
    // Destroys the old ImFonts, so every ImFont pointer taken earlier is invalid from here on.
    atlas.Clear();
    for (const FontSource& source : sources) {
      ImFontConfig config;
      config.MergeMode = source.merge;
      config.SizePixels = BAKE_PIXELS;
      config.OversampleH = 1;
      config.OversampleV = 1;
      config.GlyphRanges = ranges;
      // The name must fit the config's fixed buffer: a cut name would never equal the source's,
      // and each call would rebuild.
      std::snprintf(config.Name, sizeof config.Name, "%s", source.name.c_str());
      if (source.bytes.empty()) {
        // The built-in font takes its size, ranges and name from the config, so these must be set
        // before this point.
        atlas.AddFontDefault(&config);
      } else {
        // ImGui 1.86 copies data it does not own, and frees data it owns:
        // it may not own our static bytes, so it takes a copy per build.
        config.FontDataOwnedByAtlas = false;
        atlas.AddFontFromMemoryTTF(const_cast<unsigned char*>(source.bytes.data()),
                                   static_cast<int>(source.bytes.size()), BAKE_PIXELS, &config, ranges);
      }
    }
    // stb_truetype, unhinted, whatever builder the library defaults to: the
    // typesetter's widths scale linearly with the size.
    atlas.FontBuilderIO = ImFontAtlasGetBuilderForStbTruetype();
    // Build reads the builder chosen above, so that assignment has to come first.
    atlas.Build();
  }
  ImGui::SetCurrentContext(previous);
  return rebuild;
}

// Takes a snapshot of the context's atlas. Fonts without config data are left out, as they have no
// name to read a family from.
ImGuiFontSystem::ImGuiFontSystem(ImGuiContext& context) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(&context);
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  for (ImFont* font : atlas.Fonts)
    if (font->ConfigData) fonts_.emplace_back(std::string(family_of(font->ConfigData->Name)), font);
  ImGui::SetCurrentContext(previous);
}

// Falls back from the asked family to the proportional one, then to the first font listed; null
// only when the atlas gave no fonts at all.
const ImFont* ImGuiFontSystem::font(std::string_view family) const {
  if (family == FAMILY_PROSE) family = FAMILY_PROPORTIONAL;
  for (const auto& [name, font] : fonts_)
    if (name == family) return font;
  for (const auto& [name, font] : fonts_)
    if (name == FAMILY_PROPORTIONAL) return font;
  return fonts_.empty() ? nullptr : fonts_.front().second;
}

LaidTextRef ImGuiFontSystem::lay_out(std::string_view text, std::string_view family, float size,
                                     std::uint32_t color) {
  auto laid = std::make_shared<LaidText>();
  // The result owns its text, so the caller's view may end after the call.
  laid->text = std::string(text);
  laid->font = font(family);
  laid->size = size;
  laid->color = color;
  // Without a font the measures keep their defaults. The baseline is rounded at the baked size and
  // scaled afterwards: an ascent of 22.3 becomes 22, which at size 12 from a font of 24 gives 11.
  // Empty text or a leading newline leaves it unset.
  if (laid->font) {
    const ImFont& f = *laid->font;
    const char* begin = laid->text.data();
    // No width limit and no wrapping: only newlines in the text start a new line.
    const ImVec2 extent = f.CalcTextSizeA(size, FLT_MAX, 0.0f, begin, begin + laid->text.size());
    laid->width = extent.x;
    laid->height = extent.y;
    // ImGui puts every glyph's baseline at the rounded ascent of the
    // family's first font.
    if (!laid->text.empty() && laid->text[0] != '\n')
      laid->first_baseline = std::floor(f.Ascent + 0.5f) * (size / f.FontSize);
  }
  return laid;
}

}  // namespace desktop
