/*
 * Checks the two bar figures and the titles they share. `side_by_side_figure` groups numeric
 * outputs by unit and draws the largest group, while `object_bars_figure` draws the numeric
 * members of one object output. Both take a minimum count and return nothing when fewer values are
 * found. The tests build contexts from outputs alone, then read the title and caption and count
 * the bars in the SVG body.
 */
#include <gtest/gtest.h>

#include "figures/builders.hpp"
#include "figures/figure_fixture.hpp"
#include "qv/base/json.hpp"

namespace {

using figure_fixture::number;
using qv::FigureContext;
using qv::FigureOutput;
using qv::Json;

FigureOutput numeric(const std::string& symbol, const std::string& unit, const std::string& meaning, double x) {
  return {symbol, unit, meaning, number(x)};
}

FigureContext context_of(std::vector<FigureOutput> outputs) {
  FigureContext context;
  context.outputs = std::move(outputs);
  return context;
}

// Matches only the start of the class name, so bars of every `qvp-b...` class count. Searching on
// from `at + 1` moves past the last hit, which ends the loop.
std::size_t bars(const std::string& body) {
  std::size_t count = 0;
  for (std::size_t at = body.find("<rect class=\"qvp-b"); at != std::string::npos;
       at = body.find("<rect class=\"qvp-b", at + 1)) {
    ++count;
  }
  return count;
}

TEST(FiguresSideBySide, TheLargestUnitGroupIsDrawn) {
  // Three groups of one: the first wins.
  FigureContext context = context_of({numeric("Q", "m^3/s", "Discharge", 2.5),
                                      numeric("V", "m/s", "Mean velocity", 1.25), numeric("A", "m^2", "Area", 2)});
  std::optional<qv::FigureDraft> draft = qv::side_by_side_figure(context, 1);
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->title, "The computed discharge");
  EXPECT_EQ(draft->caption, "The answer for your inputs: Q (Discharge) = 2.5.");
  // The largest group holds one value, so a minimum of 2 leaves nothing to draw.
  EXPECT_FALSE(qv::side_by_side_figure(context, 2));

  // Five in metres among eight, with other kinds of value passed over.
  std::vector<FigureOutput> outputs = {numeric("a", "m^2", "", 1), {"t", "m", "text", Json("x")}};
  // With these the metre group has five values, against one in m^2 and two in s. `t` is also in
  // metres but holds text, so it adds no bar. An empty meaning falls back to the symbol, hence `L0
  // (L0)` in the caption.
  for (int i = 0; i < 5; ++i) outputs.push_back(numeric("L" + std::to_string(i), "m", "", i + 1));
  outputs.push_back(numeric("b", "s", "", 1));
  outputs.push_back(numeric("c", "s", "", 2));
  draft = qv::side_by_side_figure(context_of(outputs), 2);
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->title, "The computed values side by side");
  EXPECT_EQ(
      draft->caption,
      "Every answer of one unit for your inputs: L0 (L0) = 1; L1 (L1) = 2; L2 (L2) = 3; L3 (L3) = 4; L4 (L4) = 5.");
  EXPECT_NE(draft->body.find("Value (m)"), std::string::npos);
  EXPECT_EQ(bars(draft->body), 5u);

  // At most 12 bars; a symbol of 15 characters is cut to 9 and "...".
  outputs.clear();
  // The unit "1" stands for a dimensionless value, so the axis gets no `Value (...)` label.
  for (int i = 0; i < 14; ++i) outputs.push_back(numeric("s" + std::to_string(i), "1", "", i));
  draft = qv::side_by_side_figure(context_of(outputs), 2);
  ASSERT_TRUE(draft);
  EXPECT_EQ(bars(draft->body), 12u);
  EXPECT_EQ(draft->caption.find("s12"), std::string::npos);
  EXPECT_EQ(draft->body.find("Value ("), std::string::npos);

  EXPECT_FALSE(qv::side_by_side_figure(context_of({{"t", "", "", Json("x")}}), 1));
  draft = qv::side_by_side_figure(context_of({numeric("abcdefghijklmno", "", "", 1)}), 1);
  ASSERT_TRUE(draft);
  EXPECT_NE(draft->body.find(">abcdefghi...<"), std::string::npos);
}

TEST(FiguresSideBySide, ObjectBarsShowTheNumbersOfOneObject) {
  const auto object = [](const std::string& text) { return qv::json_read(text).value(); };
  // `z` comes first and has two numbers, yet it is passed over because re and im make it a complex
  // number. In `parts` the text member `kind` is skipped, which leaves two bars: enough for a
  // minimum of 1 or 2, not for 3.
  std::vector<FigureOutput> outputs = {
      {"z", "", "root", object(R"({"re": 1, "im": 2})")},
      {"parts", "kN", "The parts of the load", object(R"({"dead": 1.5, "kind": "x", "live": 2})")},
  };
  for (std::size_t minimum : {1u, 2u}) {
    const std::optional<qv::FigureDraft> draft = qv::object_bars_figure(context_of(outputs), minimum);
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->title, "The parts of the load, as computed");
    EXPECT_EQ(draft->caption, "The parts of the load for your inputs: dead 1.5, live 2.");
    EXPECT_EQ(bars(draft->body), 2u);
  }
  EXPECT_FALSE(qv::object_bars_figure(context_of(outputs), 3));

  // Builds an object of 31 numeric members, k0 to k30, which is too many to draw. The comma goes
  // before each member but the first, and the closing brace is added in the call.
  std::string wide = "{";
  for (int i = 0; i < 31; ++i) wide += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": 1";
  EXPECT_FALSE(qv::object_bars_figure(context_of({{"w", "", "weights", object(wide + "}")}}), 1));
  // The complex number alone gives no bars, even with a minimum of 1.
  EXPECT_FALSE(qv::object_bars_figure(context_of({outputs.front()}), 1));
}

TEST(FiguresSideBySide, ComputedTitles) {
  // A meaning that opens with the article keeps it and gets a suffix; others get "The computed" in
  // front with the first word in lower case. An acronym such as SPT keeps its capitals, and
  // "Theory" shows that the article must be a whole word.
  const std::pair<std::string, std::string> cases[] = {
      {"the head loss", "The head loss, as computed"},
      {"THE flow", "THE flow, as computed"},
      {"Discharge per unit width", "The computed discharge per unit width"},
      {"SPT blow count", "The computed SPT blow count"},
      {"Theory", "The computed theory"},
  };
  for (const auto& [meaning, title] : cases) EXPECT_EQ(qv::computed_title(meaning), title);
}

}  // namespace
