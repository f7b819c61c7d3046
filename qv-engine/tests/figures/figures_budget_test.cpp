/*
 * Checks how many samples a figure may take and what each one costs. A request is read, a base
 * comes from the cached solution or from a measuring solve, and evaluate_sample then draws on the
 * budget until the count, the work cap, the planned time or the clock stops it. Work is counted in
 * units, not measured, and the clock is a fake one, so the numbers are the same on each machine.
 * The work counter, the work limit and the last-solution slot are shared state outside the budget,
 * so the order of solving and reading them matters.
 */
#include <gtest/gtest.h>

#include <memory>

#include "figures/sample_budget.hpp"
#include "qv/figures/figures_entry.hpp"
#include "qv/runtime/work_limit.hpp"
#include "qv/solver/last_solution.hpp"
#include "qv/solver/solve.hpp"
#include "qv/solver/solve_json.hpp"
#include "qv/testing/solve_fixture.hpp"

namespace {

// typed_echo spends exactly n counted units of work.
qv::InputList echo_inputs(std::int64_t work) {
  // The work goes in as n, so a test sets the exact cost of an evaluation through this one input.
  return {{"n", qv::InputValue::integer(work)},
          {"method", qv::InputValue::text("fast")},
          {"loads", qv::InputValue::text("1 2")}};
}

// Holds the same inputs as echo_inputs, as request text. Tests put further members in front by
// dropping the opening brace with substr(1).
std::string echo_request(std::int64_t work) {
  return R"({"key":"typed_echo","inputs":[["n",)" + std::to_string(work) + R"(],["method","fast"],["loads","1 2"]]})";
}

struct FakeClock {
  // The time is shared through the pointer, so moving it also affects clocks already handed to a
  // budget. It starts at 1000000 so that a test can step back before the start without wrapping
  // below zero.
  std::shared_ptr<std::uint64_t> now = std::make_shared<std::uint64_t>(1000000);
  qv::MicrosecondClock clock() const {
    return [now = now] { return *now; };
  }
  // Sets the time since the start; calls do not add up.
  void at(std::uint64_t elapsed) const { *now = 1000000 + elapsed; }
};

// The recorded work is whatever the test claims, while the solve itself spends 1 unit. That solve
// still moves the work counter, so make the entry before reading the counter.
qv::CachedSolution cached(std::uint64_t work) {
  return {qv::solve(solve_fixture::model(), "typed_echo", echo_inputs(1), std::nullopt), work};
}

// Uses base_work for the inputs of the request, which need not match the cached entry; a large
// value makes an unwanted solve visible.
qv::FigureBase base(std::optional<std::uint64_t> budget, std::optional<double> ms,
                    std::optional<qv::CachedSolution> from_slot, const FakeClock& clock, std::int64_t base_work = 1) {
  auto out = qv::figure_base(solve_fixture::model(), "typed_echo", echo_inputs(base_work), std::nullopt, budget, ms,
                             std::move(from_slot), clock.clock());
  EXPECT_TRUE(out.has_value());
  return std::move(out).value();
}

qv::FigureRequest read(std::string_view text) { return qv::read_figure_request(qv::json_read(text).value()); }

TEST(FiguresRequest, ReadsBudgetFromDigitsOnlyAndMsWhenPositiveFinite) {
  struct Case {
    const char* member;
    std::optional<std::uint64_t> budget;
    std::optional<double> ms;
  };
  // 18446744073709551615 is the largest 64-bit value; one more is dropped, not clamped. 1e2 is
  // dropped although it is a whole number, because just digits count. As ms, 1e999 overflows to
  // infinity and is dropped too.
  const Case cases[] = {
      {R"("budget":0)", 0, std::nullopt},
      {R"("budget":1000)", 1000, std::nullopt},
      {R"("budget":18446744073709551615)", 18446744073709551615ull, std::nullopt},
      {R"("budget":18446744073709551616)", std::nullopt, std::nullopt},
      {R"("budget":-5)", std::nullopt, std::nullopt},
      {R"("budget":2.5)", std::nullopt, std::nullopt},
      {R"("budget":1e2)", std::nullopt, std::nullopt},
      {R"("budget":"7")", std::nullopt, std::nullopt},
      {R"("ms":0)", std::nullopt, std::nullopt},
      {R"("ms":-3)", std::nullopt, std::nullopt},
      {R"("ms":1e999)", std::nullopt, std::nullopt},
      {R"("ms":0.001)", std::nullopt, 0.001},
      {R"("ms":2e1)", std::nullopt, 20.0},
  };
  for (const Case& c : cases) {
    const qv::FigureRequest request = read(std::string(R"({"key":"k",)") + c.member + "}");
    EXPECT_EQ(request.budget, c.budget) << c.member;
    EXPECT_EQ(request.ms, c.ms) << c.member;
  }
}

TEST(FiguresRequest, ReadsAtMost64InputsWithTheSolveRequestRules) {
  // Three incomplete entries and x3 to x69 make 70 inputs, of which the first 64 are kept, so the
  // last one is x63. A key that is not a string reads as empty.
  std::string text = R"({"key":5,"target":"Q","inputs":["plain",["only"],[1,2])";
  for (int i = 3; i < 70; ++i) text += R"(,["x)" + std::to_string(i) + R"(",)" + std::to_string(i) + "]";
  text += "]}";
  const qv::FigureRequest request = read(text);
  EXPECT_EQ(request.key, "");
  EXPECT_EQ(request.target, "Q");
  ASSERT_EQ(request.inputs.size(), 64u);
  // A bare string loses its text and becomes an unnamed entry, a one-element array keeps its name
  // without a value, and a name that is not a string becomes empty while its value stays. None is
  // skipped, so positions are preserved.
  EXPECT_EQ(request.inputs[0], (std::pair<std::string, qv::InputValue>{"", qv::InputValue::json(qv::Json())}));
  EXPECT_EQ(request.inputs[1], (std::pair<std::string, qv::InputValue>{"only", qv::InputValue::json(qv::Json())}));
  EXPECT_EQ(request.inputs[2], (std::pair<std::string, qv::InputValue>{"", qv::InputValue::integer(2)}));
  EXPECT_EQ(request.inputs[63].first, "x63");

  // Inputs may also be an object, read in its written order. A target that is not a string counts
  // as absent.
  const qv::FigureRequest object = read(R"({"key":"k","inputs":{"b":"2 m","y":0.5},"target":3})");
  ASSERT_EQ(object.inputs.size(), 2u);
  EXPECT_EQ(object.inputs[1], (std::pair<std::string, qv::InputValue>{"y", qv::InputValue::real(0.5)}));
  EXPECT_FALSE(object.target.has_value());
}

TEST(FiguresEntry, ClampsTheBudgetAndTakesTheCachedSolutionWithoutSolving) {
  const FakeClock clock;
  // The budget is held between 1 and 400, and a missing one means 400.
  EXPECT_EQ(base(0, std::nullopt, std::nullopt, clock).budget.budget, 1u);
  EXPECT_EQ(base(1000, std::nullopt, std::nullopt, clock).budget.budget, 400u);
  EXPECT_EQ(base(std::nullopt, std::nullopt, std::nullopt, clock).budget.budget, 400u);

  qv::CachedSolution from_slot = cached(5000);
  // Read after cached(), whose own solve counts. The 100000 units asked for next would show up if
  // the base were solved again.
  const std::uint64_t before = qv::work_counter_read();
  const qv::FigureBase hit = base(7, std::nullopt, std::move(from_slot), clock, 100000);
  EXPECT_EQ(qv::work_counter_read(), before);
  EXPECT_EQ(hit.budget.count, 0u);
  EXPECT_EQ(hit.budget.work_used, 0u);
  EXPECT_TRUE(hit.budget.measured);
  EXPECT_EQ(hit.budget.cost, 5000u);
  // The cap allows one and a half times the cost of each budgeted sample: 5000 x 7 x 3 / 2 =
  // 52500.
  EXPECT_EQ(hit.budget.work_cap(), 5000u * 7 * 3 / 2);
  // The cost has a floor of 2000 units, so 1999 is raised.
  EXPECT_EQ(base(7, std::nullopt, cached(1999), clock).budget.cost, 2000u);
  // A cached answer that is not SOLVED is no base: the capability is solved.
  qv::CachedSolution failed = cached(5000);
  failed.solution.outcome = "INVALID_INPUT";
  EXPECT_EQ(base(7, std::nullopt, failed, clock, 3000).budget.count, 1u);
}

TEST(FiguresEntry, TheMeasuringEvaluationSetsTheCost) {
  const FakeClock clock;
  // 10 units are raised to the floor of 2000, both as cost and as work used. The measuring solve
  // takes one of the counts but is not among the limited ones.
  const qv::FigureBase cheap = base(std::nullopt, std::nullopt, std::nullopt, clock, 10);
  EXPECT_EQ(cheap.budget.count, 1u);
  EXPECT_EQ(cheap.budget.cost, 2000u);
  EXPECT_EQ(cheap.budget.work_used, 2000u);
  EXPECT_EQ(cheap.budget.limited_count, 0u);
  EXPECT_EQ(cheap.solution.outcome, "SOLVED");
  // The cap shrinks as ms grows: 0.001 allows 400 costs here, while in later tests 450 allows one
  // cost and 1e9 none.
  const qv::FigureBase costly = base(std::nullopt, 0.001, std::nullopt, clock, 5000);
  EXPECT_EQ(costly.budget.cost, 5000u);
  EXPECT_EQ(costly.budget.work_used, 5000u);
  EXPECT_EQ(costly.budget.work_cap(), 400u * 5000);
}

TEST(FiguresEntry, NoBaseWhenTheRequestIsNotSolved) {
  const FakeClock clock;
  const auto model = [] { return &solve_fixture::model(); };
  // An empty key gives no base, and neither does an input the capability rejects. The JSON entry
  // point turns such failures, and text that cannot be parsed, into an empty list.
  EXPECT_FALSE(qv::figure_base(*model(), "", echo_inputs(1), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                               clock.clock()));
  EXPECT_FALSE(qv::figure_base(*model(), "channel_flow", {{"b", qv::InputValue::text("-1 m")}}, std::nullopt,
                               std::nullopt, std::nullopt, std::nullopt, clock.clock()));
  EXPECT_EQ(qv::figures_json(*model(), "{not json"), "[]");
  EXPECT_EQ(qv::figures_json(*model(), R"({"key":["typed_echo"],"inputs":[]})"), "[]");
}

TEST(FiguresEntry, TheSlotIsReadAndKept) {
  const qv::Model& model = solve_fixture::model();
  const std::string request = echo_request(3000);
  // Solving through the JSON entry point fills the slot that the rest of this test reads.
  qv::solve_json(model, request);
  ASSERT_TRUE(qv::last_solution_slot().has_value());
  const std::string key = qv::last_solution_slot()->cache_key;

  auto hit = qv::cached_solution_for(qv::json_read(request).value());
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->work, 3000u);
  EXPECT_EQ(hit->solution.outcome, "SOLVED");
  // One input value that differs is enough to miss the slot.
  EXPECT_FALSE(qv::cached_solution_for(qv::json_read(echo_request(3001)).value()));
  // Budget and time are no part of the key.
  EXPECT_TRUE(qv::cached_solution_for(qv::json_read(R"({"budget":5,)" + request.substr(1)).value()));

