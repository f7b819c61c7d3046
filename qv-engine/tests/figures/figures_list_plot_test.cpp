/*
 * Checks the figure made from list outputs: bars for a short list, a line for a long one, or
 * points when one list can serve as the x values of others. The contexts hold only outputs, given
 * as symbol, unit, description and value, so what is drawn follows from these and their order.
 * Titles and captions show which lists were chosen, and counts of SVG classes show how they were
 * drawn. The last test covers the reading of a JSON matrix.
 */
#include <gtest/gtest.h>

#include "figures/builders.hpp"
#include "figures/figure_fixture.hpp"
#include "figures/figure_text_count.hpp"

namespace {

using figure_fixture::occurrences;
using qv::FigureContext;
using qv::FigureOutput;
using qv::Json;

Json list(const std::vector<double>& values) {
  Json out = Json::array();
  for (double v : values) out.push_back(figure_fixture::number(v));
  return out;
}

// Values are computed from the index and not added up, so rounding errors do not build up along a
// list. Starts such as 0.5 or 100.5 give values that are not whole numbers.
std::vector<double> counting(std::size_t n, double from = 1, double step = 1) {
  std::vector<double> out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(from + static_cast<double>(i) * step);
  return out;
}

// Sets nothing but the outputs, so no input can take part in the choice of the figure.
FigureContext context_of(std::vector<FigureOutput> outputs) {
  FigureContext context;
  context.outputs = std::move(outputs);
  return context;
}

TEST(FiguresListPlot, EntriesAsBarsUpTo40ThenAsALine) {
  std::optional<qv::FigureDraft> draft =
      qv::list_figure(context_of({{"RL", "m", "Reduced level", list(counting(40, 100.5))}}));
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->title, "The computed reduced level");
  EXPECT_EQ(occurrences(draft->body, "<rect class=\"qvp-b\""), 40u);
  EXPECT_NE(draft->body.find(">Entry<"), std::string::npos);

  draft = qv::list_figure(context_of({{"RL", "m", "Reduced level", list(counting(41, 100.5))}}));
  ASSERT_TRUE(draft);
  EXPECT_EQ(occurrences(draft->body, "<rect class=\"qvp-b\""), 0u);
  EXPECT_NE(draft->body.find("<path class=\"qvp-c\""), std::string::npos);

  draft = qv::list_figure(context_of({{"E", "", "Errors", list(counting(9, 0.5))}}));
  ASSERT_TRUE(draft);
  // The caption spells out eight values at most; the ninth is replaced by dots, while the count in
  // front still says 9.
  EXPECT_EQ(draft->caption,
            "Every entry of E as computed for your inputs (9 entries: 0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, ...).");

  // One number, a text among numbers, 401 entries: no list.
  Json mixed = list({1, 2});
  mixed.push_back(Json("x"));
  // The three outputs share one context, so a missing figure means that each was turned down for
  // its own reason.
  EXPECT_FALSE(qv::list_figure(
      context_of({{"a", "", "", list({1})}, {"b", "", "", mixed}, {"c", "", "", list(counting(401))}})));
}

