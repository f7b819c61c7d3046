/*
 * Checks qv::plane_figure, which shows the rows of a matrix as points or, failing that, short
 * vectors as arrows from the origin. plane() builds the context from a fixed set of declared
 * inputs, and a test then gives values for some of them. The form chosen and the items left out
 * are read from the title and caption, and the marks are counted in the SVG body. An empty result
 * means that neither form fits.
 */
#include <gtest/gtest.h>

#include "figures/builders.hpp"
#include "figures/figure_fixture.hpp"
#include "figures/figure_text_count.hpp"

namespace {

using figure_fixture::number;
using figure_fixture::occurrences;
using qv::FigureContext;
using qv::FigureOutput;
using qv::InputValue;
using qv::Json;

Json read(const std::string& text) { return qv::json_read(text).value(); }

// A declared input of the probe's type `like`, under another symbol and unit.
qv::FigureInputSpec spec_like(const std::string& like, const std::string& symbol, const std::string& unit = "") {
  // The loop works on a copy of each spec, which is then renamed and returned.
  for (qv::FigureInputSpec spec : qv::figure_input_specs(figure_fixture::model(), "probe")) {
    if (spec.symbol != like) continue;
    spec.symbol = symbol;
    // The symbol is stored in two places, and both must agree after the renaming.
    spec.input_spec->symbol = symbol;
    spec.unit = unit;
    return spec;
  }
  // A name the probe does not declare gives an empty spec, not an error.
  return {};
}

FigureContext plane(qv::InputList inputs, std::vector<FigureOutput> outputs = {}) {
  FigureContext context;
  // The two matrices follow grid and the four vectors follow loads. Of the vectors, s and t are in
  // m while w and y have no unit, which the test of one common unit relies on.
  context.input_specs = {spec_like("grid", "X"),       spec_like("grid", "S"),      spec_like("loads", "w"),
                         spec_like("loads", "s", "m"), spec_like("loads", "y", ""), spec_like("loads", "t", "m"),
                         spec_like("p", "b"),          spec_like("net", "net")};
  context.inputs = std::move(inputs);
  context.outputs = std::move(outputs);
  return context;
}

// Row i is [i, i % 3], so rows(3) gives (0, 0), (1, 1), (2, 2), and with more rows the points
// leave that diagonal.
std::string rows(std::size_t n) {
  std::string out = "[";
  for (std::size_t i = 0; i < n; ++i) out += (i ? ", [" : "[") + std::to_string(i) + ", " + std::to_string(i % 3) + "]";
  return out + "]";
}

TEST(FiguresPlane, PointsColouredByClassWithSquaresStarsAndALine) {
  // One input for each kind of mark: X for the points, S for the squares, s for the star, w and b
  // for the line. With w = (1, -1) and b = 0 the line is x - y = 0. On the drawing it covers 408
  // units across and 408 up, which shows that both axes share one scale.
  const FigureContext context = plane({{"X", InputValue::json(read("[[0, 0], [1, 1], [2, 0], [3, 1]]"))},
                                       {"S", InputValue::json(read(rows(3)))},
                                       {"w", InputValue::text("1, -1")},
                                       {"s", InputValue::text("2, 2")},
                                       {"b", InputValue::text("0")}},
                                      {{"class", "", "", read(R"(["a", "b", "a", "c"])")}});
  const std::optional<qv::FigureDraft> draft = qv::plane_figure(context);
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->title, "The points of X in the plane");
  EXPECT_EQ(draft->caption,
            "The 4 rows of X as points (first column across, second up), coloured by class. Squares: S (3 points). "
            "Star: s = (2, 2). Line: where w.x + b = 0.");
  std::vector<std::string> classes;
  // Collects the class of each circle in drawing order. The search text is 15 characters long, so
  // the class name starts at + 15 and runs to the next quote.
  for (std::size_t at = draft->body.find("<circle class=\""); at != std::string::npos;
       at = draft->body.find("<circle class=\"", at + 1)) {
    classes.push_back(draft->body.substr(at + 15, draft->body.find('"', at + 15) - at - 15));
  }
  // Rows of one class share a colour: a takes the first, b the second and c the third, and the
  // third row returns to the first.
  EXPECT_EQ(classes, (std::vector<std::string>{"qvp-d", "qvp-d2", "qvp-d", "qvp-d3"}));
  EXPECT_NE(draft->body.find(">class b<"), std::string::npos);
  EXPECT_EQ(occurrences(draft->body, "<rect class=\"qvp-k\""), 3u);
  EXPECT_EQ(occurrences(draft->body, "<path class=\"qvp-m\""), 1u);
  // The diagonal y = x from the left to the right end of the view.
  EXPECT_NE(draft->body.find(R"(<line class="qvp-c4" stroke-dasharray="6 4" x1="96.0" y1="331.4" x2="504.0" )"
                             R"(y2="-76.6"/>)"),
            std::string::npos);

