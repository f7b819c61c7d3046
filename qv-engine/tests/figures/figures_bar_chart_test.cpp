/*
 * Checks bar charts and heat maps through the SVG text they return. Two golden tests fix the full
 * output of a small chart of each sort, and the others count elements or search for fragments to
 * find where a rule changes: linear or logarithmic axis, values shown or left out, labels thinned
 * or shortened, colours by highlight or by series. The fragments depend on class names and
 * attribute order, so a change in how elements are written breaks them even when the picture stays
 * the same.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "qv/figures/bar_chart.hpp"
#include "qv/figures/chart_axes.hpp"

namespace {

using qv::BarSeries;

std::size_t count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t i = text.find(piece); i != std::string::npos; i = text.find(piece, i + 1)) ++n;
  return n;
}

std::vector<std::string> names(std::size_t n, const std::string& stem = "c") {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(stem + std::to_string(i));
  return out;
}

// Equal values keep the axis the same from case to case, so just the number of bars affects the
// layout.
BarSeries ones(std::size_t n, const std::string& label = "s") {
  return BarSeries{label, std::vector<std::optional<double>>(n, 1.0)};
}

TEST(FiguresBarChart, TwoBarsGolden) {
  // Each category gets 408 / 2 = 204 px. The bar is 60 px wide around the centre 96 + 102 = 198
  // and is drawn 1 px narrower, so it starts at 168. The axis spans 3.65625 units over 234 px,
  // which is 64 px per unit: zero lies at 192, the value 2 is 128 px tall and -1 is 64 px tall.
  const std::string out = qv::bar_chart({"a", "b"}, {BarSeries{"s", {2.0, -1.0}}}, {}, "", "kN", "");
  // The axis part is produced by draw_axes itself, so this test pins the range handed to it and
  // the bars, not the look of the axis.
  std::string expected;
  // The axis reaches, within rounding, from -1.34375 to 2.3125: the value
  // of the tall bar stands 20 px under the frame's top and that of the
  // negative one under its bar, 22 px over the frame's bottom.
  qv::draw_axes(expected, std::nullopt, qv::y_axis(-1.34375, 2.3125), "", "kN", "");
  expected +=
      "<rect class=\"qvp-b\" x=\"168.0\" y=\"64.0\" width=\"59.0\" height=\"128.0\"/>"
      "<text class=\"qvp-bt\" x=\"198.0\" y=\"60.0\" text-anchor=\"middle\">2</text>"
      "<text class=\"qvp-t\" x=\"198.0\" y=\"298\" text-anchor=\"middle\">a</text>"
      "<rect class=\"qvp-b\" x=\"372.0\" y=\"192.0\" width=\"59.0\" height=\"64.0\"/>"
      "<text class=\"qvp-bt\" x=\"402.0\" y=\"269.0\" text-anchor=\"middle\">-1</text>"
      "<text class=\"qvp-t\" x=\"402.0\" y=\"298\" text-anchor=\"middle\">b</text>";
  EXPECT_EQ(out, expected);
}

TEST(FiguresBarChart, EmptyAndAxisChoice) {
  // Without categories, or without a single value in the series, the result is an empty string and
  // no bare frame.
  EXPECT_EQ(qv::bar_chart({}, {ones(2)}, {}, "", "", ""), "");
  EXPECT_EQ(qv::bar_chart({"a"}, {BarSeries{"s", {std::nullopt}}, BarSeries{"t", {}}}, {}, "", "", ""), "");
  // A value beyond the last category still sets the axis.
  EXPECT_NE(qv::bar_chart({"a"}, {BarSeries{"s", {std::nullopt, 5.0}}}, {}, "", "", "").find(">5</text>"),
            std::string::npos);

  // Above 10000 the axis is logarithmic and bars rise from the bottom.
  const std::string log = qv::bar_chart({"a", "b"}, {BarSeries{"s", {1.0, 10001.0}}}, {}, "", "", "");
  EXPECT_NE(log.find(">1e+04</text>"), std::string::npos);
  // Two bars and the frame carry a height.
  EXPECT_EQ(count(log, "height=\""), 3u);
  for (std::size_t at = log.find("<rect class=\"qvp-b\""); at != std::string::npos;
       at = log.find("<rect class=\"qvp-b\"", at + 1)) {
    // The offsets 4 and 8 are the lengths of the searched attribute openings, so stod starts at
    // the first digit and stops at the closing quote. The search for y needs its leading space to
    // match a whole attribute name.
    const std::size_t y = log.find(" y=\"", at) + 4;
    const std::size_t h = log.find("height=\"", at) + 8;
    // Both numbers are printed with one decimal, so their sum can miss the frame's bottom at 278
    // slightly.
    EXPECT_NEAR(std::stod(log.substr(y)) + std::stod(log.substr(h)), 278, 0.06);
  }
  // Exactly 10000 stays linear and includes zero: a bar of 1 rises from the position of 0,
  // and the tall bar ends 20 px under the frame, where its value fits.
  const std::string linear = qv::bar_chart({"a", "b"}, {BarSeries{"s", {1.0, 10000.0}}}, {}, "", "", "");
  EXPECT_NE(linear.find(">0</text>"), std::string::npos);
  // At 201.9 px for 10000, a value of 1 would be 0.02 px high; it is raised to 0.5 so that it
  // stays visible.
  EXPECT_NE(linear.find("<rect class=\"qvp-b\" x=\"168.0\" y=\"265.9\" width=\"59.0\" height=\"0.5\"/>"),
            std::string::npos);
  EXPECT_NE(linear.find("<rect class=\"qvp-b\" x=\"372.0\" y=\"64.0\" width=\"59.0\" height=\"201.9\"/>"),
            std::string::npos);

  // A zero value is a bar 0.5 high at the base line.
  const std::string zero_bar = qv::bar_chart({"a"}, {BarSeries{"s", {0.0}}}, {}, "", "", "");
  // With zero as the sole value the base line lies in the middle of the frame, (44 + 278) / 2 =
  // 161.
  EXPECT_NE(zero_bar.find("<rect class=\"qvp-b\" x=\"270.0\" y=\"161.0\" width=\"59.0\" height=\"0.5\"/>"),
            std::string::npos)
      << zero_bar;
}

TEST(FiguresBarChart, ValuesLabelsAndWidths) {
  struct Case {
    std::size_t categories;
    std::size_t series;
    std::size_t values;
    std::size_t labels;
  };
  // Values are written for up to 16 bars in total, so 8 x 2 still has them and 9 x 2 = 18 has
  // none. Labels depend on the categories alone: up to 14 each one is labelled, and above that
  // every second one, so 15 gives 8 and 17 gives 9.
  const Case cases[] = {{16, 1, 16, 8}, {8, 2, 16, 8}, {17, 1, 0, 9}, {9, 2, 0, 9}, {15, 1, 15, 8}, {14, 1, 14, 14}};
  for (const Case& c : cases) {
    std::vector<BarSeries> series;
    for (std::size_t j = 0; j < c.series; ++j) series.push_back(ones(c.categories));
    const std::string out = qv::bar_chart(names(c.categories), series, {}, "", "", "");
    EXPECT_EQ(count(out, "<text class=\"qvp-bt\""), c.values) << c.categories << "x" << c.series;
    // The tick labels of the y axis have the same class as the category labels but stand at x =
    // 90, so they are subtracted.
    EXPECT_EQ(count(out, "<text class=\"qvp-t\" x=\"") - count(out, "<text class=\"qvp-t\" x=\"90\""), c.labels)
        << c.categories << "x" << c.series;
  }
  const std::string eight = qv::bar_chart(names(8, "category-"), {ones(8)}, {}, "", "", "");
  // Eight categories leave 51 px each, enough for the ten characters; nine leave 45.3 px, and the
  // label is shortened.
  EXPECT_NE(eight.find(">category-0</text>"), std::string::npos);
  const std::string nine = qv::bar_chart(names(9, "category-"), {ones(9)}, {}, "", "", "");
  EXPECT_NE(nine.find(">cat...</text>"), std::string::npos);

  const std::string one = qv::bar_chart({"a"}, {BarSeries{"s", {3.0}}}, {}, "", "", "");
  // A lone category would have the full 408 px, but the bar stops at 60 and is centred on 300.
  EXPECT_NE(one.find("<rect class=\"qvp-b\" x=\"270.0\""), std::string::npos);
  EXPECT_NE(one.find("width=\"59.0\""), std::string::npos);
  // 40 categories: each bar 0.78 x 10.2 wide, drawn 1 narrower.
  const std::string many = qv::bar_chart(names(40), {ones(40)}, {}, "", "", "");
  EXPECT_NE(many.find("width=\"7.0\""), std::string::npos);
}

TEST(FiguresBarChart, HighlightsAndSeriesColours) {
  const std::vector<std::string> cats{"a", "b", "c"};
  // The highlighted bar keeps the normal class while the others change to qvp-b4, so the highlight
  // works by muting the rest. Without an index no bar is muted.
  const std::string lit = qv::single_bar_chart(cats, ones(3), 1, "", "", "");
  EXPECT_EQ(count(lit, "<rect class=\"qvp-b4\""), 2u);
  EXPECT_EQ(count(lit, "<rect class=\"qvp-b\""), 1u);
  EXPECT_LT(lit.find("<rect class=\"qvp-b4\""), lit.find("<rect class=\"qvp-b\""));

  const std::string plain = qv::single_bar_chart(cats, ones(3), std::nullopt, "", "", "");
  EXPECT_EQ(count(plain, "<rect class=\"qvp-b\""), 3u);

  // With two series the colours tell the series apart, so the highlight index 1 has no effect.
  const std::string two = qv::bar_chart(cats, {ones(3, "first"), ones(3, "second")}, {1}, "", "", "");
  // Three bars each and one legend swatch.
  EXPECT_EQ(count(two, "<rect class=\"qvp-b\" x"), 4u);
  EXPECT_EQ(count(two, "<rect class=\"qvp-b2\" x"), 4u);
  EXPECT_EQ(count(two, "qvp-b4"), 0u);
  // Legend: swatches at y 28 after the bars, the last series right-most.
  EXPECT_TRUE(two.ends_with(">first</text>"));
  EXPECT_NE(two.find("<rect class=\"qvp-b2\" x=\"431.6\" y=\"28\""), std::string::npos);
}

TEST(FiguresHeatMap, SmallGridGolden) {
  // Opacity runs from 0.12 to 0.90 in proportion to size: with 2 as the largest, 1 gives 0.12 +
  // 0.78 x 1 / 2 = 0.51. The sign picks the class, and zero counts as positive. Cells are 70 px
  // and drawn 1 px smaller, while the NAN cell is a full-size outline without a number.
  const std::string out = qv::heat_map({{1, -2}, {0, NAN}}, {"r1", "r2"}, {"c1", "c2"}, "");
  EXPECT_EQ(out,
            "<rect class=\"qvp-hp\" x=\"237.0\" y=\"52.0\" width=\"69.0\" height=\"69.0\" fill-opacity=\"0.51\"/>"
            "<text class=\"qvp-ht\" x=\"272.0\" y=\"91.9\" text-anchor=\"middle\" font-size=\"14\">1</text>"
            "<rect class=\"qvp-hn\" x=\"307.0\" y=\"52.0\" width=\"69.0\" height=\"69.0\" fill-opacity=\"0.90\"/>"
            "<text class=\"qvp-ht\" x=\"342.0\" y=\"91.9\" text-anchor=\"middle\" font-size=\"14\">-2</text>"
            "<rect class=\"qvp-hp\" x=\"237.0\" y=\"122.0\" width=\"69.0\" height=\"69.0\" fill-opacity=\"0.12\"/>"
            "<text class=\"qvp-ht\" x=\"272.0\" y=\"161.9\" text-anchor=\"middle\" font-size=\"14\">0</text>"
            "<rect class=\"qvp-f\" x=\"307.0\" y=\"122.0\" width=\"70.0\" height=\"70.0\"/>"
            "<text class=\"qvp-lt\" x=\"232.0\" y=\"91.0\" text-anchor=\"end\" font-size=\"12\">r1</text>"
            "<text class=\"qvp-lt\" x=\"232.0\" y=\"161.0\" text-anchor=\"end\" font-size=\"12\">r2</text>"
            "<text class=\"qvp-lt\" x=\"272.0\" y=\"207.0\" text-anchor=\"middle\" font-size=\"12\">c1</text>"
            "<text class=\"qvp-lt\" x=\"342.0\" y=\"207.0\" text-anchor=\"middle\" font-size=\"12\">c2</text>");
}

TEST(FiguresHeatMap, SizesStridesAndShading) {
  auto grid = [](std::size_t rows, std::size_t columns, double value) {
    return std::vector<std::vector<double>>(rows, std::vector<double>(columns, value));
  };
  // Numbers are written for 12 x 12 cells but not for 12 x 13.
  EXPECT_EQ(count(qv::heat_map(grid(12, 12, 1.5), {}, {}, ""), "<text class=\"qvp-ht\""), 144u);
  EXPECT_EQ(count(qv::heat_map(grid(12, 13, 1.5), {}, {}, ""), "<text class=\"qvp-ht\""), 0u);

  // The largest size is 0 here, so a plain division would give NaN; the cells must take the
  // lightest shade instead.
  const std::string zeros = qv::heat_map(grid(3, 3, 0.0), {}, {}, "all zero");
  EXPECT_TRUE(zeros.starts_with("<text class=\"qvp-mt\" x=\"96\" y=\"20\">all zero</text><rect"));
  EXPECT_EQ(count(zeros, "fill-opacity=\"0.12\""), 9u);

  // Non-finite cells are outlined and do not count toward the largest size.
  const std::string blank = qv::heat_map({{INFINITY, 2}, {-1, NAN}}, {}, {}, "");
  EXPECT_EQ(count(blank, "class=\"qvp-f\""), 2u);
  EXPECT_NE(blank.find("fill-opacity=\"0.90\""), std::string::npos);
  // With infinity left out the largest size is 2, so -1 gets half the range, 0.51.
  EXPECT_NE(blank.find("<rect class=\"qvp-hn\" x=\"237.0\" y=\"122.0\" width=\"69.0\" height=\"69.0\" "
                       "fill-opacity=\"0.51\"/>"),
            std::string::npos);

  const std::string tall = qv::heat_map(grid(17, 2, 1), names(17, "row-long-name"), names(2), "");
  // Every second of the 17 row labels is drawn, starting with the first, which makes 9. Long ones
  // keep their start, unlike column labels.
  EXPECT_EQ(count(tall, "text-anchor=\"end\""), 9u);
  EXPECT_NE(tall.find(">row-lon...</text>"), std::string::npos);

  // 20 columns: stride 2, labels keep their end, m = floor(19.7 x 2 / 7.5) = 5.
  const std::string wide = qv::heat_map(grid(2, 20, 1), {}, names(20, "column"), "");
  EXPECT_EQ(count(wide, "text-anchor=\"middle\" font-size=\"12\""), 10u);
  EXPECT_NE(wide.find(">..n18</text>"), std::string::npos);
  // A ragged row draws its own cells.
  EXPECT_EQ(count(qv::heat_map({{1, 2}, {3, 4, 5}}, {}, {}, ""), "<rect"), 5u);
}

}  // namespace
