/*
 * Checks the formula layout against numbers worked out by hand. A test writes a formula as a JSON
 * tree, lay() parses it and lays it out with FakeFonts, and the helpers pick text runs and drawn
 * shapes out of the resulting box. The fake fonts give a character half the size in width, so at
 * the usual size of 20 it is 10 wide. The baseline is y = 0 and y grows downwards, so what stands
 * above it is negative. Most expected values are a share of the size, such as 0.22 of 20 = 4.4.
 */
#include "fake_fonts.hpp"
#include "math_layout.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

using desktop::MathBox;
using desktop::MathPolyline;
using desktop::MathRect;
using desktop::MathText;
using desktop_testing::json;

// Loose enough for float rounding in sums of several terms, and far below the smallest spacing
// tested.
constexpr float EPS = 1e-4f;


class TypesetLayout : public ::testing::Test {
 protected:
  // Without a base, the size is its own base, as at the top level of a formula. Script cases pass
  // 14.2 with base 20, since a script is 0.71 of its parent.
  MathBox lay(const char* tree, float size = 20.0f, bool display = true, float base = 0) {
    const desktop::MathContext context{fonts, 0xFF000000u, 0xFF000000u};
    return desktop::layout_math_node(context, json(tree), {size, base > 0 ? base : size, display});
  }

  // Remembers the family of the latest call only, so last_family must be read before the next
  // layout.
  desktop_testing::FakeFonts fonts;
};

// The pointers refer into the box, so the box must outlive them. A temporary from lay() will do
// only when the result is used within the same expression.
std::vector<const MathText*> texts(const MathBox& box) {
  std::vector<const MathText*> found;
  for (const auto& item : box.items)
    if (const auto* text = std::get_if<MathText>(&item)) found.push_back(text);
  return found;
}

// The same for any drawn shape type, with the same limit on lifetime.
template <class T>
std::vector<const T*> shapes(const MathBox& box) {
  std::vector<const T*> found;
  for (const auto& item : box.items)
    if (const auto* shape = std::get_if<T>(&item)) found.push_back(shape);
  return found;
}

// The left edge of the text run with this text.
float x_of(const MathBox& box, const std::string& text) {
  for (const MathText* t : texts(box))
    if (t->layout->text == text) return t->pos.x;
  ADD_FAILURE() << "no text " << text;
  return -1;
}

// Finds the first run with exactly this text. If there is none it records a failure and returns
// null, and the callers here dereference the result at once.
const MathText* run(const MathBox& box, const std::string& text) {
  for (const MathText* t : texts(box))
    if (t->layout->text == text) return t;
  ADD_FAILURE() << "no text " << text;
  return nullptr;
}

// A space may be negative: -0.5 of 20 moves back by 10 and leaves no item. The single-glyph mark
// is for an italic leaf of one character, counted in characters and not bytes, and a row around
// the leaf loses it.
TEST_F(TypesetLayout, SpacesAndSingleGlyphs) {
  MathBox back = lay(R"~(["s", -0.5])~");
  EXPECT_FLOAT_EQ(back.width, -10);
  EXPECT_TRUE(back.items.empty());
  EXPECT_EQ(back.ascent, 0);
  EXPECT_EQ(back.descent, 0);
  EXPECT_FLOAT_EQ(lay(R"~(["s", 1.0])~").width, 20);

  EXPECT_TRUE(lay(R"~(["i", "x"])~").single_glyph);
  EXPECT_TRUE(lay(R"~(["i", "ϕ"])~").single_glyph);
  for (const char* tree : {R"~(["i", "xy"])~", R"~(["i", ""])~", R"~(["n", "7"])~", R"~(["g", [["i", "x"]]])~"})
    EXPECT_FALSE(lay(tree).single_glyph) << tree;
}

