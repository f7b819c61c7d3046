#include "fonts.hpp"
#include "math_layout.hpp"
#include "typeset_check.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using desktop::FontDefinitions;
using Names = std::vector<std::string>;

TEST(TypesetFonts, FamiliesChainTheSixFonts) {
  const FontDefinitions definitions = desktop::program_font_definitions();
  EXPECT_EQ(*definitions.family("proportional"), (Names{"sans", "default"}));
  EXPECT_EQ(*definitions.family("monospace"), (Names{"mono", "default", "sans"}));
  EXPECT_EQ(*definitions.family("bold"), (Names{"bold", "sans", "sans", "default"}));
  EXPECT_EQ(*definitions.family("math"), (Names{"serif", "sans", "default"}));
  EXPECT_EQ(*definitions.family("math-it"), (Names{"serif-it", "serif", "sans", "default"}));
  EXPECT_EQ(*definitions.family("math-bf"), (Names{"serif-bf", "serif", "sans", "default"}));

  Names registered;
  for (const auto& [name, bytes] : definitions.font_data) {
    registered.push_back(name);
    if (name != "default") {
      EXPECT_GT(bytes.size(), 300000u) << name;
    }
  }
  EXPECT_EQ(registered, (Names{"default", "sans", "bold", "mono", "serif", "serif-it", "serif-bf"}));
  // Debian's Sans faces are byte for byte the expected release.
  EXPECT_EQ(definitions.font_data[1].second.size(), 759720u);
  EXPECT_EQ(definitions.font_data[2].second.size(), 708920u);
  EXPECT_EQ(definitions.font_data[3].second.size(), 343140u);
  EXPECT_TRUE(definitions == desktop::program_font_definitions());
  EXPECT_FALSE(definitions == desktop::default_font_definitions());
}

class TypesetRealFonts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { headless = new desktop::HeadlessFonts(); }
  static void TearDownTestSuite() {
    delete headless;
    headless = nullptr;
  }
  static float advance(std::string_view text, std::string_view family) {
    return headless->fonts().lay_out(text, family, 21.0f, 0xFFFFFFFFu)->width;
  }
  static desktop::HeadlessFonts* headless;
};

desktop::HeadlessFonts* TypesetRealFonts::headless = nullptr;

TEST_F(TypesetRealFonts, FallbackFollowsTheChains) {
  // ℝ is in Serif but not in Serif Italic: "math-it" falls back to Serif.
  EXPECT_GT(advance("ℝ", "math"), 0);
  EXPECT_FLOAT_EQ(advance("ℝ", "math-it"), advance("ℝ", "math"));
  // ℓ is only in Sans among the six.
  EXPECT_GT(advance("ℓ", "prose"), 0);
  EXPECT_FLOAT_EQ(advance("ℓ", "math"), advance("ℓ", "prose"));
  // Serif and Sans differ.
  EXPECT_NE(advance("x", "math"), advance("x", "prose"));
  // Widths scale with the size.
  EXPECT_NEAR(headless->fonts().lay_out("x+y", "math", 42.0f, 0)->width, 2 * advance("x+y", "math"), 1e-3);
}

TEST_F(TypesetRealFonts, SecondInstallChangesNothing) {
  EXPECT_FALSE(desktop::install_fonts(headless->context()));
  EXPECT_FLOAT_EQ(advance("ℝ", "math-it"), advance("ℝ", "math"));
}

TEST_F(TypesetRealFonts, BaselineAndMeasureFromTheFontThatPaints) {
  const desktop::LaidTextRef laid = headless->fonts().lay_out("x", "math-it", 21.0f, 0xFF0000FFu);
  ASSERT_NE(laid->font, nullptr);
  ASSERT_TRUE(laid->first_baseline.has_value());
  EXPECT_GT(*laid->first_baseline, 0.7f * 21.0f);
  EXPECT_LT(*laid->first_baseline, 21.0f);
  EXPECT_FALSE(headless->fonts().lay_out("", "math", 21.0f, 0)->first_baseline.has_value());

  auto checked = desktop::typeset_check(headless->fonts(),
                                        qv::json_read(R"(["g", [["i","x"], ["o","="], ["f", ["n","1"], ["i","y"]]]])").value(),
                                        21.0f);
  ASSERT_TRUE(checked.ok());
  EXPECT_GT(checked->width, 0);
}

