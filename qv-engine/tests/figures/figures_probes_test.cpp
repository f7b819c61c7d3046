/*
 * Checks how qv::probe_figure_inputs finds out which inputs of a request are worth a figure. It
 * solves the model at values around the given one, drops inputs that change nothing, and sorts the
 * rest. probe() sets a fake answer, collects the candidates, runs the probing and returns both the
 * sorted inputs and the calls the model received. The tests compare those calls value by value, so
 * the order of evaluation is part of what is checked. The answer and the call record are shared
 * fixture state.
 */
#include <gtest/gtest.h>

#include "figures/figure_context.hpp"
#include "figures/figure_fixture.hpp"

namespace {

using figure_fixture::Call;
using figure_fixture::outputs;
using qv::FigureInput;
using qv::InputList;
using qv::InputValue;
using qv::NativeResult;

// The calls are those made during the probing, in order.
struct Probed {
  std::vector<FigureInput> inputs;
  std::vector<Call> calls;
};

// Probes the request's candidates with `left` samples, recording the calls.
Probed probe(const InputList& inputs, figure_fixture::Answer answer, std::uint64_t left = 400) {
  figure_fixture::answer_with(std::move(answer));
  const qv::FigureContext context = figure_fixture::context_of(inputs);
  qv::SampleBudget budget = figure_fixture::budget_of(left);
  std::vector<FigureInput> candidates = qv::collect_figure_inputs(context.input_specs, inputs, budget);
  // Clears what collecting the candidates, or an earlier probe in the same test, has recorded.
  figure_fixture::calls().clear();
  std::vector<FigureInput> sorted = qv::probe_figure_inputs(inputs, std::move(candidates), context, budget);
  // The record is copied, so a later probe does not change this result.
  return {std::move(sorted), figure_fixture::calls()};
}

std::vector<double> values_of(const Probed& probed, const std::string& symbol) {
  std::vector<double> out;
  // A call without the symbol gives NAN, which equals nothing, itself included, so such a call
  // fails the comparison instead of passing for a value.
  for (const Call& call : probed.calls) out.push_back(call.number(symbol, NAN));
  return out;
}

std::vector<std::string> symbols(const std::vector<FigureInput>& inputs) {
  std::vector<std::string> out;
  for (const FigureInput& input : inputs) out.push_back(input.symbol);
  return out;
}

TEST(FiguresProbes, InputsThatChangeNothingAreDropped) {
  const Probed probed = probe({{"p", InputValue::integer(2)}, {"q", InputValue::integer(3)}},
                              [](const Call& call) { return outputs(call.number("q")); });
  EXPECT_EQ(symbols(probed.inputs), std::vector<std::string>{"q"});
  // When no input has an effect the list is empty; with enough samples no candidate is kept for
  // want of a better one.
  EXPECT_TRUE(probe({{"p", InputValue::integer(2)}}, [](const Call&) { return outputs(1); }).inputs.empty());
}

TEST(FiguresProbes, ACategoryChangeSortsFirstAndEqualPrioritiesKeepTheirOrder) {
  // y = p q; the regime turns when p passes 2.5.
  const auto answer = [](const Call& call) {
    // From p = 2 the regime is still laminar, and 1.4 * 2 = 2.8 is past the turn at 2.5. So p
    // changes the category, while q changes just the number y.
    return outputs(call.number("p") * call.number("q"), call.number("p") > 2.5 ? "turbulent" : "laminar");
  };
  const Probed turned = probe({{"q", InputValue::integer(3)}, {"p", InputValue::integer(2)}}, answer);
  // p moves ahead of q, although the request names q first.
  ASSERT_EQ(symbols(turned.inputs), (std::vector<std::string>{"p", "q"}));
  EXPECT_EQ(turned.inputs[0].shade, "regime");
  EXPECT_EQ(turned.inputs[1].shade, "regime");
  EXPECT_EQ(turned.inputs[0].series, std::vector<qv::SeriesRef>{qv::SeriesRef::whole("y")});

  // The same product without a change of regime gives both inputs the same priority, and the order
  // of the request stays.
  const auto steady = [](const Call& call) { return outputs(call.number("p") * call.number("q")); };
  EXPECT_EQ(symbols(probe({{"q", InputValue::integer(3)}, {"p", InputValue::integer(2)}}, steady).inputs),
            (std::vector<std::string>{"q", "p"}));
}

TEST(FiguresProbes, AnInputRefusedFarOutIsJudgedOnTheNextItem) {
  // Accepts p from 1.6 to 2.4. The first item asks for 1.2 and 2.8 and is refused twice; the next
  // asks for 1.8 and 2.2, and the input is judged on those.
  const Probed probed = probe({{"p", InputValue::integer(2)}}, [](const Call& call) {
    const double p = call.number("p");
    if (std::fabs(p / 2 - 1) > 0.2) return NativeResult::invalid("p out of range");
    return outputs(p);
  });
  EXPECT_EQ(values_of(probed, "p"), (std::vector<double>{0.6 * 2, 1.4 * 2, 0.9 * 2, 1.1 * 2}));
  ASSERT_EQ(probed.inputs.size(), 1u);
  // The item that succeeded is a plain one, so it sets no step and none of the flags.
  EXPECT_FALSE(probed.inputs[0].step.has_value());
  EXPECT_FALSE(probed.inputs[0].signed_ || probed.inputs[0].log_scale || probed.inputs[0].walk);
}

TEST(FiguresProbes, ProbeValuesFollowTheItemTable) {
  // A plain zero starts at -0.5 and 0.5.
  const Probed zero =
      probe({{"p", InputValue::integer(0)}}, [](const Call& call) { return outputs(call.number("p")); });
  EXPECT_EQ(values_of(zero, "p"), (std::vector<double>{-0.5, 0.5}));

  // Whole 3 with minimum 1 ranges over [1, 7]; no effect anywhere.
  const Probed three = probe({{"n", InputValue::integer(3)}}, [](const Call&) { return outputs(1); });
  // 2 and 4 are evaluated twice, because a later item begins at the neighbours again. The range
  // ends at 1 below and 7 above, so 1 is followed by 5, 6 and 7 on one side.
  EXPECT_EQ(values_of(three, "n"), (std::vector<double>{2, 4, 2, 4, 1, 5, 6, 7}));
  EXPECT_TRUE(three.inputs.empty());

  // Whole 20 with maximum 23 and no effect: six items, then the walk until
  // eight of its evaluations succeed; 18 is refused and values above 23 are
  // not evaluated.
  const Probed wide = probe({{"w", InputValue::integer(20)}}, [](const Call& call) {
    return call.number("w") == 18 ? NativeResult::invalid("no") : outputs(1);
  });
  // The six items are 12, then 19 and 21, 18 and 22, 17 and 23, 16, and 14; the partners of 12, 16
  // and 14 lie above 23. The walk then goes outward from 19 and 21 to 14. It makes nine calls, and
  // as 18 is refused, eight of them succeed.
  EXPECT_EQ(values_of(wide, "w"),
            (std::vector<double>{12, 19, 21, 18, 22, 17, 23, 16, 14, 19, 21, 18, 22, 17, 23, 16, 15, 14}));
  EXPECT_TRUE(wide.inputs.empty());

  // The sign item, the steps and the log item set their flags.
  const Probed signed_only = probe({{"p", InputValue::real(0.3)}}, [](const Call& call) {
    return outputs(1, call.number("p") < 0 ? "reverse" : "forward");
  });
  ASSERT_EQ(signed_only.inputs.size(), 1u);
  EXPECT_TRUE(signed_only.inputs[0].signed_);
  EXPECT_TRUE(signed_only.inputs[0].series.empty());
  const Probed stepped = probe({{"p", InputValue::real(0.5)}},
                               [](const Call& call) { return outputs(1, call.number("p") >= 0.9 ? "high" : "low"); });
  ASSERT_EQ(stepped.inputs.size(), 1u);
  // The regime turns at 0.9, and one step of 0.5 up from 0.5 reaches 1.0.
  EXPECT_EQ(stepped.inputs[0].step, 0.5);
  EXPECT_EQ(values_of(stepped, "p").size(), 8u);
}

TEST(FiguresProbes, WithFewSamplesTheFirstCandidateIsKeptUnprobed) {
  struct Case {
    std::uint64_t left;
    const char* name;
    std::int64_t value;
    // Empty when the kept input gets no explicit values.
    std::optional<std::vector<double>> values;
    bool log_scale;
  };
  // For p = 2, 9 or 6 samples leave the values open, while 5 or 3 allow just 0.7 and 1.3 times the
  // value. A zero gets no values, as its multiples are all zero. The whole number 40 gets eight
  // values from 1 to 35 and the log flag with 2 samples left, but not with 5, and 3 gets none.
  const Case cases[] = {
      {9, "p", 2, std::nullopt, false},
      {6, "p", 2, std::nullopt, false},
      {5, "p", 2, std::vector<double>{0.7 * 2, 1.3 * 2}, false},
      {3, "p", 2, std::vector<double>{0.7 * 2, 1.3 * 2}, false},
      {2, "p", 0, std::nullopt, false},
      {2, "n", 40, std::vector<double>{20, 10, 30, 5, 15, 3, 35, 1}, true},
      {5, "n", 40, std::nullopt, false},
      {2, "n", 3, std::nullopt, false},
  };
  for (const Case& c : cases) {
    // The answer is constant, so real probing would drop both inputs. That one is left, and no
    // call was made, shows that the first candidate was kept without a test.
    const Probed probed = probe(
        {{c.name, InputValue::integer(c.value)}, {"q", InputValue::integer(1)}}, [](const Call&) { return outputs(1); },
        c.left);
    ASSERT_EQ(probed.inputs.size(), 1u) << c.left << c.name;
    EXPECT_TRUE(probed.calls.empty());
    EXPECT_EQ(probed.inputs[0].explicit_values, c.values) << c.left << c.name;
    EXPECT_EQ(probed.inputs[0].log_scale, c.log_scale) << c.left << c.name;
    // Nothing was measured, so the series and the shade are the defaults for these outputs: the
    // number y and the label regime.
    EXPECT_EQ(probed.inputs[0].series, std::vector<qv::SeriesRef>{qv::SeriesRef::whole("y")});
    EXPECT_EQ(probed.inputs[0].shade, "regime");
  }
}

}  // namespace