  // A work cap of 0 allows no sample, so any work would be the base solved again.
  const std::uint64_t before = qv::work_counter_read();
  qv::figures_json(model, R"({"ms":1e9,)" + request.substr(1));
  EXPECT_EQ(qv::work_counter_read(), before);
  ASSERT_TRUE(qv::last_solution_slot().has_value());
  // Drawing figures must leave the slot as it was, so a repeated request still finds its solution.
  EXPECT_EQ(qv::last_solution_slot()->cache_key, key);
}

TEST(FiguresBudget, ATimedBudgetCountsTo400WhateverTheBudget) {
  const FakeClock clock;
  // 20000 units is the lowest cost at which a given ms makes the budget timed. One unit less and
  // the requested budget of 5 holds, so the sixth sample is refused and not counted. The cached
  // base leaves the count at 0, so five samples fit.
  for (const auto& [cost, capped] : {std::pair<std::uint64_t, bool>{20000, false}, {19999, true}}) {
    qv::FigureBase start = base(5, 1.0, cached(cost), clock);
    EXPECT_EQ(start.budget.timed(), !capped);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(qv::evaluate_sample(start.budget, echo_inputs(1)));
    EXPECT_EQ(qv::evaluate_sample(start.budget, echo_inputs(1)).has_value(), !capped) << cost;
    EXPECT_EQ(start.budget.count, capped ? 5u : 6u);
  }
}