// Rasterised once for the atlas tests: it takes a good part of a second.
const ImFontAtlas& rasterised_atlas() {
  static ImFontAtlas* atlas = [] {
    auto* built = new ImFontAtlas();
    desktop::rasterise_font_atlas(*built);
    return built;
  }();
  return *atlas;
}

std::vector<unsigned char> rgba(ImFontAtlas& atlas) {
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
  return {pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4};
}

TEST(TypesetFontAtlas, BakedAtlasIsTheOneRasterisedNow) {
  const ImFontAtlas& rasterised = rasterised_atlas();
  const std::string bytes = desktop::font_atlas_bytes(rasterised);
  const std::span<const unsigned char> baked = desktop::baked_font_atlas();
  ASSERT_EQ(baked.size(), bytes.size());
  EXPECT_EQ(std::memcmp(baked.data(), bytes.data(), bytes.size()), 0);

  ImFontAtlas loaded;
  ASSERT_TRUE(desktop::load_font_atlas(loaded, baked));
  EXPECT_TRUE(loaded.IsBuilt());
  EXPECT_TRUE(desktop::font_atlas_bytes(loaded) == bytes);
  // What the bytes do not carry: the configs and their links to the fonts.
  ASSERT_EQ(loaded.ConfigData.Size, rasterised.ConfigData.Size);
  for (int k = 0; k < loaded.ConfigData.Size; ++k) {
    const ImFontConfig& a = loaded.ConfigData[k];
    const ImFontConfig& b = rasterised.ConfigData[k];
    EXPECT_STREQ(a.Name, b.Name);
    EXPECT_EQ(a.MergeMode, b.MergeMode);
    EXPECT_EQ(a.FontDataSize, b.FontDataSize) << a.Name;
    EXPECT_EQ(std::memcmp(a.FontData, b.FontData, static_cast<std::size_t>(a.FontDataSize)), 0) << a.Name;
    EXPECT_EQ(a.GlyphRanges, b.GlyphRanges);
    EXPECT_EQ(loaded.Fonts.index_from_ptr(std::find(loaded.Fonts.begin(), loaded.Fonts.end(), a.DstFont)),
              rasterised.Fonts.index_from_ptr(std::find(rasterised.Fonts.begin(), rasterised.Fonts.end(), b.DstFont)));
  }
  for (const ImFont* font : loaded.Fonts) {
    EXPECT_EQ(font->ContainerAtlas, &loaded);
    EXPECT_GE(font->ConfigData, loaded.ConfigData.begin());
    EXPECT_LT(font->ConfigData, loaded.ConfigData.end());
  }
  ImFontAtlas again;
  ASSERT_TRUE(desktop::load_font_atlas(again, baked));
  ImFontAtlas copy;
  desktop::rasterise_font_atlas(copy);
  EXPECT_TRUE(rgba(again) == rgba(copy));
}

TEST(TypesetFontAtlas, BytesOfOtherFontsAreRefused) {
  const std::string bytes = desktop::font_atlas_bytes(rasterised_atlas());
  auto changed = [&](std::size_t at) {
    std::string copy = bytes;
    copy[at] = static_cast<char>(copy[at] ^ 0x40);
    return copy;
  };
  // The format's header, the glyph ranges, a config's name, its size in
  // pixels, one pixel too few.
  const std::size_t ranges_at = 20;
  std::uint32_t ranges_count = 0;
  std::memcpy(&ranges_count, bytes.data() + ranges_at, sizeof ranges_count);
  const std::size_t config_at = ranges_at + 4 + sizeof(ImWchar) * ranges_count + 4;
  const std::vector<std::string> cases = {
      "", changed(8), changed(ranges_at + 4 + 2), changed(config_at + 2), changed(config_at + 40 + 8 + 3),
      bytes.substr(0, bytes.size() - 1), bytes + '\0'};
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const auto* data = reinterpret_cast<const unsigned char*>(cases[k].data());
    ImFontAtlas atlas;
    EXPECT_FALSE(desktop::load_font_atlas(atlas, {data, cases[k].size()})) << k;
    EXPECT_EQ(atlas.Fonts.Size, 0) << k;
    EXPECT_EQ(atlas.ConfigData.Size, 0) << k;
    EXPECT_EQ(atlas.TexPixelsAlpha8, nullptr) << k;
  }
}

}  // namespace
