/*
 * Decides how many sampled solves a figures request may make and runs them one at a time. The
 * first solve, or a cached one, sets the cost from which the work cap is derived; later solves
 * each run under a work allowance cut from that cap. figure_base sets up the state, after which
 * callers ask samples_left to plan and samples_available before each evaluate_sample. Count, work
 * and planned time are charged to the one SampleBudget, so figures that share it also share its
 * limits.
 */
#include "figures/sample_budget.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

#include "qv/runtime/work_limit.hpp"
#include "qv/solver/solve.hpp"

namespace qv {

namespace {

constexpr std::uint64_t U64_MAX = std::numeric_limits<std::uint64_t>::max();

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) { return a > U64_MAX - b ? U64_MAX : a + b; }

std::uint64_t saturating_mul(std::uint64_t a, std::uint64_t b) {
  std::uint64_t product = 0;
  return __builtin_mul_overflow(a, b, &product) ? U64_MAX : product;
}

std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : 0; }

// Truncation toward zero; NaN and negative values give 0, 2^64 and more the
// largest value.
std::uint64_t saturating_u64(double value) {
  // Written as a negated test so that NaN, which fails every comparison, ends here too.
  if (!(value >= 0)) return 0;
  if (value >= 18446744073709551616.0) return U64_MAX;
  return static_cast<std::uint64_t>(value);
}

// Puts the thread's work limit back to unlimited however the solve ends.
struct UnlimitedWorkOnExit {
  UnlimitedWorkOnExit() = default;
  UnlimitedWorkOnExit(const UnlimitedWorkOnExit&) = delete;
  UnlimitedWorkOnExit& operator=(const UnlimitedWorkOnExit&) = delete;
  ~UnlimitedWorkOnExit() { work_limit_set(WORK_UNLIMITED); }
};

bool is_solved(const Solution& solution) { return solution.outcome == OUTCOME_SOLVED; }

}  // namespace

std::uint64_t steady_microseconds() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(since).count();
  return micros < 0 ? 0 : static_cast<std::uint64_t>(micros);
}

bool SampleBudget::timed() const { return ms_given && measured && cost >= 20000; }

std::uint64_t SampleBudget::work_cap() const {
  // An ms of 9 allows 50 times the cost. From 1.125 down, zero included, the factor stays at 400.
  if (ms_given) return saturating_u64(std::min(450 / ms, 400.0) * static_cast<double>(cost));
  // One and a half times the cost for each budgeted evaluation: cost 2000 and budget 400 give
  // 1,200,000.
  return saturating_mul(saturating_mul(cost, budget), 3) / 2;
}

std::uint64_t SampleBudget::elapsed_microseconds() const { return saturating_sub(clock(), start); }

namespace {

double nominal_time(std::uint64_t work) {
  // Work of 20000 plans as 50 + 100 = 150 microseconds.
  return NOMINAL_EVALUATION_MICROSECONDS + static_cast<double>(work) / NOMINAL_WORK_PER_MICROSECOND;
}

bool time_left(const SampleBudget& budget) {
  return budget.nominal_microseconds < static_cast<double>(SAMPLE_TIME_MICROSECONDS) &&
         budget.elapsed_microseconds() < WALL_GUARD_MICROSECONDS;
}

}  // namespace

bool samples_available(const SampleBudget& budget) {
  if (budget.count >= (budget.timed() ? MAX_SAMPLE_COUNT : budget.budget)) return false;
  // Before the first measurement cost is 0, and so is the cap; testing it then would refuse the
  // very solve that measures.
  if (budget.measured && budget.work_cap() <= budget.work_used) return false;
  return time_left(budget);
}

