/*
 * Checks the line chart from its parts up to the finished SVG: the axis ranges, the path of a
 * curve, shaded bands, legends, dots, dashes and the label of the marked point. Expected
 * coordinates follow from a plot area that runs from x 96 to 504 and from y 278 at the bottom up
 * to 44 at the top, so it is 408 pixels wide and 234 high. Many tests choose ranges that turn one
 * unit into one pixel or a round number of them. Whole strings are compared where the order of the
 * drawn elements matters, fragments and counts elsewhere.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "qv/figures/line_chart.hpp"

namespace {

using qv::ChartPoint;
using qv::LineSeries;
using qv::ShadeMark;

// A default point counts as absent. It stands both for a chart without a marker and for a gap in a
// series.
constexpr ChartPoint NO_MARKER{};

ChartPoint at(double x, double y) { return ChartPoint{true, x, y}; }

ShadeMark mark(double x, std::optional<std::string> category) {
  return ShadeMark{x, std::move(category), std::nullopt};
}

// Hits may overlap, since the search resumes one character further on. The piece must not be
// empty.
std::size_t count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t i = text.find(piece); i != std::string::npos; i = text.find(piece, i + 1)) ++n;
  return n;
}

// Both ends are included, so range(1, 9) has nine values and one more makes ten, the size at which
// trimming can begin.
std::vector<double> range(int from, int to) {
  std::vector<double> out;
  for (int i = from; i <= to; ++i) out.push_back(i);
  return out;
}

// Takes the values as its own copy and puts the extra one at the end, so an outlier is always the
// last value and the list is not sorted when it is low.
std::vector<double> with(std::vector<double> values, double extra) {
  values.push_back(extra);
  return values;
}

TEST(FiguresLineChart, AxesFromRangeAndValues) {
  struct Case {
    const char* what;
    std::vector<double> values;
    ChartPoint marker;
    double low;
    double high;
    bool log;
  };
  // Linear ranges get 6% of their span on each side, logarithmic ones a factor of 1.3. With -1000
  // trimmed, the range before padding is -7 to 9, so 16 * 0.06 = 0.96 is added at each end. A
  // single value is first widened, 5 to 4.5 and 5.5, and zeros to -1 and 1, because a range
  // without width could not be scaled.
  const Case cases[] = {
      {"spread above 1000 is logarithmic", {1, 1001}, NO_MARKER, 1 / 1.3, 1001 * 1.3, true},
      {"exactly 1000 is linear", {1, 1000}, NO_MARKER, 1 - 999 * 0.06, 1000 + 999 * 0.06, false},
      {"nine values are never trimmed", with(range(1, 8), 1000), NO_MARKER, 1 - 999 * 0.06, 1000 + 999 * 0.06, false},
      {"ten keep a single high outlier", with(range(1, 9), 1000), NO_MARKER, 1 - 999 * 0.06, 1000 + 999 * 0.06, false},
      {"ten trim a low outlier", with(range(1, 9), -1000), NO_MARKER, -7 - 16 * 0.06, 9 + 16 * 0.06, false},
      {"eleven trim a high outlier", with(range(1, 10), 1000), NO_MARKER, 1 - 17 * 0.06, 18 + 17 * 0.06, false},
      {"the marker stays inside", with(range(1, 10), 1000), at(0, 1000), 1 - 999 * 0.06, 1000 + 999 * 0.06, false},
      {"a marker alone", {5}, at(2, 5), 4.5 - 0.06, 5.5 + 0.06, false},
      {"all zero", {0, 0}, NO_MARKER, -1 - 0.12, 1 + 0.12, false},
  };
  for (const Case& c : cases) {
    const auto y = qv::line_chart_y_axis(c.values, c.marker);
    ASSERT_TRUE(y.has_value()) << c.what;
    EXPECT_DOUBLE_EQ(y->low, c.low) << c.what;
    EXPECT_DOUBLE_EQ(y->high, c.high) << c.what;
    EXPECT_EQ(y->log, c.log) << c.what;
    // SVG counts y downwards, so the low end of the axis has the larger pixel value.
    EXPECT_EQ(y->pixel_from, 278);
    EXPECT_EQ(y->pixel_to, 44);
  }
  EXPECT_FALSE(qv::line_chart_y_axis({}, NO_MARKER).has_value());

  // The x axis widens a single value as the y axis does, here to 4.5 and 5.5 plus 0.06 each way,
  // but leaves a real range such as 0 to 10 without padding.
  const qv::AxisScale same = qv::line_chart_x_axis(5, 5, false, false);
  EXPECT_DOUBLE_EQ(same.low, 4.44);
  EXPECT_DOUBLE_EQ(same.high, 5.56);
  // The last flag is true here and for the range 2 to 50 below, yet only that positive range
  // becomes logarithmic, as zero has no logarithm.
  const qv::AxisScale zero = qv::line_chart_x_axis(0, 0, false, true);
  EXPECT_DOUBLE_EQ(zero.low, -1.12);
  EXPECT_FALSE(zero.log);
  const qv::AxisScale plain = qv::line_chart_x_axis(0, 10, false, false);
  EXPECT_EQ(plain.low, 0);
  EXPECT_EQ(plain.high, 10);
  const qv::AxisScale log = qv::line_chart_x_axis(2, 50, true, true);
  EXPECT_TRUE(log.log);
  EXPECT_DOUBLE_EQ(log.low, 2 / 1.3);
  EXPECT_DOUBLE_EQ(log.high, 65);
}

TEST(FiguresLineChart, PolylinePathBreaks) {
  // These ranges are as long as the plot in pixels, so one unit is one pixel: the point (24.5,
  // 147.3) lands at 96 + 24.5 = 120.5 and 278 - 147.3 = 130.7.
  const qv::AxisScale x = qv::x_axis(0, 408);
  const qv::AxisScale y = qv::y_axis(0, 234);
  EXPECT_EQ(qv::polyline_path({at(0, 137.8), at(24.5, 147.3)}, x, y), "M96.0,140.2 L120.5,130.7");
  // An absent point, NaN and infinity each end the line, and the next usable point starts afresh
  // with M. Bridging the gap would draw values that were never computed.
  EXPECT_EQ(
      qv::polyline_path({at(0, 0), ChartPoint{}, at(2, 0), at(3, NAN), at(4, 0), at(5, INFINITY), at(6, 0)}, x, y),
      "M96.0,278.0 M98.0,278.0 M100.0,278.0 M102.0,278.0");
  EXPECT_EQ(qv::polyline_path({ChartPoint{}, ChartPoint{false, 1, 1}}, x, y), "");

  const qv::AxisScale signed_y = qv::y_axis(-100, 100);
  // 50 and -80 lie 152.1 px apart across zero; 50 and -60 only 128.7 px.
  EXPECT_EQ(qv::polyline_path({at(0, 50), at(1, -80), at(2, 50), at(3, -60)}, x, signed_y),
            "M96.0,102.5 M97.0,254.6 M98.0,102.5 L99.0,231.2");

  const qv::AxisScale log_y = qv::y_axis(1, 100, true);
  // On a logarithmic axis 0 and -1 have no place and act as gaps. The same holds for x = 0 below,
  // where the path begins at x = 10, half way along the axis from 1 to 100 and so at pixel 300.
  EXPECT_EQ(qv::polyline_path({at(0, 10), at(1, 0), at(2, 10), at(3, -1), at(4, 100)}, x, log_y),
            "M96.0,161.0 M98.0,161.0 M100.0,44.0");
  const qv::AxisScale log_x = qv::x_axis(1, 100, true);
  EXPECT_EQ(qv::polyline_path({at(0, 1), at(10, 1), at(100, 1)}, log_x, y), "M300.0,277.0 L504.0,277.0");
}

TEST(FiguresLineChart, NothingPresentDrawsBandsAndAxesOnly) {
  const std::vector<ShadeMark> marks{mark(0, "wet"), mark(10, "wet")};
  // One series holds only absent points and the other none at all, so there is no y range. The y
  // axis is then left out, and no clip group may appear between the bands and the axes.
  const std::string out = qv::line_chart({LineSeries{"a", {ChartPoint{}, ChartPoint{}}}, LineSeries{"b", {}}}, marks, 0,
                                         10, "x", "y", NO_MARKER, "here", "note", false, false);
  std::string expected = "<rect class=\"qvp-s\" x=\"96.0\" y=\"44.0\" width=\"408.0\" height=\"234.0\"/>";
  qv::draw_axes(expected, qv::x_axis(0, 10), std::nullopt, "x", "y", "note");
  qv::legend_row(expected, {{"wet", "qvp-s"}});
  EXPECT_EQ(out, expected);
}

TEST(FiguresLineChart, BandsMergeAndAreCutToThePlot) {
  // The band legend fits above the plot: the bands fill its height.
  const std::vector<ShadeMark> marks{mark(0, "A"), mark(1, "A"), mark(2, "B"),
                                     mark(3, std::nullopt), mark(4, "A"), mark(6, "A")};
  // One unit is 102 pixels here. Bands change half way between marks: A ends at 1.5 and is cut at
  // the left edge 1, which leaves 51 pixels. B runs to 2.5, the mark without a category leaves 2.5
  // to 3.5 bare, and A returns until the right edge at 5, 1.5 units or 153 pixels.
  const std::string out = qv::line_chart({}, marks, 1, 5, "", "", NO_MARKER, "", "", false, false);
  EXPECT_TRUE(out.starts_with("<rect class=\"qvp-s\" x=\"96.0\" y=\"44.0\" width=\"51.0\" height=\"234.0\"/>"
                              "<rect class=\"qvp-s2\" x=\"147.0\" y=\"44.0\" width=\"102.0\" height=\"234.0\"/>"
                              "<rect class=\"qvp-s\" x=\"351.0\" y=\"44.0\" width=\"153.0\" height=\"234.0\"/><line "))
      << out;
  std::string legend;
  qv::legend_row(legend, {{"A", "qvp-s"}, {"B", "qvp-s2"}});
  EXPECT_TRUE(out.ends_with(legend));

  // Zero width draws no band; the legend still names the category, at most
  // four.
  const std::vector<ShadeMark> many{mark(1, "A"), mark(1, "B"), mark(2, "C"), mark(3, "D"), mark(4, "E")};
  const std::string five = qv::line_chart({}, many, 0, 5, "", "", NO_MARKER, "", "", false, false);
  EXPECT_EQ(count(five, "height=\"234.0\"/>"), 4u);  // B, C, D, E
  EXPECT_EQ(count(five, "<text class=\"qvp-lt\""), 4u);
  EXPECT_EQ(five.find(">E</text>"), std::string::npos);
  EXPECT_NE(five.find(">A</text>"), std::string::npos);
}

TEST(FiguresLineChart, AWideBandLegendTakesTheCornerTheCurveLeavesEmpty) {
  const std::string wet = "the soil stays wet through the season";
  const std::string dry = "the soil dries out before it ends";
  const std::vector<ShadeMark> marks{mark(0, wet), mark(5, wet), mark(10, dry)};
  // A line rising from the lower left: the upper left corner is free.
  const LineSeries rising{"s", {at(0, 0), at(5, 5), at(10, 10)}};
  const std::string out = qv::line_chart({rising}, marks, 0, 10, "", "", NO_MARKER, "", "", false, false);
  // Two rows from y 48 down, the bands below them.
  EXPECT_NE(out.find("<rect class=\"qvp-s\" x=\"104.0\" y=\"51.0\" width=\"12.0\" height=\"10.0\"/>"
                     "<text class=\"qvp-lt\" x=\"120.0\" y=\"60.0\">" + wet + "</text>"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("y=\"76.0\">" + dry + "</text>"), std::string::npos);
  // The rows of the legend take the top of the plot, so the bands start at 84 and keep 278 - 84 =
  // 194 pixels. The wet band ends half way between 5 and 10, at 7.5, which is 306 of the 408
  // pixels.
  EXPECT_TRUE(out.starts_with("<rect class=\"qvp-s\" x=\"96.0\" y=\"84.0\" width=\"306.0\" height=\"194.0\"/>"))
      << out;
  // A curve up the left side leaves the upper right, where the texts end
  // before the swatches.
  const LineSeries left{"s", {at(0, 0), at(0, 10), at(2, 10)}};
  const std::string other = qv::line_chart({left}, marks, 0, 10, "", "", NO_MARKER, "", "", false, false);
  // The layout is mirrored: the swatch ends 8 pixels inside the right edge, at 496, and the text
  // is anchored at its end, 4 pixels before the swatch.
  EXPECT_NE(other.find("<rect class=\"qvp-s\" x=\"484.0\" y=\"51.0\" width=\"12.0\" height=\"10.0\"/>"
                       "<text class=\"qvp-lt\" x=\"480.0\" y=\"60.0\" text-anchor=\"end\">" + wet + "</text>"),
            std::string::npos)
      << other;
  EXPECT_EQ(other.find("<text class=\"qvp-lt\" x=\"120.0\""), std::string::npos);
}

TEST(FiguresLineChart, SeriesOnOneLineAreDashedAndNamed) {
  // Two series a pixel apart and one far below.
  const LineSeries qu{"qu", {at(0, 100), at(1, 200), at(2, 300)}};
  const LineSeries q_net{"q_net", {at(0, 99), at(1, 199), at(2, 299)}};
  const LineSeries qa{"qa", {at(0, 30), at(1, 60), at(2, 90)}};
  // The near copy is passed last, with another series between, so the match cannot depend on
  // neighbours. Only the later of the two lines is dashed, because the solid one has to show
  // through its gaps, and the dashed one keeps the class of its place, the third.
  const std::string out = qv::line_chart({qu, qa, q_net}, {}, 0, 2, "", "", NO_MARKER, "", "", false, false);
  EXPECT_EQ(count(out, "stroke-dasharray"), 1u);
  EXPECT_NE(out.find("<path class=\"qvp-c3\" stroke-dasharray=\"7 5\" d=\"M"), std::string::npos);
  EXPECT_NE(out.find(">q_net (dashed)</text>"), std::string::npos);
  // Each pair names the later series first and then the one it lies on, both as indexes from 0:
  // q_net is 2 and qu is 0.
  EXPECT_EQ(qv::series_on_one_line({qu, qa, q_net}, NO_MARKER),
            (std::vector<std::pair<std::size_t, std::size_t>>{{2, 0}}));
  // Lines that cross, or that share fewer than two points, are lines apart.
  const LineSeries crossing{"c", {at(0, 300), at(1, 200), at(2, 100)}};
  const LineSeries once{"o", {at(0, 100), ChartPoint{}, ChartPoint{}}};
  EXPECT_TRUE(qv::series_on_one_line({qu, crossing, once}, NO_MARKER).empty());
}

TEST(FiguresLineChart, DotsOnFewSamples) {
  // The absent point at the end must not count, neither as a dot nor towards the limit of 12.
  auto series = [](int n) {
    LineSeries s{"s", {}};
    for (int i = 0; i < n; ++i) s.points.push_back(at(i, i % 3));
    s.points.push_back(ChartPoint{});
    return s;
  };
  struct Case {
    int points;
    bool discrete;
    std::size_t dots;
  };
  // Up to 12 points are dotted anyway and 13 are not, unless the chart is discrete. Even then the
  // dots are thinned out: 70 points give 64.
  const Case cases[] = {{12, false, 12}, {13, false, 0}, {13, true, 13}, {70, true, 64}};
  for (const Case& c : cases) {
    const std::string out = qv::line_chart({series(c.points)}, {}, 0, 70, "", "", NO_MARKER, "", "", c.discrete, false);
    EXPECT_EQ(count(out, "<circle class=\"qvp-d\""), c.dots) << c.points << " " << c.discrete;
    EXPECT_EQ(count(out, "<path class=\"qvp-c\" d=\"M"), 1u);
  }
  // The values span a factor of 5000, so the y axis turns logarithmic and the dot for 50 sits near
  // the middle, at 170. On a linear axis it would lie close to the bottom.
  const std::string log = qv::line_chart({LineSeries{"s", {at(0, 1), at(1, 50), at(2, 5000)}}}, {}, 0, 2, "", "",
                                         NO_MARKER, "", "", false, false);
  EXPECT_NE(log.find("<circle class=\"qvp-d\" cx=\"300.0\" cy=\"170.0\" r=\"3\"/>"), std::string::npos);
}

TEST(FiguresLineChart, ClipGroupLegendAndSeriesClasses) {
  std::vector<LineSeries> series;
  // The offset keeps the five lines ten units apart, so none of them is taken for a copy of
  // another and dashed.
  double offset = 0;
  for (const char* label : {"a", "b", "c", "d", "e"}) {
    series.push_back(LineSeries{label, {at(0, 1 + offset), at(1, 2 + offset)}});
    offset += 10;
  }
  const std::string out = qv::line_chart(series, {}, 0, 1, "", "", NO_MARKER, "", "", false, false);
  EXPECT_NE(out.find("<rect class=\"qvp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>"
                     "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
                     "<g clip-path=\"url(#CLIPID)\"><path class=\"qvp-c\" d=\""),
            std::string::npos);
  EXPECT_NE(out.find("<path class=\"qvp-c4\""), std::string::npos);
  // There are four classes for series, and the fifth begins again with the first. The closing
  // quote in the piece keeps qvp-c4 and its like out of the count.
  EXPECT_EQ(count(out, "<path class=\"qvp-c\""), 2u);  // series 1 and 5
  EXPECT_EQ(count(out, "<circle class=\"qvp-d2\""), 2u);
  // The legend follows the group: the last four, the right-most first.
  EXPECT_NE(out.find("</g><rect class=\"qvp-b\" x=\"470.0\" y=\"28\" width=\"12\" height=\"10\"/>"
                     "<text class=\"qvp-lt\" x=\"494.0\" y=\"37\" text-anchor=\"end\">e</text>"
                     "<rect class=\"qvp-b4\" x=\"435.8\""),
            std::string::npos);
  EXPECT_EQ(out.find(">a</text>"), std::string::npos);
  EXPECT_TRUE(out.ends_with(">b</text>"));

  // With one series there is nothing to tell apart, so no legend follows the clip group.
  const std::string single = qv::line_chart({series[0]}, {}, 0, 1, "", "", NO_MARKER, "", "", false, false);
  EXPECT_TRUE(single.ends_with("</g>"));
}

TEST(FiguresLineChart, LegendRowSkipsEmptyLabelsAndShortens) {
  // Each entry as wide as its text in the legend's type, the text ending
  // there: "first" is 25.4 pixels wide, 23 n 189.5.
  std::string out;
  // The row is filled from the right edge, last entry first. The text of 189.5 pixels ends at 494,
  // and 4 pixels of space and the swatch of 12 bring the swatch to 288.5; the next text ends 10
  // pixels before that. The empty label takes no room, and the others keep their own classes.
  qv::legend_row(out, {{"first", "qvp-b"}, {"", "qvp-b2"}, {std::string(23, 'n'), "qvp-b3"}});
  EXPECT_EQ(out,
            "<rect class=\"qvp-b3\" x=\"288.5\" y=\"28\" width=\"12\" height=\"10\"/>"
            "<text class=\"qvp-lt\" x=\"494.0\" y=\"37\" text-anchor=\"end\">" +
                std::string(23, 'n') +
                "</text>"
                "<rect class=\"qvp-b\" x=\"237.1\" y=\"28\" width=\"12\" height=\"10\"/>"
                "<text class=\"qvp-lt\" x=\"278.5\" y=\"37\" text-anchor=\"end\">first</text>");
  // A row too wide for the plot cuts its labels at a word.
  out.clear();
  const std::string long_label = "water content of the sample tested";
  qv::legend_row(out, {{long_label, "qvp-b"}, {long_label, "qvp-b2"}, {long_label, "qvp-b3"}});
  EXPECT_EQ(count(out, ">water content of...</text>"), 3u) << out;
}

TEST(FiguresLineChart, MarkerLabelPlacement) {
  // The line crosses the whole plot from the lower left to the upper right. With the padded y
  // range, 117 lies exactly in the middle, at pixel 161.
  const LineSeries line{"s", {at(0, 0), at(408, 234)}};
  struct Case {
    ChartPoint marker;
    std::string label;
    std::string expected;
  };
  const std::string forty(40, 'w');
  // The usual place for a label is 10 pixels right of the point and 10 above it, as in the first
  // case. At x = 380 the point is at pixel 476, too close to the edge at 504, so the text ends 10
  // pixels to its left. The label of 42 characters is cut to 37 and three dots, 40 in all. An
  // empty label still gives a text element, and a less-than sign is escaped.
  const Case cases[] = {
      {at(100, 117), "peak",
       "<circle class=\"qvp-m\" cx=\"196.0\" cy=\"161.0\" r=\"6\"/>"
       "<text class=\"qvp-mt\" x=\"206.0\" y=\"151.0\" text-anchor=\"start\">peak</text>"},
      {at(380, 117), "peak", "<text class=\"qvp-mt\" x=\"466.0\" y=\"151.0\" text-anchor=\"end\">peak</text>"},
      {at(200, 117), forty,
       // Too wide for either side of the point: the nearest place that keeps
       // clear of the line, under it.
       "<text class=\"qvp-mt\" x=\"133.4\" y=\"269.0\" text-anchor=\"start\">" + forty + "</text>"},
      // On the rising line the place above and to the right would cross
      // it: the label goes to the side away from the curve.
      {at(204, 117), "peak", "<text class=\"qvp-mt\" x=\"290.0\" y=\"151.0\" text-anchor=\"end\">peak</text>"},
      {at(100, 234), "top", "<text class=\"qvp-mt\" x=\"206.0\" y=\"78.5\" text-anchor=\"start\">top</text>"},
      {at(100, 117), forty + "xy", ">" + std::string(37, 'w') + "...</text>"},
      {at(100, 117), "", "<text class=\"qvp-mt\" x=\"206.0\" y=\"151.0\" text-anchor=\"start\"></text>"},
      {at(100, 117), "a<b", ">a&lt;b</text>"},
  };
  for (const Case& c : cases) {
    const std::string out = qv::line_chart({line}, {}, 0, 408, "", "", c.marker, c.label, "", false, false);
    // Comparing the end of the output also checks that the label is drawn last, on top of the
    // curves.
    EXPECT_TRUE(out.ends_with(c.expected)) << out.substr(out.rfind("<circle"));
    // The marker follows directly after the clip group closes, so a point at the edge is not cut
    // in half.
    EXPECT_NE(out.find("</g><circle class=\"qvp-m\""), std::string::npos);
  }
  // Between two steep lines no line of text fits: it goes in two lines
  // beside them, split before " at ".
  const std::string two = qv::line_chart({{"a", {at(100, 0), at(100, 234)}}, {"b", {at(160, 0), at(160, 234)}}}, {}, 0,
                                         408, "", "", at(130, 117), "iterations = 14 at D[2] = 250", "", false, false);
  EXPECT_TRUE(two.ends_with("<text class=\"qvp-mt\" x=\"266.3\" y=\"155.0\" text-anchor=\"start\">iterations = 14</text>"
                            "<text class=\"qvp-mt\" x=\"266.3\" y=\"172.0\" text-anchor=\"start\">at D[2] = 250</text>"))
      << two.substr(two.rfind("<circle"));
  // A marker alone gets an axis around it.
  const std::string alone = qv::line_chart({}, {}, 0, 1, "", "", at(0.5, 5), "you", "", false, false);
  EXPECT_NE(alone.find("<circle class=\"qvp-m\" cx=\"300.0\" cy=\"161.0\" r=\"6\"/>"), std::string::npos);
  EXPECT_NE(alone.find("<clipPath"), std::string::npos);
}

}  // namespace
