/*
 * Checks the map that colours combinations of two inputs by a text output. listed() makes an input
 * with a fixed list of values, context_at() installs the scripted answer and empties the call log,
 * and grid_figure then samples the grid within the budget. The tests read the log to learn the
 * size and order of the grid, and the draft to learn how labels, blank cells and the user's own
 * point are shown.
 */
#include <gtest/gtest.h>

#include "figures/builders.hpp"
#include "figures/figure_fixture.hpp"

namespace {

using figure_fixture::Call;
using figure_fixture::outputs;
using qv::FigureContext;
using qv::FigureInput;
using qv::InputValue;
using qv::NativeResult;

// An input over the explicit values 1 .. count, the user's value 1.
FigureInput listed(const std::string& symbol, int count) {
  FigureInput input;
  input.symbol = symbol;
  input.label = symbol == "p" ? "plain number" : "second number";
  input.series = {qv::SeriesRef::whole("y")};
  input.value = 1;
  // The optional must hold a vector before the loop can push into it.
  input.explicit_values = std::vector<double>();
  for (int i = 1; i <= count; ++i) input.explicit_values->push_back(i);
  return input;
}

FigureContext context_at(figure_fixture::Answer answer) {
  figure_fixture::answer_with(std::move(answer));
  FigureContext context = figure_fixture::context_of({{"p", InputValue::real(1)}, {"q", InputValue::real(1)}});
  // The log is emptied after the context is built, so later counts hold only what the grid itself
  // ran.
  figure_fixture::calls().clear();
  return context;
}

NativeResult by_sum(const Call& c) { return outputs(1, c.number("p") + c.number("q") > 6 ? "high" : "low"); }

TEST(FiguresGrid, TheSideComesFromTheSamplesLeft) {
  FigureInput first = listed("p", 20);
  // The shade names the output whose text colours the cells; an input without one gives no grid,
  // as a later test shows.
  first.shade = "regime";
  const FigureInput second = listed("q", 20);
  // Below 25 samples there is no grid, since the smallest is 5 by 5. Above that, the cases fit a
  // side whose square stays within three fifths of the budget: 0.6 * 201 = 120.6 gives 10, while
  // 0.6 * 202 = 121.2 gives 11.
  for (const auto& [left, calls] :
       {std::pair<std::uint64_t, std::size_t>{24, 0}, {25, 25}, {60, 36}, {201, 100}, {202, 121}}) {
    const FigureContext context = context_at(by_sum);
    qv::SampleBudget budget = figure_fixture::budget_of(left);
    EXPECT_EQ(qv::grid_figure(budget, context, first, second).has_value(), calls > 0) << left;
    EXPECT_EQ(figure_fixture::calls().size(), calls) << left;
  }
  // Rows outer, columns inner, from the lowest values.
  const std::vector<double> ps = figure_fixture::values_of("p");
  const std::vector<double> qs = figure_fixture::values_of("q");
  // The log still holds the last case, 11 by 11 over 20 values. The values agree with index i * 19
  // / 10 rounded down: 0, 1 and 3 pick 1, 2 and 4, and the last index, 19, picks 20.
  EXPECT_EQ(std::vector<double>(ps.begin(), ps.begin() + 3), (std::vector<double>{1, 2, 4}));
  EXPECT_EQ(std::vector<double>(qs.begin(), qs.begin() + 3), (std::vector<double>{1, 1, 1}));
  EXPECT_EQ(qs.back(), 20);
}

TEST(FiguresGrid, CellsCategoriesRingAndCaption) {
  FigureInput first = listed("p", 5);
  first.shade = "regime";
  const FigureInput second = listed("q", 5);
  // Six combinations with p + q <= 4 and the first `extra` of column p = 5 answer.
  for (int extra : {1, 2}) {
    const FigureContext context = context_at([extra](const Call& c) {
      const double p = c.number("p");
      const double q = c.number("q");
      if (p + q > 4 && !(p == 5 && q <= extra)) return NativeResult::no_answer();
      return outputs(1, p < 3 ? "low" : "high");
    });
    qv::SampleBudget budget = figure_fixture::budget_of(400);
    const std::optional<qv::FigureDraft> draft = qv::grid_figure(budget, context, first, second);
    EXPECT_EQ(figure_fixture::calls().size(), 25u);
    // Seven answered cells of 25 are too few for a figure and eight are enough, though all 25 were
    // sampled both times.
    if (extra == 1) {
      EXPECT_FALSE(draft);
      continue;
    }
    ASSERT_TRUE(draft);
    EXPECT_EQ(draft->title, "Regime over p and q");
    EXPECT_EQ(
        draft->caption,
        "Regime for 8 of 5 \u00d7 5 combinations of p and q around your inputs (the other inputs as entered); the "
        "ring marks your inputs, which give low. Blank cells admit no answer.");
    // The first cell reaches beyond the frame and is clipped to it.
    EXPECT_TRUE(draft->body.starts_with(R"(<rect class="qvp-b" x="96.0" y="239.3" width="67.4" height="38.7"/>)"));
    // The user's point is p = q = 1, the centre of the first cell. That cell ends at 96.0 + 67.4 =
    // 163.4, which is 45.5 right of the centre, so unclipped it would begin at 72.4, left of the
    // frame at 96.0.
    EXPECT_NE(draft->body.find(R"(<circle class="qvp-k" cx="117.9" cy="265.5" r="8"/>)"
                               R"(<circle class="qvp-m" cx="117.9" cy="265.5" r="4"/>)"),
              std::string::npos);
    EXPECT_NE(draft->body.find("qvp-b2"), std::string::npos);
  }
}

TEST(FiguresGrid, CategoriesBeyondFourOrBelowTwoGiveNothing) {
  FigureInput first = listed("p", 5);
  first.shade = "regime";
  const FigureInput second = listed("q", 5);
  // The label is p itself and p runs fastest, so the first row shows 1 to 5 and its fifth call
  // already goes past the limit of four labels.
  FigureContext context = context_at([](const Call& c) { return outputs(1, std::to_string(int(c.number("p")))); });
  qv::SampleBudget budget = figure_fixture::budget_of(400);
  EXPECT_FALSE(qv::grid_figure(budget, context, first, second));
  // Given up at the fifth label; what was spent stays spent.
  EXPECT_EQ(figure_fixture::calls().size(), 5u);
  EXPECT_EQ(budget.count, 5u);

  // A single label everywhere would paint one flat colour, so it gives no figure either.
  context = context_at([](const Call&) { return outputs(1, "low"); });
  budget = figure_fixture::budget_of(400);
  EXPECT_FALSE(qv::grid_figure(budget, context, first, second));

  FigureInput unshaded = listed("p", 5);
  // Building a new context empties the log, so the check below shows that a missing shade is
  // noticed before a sample is spent.
  context = context_at(by_sum);
  EXPECT_FALSE(qv::grid_figure(budget, context, unshaded, second));
  EXPECT_TRUE(figure_fixture::calls().empty());
}

TEST(FiguresGrid, AUserWithoutALabelLeavesTheValueEmpty) {
  FigureInput first = listed("p", 5);
  first.shade = "regime";
  const FigureInput second = listed("q", 5);
  const FigureContext context = context_at([](const Call& c) {
    // Only the user's own point answers without a label. Its cell stays blank, which leaves 24 of
    // 25, and the caption drops the words on what the inputs give.
    if (c.number("p") == 1 && c.number("q") == 1) {
      return NativeResult::outputs({{"y", figure_fixture::number(1)}}, 0.0);
    }
    return outputs(1, c.number("p") < 3 ? "low" : "high");
  });
  qv::SampleBudget budget = figure_fixture::budget_of(400);
  const std::optional<qv::FigureDraft> draft = qv::grid_figure(budget, context, first, second);
  ASSERT_TRUE(draft);
  EXPECT_NE(draft->caption.find("the ring marks your inputs. Blank"), std::string::npos);
  EXPECT_NE(draft->caption.find("Regime for 24 of 5 \u00d7 5 combinations"), std::string::npos);
}

}  // namespace
