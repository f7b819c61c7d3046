/*
 * Checks how formula trees become lines, condition boxes and text labels, and how those are
 * painted. Most layout tests plan with fake fonts whose glyph widths are simple fractions of the
 * size, so the expected numbers can be worked out by hand. The painting test feeds boxes to a
 * recorder and compares the shapes it kept. Others check which trees are accepted for typesetting,
 * and a last one draws through ImGui and watches the vertex count grow.
 */
#include "fake_fonts.hpp"
#include "math_layout.hpp"
#include "math_paint.hpp"
#include "typeset_check.hpp"

#include <imgui.h>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using desktop::FormulaPlan;
using desktop::RecordingPainter;
using desktop_testing::json;

// Absolute tolerance for float sizes and positions; the shrink-to-fit checks use a looser 1e-3
// because their size comes out of a division.
constexpr float EPS = 1e-4f;
constexpr std::uint32_t INK = 0xFF261B1Du;

// Sizes of the text runs of a box, which show the size it was laid out at.
std::vector<float> text_sizes(const desktop::MathBox& box) {
  // Keeps item order and skips rules, polylines and other shapes, so index 0 is the first text run
  // in the box.
  std::vector<float> sizes;
  for (const auto& item : box.items)
    if (const auto* text = std::get_if<desktop::MathText>(&item)) sizes.push_back(text->layout->size);
  return sizes;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own fake fonts.
class TypesetPlanner : public ::testing::Test {
 protected:
  FormulaPlan plan(const char* tree, float available) {
    return desktop::plan_formula(fonts, INK, json(tree), available);
  }
  desktop_testing::FakeFonts fonts;
};

// Three numbers of four digits, 42 wide each at 21.
constexpr const char* QUAD_ROW = R"~(["g", [["n","1234"], ["s",1], ["n","5678"], ["s",1], ["n","9012"]]])~";

// Each of the three glyph runs stays at the full size of 21. The line adds 2 above and 2 below the
// box, which is why the height grows by 4 while the baseline moves down by only 2.
TEST_F(TypesetPlanner, NarrowFormulaIsOneLine) {
  FormulaPlan one = plan(R"~(["g", [["i","x"], ["o","="], ["n","2"]]])~", 500);
  ASSERT_EQ(one.lines.size(), 1u);
  const desktop::FormulaLine& line = one.lines[0];
  EXPECT_EQ(text_sizes(line.box), (std::vector<float>{21, 21, 21}));
  EXPECT_NEAR(line.height, line.box.ascent + line.box.descent + 4, EPS);
  EXPECT_NEAR(line.baseline, 2 + line.box.ascent, EPS);
  EXPECT_NEAR(line.width, line.box.width, EPS);
  EXPECT_NEAR(line.clip_margin, 2, EPS);

  // The available width has a floor of 80, and NaN falls back to the same floor instead of
  // spreading into the layout.
  EXPECT_EQ(plan(R"~(["i","x"])~", 50).area_width, 80);
  EXPECT_EQ(plan(R"~(["i","x"])~", std::nanf("")).area_width, 80);
}

TEST_F(TypesetPlanner, BreaksAtQuadSpaces) {
  // 168 wide in all: A and B share a line at 120 and are joined by 1 em.
  FormulaPlan two = plan(QUAD_ROW, 120);
  // The first two numbers take 42 + 21 + 42 = 105, which fits 120; adding 21 + 42 more gives 168,
  // so the third starts a new line. The space at the break is dropped, leaving 42. At 100 even the
  // 105 pair is too wide, hence three lines.
  ASSERT_EQ(two.lines.size(), 2u);
  EXPECT_NEAR(two.lines[0].box.width, 42 + 21 + 42, EPS);
  EXPECT_NEAR(two.lines[1].box.width, 42, EPS);
  EXPECT_EQ(plan(QUAD_ROW, 100).lines.size(), 3u);
  EXPECT_EQ(plan(QUAD_ROW, 200).lines.size(), 1u);

  // A leading quad space stays in the first piece.
  FormulaPlan leading = plan(R"~(["g", [["s",1], ["n","1234"], ["s",1], ["n","5678"]]])~", 80);
  ASSERT_EQ(leading.lines.size(), 2u);
  EXPECT_NEAR(leading.lines[0].box.width, 21 + 42, EPS);
}

TEST_F(TypesetPlanner, ShrinksWhatCannotBreak) {
  // Half-em spaces never break: one line, shrunk as far as 0.7.
  FormulaPlan half = plan(R"~(["g", [["n","1234"], ["s",0.5], ["n","5678"], ["s",0.5], ["n","9012"]]])~", 80);
  // At 21 the row is 3 * 42 + 2 * 10.5 = 147 wide. Fitting 80 would take a factor of about 0.54,
  // so the floor applies: 0.7 * 21 = 14.7. The box is then still 102.9 wide, but the line reports
  // the available 80.
  ASSERT_EQ(half.lines.size(), 1u);
  EXPECT_NEAR(text_sizes(half.lines[0].box)[0], 14.7f, EPS);
  EXPECT_NEAR(half.lines[0].width, 80, EPS);

  // A fraction 110.04 wide at 21 shrinks to fit 100.
  FormulaPlan fraction = plan(R"~(["f", ["n","1234567890"], ["n","1"]])~", 100);
  ASSERT_EQ(fraction.lines.size(), 1u);
  // Ten digits are 105 wide and the fraction adds 0.24 em, 5.04 at size 21. Scaling by 100 /
  // 110.04 gives a size of about 19.08, above the floor of 14.7.
  const float size = text_sizes(fraction.lines[0].box)[0];
  EXPECT_NEAR(size, 21 * 100 / (105 + 0.24f * 21), 1e-3);
  EXPECT_LE(fraction.lines[0].box.width, 100 + 1e-3);

  // Twenty digits make 210 + 5.04 = 215.04, which would need a factor of about 0.47; the size
  // stops at 14.7 and the line width is held to 100.
  FormulaPlan huge = plan(R"~(["f", ["n","12345678901234567890"], ["n","1"]])~", 100);
  EXPECT_NEAR(text_sizes(huge.lines[0].box)[0], 14.7f, EPS);
  EXPECT_NEAR(huge.lines[0].width, 100, EPS);
}

TEST_F(TypesetPlanner, ConditionsShrinkToThreeQuarters) {
  const auto fits = desktop::plan_condition(fonts, INK, json(R"~(["g", [["i","x"], ["o","≥"], ["n","0"]]])~"), 300);
  EXPECT_EQ(text_sizes(fits.box), (std::vector<float>{15.5f, 15.5f, 15.5f}));
  EXPECT_NEAR(fits.height, fits.box.ascent + fits.box.descent + 2, EPS);
  EXPECT_NEAR(fits.baseline, 1 + fits.box.ascent, EPS);

  // 20 digits are 155 wide at 15.5: twice 80 would ask for 7.75.
  const char* wide = R"~(["n", "12345678901234567890"])~";
  const auto shrunk = desktop::plan_condition(fonts, INK, json(wide), 40);
  // The width of 40 is raised to 80. Even then the size would have to fall to 15.5 * 80 / 155 = 8,
  // so it stops at 11.625, and the reported width is 80 although the digits still take 116.25.
  EXPECT_NEAR(text_sizes(shrunk.box)[0], 11.625f, EPS);
  EXPECT_NEAR(shrunk.width, 80, EPS);
  // 124 / 155 = 0.8 lies above the 0.75 floor, so the text shrinks exactly to fit: 0.8 * 15.5 =
  // 12.4.
  const auto slightly = desktop::plan_condition(fonts, INK, json(wide), 124);
  EXPECT_NEAR(text_sizes(slightly.box)[0], 12.4f, EPS);
  // Text style: a sum takes its limits at the side.
  const auto sum = desktop::plan_condition(fonts, INK, json(R"~(["L","∑",["i","i"],null])~"), 300);
  EXPECT_NEAR(text_sizes(sum.box)[0], 1.1f * 15.5f, EPS);
}

// Seven items go in and five shapes come out, in item order. The text keeps the colour it was laid
// out with, while the rectangle, which carries none, takes the ink passed to the painter.
TEST(TypesetPaint, ItemsMoveByTheOriginAndKeepTheirKinds) {
  desktop_testing::FakeFonts fonts;
  desktop::MathBox box = desktop::layout_text_run(fonts, "x", desktop::FAMILY_MATH, 20, 0xFF0000FFu);
  box.items.push_back(desktop::MathRect{{1, -2}, {3, -1}});
  box.items.push_back(desktop::MathPolyline{{{0, 0}, {5, 5}}, 0.0f});
  box.items.push_back(desktop::MathPolyline{{{0, 0}, {5, 5}}, 1.5f});
  box.items.push_back(desktop::MathDot{{2, 2}, 1.1f});
  box.items.push_back(desktop::MathRing{{4, 4}, 1.6f, 0.8f});
  // A text item with an empty string must leave no shape; the count of five below depends on it.
  box.items.push_back(desktop::MathText{fonts.lay_out("", desktop::FAMILY_MATH, 20, 0), {0, 0}});

  RecordingPainter painter;
  desktop::paint_math_items(painter, {100, 50}, box.items, INK);
  using Kind = RecordingPainter::Kind;
  ASSERT_EQ(painter.shapes.size(), 5u);
  EXPECT_EQ(painter.shapes[0].kind, Kind::Text);
  // Text is recorded by its top edge, not its baseline: 16 above the origin's y of 50 for size 20,
  // so y is 34.
  EXPECT_EQ(painter.shapes[0].points[0], (desktop::MathPoint{100, 50 - 16}));
  EXPECT_EQ(painter.shapes[0].color, 0xFF0000FFu);
  EXPECT_EQ(painter.shapes[1].kind, Kind::Rect);
  EXPECT_EQ(painter.shapes[1].points, (std::vector<desktop::MathPoint>{{101, 48}, {103, 49}}));
  EXPECT_EQ(painter.shapes[1].color, INK);
  // The zero-width polyline draws nothing.
  EXPECT_EQ(painter.shapes[2].kind, Kind::Polyline);
  EXPECT_EQ(painter.shapes[2].width, 1.5f);
  EXPECT_EQ(painter.shapes[2].points[1], (desktop::MathPoint{105, 55}));
  EXPECT_EQ(painter.shapes[3].kind, Kind::Disc);
  EXPECT_EQ(painter.shapes[4].kind, Kind::Circle);
  EXPECT_EQ(painter.shapes[4].width, 0.8f);
}

// Kind 1 raises a piece, kind 2 lowers it, and both use 0.66 of the normal size: 13.2 against 20.
// Normal pieces are split after spaces into runs, so that lines can break between words.
TEST(TypesetPaint, TextPathPiecesAndAlignment) {
  desktop_testing::FakeFonts fonts;
  const std::vector<desktop::EquationPiece> pieces{{"S = C", 0}, {"c", 2}, {"H", 1}, {"x", 7}};
  const desktop::RichLabel label = desktop::plan_rich_label(fonts, INK, pieces, 1000);
  ASSERT_EQ(label.runs.size(), 6u);  // "S ", "= ", "C", "c", "H", "x"
  EXPECT_NEAR(label.runs[0].text->size, 20, EPS);
  EXPECT_NEAR(label.runs[3].text->size, 13.2f, EPS);
  EXPECT_NEAR(label.runs[3].pos.y, 20 - 13.2f, EPS);  // lowered: bottom-aligned
  EXPECT_NEAR(label.runs[4].pos.y, 0, EPS);           // raised: top-aligned
  EXPECT_NEAR(label.runs[5].text->size, 20, EPS);     // any other kind is normal
  // "S = C" has five characters of 10 each, so the lowered "c" starts at 50.
  EXPECT_NEAR(label.runs[3].pos.x, 50, EPS);
  EXPECT_NEAR(label.height, 20, EPS);
  EXPECT_EQ(fonts.last_family, "prose");

  // Wrapping between words at the available width.
  const std::vector<desktop::EquationPiece> words{{"aaaa bbbb cccc", 0}};
  const desktop::RichLabel wrapped = desktop::plan_rich_label(fonts, INK, words, 100);
  // The first two words with their spaces take 50 each and just reach 100. The third does not fit,
  // so it goes to x 0 one line height lower.
  ASSERT_EQ(wrapped.runs.size(), 3u);
  EXPECT_NEAR(wrapped.runs[1].pos.y, 0, EPS);
  EXPECT_NEAR(wrapped.runs[2].pos.x, 0, EPS);
  EXPECT_NEAR(wrapped.runs[2].pos.y, 20, EPS);
  EXPECT_NEAR(wrapped.height, 40, EPS);
  EXPECT_EQ(desktop::plan_rich_label(fonts, INK, {}, 100).runs.size(), 0u);
}

// A tree is used only if it is present, not JSON null and passes the node check; otherwise the
// result is a null pointer. An accepted tree comes back as the caller's own object, not a copy, so
// that object must outlive the pointer.
TEST(TypesetPaint, WhichTreesAreTypeset) {
  const qv::Json bad = json(R"~(["g", "x"])~");
  const qv::Json good = json(R"~(["g", [["i","x"]]])~");
  const qv::Json null_tree;
  EXPECT_EQ(desktop::formula_tree({&bad, {}}), nullptr);
  EXPECT_EQ(desktop::formula_tree({&null_tree, {}}), nullptr);
  EXPECT_EQ(desktop::formula_tree({nullptr, {}}), nullptr);
  EXPECT_EQ(desktop::formula_tree({&good, {}}), &good);

  desktop::CapData cap;
  cap.eq = {{"a = b", 0}, {"2", 1}};
  EXPECT_EQ(desktop::equation_record(cap).math, nullptr);
  cap.math = good;
  const desktop::EquationRecord record = desktop::equation_record(cap);
  // The record points into the cap, so the cap must stay alive and its tree unreplaced while the
  // record is in use.
  EXPECT_EQ(record.math, &*cap.math);
  ASSERT_EQ(record.eq.size(), 2u);
  EXPECT_EQ(record.eq[1].text, "2");
  EXPECT_EQ(record.eq[1].kind, 1);

  // Entries 1 to 3 are an absent tree, a JSON null and a malformed tree. Each yields null without
  // shifting the others, and so does an index past the end.
  std::vector<std::optional<qv::Json>> cond_math{good, std::nullopt, qv::Json(), bad, good};
  EXPECT_EQ(desktop::condition_tree(cond_math, 0), &*cond_math[0]);
  EXPECT_EQ(desktop::condition_tree(cond_math, 1), nullptr);
  EXPECT_EQ(desktop::condition_tree(cond_math, 2), nullptr);
  EXPECT_EQ(desktop::condition_tree(cond_math, 3), nullptr);
  EXPECT_EQ(desktop::condition_tree(cond_math, 4), &*cond_math[4]);
  EXPECT_EQ(desktop::condition_tree(cond_math, 5), nullptr);
  EXPECT_EQ(desktop::condition_tree({}, 0), nullptr);

  // A JSON string gives its bare text without quotes; any other value is written as compact JSON,
  // with numbers spelled as in the source, so 1.50 keeps its zero.
  EXPECT_EQ(desktop::condition_text(json("3")), "3");
  EXPECT_EQ(desktop::condition_text(json(R"~("x > 0")~")), "x > 0");
  EXPECT_EQ(desktop::condition_text(json(R"~({"a": [1.50, null]})~")), R"~({"a":[1.50,null]})~");
}

// The ImGui side: both paths allot and draw in a windowless frame.
TEST(TypesetPaint, PaintsIntoAWindowlessFrame) {
  desktop::HeadlessFonts headless;
  const qv::Json tree = json(R"~(["g", [["i","x"], ["o","="], ["f", ["n","1"], ["q", ["i","y"]]]]])~");
  const qv::Json condition_tree = json(R"~(["g", [["i","x"], ["o","≥"], ["n","0"]]])~");
  headless.begin_frame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  // A fixed place and size keep the drawing inside the clip rectangle; ImGui skips glyphs that
  // fall outside it.
  ImGui::SetNextWindowSize(ImVec2(400, 300));
  ImGui::Begin("formula");
  ImDrawList* list = ImGui::GetWindowDrawList();
  // Vertex counts are read between the calls while the window is still open, so each difference
  // belongs to the drawing just done.
  const int before = list->VtxBuffer.Size;
  desktop::paint_formula({&tree, {}}, INK);
  const int typeset = list->VtxBuffer.Size;
  desktop::paint_formula({nullptr, {{"S = C", 0}, {"c", 2}}}, INK);
  const int text = list->VtxBuffer.Size;
  // First a condition with a tree, then one without, which has only its JSON value to show.
  desktop::conditions_ui(INK, 0xFF6F30E0u, &condition_tree, json(R"~("x ≥ 0")~"));
  desktop::conditions_ui(INK, 0xFF6F30E0u, nullptr, json("3"));
  const int conditions = list->VtxBuffer.Size;
  ImGui::End();
  headless.end_frame();
  EXPECT_GT(typeset, before);
  EXPECT_GT(text, typeset);
  EXPECT_GT(conditions, text);
}

}  // namespace