TEST(FiguresBudget, ASampleThatReachesItsLimitGivesNothing) {
  const FakeClock clock;
  qv::FigureBase start = base(std::nullopt, std::nullopt, cached(2000), clock);
  // cap = 2000 * 400 * 3 / 2; allowance = max(3000, cap / 8) = 150000.
  EXPECT_EQ(start.budget.work_cap(), 1200000u);
  // Spending exactly the allowance still succeeds; one unit more does not.
  EXPECT_TRUE(qv::evaluate_sample(start.budget, echo_inputs(150000)));
  EXPECT_FALSE(start.budget.limit_hit);
  EXPECT_FALSE(qv::evaluate_sample(start.budget, echo_inputs(150001)));
  EXPECT_TRUE(start.budget.limit_hit);
  // The limit is global and has to be lifted after a sample that hit it, or later solves would run
  // under it.
  EXPECT_EQ(qv::detail::work_limit, qv::WORK_UNLIMITED);
  EXPECT_EQ(start.budget.limited_count, 2u);
  // The failed sample is charged in full: 150000 + 150001 = 300001.
  EXPECT_EQ(start.budget.sample_work, 300001u);
  EXPECT_EQ(start.budget.work_used, 300001u);
  // The hit flag is cleared again by the next evaluation.
  EXPECT_TRUE(qv::evaluate_sample(start.budget, echo_inputs(1)));
  EXPECT_FALSE(start.budget.limit_hit);
  EXPECT_EQ(qv::detail::work_limit, qv::WORK_UNLIMITED);
  // An answer that is not SOLVED is a missing sample too.
  EXPECT_FALSE(qv::evaluate_sample(start.budget, {{"n", qv::InputValue::integer(0)}}));
  // Counts attempts, including the two that gave nothing.
  EXPECT_EQ(start.budget.count, 4u);
}