  // w = (0, 0) draws no line but keeps the sentence.
  FigureContext flat = context;
  // Index 2 is w, by its place in the list of inputs above.
  flat.inputs[2].second = InputValue::text("0, 0");
  const std::optional<qv::FigureDraft> unlined = qv::plane_figure(flat);
  ASSERT_TRUE(unlined);
  EXPECT_TRUE(unlined->caption.ends_with(" Line: where w.x + b = 0."));
  EXPECT_EQ(unlined->body.find("stroke-dasharray"), std::string::npos);
}

TEST(FiguresPlane, ShapesThatGiveNoPointsForm) {
  // Two or 401 rows are no main matrix, and without output vectors nothing is drawn.
  EXPECT_FALSE(qv::plane_figure(plane({{"X", InputValue::json(read(rows(2)))}})));
  EXPECT_FALSE(qv::plane_figure(plane({{"X", InputValue::json(read(rows(401)))}})));
  // 21 rows make no point set; five classes reuse the first colour and draw no legend.
  const std::optional<qv::FigureDraft> draft =
      qv::plane_figure(plane({{"X", InputValue::json(read(rows(5)))}, {"S", InputValue::json(read(rows(21)))}},
                             {{"k", "", "", read("[1, 2, 3, 4, 5]")}}));
  ASSERT_TRUE(draft);
  // S is not mentioned, so a matrix with too many rows is left out without giving up the figure.
  EXPECT_EQ(draft->caption, "The 5 rows of X as points (first column across, second up), coloured by k.");
  // The first and the fifth point share this colour. The closing quote in the search text keeps
  // qvp-d2 and the others from being counted.
  EXPECT_EQ(occurrences(draft->body, "<circle class=\"qvp-d\""), 2u);
  EXPECT_EQ(draft->body.find(">k 1<"), std::string::npos);
  // An edges input rules the plane out.
  EXPECT_FALSE(qv::plane_figure(plane({{"X", InputValue::json(read(rows(5)))}, {"net", InputValue::text("a-b")}})));
}

TEST(FiguresPlane, VectorsFromTheOriginOfOneUnit) {
  // The unit m is the common one: s, F and Z have it, while y has none and G is in kN, so those
  // two are left out. Z has the right unit but no length, so the caption names it and no arrow is
  // drawn.
  std::optional<qv::FigureDraft> draft = qv::plane_figure(
      plane({{"s", InputValue::text("3, 4")}, {"y", InputValue::text("1, 1")}},
            {{"F", "m", "", read("[1, 2]")}, {"Z", "m", "", read("[0, 0]")}, {"G", "kN", "", read("[5, 5]")}}));
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->title, "The vectors in the plane");
  EXPECT_EQ(draft->caption,
            "Each vector drawn from the origin: s = (3, 4), F = (1, 2) (answers drawn bold). Zero (not drawn): Z.");
  EXPECT_NE(draft->body.find(R"(<line class="qvp-c4")"), std::string::npos);
  EXPECT_NE(draft->body.find(">F (1, 2)</text>"), std::string::npos);

  // Without inputs, F is the one vector with a length, and that does not make a figure.
  EXPECT_FALSE(qv::plane_figure(plane({}, {{"F", "m", "", read("[1, 2]")}, {"Z", "m", "", read("[0, 0]")}})));
  // The limit of five cuts the output vector after the check.
  qv::InputList five;
  // Five vectors (1, 1) to (5, 1) under the same symbol t fill all the places, because inputs come
  // before outputs.
  for (int i = 0; i < 5; ++i) five.emplace_back("t", InputValue::text(std::to_string(i + 1) + ", 1"));
  draft = qv::plane_figure(plane(five, {{"F", "m", "", read("[1, 2]")}}));
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->caption.find("F ="), std::string::npos);
  // The remark on answers stays in the caption although F itself has been cut.
  EXPECT_TRUE(draft->caption.ends_with(" (answers drawn bold)."));
}

}  // namespace