// Heights come from the characters and not from the font. At size 20 the ascent is 0.54 or 0.74 of
// the size (10.8 or 14.8) and the descent 0.02 or 0.22 (0.4 or 4.4). One tall character is enough:
// "tan" is tall through its t, while "sin" stays low. The two forms of phi differ in descent.
TEST_F(TypesetLayout, LeafMetricsComeFromCharacterSets) {
  struct Case {
    const char* text;
    float ascent;
    float descent;
  };
  const Case cases[] = {
      {"x", 10.8f, 0.4f}, {"y", 10.8f, 4.4f},   {"d", 14.8f, 0.4f},   {"X", 14.8f, 0.4f},
      {"7", 14.8f, 0.4f}, {"Δ", 14.8f, 0.4f},   {"∑", 14.8f, 0.4f},   {"tan", 14.8f, 0.4f},
      {"(", 14.8f, 4.4f}, {"sin", 10.8f, 0.4f}, {"ϕ", 10.8f, 0.4f},   {"φ", 10.8f, 4.4f},
      {"ln", 14.8f, 0.4f}, {"", 10.8f, 0.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MathBox box = desktop::layout_text_run(fonts, c.text, desktop::FAMILY_MATH, 20, 0);
    EXPECT_NEAR(box.ascent, c.ascent, EPS);
    EXPECT_NEAR(box.descent, c.descent, EPS);
  }
  MathBox empty = desktop::layout_text_run(fonts, "", desktop::FAMILY_MATH, 20, 0);
  EXPECT_EQ(empty.width, 0);
  ASSERT_EQ(texts(empty).size(), 1u);
  // Empty text has no first baseline in the fake fonts, so a substitute of 0.93 of the size is
  // expected.
  EXPECT_NEAR(texts(empty)[0]->pos.y, -0.93f * 20, EPS);
  // The first glyph's baseline sits on the box's baseline.
  EXPECT_NEAR(texts(lay(R"~(["i", "x"])~"))[0]->pos.y, -16, EPS);
}

// Prose is set slightly smaller than mathematics, 0.94 of 20 = 18.8, while the other leaves keep
// the full size.
TEST_F(TypesetLayout, LeafFamiliesAndProse) {
  struct Case {
    const char* tree;
    const char* family;
    float size;
  };
  const Case cases[] = {{R"~(["i", "x"])~", "math-it", 20},  {R"~(["k", "F"])~", "math-bf", 20},
                        {R"~(["n", "2"])~", "math", 20},     {R"~(["r", "ln"])~", "math", 20},
                        {R"~(["t", "in ft"])~", "prose", 18.8f}};
  for (const Case& c : cases) {
    MathBox box = lay(c.tree);
    EXPECT_EQ(fonts.last_family, c.family) << c.tree;
    EXPECT_NEAR(texts(box)[0]->layout->size, c.size, EPS) << c.tree;
  }
}

// The sign takes 12.4 at size 20, the body starts 1 after it, and the box ends with 3.2 of space
// after the body's width.
TEST_F(TypesetLayout, RootSign) {
  MathBox root = lay(R"~(["q", ["i", "x"]])~");
  EXPECT_NEAR(x_of(root, "x"), 13.4f, EPS);
  EXPECT_NEAR(root.width, 12.4f + 10 + 3.2f, EPS);
  auto signs = shapes<MathPolyline>(root);
  ASSERT_EQ(signs.size(), 1u);
  EXPECT_NEAR(signs[0]->width, 1.2f, EPS);
  EXPECT_EQ(signs[0]->points.size(), 5u);
  // Half the size would give a line of 0.6, but it does not get thinner than 1.
  EXPECT_NEAR(shapes<MathPolyline>(lay(R"~(["q", ["i", "x"]])~", 10))[0]->width, 1.0f, EPS);

  // An index wider than 0.35 of the sign pushes the sign right.
  MathBox wide = lay(R"~(["q", ["i", "x"], ["n", "123"]])~");
  // The index is a script of a script: 20 x 0.71 x 0.71 = 10.082. Three digits are 15.123 wide,
  // less 0.35 x 12.4 = 4.34, so the sign moves right by 10.783.
  const float index_width = 3 * 0.5f * 10.082f;
  EXPECT_NEAR(shapes<MathPolyline>(wide)[0]->points[0].x, index_width - 0.35f * 12.4f, EPS);
  // An empty index would give -4.34; the shift stops at 0, so the sign does not move left.
  MathBox narrow = lay(R"~(["q", ["i", "x"], ["n", ""]])~");
  EXPECT_NEAR(shapes<MathPolyline>(narrow)[0]->points[0].x, 0, EPS);
}

// A binary sign has 0.22 em on both sides: x ends at 10, plus 4.4 puts the sign at 14.4, it ends
// at 24.4, and y starts at 28.8.
TEST_F(TypesetLayout, RowSpacingByAtomClass) {
  MathBox sum = lay(R"~(["g", [["i","x"], ["o","+"], ["i","y"]]])~");
  EXPECT_NEAR(x_of(sum, "+"), 14.4f, EPS);
  EXPECT_NEAR(x_of(sum, "y"), 28.8f, EPS);
  EXPECT_NEAR(sum.width, 38.8f, EPS);

  // A minus at the start, after an opening bracket or after a relation is a sign and not an
  // operation, so it gets no space.
  MathBox leading = lay(R"~(["g", [["o","−"], ["i","b"]]])~");
  EXPECT_NEAR(x_of(leading, "b"), 10, EPS);
  MathBox bracketed = lay(R"~(["g", [["r","("], ["o","−"], ["i","b"]]])~");
  EXPECT_NEAR(x_of(bracketed, "−"), 10, EPS);
  EXPECT_NEAR(x_of(bracketed, "b"), 20, EPS);

  // A relation has 0.28 em on both sides, 5.6 at size 20: a ends at 10, "=" starts at 15.6 and
  // ends at 25.6, and the minus starts at 31.2 with b directly after it.
  MathBox relation = lay(R"~(["g", [["i","a"], ["o","="], ["o","−"], ["i","b"]]])~");
  EXPECT_NEAR(x_of(relation, "="), 15.6f, EPS);
  EXPECT_NEAR(x_of(relation, "−"), 31.2f, EPS);
  EXPECT_NEAR(x_of(relation, "b"), 41.2f, EPS);
  // Unlike a leading minus, a leading relation keeps its space on both sides: 5.6 + 10 + 5.6 =
  // 21.2.
  MathBox leading_relation = lay(R"~(["g", [["o","="], ["i","b"]]])~");
  EXPECT_NEAR(x_of(leading_relation, "b"), 21.2f, EPS);

  // Script size: binary space shrinks by 0.6, punctuation space does not.
  MathBox script = lay(R"~(["g", [["i","a"], ["o","+"], ["i","b"], ["p",","], ["i","c"]]])~", 14.2f, false, 20);
  const float em = 14.2f;
  EXPECT_NEAR(x_of(script, "+"), 0.5f * em + 0.22f * 0.6f * em, EPS);
  EXPECT_NEAR(x_of(script, "b"), 1.0f * em + 2 * 0.22f * 0.6f * em, EPS);
  EXPECT_NEAR(x_of(script, "c"), 2.0f * em + 2 * 0.22f * 0.6f * em + 0.17f * em, EPS);

  MathBox empty = lay(R"~(["g", []])~");
  EXPECT_EQ(empty.width, 0);
  EXPECT_EQ(empty.ascent, 0);
  EXPECT_EQ(empty.descent, 0);
}

// A function word has 0.2 em, here 4, between it and its neighbours: 2 ends at 10, "sin" runs from
// 14 to 44, and x starts at 48. A bare opening bracket follows without space but a bracketed group
// does get it, and next to a relation the two spaces do not add up. Upright symbols and bracketed
// remarks are not function words.
TEST_F(TypesetLayout, FunctionWordsGetThinSpaces) {
  MathBox sine = lay(R"~(["g", [["n","2"], ["r","sin"], ["i","x"]]])~");
  EXPECT_NEAR(x_of(sine, "sin"), 14, EPS);
  EXPECT_NEAR(x_of(sine, "x"), 48, EPS);
  EXPECT_NEAR(x_of(lay(R"~(["g", [["r","sin"], ["r","("]]])~"), "("), 30, EPS);
  EXPECT_NEAR(x_of(lay(R"~(["g", [["o","="], ["r","sin"]]])~"), "sin"), 21.2f, EPS);
  EXPECT_NEAR(x_of(lay(R"~(["g", [["n","2"], ["r","Δ"]]])~"), "Δ"), 10, EPS);
  EXPECT_NEAR(x_of(lay(R"~(["g", [["n","2"], ["r","(min, L in ft)"]]])~"), "(min, L in ft)"), 10, EPS);
  EXPECT_NEAR(x_of(lay(R"~(["g", [["r","ln"], ["d","(",")",["i","x"]]]])~"), "("), 24, EPS);
  EXPECT_NEAR(x_of(lay(R"~(["g", [["r",")"], ["r","ln"]]])~"), "ln"), 14, EPS);
}

TEST_F(TypesetLayout, CommasAfterFractionsAndPowersOfBrackets) {
  // After a fraction a comma stands 0.12 em off its side pad, where it
  // cannot read as a prime on the denominator.
  EXPECT_NEAR(x_of(lay(R"~(["g", [["f", ["i","x"], ["i","t"]], ["p",","]]])~"), ","), 10 + 2 * 2.4f + 2.4f, EPS);
  // After a power of a bracket it tucks under the power, 0.04 em after the
  // bracket; what follows still starts after the power.
  const char* power = R"~(["^", ["d","(",")",["f", ["i","x"], ["i","y"]]], ["g", [["n","1"], ["o","/"], ["n","3"]]]])~";
  // Both widths are measured from the same trees that go into the row, so the expected positions
  // follow the bracket's own layout.
  const float bracket = lay(R"~(["d","(",")",["f", ["i","x"], ["i","y"]]])~").width;
  const float raised = lay(power).width;
  const MathBox row = lay((std::string(R"~(["g", [)~") + power + R"~(, ["p",","], ["i","z"]]])~").c_str());
  EXPECT_NEAR(x_of(row, ","), bracket + 0.8f, EPS);
  EXPECT_NEAR(x_of(row, "z"), raised, EPS);
  // A power of a name keeps its comma after the power.
  EXPECT_NEAR(x_of(lay(R"~(["g", [["^", ["i","x"], ["n","2"]], ["p",","]]])~"), ","),
              lay(R"~(["^", ["i","x"], ["n","2"]])~").width, EPS);
}

// Unknown tags, bare numbers, a string in place of a row's list and null take no room and do not
// stop the layout; the y after two such entries still starts at 0.
TEST_F(TypesetLayout, NodesThatAreNotNodesLayOutEmpty) {
  MathBox row = lay(R"~(["g", [["x", 1], 5, ["i","y"]]])~");
  EXPECT_NEAR(x_of(row, "y"), 0, EPS);
  EXPECT_EQ(lay(R"~(["g", "abc"])~").width, 0);
  EXPECT_TRUE(lay("null").items.empty());
}

TEST_F(TypesetLayout, FractionParts) {
  MathBox display = lay(R"~(["f", ["i","x"], ["i","y"]])~");
  const MathText* x = run(display, "x");
  EXPECT_NEAR(x->layout->size, 20, EPS);
  EXPECT_NEAR(x->pos.x, 2.4f, EPS);
  // Baseline 6 + 0.55 + 3.2 + x's descent above, the text's top 16 above that.
  EXPECT_NEAR(x->pos.y, -(6 + 0.55f + 3.2f + 0.4f) - 16, EPS);
  // The rule is centred on the axis, 0.3 of the size above the baseline: 6 plus and minus half of
  // the thickness 1.1. It is inset by 1.2 at both ends of the 14.8 wide box.
  auto rules = shapes<MathRect>(display);
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_NEAR(rules[0]->min.y, -6.55f, EPS);
  EXPECT_NEAR(rules[0]->max.y, -5.45f, EPS);
  EXPECT_NEAR(rules[0]->min.x, 1.2f, EPS);
  EXPECT_NEAR(rules[0]->max.x, 13.6f, EPS);
  EXPECT_NEAR(display.width, 14.8f, EPS);

  // Outside display style the parts shrink to 0.71 of the size, here 10.082.
  MathBox script = lay(R"~(["f", ["i","x"], ["i","y"]])~", 14.2f, false, 20);
  EXPECT_NEAR(run(script, "x")->layout->size, 10.082f, EPS);
  // Read from left to right: half the rule, which has its least thickness of 1 here, the axis, a
  // gap of 0.1 em, y's ascent, and the step from the baseline back up to the text's top.
  EXPECT_NEAR(run(script, "y")->pos.y, 0.5f * 1 - 0.3f * 14.2f + 1.42f + 10.082f * 0.54f - 0.8f * 10.082f, EPS);

  // The sizes go 20, 14.2, 10.082. The next step would be 7.16, but a part does not fall below
  // half of the base size, so a is laid out at 10.
  MathBox nested = lay(R"~(["f", ["f", ["f", ["i","a"], ["i","b"]], ["i","c"]], ["i","d"]])~", 20, false);
  EXPECT_NEAR(run(nested, "c")->layout->size, 10.082f, EPS);
  EXPECT_NEAR(run(nested, "a")->layout->size, 10, EPS);

  // The thickness is 0.055 of the size with a least value of 1: size 10 would give 0.55 and gets
  // 1, while size 30 gives 1.65.
  MathBox small = lay(R"~(["f", ["i","x"], ["i","y"]])~", 10);
  EXPECT_NEAR(shapes<MathRect>(small)[0]->max.y - shapes<MathRect>(small)[0]->min.y, 1, EPS);
  MathBox big = lay(R"~(["f", ["i","x"], ["i","y"]])~", 30);
  EXPECT_NEAR(shapes<MathRect>(big)[0]->max.y - shapes<MathRect>(big)[0]->min.y, 1.65f, EPS);

  // Only the plain integer 0 removes the rule. Other spellings of zero, as well as true and 1,
  // leave it in place.
  for (const char* flag : {"0.0", "-0", "true", "1", "0e0"}) {
    MathBox ruled = lay((std::string(R"~(["f", ["i","a"], ["i","b"], )~") + flag + "]").c_str());
    EXPECT_EQ(shapes<MathRect>(ruled).size(), 1u) << flag;
  }
  EXPECT_TRUE(shapes<MathRect>(lay(R"~(["f", ["i","a"], ["i","b"], 0])~")).empty());
}

// A prime is not laid out as an ordinary superscript: it is 0.92 of the size instead of 0.71 and
// stands 3.4 after the letter. A digit following it in the same superscript starts 0.4 after the
// prime's end at 22.6.
TEST_F(TypesetLayout, PrimesAndScripts) {
  MathBox prime = lay(R"~(["^", ["i","x"], ["r","′"]])~");
  ASSERT_EQ(prime.items.size(), 2u);
  const MathText* mark = run(prime, "′");
  EXPECT_NEAR(mark->layout->size, 18.4f, EPS);
  EXPECT_NEAR(mark->pos.x, 10 + 3.4f, EPS);
  EXPECT_NEAR(mark->pos.y, -1.2f - 0.8f * 18.4f, EPS);
  EXPECT_NEAR(prime.width, 10 + 3.4f + 9.2f, EPS);

  MathBox prime_squared = lay(R"~(["^", ["i","x"], ["g", [["r","′"], ["n","2"]]]])~");
  EXPECT_NEAR(x_of(prime_squared, "2"), 22.6f + 0.4f, EPS);

  // A superscript on a single italic glyph moves 1.2 to the right, but only 0.4 after a longer
  // name. A subscript gets 0.4 even after a single glyph.
  EXPECT_NEAR(x_of(lay(R"~(["^", ["i","x"], ["n","2"]])~"), "2"), 10 + 1.2f, EPS);
  EXPECT_NEAR(x_of(lay(R"~(["^", ["i","xy"], ["n","2"]])~"), "2"), 20 + 0.4f, EPS);
  EXPECT_NEAR(x_of(lay(R"~(["_", ["i","x"], ["n","2"]])~"), "2"), 10 + 0.4f, EPS);

  // A tall subscript drops until the scripts are 0.12 S apart.
  MathBox both = lay(R"~(["^_", ["i","x"], ["f", ["n","A"], ["n","B"]], ["n","2"]])~");
  // Adding 0.8 of the size to a run's top gives its baseline; taking off the ascent of 0.74 then
  // gives the top edge of A. The line below finds the lower edge of the superscript in the same
  // way.
  const float top_of_sub = run(both, "A")->pos.y + 0.8f * 10.082f - 0.74f * 10.082f;
  const float bottom_of_sup = run(both, "2")->pos.y + 0.8f * 14.2f + 0.02f * 14.2f;
  EXPECT_NEAR(top_of_sub - bottom_of_sup, 2.4f, EPS);

  // Limits of an "L" inside scripts are replaced by the scripts.
  MathBox sum = lay(R"~(["^", ["L","∑",["i","a"],["i","b"]], ["i","c"]])~");
  // The sign and c remain; a and b are gone.
  EXPECT_EQ(texts(sum).size(), 2u);
}

// In display style a sum sign grows to 1.45 of the size and carries its limit underneath. In text
// style it grows to 1.1, and the limit stands to its right, at the sign's width of 11.
TEST_F(TypesetLayout, BigOperators) {
  const char* sum = R"~(["_", ["L", "∑", null, null], ["g", [["i","i"]]]])~";
  MathBox display = lay(sum);
  EXPECT_NEAR(run(display, "∑")->layout->size, 29, EPS);
  // The limit is centred below the sign.
  EXPECT_NEAR(x_of(display, "i"), (14.5f - 7.1f) / 2, EPS);
  MathBox text = lay(sum, 20, false);
  EXPECT_NEAR(run(text, "∑")->layout->size, 22, EPS);
  EXPECT_NEAR(x_of(text, "i"), 11, EPS);

  // An integral keeps its limits at the side even in display style. The lower one moves back by
  // 3.6, under the slanted sign.
  MathBox integral = lay(R"~(["L", "∫", ["n","0"], ["n","1"]])~");
  EXPECT_NEAR(run(integral, "∫")->layout->size, 35, EPS);
  EXPECT_NEAR(x_of(integral, "1"), 17.5f, EPS);
  EXPECT_NEAR(x_of(integral, "0"), 17.5f - 3.6f, EPS);

  // A word operator is not enlarged, and its limit stays centred below it even in text style: the
  // word is 30 wide and the limit 7.1.
  MathBox minimum = lay(R"~(["L", "min", ["g", [["i","x"]]], null])~", 20, false);
  EXPECT_NEAR(run(minimum, "min")->layout->size, 20, EPS);
  EXPECT_NEAR(x_of(minimum, "x"), (30 - 7.1f) / 2, EPS);
  // The limit's baseline lies below the word's descent of 0.4, a gap of 2.4 and the limit's own
  // ascent.
  EXPECT_NEAR(run(minimum, "x")->pos.y + 0.8f * 14.2f, 0.4f + 2.4f + 0.54f * 14.2f, EPS);
}

TEST_F(TypesetLayout, Accents) {
  MathBox bar = lay(R"~(["a", "bar", ["i","P"]])~");
  auto rects = shapes<MathRect>(bar);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_NEAR(rects[0]->min.y, -(3 + 14.8f), EPS);
  EXPECT_NEAR(rects[0]->max.y, -(2 + 14.8f), EPS);
  EXPECT_NEAR((rects[0]->min.x + rects[0]->max.x) / 2, 5 + 1.6f, EPS);
  EXPECT_NEAR(bar.ascent, 14.8f + 6.4f, EPS);
  EXPECT_FALSE(bar.single_glyph);

  // A row around the letter is not a single glyph: no shift.
  MathBox row_bar = lay(R"~(["a", "bar", ["g", [["i","P"]]]])~");
  EXPECT_NEAR((shapes<MathRect>(row_bar)[0]->min.x + shapes<MathRect>(row_bar)[0]->max.x) / 2, 5, EPS);

  // Half the distance between the hat's outer points. It has a least value, reached with an empty
  // body, and a greatest one: twenty digits are 200 wide, but the half width stops at 40.
  auto hat_half_width = [&](const char* body) {
    MathBox box = lay((std::string(R"~(["a", "hat", )~") + body + "]").c_str());
    auto hat = shapes<MathPolyline>(box);
    return (hat[0]->points[2].x - hat[0]->points[0].x) / 2;
  };
  EXPECT_NEAR(hat_half_width(R"~(["n", ""])~"), 3.6f, EPS);
  EXPECT_NEAR(hat_half_width(R"~(["n", "12345678901234567890"])~"), 40, EPS);

  // An accent without a name draws the same 13-point curve as a tilde.
  for (const char* name : {"tilde", ""}) {
    MathBox box = lay((std::string(R"~(["a", ")~") + name + R"~(", ["i","x"]])~").c_str());
    auto tilde = shapes<MathPolyline>(box);
    ASSERT_EQ(tilde.size(), 1u);
    EXPECT_EQ(tilde[0]->points.size(), 13u);
  }
  EXPECT_EQ(shapes<desktop::MathDot>(lay(R"~(["a", "ddot", ["i","x"]])~")).size(), 2u);
  EXPECT_EQ(shapes<desktop::MathRing>(lay(R"~(["a", "ring", ["i","x"]])~")).size(), 1u);
  EXPECT_EQ(shapes<MathPolyline>(lay(R"~(["a", "vec", ["i","x"]])~")).size(), 2u);
}

// Around a low body the brackets are ordinary text with 0.8 between them and the body: 10 + 0.8 =
// 10.8 for x, then 20.8 + 0.8 = 21.6 for the closing one.
TEST_F(TypesetLayout, Delimiters) {
  MathBox short_body = lay(R"~(["d", "(", ")", ["i","x"]])~");
  EXPECT_NEAR(x_of(short_body, "x"), 10.8f, EPS);
  EXPECT_NEAR(x_of(short_body, ")"), 21.6f, EPS);
  EXPECT_NEAR(short_body.width, 31.6f, EPS);

  // Around a taller body the round brackets become drawn arcs, which reach 1.6 beyond the body at
  // the top and at the bottom.
  MathBox tall = lay(R"~(["d", "(", ")", ["f", ["i","x"], ["i","y"]]])~");
  auto arcs = shapes<MathPolyline>(tall);
  ASSERT_EQ(arcs.size(), 2u);
  EXPECT_EQ(arcs[0]->points.size(), 17u);
  const MathBox fraction = lay(R"~(["f", ["i","x"], ["i","y"]])~");
  EXPECT_NEAR(arcs[0]->points.front().y, -(fraction.ascent + 1.6f), EPS);
  EXPECT_NEAR(arcs[0]->points.back().y, fraction.descent + 1.6f, EPS);

  // An empty delimiter draws nothing but still takes a width of 1 before the usual 0.8.
  EXPECT_NEAR(x_of(lay(R"~(["d", "", ")", ["i","x"]])~"), "x"), 1 + 0.8f, EPS);

  // Angle signs have no drawn form here: they stay text of the normal size even beside a fraction.
  MathBox angle = lay(R"~(["d", "<", ">", ["f", ["i","x"], ["i","y"]]])~");
  EXPECT_NEAR(run(angle, "<")->layout->size, 20, EPS);
  EXPECT_EQ(shapes<MathPolyline>(angle).size(), 0u);
}

// The matrix is centred on the axis at 6: half of the height 41.6 is 20.8, and 20.8 + 6 gives the
// ascent of 26.8.
TEST_F(TypesetLayout, Matrices) {
  MathBox square = lay(R"~(["m", [[["i","x"], ["i","x"]], [["i","x"], ["i","x"]]], "", ""])~");
  EXPECT_NEAR(square.ascent, 26.8f, EPS);
  EXPECT_NEAR(square.ascent + square.descent, 41.6f, EPS);

  // Returns the left edges of four cells in one row. A null alignment leaves the argument out of
  // the tree, which must give the same result as "c".
  auto columns = [&](const char* alignment) {
    std::string tree = R"~(["m", [[["i","a"], ["i","b"], ["i","c"], ["i","d"]]], "", "")~";
    if (alignment) tree += std::string(", \"") + alignment + "\"";
    MathBox box = lay((tree + "]").c_str());
    return std::vector<float>{x_of(box, "a"), x_of(box, "b"), x_of(box, "c"), x_of(box, "d")};
  };
  EXPECT_EQ(columns("l"), (std::vector<float>{0, 30, 60, 90}));
  EXPECT_EQ(columns("c"), (std::vector<float>{0, 26, 52, 78}));
  EXPECT_EQ(columns(nullptr), (std::vector<float>{0, 26, 52, 78}));
  // The two letters repeat over the four columns: a gap of 20 stands before b and d, and none
  // before c, so the edges are 0, 30, 40 and 70.
  EXPECT_EQ(columns("rl"), (std::vector<float>{0, 30, 40, 70}));

  MathBox opened = lay(R"~(["m", [[["i","x"]]], "(", ""])~");
  EXPECT_NEAR(x_of(opened, "x"), 9 + 3.6f, EPS);
  // The closing side has no bracket, but its padding of 3.6 remains.
  EXPECT_NEAR(opened.width, 9 + 3.6f + 10 + 3.6f, EPS);
  EXPECT_EQ(shapes<MathPolyline>(opened).size(), 1u);
}

}  // namespace