TEST(FiguresBudget, WorkCapStopsSamplingAndSizesWhatIsLeft) {
  const FakeClock clock;
  // ms 450 gives a cap of one cost: 2000 units.
  qv::FigureBase start = base(std::nullopt, 450.0, cached(2000), clock);
  EXPECT_EQ(start.budget.work_cap(), 2000u);
  EXPECT_EQ(qv::samples_left(start.budget), 1u);
  // The allowance is what remains of the cap.
  EXPECT_FALSE(qv::evaluate_sample(start.budget, echo_inputs(2001)));
  // The overrun is charged, so the work used may pass the cap; what is left must then read 0 and
  // not wrap around.
  EXPECT_EQ(start.budget.work_used, 2001u);
  EXPECT_EQ(qv::samples_left(start.budget), 0u);
  EXPECT_FALSE(qv::evaluate_sample(start.budget, echo_inputs(1)));
  // A sample refused before it starts is not counted.
  EXPECT_EQ(start.budget.count, 1u);

  qv::FigureBase mean = base(std::nullopt, std::nullopt, cached(2000), clock);
  // These two samples average 2000 units. The estimate of what is left uses the mean of the
  // samples taken, so one expensive sample lowers it sharply.
  ASSERT_TRUE(qv::evaluate_sample(mean.budget, echo_inputs(1000)));
  ASSERT_TRUE(qv::evaluate_sample(mean.budget, echo_inputs(3000)));
  // (1200000 - 4000) / mean 2000 = 598, more than the 398 counts left.
  EXPECT_EQ(qv::samples_left(mean.budget), 398u);
  ASSERT_TRUE(qv::evaluate_sample(mean.budget, echo_inputs(150000)));
  // (1200000 - 154000) / (154000 / 3) = 20.
  EXPECT_EQ(qv::samples_left(mean.budget), 20u);
}

