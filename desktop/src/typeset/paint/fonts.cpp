#include "fonts.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>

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
  static std::mutex mutex;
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
  for (const auto& known : kept)
    if (known->Size == ranges->Size && std::equal(known->begin(), known->end(), ranges->begin()))
      return known->Data;
  kept.push_back(std::move(ranges));
  return kept.back()->Data;
}

bool same_ranges(const ImWchar* a, const ImWchar* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  for (; *a && *b; ++a, ++b)
    if (*a != *b) return false;
  return *a == *b;
}

// One source of one realised family.
struct FontSource {
  std::string name;  // "<family>:<font>"
  std::span<const unsigned char> bytes;  // empty for the toolkit's font
  bool merge = false;
};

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
      if (!data) continue;
      sources.push_back({std::string(family) + NAME_SEPARATOR + font, data->second, !seen.empty()});
      seen.push_back(font);
    }
  }
  return sources;
}

// Whether the atlas was built from exactly these sources and ranges.
bool atlas_matches(const ImFontAtlas& atlas, const std::vector<FontSource>& sources, const ImWchar* ranges) {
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

ImFontConfig source_config(const FontSource& source, const ImWchar* ranges) {
  ImFontConfig config;
  config.MergeMode = source.merge;
  config.SizePixels = BAKE_PIXELS;
  config.OversampleH = 1;
  config.OversampleV = 1;
  config.GlyphRanges = ranges;
  std::snprintf(config.Name, sizeof config.Name, "%s", source.name.c_str());
  return config;
}

// Rasterises the sources into the empty atlas.
void rasterise(ImFontAtlas& atlas, const std::vector<FontSource>& sources, const ImWchar* ranges) {
  for (const FontSource& source : sources) {
    ImFontConfig config = source_config(source, ranges);
    if (source.bytes.empty()) {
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
  atlas.Build();
}

// The baked atlas: the rasterised atlas's output, in the byte order and
// layout of the build that wrote it (it is made by the same build).
constexpr std::uint32_t ATLAS_MAGIC = 0x41465651;  // "QVFA"
constexpr std::uint32_t ATLAS_FORMAT = 1;

// What a config was built from; equal keys give equal glyphs.
struct ConfigKey {
  char name[sizeof(ImFontConfig::Name)] = {};
  std::int32_t merge = 0;
  std::int32_t data_size = 0;
  float size_pixels = 0;
  std::int32_t oversample_h = 0;
  std::int32_t oversample_v = 0;

  static ConfigKey of(const ImFontConfig& config) {
    ConfigKey key;
    std::memcpy(key.name, config.Name, sizeof key.name);
    key.merge = config.MergeMode;
    key.data_size = config.FontDataSize;
    key.size_pixels = config.SizePixels;
    key.oversample_h = config.OversampleH;
    key.oversample_v = config.OversampleV;
    return key;
  }
  bool operator==(const ConfigKey& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};

struct ByteWriter {
  std::string bytes;
  void put_bytes(const void* data, std::size_t size) {
    bytes.append(static_cast<const char*>(data), size);
  }
  template <class T>
  void put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    put_bytes(&value, sizeof value);
  }
  template <class T>
  void put_vector(const ImVector<T>& values) {
    put(static_cast<std::uint32_t>(values.Size));
    put_bytes(values.Data, sizeof(T) * static_cast<std::size_t>(values.Size));
  }
};

struct ByteReader {
  std::span<const unsigned char> rest;
  bool ok = true;
  bool get_bytes(void* data, std::size_t size) {
    if (!ok || rest.size() < size) return ok = false;
    if (size) std::memcpy(data, rest.data(), size);
    rest = rest.subspan(size);
    return true;
  }
  template <class T>
  void get(T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    get_bytes(&value, sizeof value);
  }
  template <class T>
  T get() {
    T value{};
    get(value);
    return value;
  }
  std::uint32_t count(std::size_t item_size) {
    const auto n = get<std::uint32_t>();
    if (ok && n > rest.size() / item_size) ok = false;
    return ok ? n : 0;
  }
  template <class T>
  void get_vector(ImVector<T>& values) {
    values.resize(static_cast<int>(count(sizeof(T))));
    get_bytes(values.Data, sizeof(T) * static_cast<std::size_t>(values.Size));
  }
};

// Registers a source with the atlas as AddFont does, without its copy of
// the bytes: nothing is rasterised from them.
void register_source(ImFontAtlas& atlas, const FontSource& source, const ImWchar* ranges) {
  ImFontConfig config = source_config(source, ranges);
  if (source.bytes.empty()) {
    atlas.AddFontDefault(&config);
    return;
  }
  config.FontData = const_cast<unsigned char*>(source.bytes.data());
  config.FontDataSize = static_cast<int>(source.bytes.size());
  config.FontDataOwnedByAtlas = false;
  if (!config.MergeMode) atlas.Fonts.push_back(IM_NEW(ImFont));
  atlas.ConfigData.push_back(config);
  ImFontConfig& added = atlas.ConfigData.back();
  added.DstFont = atlas.Fonts.back();
  if (added.DstFont->EllipsisChar == static_cast<ImWchar>(-1)) added.DstFont->EllipsisChar = config.EllipsisChar;
}

bool read_atlas(ImFontAtlas& atlas, ByteReader& in, const std::vector<FontSource>& sources, const ImWchar* ranges) {
  if (in.get<std::uint32_t>() != ATLAS_MAGIC || in.get<std::uint32_t>() != ATLAS_FORMAT ||
      in.get<std::uint32_t>() != IMGUI_VERSION_NUM || in.get<std::uint32_t>() != sizeof(ImFontGlyph) ||
      in.get<std::uint32_t>() != sizeof(ImWchar))
    return false;
  ImVector<ImWchar> baked_ranges;
  in.get_vector(baked_ranges);
  baked_ranges.push_back(0);
  if (!in.ok || !same_ranges(baked_ranges.Data, ranges)) return false;

  if (in.get<std::uint32_t>() != sources.size()) return false;
  for (const FontSource& source : sources) register_source(atlas, source, ranges);
  for (const ImFontConfig& config : atlas.ConfigData)
    if (!(in.get<ConfigKey>() == ConfigKey::of(config))) return false;

  if (in.get<std::uint32_t>() != static_cast<std::uint32_t>(atlas.Fonts.Size)) return false;
  for (ImFont* font : atlas.Fonts) {
    const auto first = in.get<std::int32_t>();
    in.get(font->ConfigDataCount);
    if (first < 0 || font->ConfigDataCount < 1 || first + font->ConfigDataCount > atlas.ConfigData.Size)
      return false;
    font->ConfigData = &atlas.ConfigData[first];
    font->ContainerAtlas = &atlas;
    in.get(font->FontSize);
    in.get(font->Ascent);
    in.get(font->Descent);
    in.get(font->Scale);
    in.get(font->FallbackAdvanceX);
    in.get(font->FallbackChar);
    in.get(font->EllipsisChar);
    in.get(font->DotChar);
    in.get(font->MetricsTotalSurface);
    in.get(font->Used4kPagesMap);
    const auto fallback = in.get<std::int32_t>();
    in.get_vector(font->IndexAdvanceX);
    in.get_vector(font->IndexLookup);
    in.get_vector(font->Glyphs);
    if (fallback >= font->Glyphs.Size) return false;
    font->FallbackGlyph = fallback < 0 ? nullptr : &font->Glyphs[fallback];
    font->DirtyLookupTables = false;
  }

  in.get(atlas.TexWidth);
  in.get(atlas.TexHeight);
  in.get(atlas.TexUvScale);
  in.get(atlas.TexUvWhitePixel);
  in.get(atlas.TexUvLines);
  in.get(atlas.TexPixelsUseColors);
  in.get(atlas.PackIdMouseCursors);
  in.get(atlas.PackIdLines);
  atlas.CustomRects.resize(static_cast<int>(in.count(sizeof(ImFontAtlasCustomRect))));
  for (ImFontAtlasCustomRect& rect : atlas.CustomRects) {
    in.get(rect.Width);
    in.get(rect.Height);
    in.get(rect.X);
    in.get(rect.Y);
    in.get(rect.GlyphID);
    in.get(rect.GlyphAdvanceX);
    in.get(rect.GlyphOffset);
    const auto font = in.get<std::int32_t>();
    if (font >= atlas.Fonts.Size) return false;
    rect.Font = font < 0 ? nullptr : atlas.Fonts[font];
  }
  if (!in.ok || atlas.TexWidth <= 0 || atlas.TexHeight <= 0) return false;
  const std::size_t pixels = static_cast<std::size_t>(atlas.TexWidth) * static_cast<std::size_t>(atlas.TexHeight);
  if (in.rest.size() != pixels) return false;
  // The atlas frees its pixels with the toolkit's allocator.
  atlas.TexPixelsAlpha8 = static_cast<unsigned char*>(IM_ALLOC(pixels));
  in.get_bytes(atlas.TexPixelsAlpha8, pixels);
  atlas.FontBuilderIO = ImFontAtlasGetBuilderForStbTruetype();
  atlas.TexReady = true;
  return true;
}

// Loads the baked atlas into the empty atlas; on a mismatch leaves it empty.
bool load_atlas(ImFontAtlas& atlas, std::span<const unsigned char> bytes, const std::vector<FontSource>& sources,
                const ImWchar* ranges) {
  if (bytes.empty()) return false;
  ByteReader in{bytes};
  if (read_atlas(atlas, in, sources, ranges)) return true;
  atlas.Clear();
  return false;
}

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

void FontDefinitions::set_family(std::string key, std::vector<std::string> fonts) {
  if (auto* found = find_key(families, key)) found->second = std::move(fonts);
  else families.emplace_back(std::move(key), std::move(fonts));
}

void FontDefinitions::set_font_data(std::string name, std::span<const unsigned char> bytes) {
  if (auto* found = find_key(font_data, name)) found->second = bytes;
  else font_data.emplace_back(std::move(name), bytes);
}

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
  if (auto* monospace = definitions.family(FAMILY_MONOSPACE)) {
    monospace->insert(monospace->begin(), "mono");
    monospace->push_back("sans");
  }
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
    if (std::string_view(first) != "serif") fonts.push_back("serif");
    fonts.insert(fonts.end(), copy.begin(), copy.end());
    definitions.set_family(std::string(family), std::move(fonts));
  }
  return definitions;
}

bool install_fonts(ImGuiContext& context) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(&context);
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  const std::vector<FontSource> sources = realise(program_font_definitions());
  const ImWchar* ranges = glyph_ranges();
  const bool rebuild = !atlas_matches(atlas, sources, ranges);
  if (rebuild) {
    atlas.Clear();
    if (!load_atlas(atlas, baked_font_atlas(), sources, ranges)) rasterise(atlas, sources, ranges);
  }
  ImGui::SetCurrentContext(previous);
  return rebuild;
}