TEST(FiguresListPlot, AnIncreasingListCarriesMeasuredValues) {
  // Whole numbers never serve as y, and three increasing values never as x.
  std::optional<qv::FigureDraft> draft = qv::list_figure(
      context_of({{"T", "yr", "Return period", list({1, 2, 5, 10})}, {"N", "", "Counts", list({3, 1, 4, 1})}}));
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->title, "The computed return period");
  draft = qv::list_figure(
      context_of({{"T", "", "Return period", list({1, 2, 5})}, {"P", "", "Probability", list({0.5, 0.25, 0.125})}}));
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->caption, "Every entry of T as computed for your inputs (3 entries: 1, 2, 5).");

  draft = qv::list_figure(context_of(
      {{"P", "", "Probability", list({0.1, 0.3, 0.5, 0.7})}, {"T", "yr", "Return period", list({10, 3.3, 2, 1.4})}}));
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->title, "Return period against probability");
  EXPECT_EQ(draft->caption, "The computed T plotted against P (4 points, from your inputs).");
  // The range of P, 0.1 to 0.7, is padded by 6%, which puts its first point at 117.9. The y range
  // starts from 0 although the smallest value is 1.4: the stem begins at zero, pixel 265.5, and
  // ends at the value 10, pixel 56.5.
  EXPECT_NE(draft->body.find(R"(<line class="qvp-g" x1="117.9" y1="265.5" x2="117.9" y2="56.5"/>)"
                             R"(<circle class="qvp-d" cx="117.9" cy="56.5" r="3.5"/>)"),
            std::string::npos);
  EXPECT_EQ(occurrences(draft->body, "r=\"3.5\""), 4u);
  EXPECT_EQ(occurrences(draft->body, "qvp-b"), 0u);

  // One fraction at the start of each list is enough to make it a measured one. Four lists qualify
  // but only three are drawn, so d appears neither in the caption nor with a fourth class. With
  // several lists the title says Value, as no single description fits.
  draft = qv::list_figure(context_of({{"x", "", "Station", list({1, 2, 3, 4})},
                                      {"a", "", "", list({0.5, 1, 1, 1})},
                                      {"b", "", "", list({1.5, 1, 1, 1})},
                                      {"c", "", "", list({2.5, 1, 1, 1})},
                                      {"d", "", "", list({3.5, 1, 1, 1})}}));
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->title, "Value against station");
  EXPECT_EQ(draft->caption, "The computed a and b and c plotted against x (4 points, from your inputs).");
  EXPECT_NE(draft->body.find("qvp-c3"), std::string::npos);
  EXPECT_NE(draft->body.find("qvp-b3"), std::string::npos);
  EXPECT_EQ(draft->body.find("qvp-c4"), std::string::npos);
}

TEST(FiguresListPlot, CompanionListsAndEntryLabels) {
  Json names = Json::array();
  for (const char* name : {"first", "second pipe of the loop", "third"}) names.push_back(Json(name));
  // The text list has as many entries as the numbers and supplies the labels under the bars, cut
  // at a word when too long. abXY and abZW share their unit, length and first letters, yet that
  // does not make them companions.
  std::optional<qv::FigureDraft> draft = qv::list_figure(context_of(
      {{"pipe", "", "", names}, {"abXY", "m", "Heads", list({1.5, 2.5, 3})}, {"abZW", "m", "", list({2.5, 1.5, 3})}}));
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->caption, "Every entry of abXY as computed for your inputs (3 entries: 1.5, 2.5, 3).");
  EXPECT_NE(draft->body.find(">second...<"), std::string::npos);

  // heads1 and heads2 differ only in their number and are drawn together, even with another list
  // between them. That list has the same unit and length but stays out. The caption gives the
  // values of heads1 alone.
  draft = qv::list_figure(context_of({{"heads1", "m", "Heads", list({1.5, 2.5, 3})},
                                      {"other", "m", "", list({2.5, 1.5, 3})},
                                      {"heads2", "m", "", list({2.5, 1.5, 3})}}));
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->title, "The computed heads1, heads2");
  EXPECT_EQ(draft->caption,
            "Every entry of heads1, heads2 as computed for your inputs (3 entries, heads1 first: 1.5, 2.5, 3).");
  EXPECT_NE(draft->body.find("Value (m)"), std::string::npos);
}

TEST(FiguresListPlot, MatrixRows) {
  const auto read = [](const std::string& text) { return qv::json_read(text).value(); };
  // Rows of unequal length and a row without entries are both refused, so a caller can rely on a
  // full rectangle with at least one column.
  EXPECT_FALSE(qv::json_matrix_rows(read("[[1, 2], [3]]")));
  EXPECT_FALSE(qv::json_matrix_rows(read("[[]]")));
  std::string many = "[[1]";
  // The string already holds one row, so 40 more make 41, which is too many.
  for (int i = 0; i < 40; ++i) many += ", [1]";
  EXPECT_FALSE(qv::json_matrix_rows(read(many + "]")));
  EXPECT_EQ(qv::json_matrix_rows(read("[[1, 2], [3, 4]]")), (std::vector<std::vector<double>>{{1, 2}, {3, 4}}));
}

}  // namespace