TEST(FiguresBudget, TheClockOnlyGuardsAgainstARunawayRequest) {
  const FakeClock clock;
  qv::FigureBase start = base(std::nullopt, std::nullopt, cached(2000), clock);
  // Even 900000 us gone leaves the plan untouched, as planning rests on work and not on the clock.
  clock.at(900000);
  EXPECT_EQ(qv::samples_left(start.budget), 400u);
  ASSERT_TRUE(qv::evaluate_sample(start.budget, echo_inputs(1)));
  // A slow machine (900000 us for one evaluation) plans as many samples as
  // a fast one.
  EXPECT_EQ(qv::samples_left(start.budget), 399u);
  // The clock stops sampling at 1000000 us and not one microsecond sooner.
  clock.at(999999);
  EXPECT_TRUE(qv::evaluate_sample(start.budget, echo_inputs(1)));
  clock.at(1000000);
  EXPECT_FALSE(qv::evaluate_sample(start.budget, echo_inputs(1)));
  EXPECT_EQ(start.budget.count, 2u);
  EXPECT_EQ(qv::samples_left(start.budget), 0u);
  // A clock that reads earlier than the start counts as no time.
  clock.at(0);
  *clock.now -= 5;
  // Unsigned subtraction would wrap to a huge time and end sampling at once, so the elapsed time
  // is held at 0.
  EXPECT_EQ(start.budget.elapsed_microseconds(), 0u);
}

TEST(FiguresBudget, CostlyEvaluationsFillThe250000MicrosecondsAsPlannedFromTheirWork) {
  const FakeClock clock;
  // 400000 work units plan 50 + 400000 / 200 = 2050 us each: 121 fit.
  qv::FigureBase costly = base(std::nullopt, std::nullopt, cached(400000), clock);
  // 250000 / 2050 = 121.9, rounded down.
  EXPECT_EQ(qv::samples_left(costly.budget), 121u);
  // Set directly to test the edge: planned time below 250000 us still allows a sample, and
  // reaching it does not.
  costly.budget.nominal_microseconds = 249999;
  EXPECT_TRUE(qv::samples_available(costly.budget));
  costly.budget.nominal_microseconds = 250000;
  EXPECT_FALSE(qv::samples_available(costly.budget));
  EXPECT_EQ(qv::samples_left(costly.budget), 0u);
}

TEST(FiguresBudget, TheCountStopsAtTheBudget) {
  const FakeClock clock;
  // With no cached solution the measuring solve uses one of the two counts, which leaves a single
  // sample.
  qv::FigureBase start = base(2, std::nullopt, std::nullopt, clock);
  EXPECT_EQ(qv::samples_left(start.budget), 1u);
  EXPECT_TRUE(qv::evaluate_sample(start.budget, echo_inputs(1)));
  EXPECT_FALSE(qv::evaluate_sample(start.budget, echo_inputs(1)));
  EXPECT_EQ(start.budget.count, 2u);
  EXPECT_EQ(qv::samples_left(start.budget), 0u);
}

}  // namespace