void rasterise_font_atlas(ImFontAtlas& atlas) {
  rasterise(atlas, realise(program_font_definitions()), glyph_ranges());
}

std::string font_atlas_bytes(const ImFontAtlas& atlas) {
  ByteWriter out;
  out.put(ATLAS_MAGIC);
  out.put(ATLAS_FORMAT);
  out.put(static_cast<std::uint32_t>(IMGUI_VERSION_NUM));
  out.put(static_cast<std::uint32_t>(sizeof(ImFontGlyph)));
  out.put(static_cast<std::uint32_t>(sizeof(ImWchar)));
  const ImWchar* ranges = atlas.ConfigData.empty() ? nullptr : atlas.ConfigData[0].GlyphRanges;
  ImVector<ImWchar> range_list;
  for (const ImWchar* r = ranges; r && *r; ++r) range_list.push_back(*r);
  out.put_vector(range_list);
  out.put(static_cast<std::uint32_t>(atlas.ConfigData.Size));
  for (const ImFontConfig& config : atlas.ConfigData) out.put(ConfigKey::of(config));

  out.put(static_cast<std::uint32_t>(atlas.Fonts.Size));
  for (const ImFont* font : atlas.Fonts) {
    out.put(static_cast<std::int32_t>(font->ConfigData - atlas.ConfigData.Data));
    out.put(font->ConfigDataCount);
    out.put(font->FontSize);
    out.put(font->Ascent);
    out.put(font->Descent);
    out.put(font->Scale);
    out.put(font->FallbackAdvanceX);
    out.put(font->FallbackChar);
    out.put(font->EllipsisChar);
    out.put(font->DotChar);
    out.put(font->MetricsTotalSurface);
    out.put(font->Used4kPagesMap);
    out.put(static_cast<std::int32_t>(font->FallbackGlyph ? font->FallbackGlyph - font->Glyphs.Data : -1));
    out.put_vector(font->IndexAdvanceX);
    out.put_vector(font->IndexLookup);
    out.put_vector(font->Glyphs);
  }

  out.put(atlas.TexWidth);
  out.put(atlas.TexHeight);
  out.put(atlas.TexUvScale);
  out.put(atlas.TexUvWhitePixel);
  out.put(atlas.TexUvLines);
  out.put(atlas.TexPixelsUseColors);
  out.put(atlas.PackIdMouseCursors);
  out.put(atlas.PackIdLines);
  out.put(static_cast<std::uint32_t>(atlas.CustomRects.Size));
  for (const ImFontAtlasCustomRect& rect : atlas.CustomRects) {
    out.put(rect.Width);
    out.put(rect.Height);
    out.put(rect.X);
    out.put(rect.Y);
    out.put(rect.GlyphID);
    out.put(rect.GlyphAdvanceX);
    out.put(rect.GlyphOffset);
    std::int32_t font = -1;
    for (int k = 0; k < atlas.Fonts.Size; ++k)
      if (atlas.Fonts[k] == rect.Font) font = k;
    out.put(font);
  }
  const std::size_t pixels = static_cast<std::size_t>(atlas.TexWidth) * static_cast<std::size_t>(atlas.TexHeight);
  out.put_bytes(atlas.TexPixelsAlpha8, atlas.TexPixelsAlpha8 ? pixels : 0);
  return std::move(out.bytes);
}

bool load_font_atlas(ImFontAtlas& atlas, std::span<const unsigned char> bytes) {
  return load_atlas(atlas, bytes, realise(program_font_definitions()), glyph_ranges());
}

ImGuiFontSystem::ImGuiFontSystem(ImGuiContext& context) {
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(&context);
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  for (ImFont* font : atlas.Fonts)
    if (font->ConfigData) fonts_.emplace_back(std::string(family_of(font->ConfigData->Name)), font);
  ImGui::SetCurrentContext(previous);
}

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
  laid->text = std::string(text);
  laid->font = font(family);
  laid->size = size;
  laid->color = color;
  if (laid->font) {
    const ImFont& f = *laid->font;
    const char* begin = laid->text.data();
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
