#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "qv/base/json.hpp"
#include "qv/solver/solution.hpp"

namespace qv {

// The last solved request of a thread, kept for the figure engine.
struct LastSolution {
  std::string cache_key;
  Solution solution;
  std::uint64_t work = 0;
};

// Empty, or the thread's last SOLVED answer of solve_json.
using LastSolutionSlot = std::optional<LastSolution>;

// The calling thread's slot; empty on a thread's first use.
LastSolutionSlot& last_solution_slot();

// The compact JSON text of [key, inputs, target] as they stand in the
// request, null for a member that is absent.
std::string figure_cache_key(const Json& request);

}  // namespace qv
