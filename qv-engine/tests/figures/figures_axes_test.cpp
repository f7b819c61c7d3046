/*
 * Pins the text of numbers and the drawing of chart axes down to the exact characters. The number
 * forms come first because tick labels and coordinates are written with them; then come the choice
 * of ticks, the mapping from value to pixel, the SVG that draw_axes appends for both axes, and the
 * escaping and shortening of labels. The expected strings share one frame, x from 96 to 504 and y
 * from 44 to 278, so a change to that frame alters most of the numbers here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "qv/base/number_text.hpp"
#include "qv/figures/chart_axes.hpp"

namespace {

std::string fixed(double value, int decimals) {
  std::string out;
  qv::append_fixed(out, value, decimals);
  return out;
}

std::string plain(double value) {
  std::string out;
  qv::append_plain(out, value);
  return out;
}

TEST(FiguresNumberForms, FixedRoundsCorrectlyWithTiesToEvenAndPlainIsShortest) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // 108.25, 0.125, 0.375, 8.5 and 9.5 are exact in binary, so they are true ties and go to the
  // even digit: 8.5 gives 8 and 9.5 gives 10. 108.35 is no tie, since the nearest double lies just
  // below it, and gives 108.3. A negative value that rounds to zero keeps its sign.
  const Case fixed_cases[] = {
      {96, 1, "96.0"},    {123.456, 1, "123.5"}, {108.25, 1, "108.2"}, {108.35, 1, "108.3"}, {0.05, 1, "0.1"},
      {-0.04, 1, "-0.0"}, {0.125, 2, "0.12"},    {0.375, 2, "0.38"},   {0.9, 2, "0.90"},     {8.5, 0, "8"},
      {9.5, 0, "10"},     {13.44, 0, "13"},      {NAN, 1, "NaN"},      {INFINITY, 2, "inf"}, {-INFINITY, 0, "-inf"},
  };
  for (const Case& c : fixed_cases) EXPECT_EQ(fixed(c.value, c.decimals), c.text) << c.value;

  // 1e22 is exactly representable as a double, so its 23 digits must appear without an exponent or
  // rounding noise.
  EXPECT_EQ(fixed(1e22, 0), "10000000000000000000000");

  EXPECT_EQ(plain(44), "44");
  EXPECT_EQ(plain(0.1), "0.1");
  EXPECT_EQ(plain(-2.5), "-2.5");
  EXPECT_EQ(plain(1e20), "100000000000000000000");
  EXPECT_EQ(plain(1.5e-7), "0.00000015");
  EXPECT_EQ(plain(NAN), "NaN");
  // The smallest positive double has 5 as its shortest digit, at decimal place 324: two characters
  // for "0.", 323 zeros and the 5 make 326.
  EXPECT_EQ(plain(5e-324).size(), 326u);
}

TEST(FiguresAxes, NiceTicks) {
  struct Case {
    qv::AxisScale axis;
    std::vector<double> ticks;
  };
  // Linear ticks are multiples of a round step inside the range, so -2.5 to 97 starts at 0 and
  // ends at 80. An empty, reversed or non-finite range gives its low end alone. Logarithmic ticks
  // are powers of ten, thinned as the range grows: every second one up to 1e9 and every third up
  // to 1.1e13. Between 2 and 8 there is no power of ten, and the single tick is 4, the square root
  // of 2 x 8.
  const Case cases[] = {
      {qv::x_axis(0, 10), {0, 2, 4, 6, 8, 10}},
      {qv::x_axis(-2.5, 97), {0, 20, 40, 60, 80}},
      // The fourth tick is -5.55e-17 before it is snapped to zero.
      {qv::x_axis(-0.7, 0.5),
       {-0.6000000000000001, -0.4000000000000001, -0.20000000000000007, 0.0, 0.19999999999999996, 0.39999999999999997}},
      {qv::x_axis(3, 3), {3}},
      {qv::x_axis(3, 1), {3}},
      {qv::x_axis(-1, INFINITY), {-1}},
      {qv::x_axis(NAN, 1), {NAN}},
      // Adding the step no longer moves the value: the count stops at 12.
      {qv::x_axis(1e16, 1e16 + 4), std::vector<double>(12, 1e16)},
      {qv::y_axis(2, 8, true), {4}},
      {qv::y_axis(0.5, 2000, true), {1, 10, 100, 1000}},
      {qv::y_axis(1, 1e9, true), {1, 100, 1e4, 1e6, 1e8}},
      {qv::y_axis(0.9, 1.1e13, true), {1, 1e3, 1e6, 1e9, 1e12}},
  };
  for (const Case& c : cases) {
    const std::vector<double> ticks = qv::nice_ticks(c.axis);
    // ASSERT leaves the test here on a wrong count, since the loop below indexes both vectors with
    // the same i.
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.axis.low << " " << c.axis.high;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      // NaN never equals itself, so it needs a check of its own.
      if (std::isnan(c.ticks[i])) {
        EXPECT_TRUE(std::isnan(ticks[i]));
      } else {
        EXPECT_EQ(ticks[i], c.ticks[i]) << c.axis.low << " " << c.axis.high << " tick " << i;
      }
    }
  }
  // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign of the snapped tick is checked separately;
  // a negative zero could otherwise be labelled "-0".
  EXPECT_FALSE(std::signbit(qv::nice_ticks(qv::x_axis(-0.7, 0.5))[3]));
}

TEST(FiguresAxes, PositionsAreNotClamped) {
  // The frame is 408 wide and 234 high. On 0 to 10 the value 5 falls at 96 + 204 = 300, and 20 at
  // 96 + 816 = 912, well outside the frame. Upwards is smaller y, so -10 lands at 278 + 234 = 512.
  // On the logarithmic axis 10 is halfway from 1 to 100, at 161.
  EXPECT_EQ(qv::x_axis(0, 10).position(5), 300);
  EXPECT_EQ(qv::x_axis(0, 10).position(20), 912);
  EXPECT_EQ(qv::y_axis(0, 10).position(-10), 512);
  EXPECT_EQ(qv::y_axis(1, 100, true).position(10), 161);
}

TEST(FiguresAxes, DrawAxesWritesGridFrameTitlesAndNote) {
  std::string out;
  // Ticks 2 apart are 2 x 40.8 = 81.6 px apart. The order is part of the result: grid lines with
  // their labels, then the frame over them, then the title.
  qv::draw_axes(out, qv::x_axis(0, 10), std::nullopt, "x", "", "");
  EXPECT_EQ(out,
            "<line class=\"qvp-g\" x1=\"96.0\" y1=\"44\" x2=\"96.0\" y2=\"278\"/>"
            "<text class=\"qvp-t\" x=\"96.0\" y=\"298\" text-anchor=\"middle\">0</text>"
            "<line class=\"qvp-g\" x1=\"177.6\" y1=\"44\" x2=\"177.6\" y2=\"278\"/>"
            "<text class=\"qvp-t\" x=\"177.6\" y=\"298\" text-anchor=\"middle\">2</text>"
            "<line class=\"qvp-g\" x1=\"259.2\" y1=\"44\" x2=\"259.2\" y2=\"278\"/>"
            "<text class=\"qvp-t\" x=\"259.2\" y=\"298\" text-anchor=\"middle\">4</text>"
            "<line class=\"qvp-g\" x1=\"340.8\" y1=\"44\" x2=\"340.8\" y2=\"278\"/>"
            "<text class=\"qvp-t\" x=\"340.8\" y=\"298\" text-anchor=\"middle\">6</text>"
            "<line class=\"qvp-g\" x1=\"422.4\" y1=\"44\" x2=\"422.4\" y2=\"278\"/>"
            "<text class=\"qvp-t\" x=\"422.4\" y=\"298\" text-anchor=\"middle\">8</text>"
            "<line class=\"qvp-g\" x1=\"504.0\" y1=\"44\" x2=\"504.0\" y2=\"278\"/>"
            "<text class=\"qvp-t\" x=\"504.0\" y=\"298\" text-anchor=\"middle\">10</text>"
            "<rect class=\"qvp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>"
            "<text class=\"qvp-l\" x=\"300.0\" y=\"326\" text-anchor=\"middle\">x</text>");

  out.clear();
  // Labels sit 5 px below their grid line to centre the digits on it. Title and note are escaped,
  // so markup in a note appears as plain characters.
  qv::draw_axes(out, std::nullopt, qv::y_axis(0, 1), "", "Head & \"loss\"", "Q = 3 m<sup>3</sup>");
  EXPECT_EQ(out,
            "<line class=\"qvp-g\" x1=\"96\" y1=\"278.0\" x2=\"504\" y2=\"278.0\"/>"
            "<text class=\"qvp-t\" x=\"90\" y=\"283.0\" text-anchor=\"end\">0</text>"
            "<line class=\"qvp-g\" x1=\"96\" y1=\"231.2\" x2=\"504\" y2=\"231.2\"/>"
            "<text class=\"qvp-t\" x=\"90\" y=\"236.2\" text-anchor=\"end\">0.2</text>"
            "<line class=\"qvp-g\" x1=\"96\" y1=\"184.4\" x2=\"504\" y2=\"184.4\"/>"
            "<text class=\"qvp-t\" x=\"90\" y=\"189.4\" text-anchor=\"end\">0.4</text>"
            "<line class=\"qvp-g\" x1=\"96\" y1=\"137.6\" x2=\"504\" y2=\"137.6\"/>"
            "<text class=\"qvp-t\" x=\"90\" y=\"142.6\" text-anchor=\"end\">0.6</text>"
            "<line class=\"qvp-g\" x1=\"96\" y1=\"90.8\" x2=\"504\" y2=\"90.8\"/>"
            "<text class=\"qvp-t\" x=\"90\" y=\"95.8\" text-anchor=\"end\">0.8</text>"
            "<line class=\"qvp-g\" x1=\"96\" y1=\"44.0\" x2=\"504\" y2=\"44.0\"/>"
            "<text class=\"qvp-t\" x=\"90\" y=\"49.0\" text-anchor=\"end\">1</text>"
            "<rect class=\"qvp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>"
            "<text class=\"qvp-l\" transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">"
            "Head &amp; &quot;loss&quot;</text>"
            "<text class=\"qvp-mt\" x=\"96\" y=\"20\">Q = 3 m&lt;sup&gt;3&lt;/sup&gt;</text>");

  out.clear();
  qv::draw_axes(out, std::nullopt, std::nullopt, "", "", "");
  EXPECT_EQ(out, "<rect class=\"qvp-f\" x=\"96\" y=\"44\" width=\"408\" height=\"234\"/>");

  out.clear();
  // The x title of 63 characters is cut to 43 and three dots. On the y axis 34 characters still
  // fit whole, while 35, tested next, are cut to 31 and the dots, which is 34 again.
  qv::draw_axes(out, qv::x_axis(1, 1e5, true), std::nullopt, std::string(63, 'x'), std::string(34, 'y'), "");
  EXPECT_NE(out.find(">10000</text>"), std::string::npos);
  EXPECT_NE(out.find(">" + std::string(43, 'x') + "...</text>"), std::string::npos);
  EXPECT_NE(out.find(">" + std::string(34, 'y') + "</text>"), std::string::npos);
  out.clear();
  qv::draw_axes(out, std::nullopt, std::nullopt, "", std::string(35, 'y'), "");
  EXPECT_NE(out.find(">" + std::string(31, 'y') + "...</text>"), std::string::npos);

  // A title too long for its axis goes in two lines, its unit kept whole,
  // or, where two lines would not fit, names its quantity without the note
  // after the comma.
  const std::string flow = "Flow in each pipe, positive from its first to its second node (m^3/s)";
  out.clear();
  qv::draw_axes(out, qv::x_axis(0, 1), qv::y_axis(0, 1), flow, flow, "");
  // The same title takes two lines on the x axis but is shortened on the y axis, where its second
  // line of 36 characters would pass the limit of 34. Two lines stand 17 px apart, at 316 and 333,
  // in place of one line at 326.
  EXPECT_TRUE(out.ends_with(
      "<text class=\"qvp-l\" x=\"300.0\" y=\"316\" text-anchor=\"middle\">Flow in each pipe, positive from</text>"
      "<text class=\"qvp-l\" x=\"300.0\" y=\"333\" text-anchor=\"middle\">its first to its second node (m^3/s)</text>"
      "<text class=\"qvp-l\" transform=\"translate(16,161.0) rotate(-90)\" text-anchor=\"middle\">"
      "Flow in each pipe (m^3/s)</text>"))
      << out;
  out.clear();
  qv::draw_axes(out, std::nullopt, qv::y_axis(0, 1), "", "Area represented by each gauge (km^2)", "");
  EXPECT_TRUE(out.ends_with(
      "<text class=\"qvp-l\" transform=\"translate(13,161.0) rotate(-90)\" text-anchor=\"middle\">"
      "Area represented by</text>"
      "<text class=\"qvp-l\" transform=\"translate(30,161.0) rotate(-90)\" text-anchor=\"middle\">"
      "each gauge (km^2)</text>"))
      << out;
}

TEST(FiguresAxes, EscapeAndHeadTruncation) {
  // The apostrophe is left alone. Text that is already escaped is escaped again, so callers must
  // pass raw text, and pass it once.
  EXPECT_EQ(qv::xml_escape("it's <a> & \"b\""), "it's &lt;a&gt; &amp; &quot;b&quot;");
  EXPECT_EQ(qv::xml_escape("&amp;"), "&amp;amp;");
  EXPECT_EQ(qv::xml_escape(""), "");

  // The limit counts characters, not bytes, and includes the two dots: the string with umlauts
  // takes 9 bytes in UTF-8 but fits a limit of 6. The end of the text is what survives, and at a
  // limit of 2 just the dots remain.
  EXPECT_EQ(qv::truncate_head("abcdef", 6), "abcdef");
  EXPECT_EQ(qv::truncate_head("abcdefg", 6), "..defg");
  EXPECT_EQ(qv::truncate_head("\u00e4\u00f6\u00fcxyz", 5), "..xyz");
  EXPECT_EQ(qv::truncate_head("\u00e4\u00f6\u00fcxyz", 6), "\u00e4\u00f6\u00fcxyz");
  EXPECT_EQ(qv::truncate_head("abc", 2), "..");

  std::string out;
  // An empty note writes nothing at all, not an empty text element.
  qv::write_top_note(out, "");
  EXPECT_EQ(out, "");
}

}  // namespace
