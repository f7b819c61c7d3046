/*
 * Covers the last stage of a figure, from a draft to the framed SVG and its JSON form. A draft
 * goes through push_figure, which numbers it, fills in its ids, joins the note to the caption and
 * leaves it out when the list is full or its markup holds a number that is not finite. The figures
 * vector carries the state between calls, so the order of the pushes decides the numbers.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "qv/base/json.hpp"
#include "qv/figures/bar_chart.hpp"
#include "qv/figures/figure_document.hpp"

namespace {

qv::FigureDraft draft(std::string title, std::string body = "", std::string caption = "A caption.") {
  return qv::FigureDraft{std::move(title), std::move(body), std::move(caption)};
}

TEST(FiguresDocument, StylesheetIsThirtyFourRules) {
  EXPECT_EQ(qv::FIGURE_STYLESHEET.size(), 1420u);
  // One closing brace stands for one rule, which holds as long as no rule is nested in another.
  EXPECT_EQ(std::count(qv::FIGURE_STYLESHEET.begin(), qv::FIGURE_STYLESHEET.end(), '}'), 34);
  EXPECT_TRUE(qv::FIGURE_STYLESHEET.starts_with(".qvp-g{stroke:#8a879455;stroke-width:1}.qvp-f{"));
  // Texts inside the plot stand on a halo of the card's colour.
  EXPECT_TRUE(qv::FIGURE_STYLESHEET.ends_with(
      ".qvp-mt,.qvp-bt,.qvp-vt{stroke:#ffffff;stroke-width:4px;stroke-linejoin:round;paint-order:stroke}"));
}

TEST(FiguresDocument, FramesNumbersAndCapsTheList) {
  const std::string base = qv::figure_slug_base("terzaghi_bearing_capacity");
  EXPECT_EQ(base, "terzaghi-bearing-capacity");
  std::vector<qv::Figure> figures;
  // An empty draft adds nothing and uses up no number: the next push still gets live-1.
  qv::push_figure(" Your inputs: B = 2 m.", base, figures, std::nullopt);
  EXPECT_TRUE(figures.empty());
  // Both uses of CLIPID must turn into the same id, which carries the slug base and the figure
  // number so that figures on one page do not share ids.
  qv::push_figure(" Your inputs: B = 2 m.", base, figures,
                  draft("Load & <depth>", "<g clip-path=\"url(#CLIPID)\"/><use href=\"#CLIPID\"/>", "Rises 'fast'."));
  // Five more drafts make six in all; figures 2 to 4 fill the list and the last two are dropped.
  for (int i = 2; i <= 6; ++i) qv::push_figure("", base, figures, draft("Figure " + std::to_string(i)));
  ASSERT_EQ(figures.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(figures[i].slug, "terzaghi-bearing-capacity-live-" + std::to_string(i + 1));
  }
  EXPECT_EQ(figures[3].title, "Figure 4");
  EXPECT_EQ(figures[1].caption, "A caption.");

  const qv::Figure& first = figures[0];
  EXPECT_EQ(first.title, "Load & <depth>");
  // The note brings its own leading space, so it is joined to the caption as it is.
  EXPECT_EQ(first.caption, "Rises 'fast'. Your inputs: B = 2 m.");
  EXPECT_EQ(first.svg,
            "<svg class=\"qvp\" viewBox=\"0 0 520 340\" role=\"img\" "
            "aria-labelledby=\"qvr-terzaghi-bearing-capacity-1-t\" "
            "aria-describedby=\"qvr-terzaghi-bearing-capacity-1-d\" xmlns=\"http://www.w3.org/2000/svg\" "
            "font-family=\"system-ui, sans-serif\" font-size=\"12\" width=\"520\" height=\"340\"><style>" +
                std::string(qv::FIGURE_STYLESHEET) +
                "</style><title id=\"qvr-terzaghi-bearing-capacity-1-t\">Load &amp; &lt;depth&gt;</title>"
                "<desc id=\"qvr-terzaghi-bearing-capacity-1-d\">Rises 'fast'. Your inputs: B = 2 m.</desc>"
                "<g clip-path=\"url(#qvr-terzaghi-bearing-capacity-1-k)\"/>"
                "<use href=\"#qvr-terzaghi-bearing-capacity-1-k\"/></svg>");
  EXPECT_NE(figures[3].svg.find("aria-labelledby=\"qvr-terzaghi-bearing-capacity-4-t\""), std::string::npos);
}

TEST(FiguresDocument, JsonForm) {
  std::vector<qv::Figure> figures;
  EXPECT_EQ(qv::figures_to_json(figures), "[]");
  figures.push_back(qv::Figure{"a-live-1", "T \"1\"", "<svg/>", "C."});
  EXPECT_EQ(qv::figures_to_json(figures), R"([{"slug":"a-live-1","title":"T \"1\"","svg":"<svg/>","caption":"C."}])");
  // A text that is not UTF-8 cannot be written: the whole list is empty.
  figures.push_back(qv::Figure{"a-live-2", "bad \xff", "<svg/>", ""});
  EXPECT_EQ(qv::figures_to_json(figures), "[]");
}

TEST(FiguresDocument, AFigureWhoseNumbersOverflowIsLeftOut) {
  struct Case {
    const char* body;
    bool finite;
  };
  // Only a number inside an attribute counts. NaN between tags passes, and so does inf as part of
  // a longer word such as infiltration or qvp-inf.
  const Case cases[] = {
      {"<rect x=\"1.0\" y=\"2.0\"/><text class=\"qvp-t\">NaN inf</text>", true},  // texts may say so
      {"<g id=\"qvr-infiltration-1\"/><rect class=\"qvp-inf\"/>", true},
      {"<rect x=\"1.0\" y=\"NaN\"/>", false},
      {"<path d=\"M96.0,inf L1.0,2.0\"/>", false},
      {"<path d=\"MNaN,2.0 Z\"/>", false},
      {"<rect width=\"-inf\"/>", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv::finite_markup(c.body), c.finite) << c.body;
    std::vector<qv::Figure> figures;
    qv::push_figure("", "k", figures, draft("T", c.body));
    EXPECT_EQ(figures.size(), c.finite ? 1u : 0u) << c.body;
  }
  // Bars near the largest double: the axis padded above them overflows.
  const std::string bars =
      qv::single_bar_chart({"strip", "square"}, qv::BarSeries{"", {1.72e308, 1.38e308}}, 1, "", "qu (Pa)", "");
  // The value 1.72e308 is itself finite, as the largest double is about 1.80e308, so the infinity
  // arises only while the chart is laid out.
  EXPECT_FALSE(qv::finite_markup(bars));
  std::vector<qv::Figure> figures;
  qv::push_figure("", "k", figures, draft("Overflow", bars));
  EXPECT_TRUE(figures.empty());
}

}  // namespace
