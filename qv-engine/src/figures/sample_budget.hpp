#pragma once

// The sampling state of one figures request: every sampled solve goes
// through evaluate_sample, under a budget of evaluations, work and time
// sized from the cost of the user's own solve.

#include <cstdint>
#include <optional>
#include <string>

#include "qv/figures/figures_entry.hpp"
#include "qv/solver/model_data.hpp"
#include "qv/solver/solution.hpp"
#include "qv/solver/solve_request.hpp"

namespace qv {

inline constexpr std::uint64_t MAX_SAMPLE_COUNT = 400;
inline constexpr std::uint64_t MIN_SAMPLE_COST = 2000;
inline constexpr std::uint64_t SAMPLE_TIME_MICROSECONDS = 250000;
// The time of an evaluation as planned from its work, not from the clock, so
// that a busy machine gets the same figures: a fixed part for the solve
// around the procedure and a rate for its counted work.
inline constexpr double NOMINAL_EVALUATION_MICROSECONDS = 50;
inline constexpr double NOMINAL_WORK_PER_MICROSECOND = 200;
// The clock still stops a request that runs this long.
inline constexpr std::uint64_t WALL_GUARD_MICROSECONDS = 4 * SAMPLE_TIME_MICROSECONDS;

struct SampleBudget {
  bool ms_given = false;
  double ms = 0.0;
  bool measured = false;
  std::uint64_t cost = 0;
  std::uint64_t start = 0;
  MicrosecondClock clock;
  const Model* model = nullptr;
  std::string key;
  std::optional<std::string> target;
  std::uint64_t count = 0;
  std::uint64_t budget = MAX_SAMPLE_COUNT;
  std::uint64_t sample_work = 0;
  std::uint64_t limited_count = 0;
  std::uint64_t work_used = 0;
  bool limit_hit = false;
  double nominal_microseconds = 0;  // planned time of the evaluations made

  // With ms given and a costly evaluation, the count limit is 400 whatever
  // the budget.
  bool timed() const;
  std::uint64_t work_cap() const;
  std::uint64_t elapsed_microseconds() const;
};

// One evaluation at the given inputs: the Solution when SOLVED within the
// budget and the evaluation's work allowance, else nothing.
std::optional<Solution> evaluate_sample(SampleBudget& budget, const InputList& inputs);

// The checks evaluate_sample makes before it counts an evaluation: count,
// work and time. Spends nothing.
bool samples_available(const SampleBudget& budget);

// How many further evaluations may still be started.
std::uint64_t samples_left(const SampleBudget& budget);

struct FigureBase {
  SampleBudget budget;
  Solution solution;
};

// The start of build_figures: the budget and the base solution (the cached
// one, or the measuring evaluation); nothing when the base is not SOLVED or
// has no outputs.
std::optional<FigureBase> figure_base(const Model& model, std::string_view key, const InputList& inputs,
                                      const std::optional<std::string>& target, std::optional<std::uint64_t> budget,
                                      std::optional<double> ms, std::optional<CachedSolution> cached,
                                      const MicrosecondClock& clock);

}  // namespace qv
