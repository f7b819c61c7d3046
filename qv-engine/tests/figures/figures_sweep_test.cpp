/*
 * Checks how one input is varied around the user's value and how the answers become a curve
 * figure. `sweep_samples` picks the values and `coarse_to_fine_order` the order of solving, so
 * that a short budget still covers the whole range; `sweep_figure` then evaluates the stub answer
 * and writes title, caption and body. The user's own point comes from the context and is not
 * solved again. Answer, call log and work limit are shared state, so `context_at` installs the
 * answer, builds the context and clears the log before each sweep whose calls are read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "figures/builders.hpp"
#include "figures/figure_fixture.hpp"
#include "figures/sweep.hpp"
#include "qv/runtime/work_limit.hpp"

namespace {

using figure_fixture::Call;
using figure_fixture::outputs;
using qv::FigureContext;
using qv::FigureInput;
using qv::InputValue;
using qv::NativeResult;
using qv::SeriesRef;

// A continuous input in metres with no bounds, step or scale, which plots the output `y`. Tests
// change single fields from here, so a new default would shift the expected ranges in many of
// them.
FigureInput plain(double v) {
  FigureInput input;
  input.symbol = "p";
  input.label = "plain number";
  input.unit = "m";
  input.series = {SeriesRef::whole("y")};
  input.value = v;
  return input;
}

FigureInput whole(const std::string& symbol, double v) {
  FigureInput input = plain(v);
  input.symbol = symbol;
  input.label = "count";
  input.unit = "";
  input.whole = true;
  return input;
}

// The context at the input's own value under `answer`, calls forgotten.
FigureContext context_at(const FigureInput& input, figure_fixture::Answer answer) {
  // The order matters: the context takes its outputs from the installed answer, and clearing the
  // log last leaves only the calls the sweep makes itself.
  figure_fixture::answer_with(std::move(answer));
  const InputValue value =
      input.whole ? InputValue::integer(static_cast<std::int64_t>(input.value)) : InputValue::real(input.value);
  FigureContext context = figure_fixture::context_of({{input.symbol, value}});
  figure_fixture::calls().clear();
  return context;
}

// Spends past any sample's work allowance.
NativeResult too_slow() {
  // The loop ends as soon as the work limit reports that it is spent; the fixed count ends it even
  // if no limit is active. The result is the same as for a refused input, so a sweep can only tell
  // the two apart by the limit.
  for (int i = 0; i < 2000000; ++i) {
    if (qv::work_limit_check()) break;
  }
  return NativeResult::no_answer();
}

TEST(FiguresSweepSamples, RangesAndSamplesAroundTheUsersValue) {
  struct Case {
    FigureInput input;
    std::size_t n;
    std::vector<double> samples;
  };
  // Both bounds are equal and lie below the user's 7. The continuous range opens to 5 to 6, giving
  // 5, 5.5, 6, and then 7 is added. The whole one opens to 5 to 9, which already holds 7.
  FigureInput bounded = plain(7);
  bounded.min = 5;
  bounded.max = 5;
  FigureInput bounded_whole = whole("n", 7);
  bounded_whole.min = 5;
  bounded_whole.max = 5;
  // A step puts the samples on its multiples: 0 to 2 by 0.5, five values although four were asked
  // for.
  FigureInput stepped = plain(1);
  stepped.step = 0.5;
  stepped.min = 0;
  // A log scale reaches one decade to each side, 1 to 100 around 10. A negative value has no
  // logarithm, so the next case falls back to the linear range.
  FigureInput scaled = plain(10);
  scaled.log_scale = true;
  FigureInput scaled_negative = plain(-2);
  scaled_negative.log_scale = true;
  // The linear range is the value plus and minus three quarters of its size, so -2 gives -3.5 to
  // -0.5; zero has no size and gets plus and minus 1. Whole inputs reach at least 4 to each side:
  // 7 reaches 6 (5.25 rounded up), -3 reaches 4. From the user's 0 the samples do not go below
  // zero.
  const Case cases[] = {
      {plain(0), 3, {-1, 0, 1}},
      {plain(-2), 3, {-3.5, -2, -0.5}},
      {whole("n", 0), 9, {0, 1, 2, 3, 4}},
      {whole("n", 7), 20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
      {whole("n", -3), 9, {-7, -6, -5, -4, -3, -2, -1, 0, 1}},
      {whole("n", 12), 9, {-8, -3, 2, 7, 12, 17, 22, 27, 32}},
      {bounded, 3, {5, 5.5, 6, 7}},
      {bounded_whole, 9, {5, 6, 7, 8, 9}},
      // An even count puts the user's value between two samples: one more.
      {plain(2), 4, {0.5, 1.5, 2, 2.5, 3.5}},
      {stepped, 4, {0, 0.5, 1, 1.5, 2}},
      {scaled, 3, {1, 10, 100}},
      {scaled_negative, 3, {-3.5, -2, -0.5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv::sweep_samples(c.input, c.n), c.samples) << c.input.symbol << " " << c.input.value;
  }
}

TEST(FiguresSweepSamples, ExplicitValuesKeepTheirOrderAndTheFirst64Finite) {
  FigureInput input = plain(0.5);
  input.explicit_values = std::vector<double>{NAN, 3, 1};
  // Adds 10 to 76. The first 64 finite values are then 3, 1 and 10 to 71, since NAN does not use
  // up a place. The user's 0.5 is not among them and comes on top, which makes 65.
  for (int i = 0; i < 67; ++i) input.explicit_values->push_back(10 + i);
  const std::vector<double> samples = qv::sweep_samples(input, 9);
  ASSERT_EQ(samples.size(), 65u);
  EXPECT_EQ(samples.front(), 0.5);
  // Adding the user's value puts the list in ascending order, so 1 comes before the 3 that was
  // given first. When the value is already listed, as below, the given order stays.
  EXPECT_EQ(samples[1], 1);
  EXPECT_EQ(samples.back(), 71);

  input.explicit_values = std::vector<double>{3, 0.5, 1};
  EXPECT_EQ(qv::sweep_samples(input, 9), (std::vector<double>{3, 0.5, 1}));
  // With no finite value left, the user's own value is the only sample.
  input.explicit_values = std::vector<double>{NAN, INFINITY, -INFINITY};
  EXPECT_EQ(qv::sweep_samples(input, 9), (std::vector<double>{0.5}));
}

TEST(FiguresSweepSamples, CoarseToFineVisitsEveryIndexOnce) {
  // Both ends come first, then the middle 4, then the middles of the halves, 2 and 6, then the
  // rest.
  EXPECT_EQ(qv::coarse_to_fine_order(9), (std::vector<std::size_t>{0, 8, 4, 2, 6, 1, 3, 5, 7}));
  EXPECT_EQ(qv::coarse_to_fine_order(0), (std::vector<std::size_t>{}));
  EXPECT_EQ(qv::coarse_to_fine_order(1), (std::vector<std::size_t>{0}));
  EXPECT_EQ(qv::coarse_to_fine_order(2), (std::vector<std::size_t>{0, 1}));
  std::vector<std::size_t> order = qv::coarse_to_fine_order(41);
  std::sort(order.begin(), order.end());
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
  // The loop above runs only as far as the order itself, so a short one would pass it; this size
  // check rules that out.
  EXPECT_EQ(order.size(), 41u);
}

TEST(FiguresSweepSamples, NamesOfTheVaryingInput) {
  FigureInput cell = plain(1);
  cell.symbol = "K";
  // Entries count from 0 and rows run first: with 3 columns, entry 5 is row 5 / 3 = 1 and column 5
  // % 3 = 2, shown from 1 as [2,3].
  cell.entry = 5;
  cell.is_matrix = true;
  cell.columns = 3;
  EXPECT_EQ(qv::input_short_name(cell), "K[2,3]");
  FigureInput entry = plain(1);
  entry.symbol = "b";
  entry.entry = 0;
  EXPECT_EQ(qv::input_short_name(entry), "b[1]");
  FigureInput in_text = plain(1);
  // The numbers 5 and 6 are the start and end of the "3" in the text, the end not included.
  in_text.text_number = qv::TextNumber{"AaBb 3", 5, 6};
  EXPECT_EQ(qv::input_short_name(in_text), "the number in p");

  FigureInput labelled = plain(1);
  labelled.unit = "1";
  EXPECT_EQ(qv::input_axis_label(labelled), "Plain number");
  labelled.unit = "kN";
  // The label is cut to 49 letters and "..."; the unit is added afterwards and so is never lost.
  labelled.label = std::string(60, 'a');
  EXPECT_EQ(qv::input_axis_label(labelled), "A" + std::string(48, 'a') + "... (kN)");
  // Too long for the axis: the notes in parentheses go, then the short
  // name stands in; the entry number stays.
  FigureInput rates = plain(1);
  rates.unit = "";
  rates.label = "pumping rates in m^3/day (negative for injection), entry 2";
  rates.title_label = "pumping rates, entry 2";
  EXPECT_EQ(qv::input_axis_label(rates), "Pumping rates in m^3/day, entry 2");
  rates.label = "observed direct runoff ordinates in m^3/s (base flow removed), entry 3";
  rates.title_label = "direct runoff, entry 3";
  EXPECT_EQ(qv::input_axis_label(rates), "Direct runoff, entry 3");

  const std::vector<qv::FigureOutput> outs = {{"y", "m", "", figure_fixture::number(1)},
                                              {"ok", "", "it holds", qv::Json(true)}};
  // An empty meaning and an unknown symbol both fall back to the symbol itself.
  EXPECT_EQ(qv::output_meaning(outs, "y"), "y");
  EXPECT_EQ(qv::output_meaning(outs, "ok"), "it holds");
  EXPECT_EQ(qv::output_meaning(outs, "z"), "z");
  EXPECT_EQ(qv::output_value_label(outs, std::string("ok")), "yes");
  EXPECT_EQ(qv::output_value_label(outs, std::string("y")), std::nullopt);
  EXPECT_EQ(qv::output_value_label(outs, std::nullopt), std::nullopt);
}

TEST(FiguresSweep, ACurveSolvedCoarseToFineWithoutTheUsersPoint) {
  const FigureInput input = plain(2);
  const FigureContext context = context_at(input, [](const Call& c) { return outputs(c.number("p") * c.number("p")); });
  qv::SampleBudget budget = figure_fixture::budget_of(400);
  const std::optional<qv::FigureDraft> draft = qv::sweep_figure(budget, context, input, 9);
  ASSERT_TRUE(draft);
  // Nine samples from 0.5 to 3.5 lie 0.375 apart and are solved in the order 0, 8, 4, 2, 6, 1, 3,
  // 5, 7. Index 4 is the user's 2 and is skipped, so there are eight calls, yet the caption counts
  // 9 solutions.
  EXPECT_EQ(figure_fixture::values_of("p"), (std::vector<double>{0.5, 3.5, 1.25, 2.75, 0.875, 1.625, 2.375, 3.125}));
  EXPECT_EQ(draft->title, "Deflection as plain number varies");
  EXPECT_EQ(draft->caption,
            "Deflection as p runs from 0.5 to 3.5 m, every other input as you entered it (9 solutions). "
            "Marked: your p = 2 m gives y = 4.");
  EXPECT_NE(draft->body.find("y = 4 at p = 2"), std::string::npos);
}

TEST(FiguresSweep, TooFewAnswersGiveNothing) {
  // Only the user's own value answers.
  FigureInput input = plain(2);
  FigureContext context =
      context_at(input, [](const Call& c) { return c.number("p") == 2 ? outputs(1) : NativeResult::no_answer(); });
  qv::SampleBudget budget = figure_fixture::budget_of(400);
  EXPECT_FALSE(qv::sweep_figure(budget, context, input, 9));

  // Two answered points are enough for a whole input, not for a continuous one.
  context = context_at(input, [](const Call& c) {
    // 2.75 is one of the nine samples (0.5 + 6 * 0.375), so exactly two points have an answer.
    return c.number("p") == 2 || c.number("p") == 2.75 ? outputs(c.number("p")) : NativeResult::no_answer();
  });
  budget = figure_fixture::budget_of(400);
  EXPECT_FALSE(qv::sweep_figure(budget, context, input, 9));

  const FigureInput count = whole("n", 3);
  context = context_at(count, [](const Call& c) {
    return c.number("n") == 3 || c.number("n") == 4 ? outputs(c.number("n")) : NativeResult::no_answer();
  });
  budget = figure_fixture::budget_of(400);
  const std::optional<qv::FigureDraft> draft = qv::sweep_figure(budget, context, count, 9);
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->caption,
            "Deflection as n runs from 3 to 4, every other input as you entered it (2 solutions). "
            "Marked: your n = 3 gives y = 3.");

  // Without series or category nothing is evaluated.
  FigureInput bare = plain(2);
  bare.series.clear();
  figure_fixture::calls().clear();
  EXPECT_FALSE(qv::sweep_figure(budget, context, bare, 9));
  EXPECT_TRUE(figure_fixture::calls().empty());
}

TEST(FiguresSweep, FlatValuesAreShadedByAChangingCategory) {
  FigureInput input = plain(2);
  input.shade = "regime";
  FigureContext context =
      context_at(input, [](const Call& c) { return outputs(1, c.number("p") < 2 ? "low" : "high"); });
  qv::SampleBudget budget = figure_fixture::budget_of(400);
  std::optional<qv::FigureDraft> draft = qv::sweep_figure(budget, context, input, 9);
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->title, "Regime as plain number varies");
  EXPECT_EQ(draft->caption,
            "Regime as p runs from 0.5 to 3.5 m, every other input as you entered it (9 solutions). "
            "Shaded by regime: low, high.");
  EXPECT_EQ(draft->body.find("at p = 2"), std::string::npos);

  // Five labels shade nothing, and flat values alone draw nothing.
  context = context_at(input,
                       [](const Call& c) { return outputs(1, std::to_string(static_cast<int>(c.number("p") * 1.2))); });
  budget = figure_fixture::budget_of(400);
  input.value = 2;
  EXPECT_FALSE(qv::sweep_figure(budget, context, input, 9));
}

TEST(FiguresSweep, ARangeMostlyWithoutAnswersIsSampledAgainBetweenItsGaps) {
  const FigureInput input = plain(2);
  const FigureContext context = context_at(input, [](const Call& c) {
    // Of the nine samples only 2, 3.125 and 3.5 have an answer, few enough to trigger a second
    // round.
    return c.number("p") == 2 || c.number("p") >= 3 ? outputs(c.number("p")) : NativeResult::no_answer();
  });
  qv::SampleBudget budget = figure_fixture::budget_of(30);
  const std::optional<qv::FigureDraft> draft = qv::sweep_figure(budget, context, input, 9);
  ASSERT_TRUE(draft);
  const std::vector<double> tried = figure_fixture::values_of("p");
  // 22 left: 11 parts between the gap at 1.625 and the end at 3.5.
  ASSERT_EQ(tried.size(), 18u);
  for (std::size_t i = 8; i < tried.size(); ++i) {
    EXPECT_GT(tried[i], 1.625);
    EXPECT_LT(tried[i], 3.5);
  }
  // The second round also goes from the ends inward: part 1 of 11, then part 10. Eleven parts have
  // ten inner points, which with the first eight calls make 18. The comparison is exact, so the
  // expected values are written as the sum itself.
  EXPECT_EQ(tried[8], 1.625 + 1.875 * 1 / 11);
  EXPECT_EQ(tried[9], 1.625 + 1.875 * 10 / 11);
  EXPECT_NE(draft->caption.find(" Values in this range where the inputs admit no answer ("), std::string::npos);
}

TEST(FiguresSweep, SlowValuesAreCountedInsideTheRange) {
  struct Case {
    std::vector<double> slow;
    std::string sentence;
  };
  // A slow value at the end, 3.5, falls outside the range that is drawn, so the caption does not
  // mention it.
  const Case cases[] = {
      {{2.75}, " 1 value that would take too long to compute here is left out."},
      {{2.75, 1.25}, " 2 values that would take too long to compute here are left out."},
      {{3.5}, ""},
  };
  for (const Case& c : cases) {
    const FigureInput input = plain(2);
    const FigureContext context = context_at(input, [&](const Call& call) {
      return std::count(c.slow.begin(), c.slow.end(), call.number("p")) ? too_slow() : outputs(call.number("p"));
    });
    qv::SampleBudget budget = figure_fixture::budget_of(400);
    const std::optional<qv::FigureDraft> draft = qv::sweep_figure(budget, context, input, 9);
    ASSERT_TRUE(draft);
    const std::size_t at = draft->caption.find(" Marked:");
    // Cuts out what stands between the "(... solutions)." and " Marked:". With no sentence there,
    // both positions are equal and the result is empty.
    const std::size_t from = draft->caption.find(").") + 2;
    EXPECT_EQ(draft->caption.substr(from, at - from), c.sentence) << draft->caption;
  }
}

TEST(FiguresSweep, AWideScanStepsOutwardFromTheUsersValue) {
  FigureInput input = whole("w", 12);
  input.walk = true;
  const auto by_count = [](const Call& c) { return outputs(c.number("w")); };
  FigureContext context = context_at(input, by_count);
  qv::SampleBudget budget = figure_fixture::budget_of(400);
  std::optional<qv::FigureDraft> draft = qv::sweep_figure(budget, context, input, 9);
  ASSERT_TRUE(draft);
  // The walk alternates below and above 12, one step further each time. These 15 calls and the
  // user's own point make the 16 solutions, more than the 9 asked for.
  EXPECT_EQ(figure_fixture::values_of("w"),
            (std::vector<double>{11, 13, 10, 14, 9, 15, 8, 16, 7, 17, 6, 18, 5, 19, 4}));
  EXPECT_NE(draft->caption.find("(16 solutions)"), std::string::npos);

  input.min = 5;
  context = context_at(input, by_count);
  budget = figure_fixture::budget_of(400);
  draft = qv::sweep_figure(budget, context, input, 9);
  ASSERT_TRUE(draft);
  // The lower side stops at the bound 5, so the last call goes to 20 instead of 4, and the number
  // of calls stays at 15.
  EXPECT_EQ(figure_fixture::values_of("w"),
            (std::vector<double>{11, 13, 10, 14, 9, 15, 8, 16, 7, 17, 6, 18, 5, 19, 20}));
  EXPECT_EQ(draft->caption.substr(0, 30), "Deflection as w runs from 5 to");
}

}  // namespace