std::optional<Solution> evaluate_sample(SampleBudget& budget, const InputList& inputs) {
  // Cleared before any return, so that after an empty result the flag tells a solve stopped by its
  // allowance from one refused or without an answer.
  budget.limit_hit = false;
  if (!samples_available(budget)) return std::nullopt;
  budget.count += 1;
  const std::uint64_t c0 = work_counter_read();
  std::optional<Solution> solution;
  if (!budget.measured) {
    // The user's own solve: measured, not limited.
    solution = solve(*budget.model, budget.key, inputs, budget.target);
    // The floor keeps the cap and the later divisions by the mean away from zero.
    budget.cost = std::max(work_counter_read() - c0, MIN_SAMPLE_COST);
    budget.measured = true;
    budget.work_used = budget.cost;
    budget.nominal_microseconds += nominal_time(budget.cost);
  } else {
    const std::uint64_t cap = budget.work_cap();
    const std::uint64_t remaining = saturating_sub(cap, budget.work_used);
    // Half as much again as the measured cost or an eighth of the cap, whichever is larger, within
    // what remains. Cost 2000 with budget 400 allows 150,000; with budget 4 the cap is 12,000 and
    // the allowance 3000.
    const std::uint64_t allowance = std::max<std::uint64_t>(
        std::min(std::max(saturating_add(budget.cost, budget.cost / 2), cap / 8), remaining), 1);
    {
      UnlimitedWorkOnExit unlimited;
      // The limit is a reading of the running work counter, not an amount, hence the sum.
      work_limit_set(saturating_add(work_counter_read(), allowance));
      work_limit_hit_clear();
      solution = solve(*budget.model, budget.key, inputs, budget.target);
    }
    budget.limit_hit = work_limit_hit_take();
    const std::uint64_t used = work_counter_read() - c0;
    budget.work_used = saturating_add(budget.work_used, used);
    budget.sample_work = saturating_add(budget.sample_work, used);
    budget.limited_count += 1;
    budget.nominal_microseconds += nominal_time(used);
    // The stopped solve has been charged above, but its result is discarded.
    if (budget.limit_hit) return std::nullopt;
  }
  if (!is_solved(*solution)) return std::nullopt;
  return solution;
}

std::uint64_t samples_left(const SampleBudget& budget) {
  std::uint64_t left = saturating_sub(budget.timed() ? MAX_SAMPLE_COUNT : budget.budget, budget.count);
  if (budget.measured) {
    const std::uint64_t mean =
        budget.limited_count == 0 ? budget.cost : std::max<std::uint64_t>(budget.sample_work / budget.limited_count, 1);
    // Planned with the mean of the limited solves, or the measured cost until there is one.
    left = std::min(left, saturating_sub(budget.work_cap(), budget.work_used) / mean);
  }
  // Sized by counts and work alone, so that the same request gives the same
  // figures on a busy machine.
  if (!time_left(budget)) return 0;
  const double mean_time = nominal_time(
      budget.limited_count == 0 ? budget.cost : std::max<std::uint64_t>(budget.sample_work / budget.limited_count, 1));
  // Positive, because time_left has passed. With nothing spent and a cost of 200,000 the mean is
  // 1050 microseconds, which leaves room for 238.
  const double room = (static_cast<double>(SAMPLE_TIME_MICROSECONDS) - budget.nominal_microseconds) / mean_time;
  return std::min<std::uint64_t>(left, static_cast<std::uint64_t>(room));
}

std::optional<FigureBase> figure_base(const Model& model, std::string_view key, const InputList& inputs,
                                      const std::optional<std::string>& target, std::optional<std::uint64_t> budget,
                                      std::optional<double> ms, std::optional<CachedSolution> cached,
                                      const MicrosecondClock& clock) {
  SampleBudget state;
  state.start = clock();
  state.clock = clock;
  state.budget = std::clamp<std::uint64_t>(budget.value_or(MAX_SAMPLE_COUNT), 1, MAX_SAMPLE_COUNT);
  state.ms_given = ms.has_value();
  state.ms = ms.value_or(0.0);
  // Only the address is kept, so the model must outlive the returned FigureBase.
  state.model = &model;
  state.key = std::string(key);
  state.target = target;
  std::optional<Solution> base;
  if (cached && is_solved(cached->solution)) {
    state.measured = true;
    // A cached solve sets the cost but is not charged to count, work or time.
    state.cost = std::max(cached->work, MIN_SAMPLE_COST);
    base = std::move(cached->solution);
  } else {
    base = evaluate_sample(state, inputs);
  }
  if (!base || !is_solved(*base) || base->values.empty()) return std::nullopt;
  return FigureBase{std::move(state), std::move(*base)};
}

}  // namespace qv
