/*
 * Checks the program's font families and the measurements made with its real fonts. The first test
 * looks at the definitions as data: the fallback chains, the registration order and the byte
 * sizes. The others share one HeadlessFonts for the suite and compare advance widths, so a
 * fallback shows as equal widths in two families.
 */
#include "fonts.hpp"
#include "math_layout.hpp"
#include "typeset_check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using desktop::FontDefinitions;
using Names = std::vector<std::string>;

// Order matters in a chain, since a character comes from the first font that has it. The repeated
// "sans" in the bold chain is part of the expected value.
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
      // A lower bound that catches an empty or cut-off font; "default" is exempt.
      EXPECT_GT(bytes.size(), 300000u) << name;
    }
  }
  // The order is fixed as well as the names, because the size checks below pick fonts by index.
  EXPECT_EQ(registered, (Names{"default", "sans", "bold", "mono", "serif", "serif-it", "serif-bf"}));
  // Debian's Sans faces are byte for byte the expected release.
  EXPECT_EQ(definitions.font_data[1].second.size(), 759720u);
  EXPECT_EQ(definitions.font_data[2].second.size(), 708920u);
  EXPECT_EQ(definitions.font_data[3].second.size(), 343140u);
  // Two separate calls must compare equal, while the library's defaults must differ.
  EXPECT_TRUE(definitions == desktop::program_font_definitions());
  EXPECT_FALSE(definitions == desktop::default_font_definitions());
}

// Created once for the suite, so a test that changed the fonts would affect those that run after
// it.
class TypesetRealFonts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { headless = new desktop::HeadlessFonts(); }
  static void TearDownTestSuite() {
    delete headless;
    headless = nullptr;
  }
  // Width at size 21. The colour is arbitrary, since only the width is used.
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

// Installing again on a context that already has the fonts returns false, and the fallback still
// works afterwards.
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
  // Empty text has no glyph to take a baseline from, so the optional stays empty.
  EXPECT_FALSE(headless->fonts().lay_out("", "math", 21.0f, 0)->first_baseline.has_value());

  // A row with a fraction goes through the check with real fonts, from JSON to a measured width.
  auto checked = desktop::typeset_check(headless->fonts(),
                                        qv::json_read(R"(["g", [["i","x"], ["o","="], ["f", ["n","1"], ["i","y"]]]])").value(),
                                        21.0f);
  ASSERT_TRUE(checked.ok());
  EXPECT_GT(checked->width, 0);
}

}  // namespace
