#pragma once

// The figure engine's entry: read a figures request, reuse the thread's last
// solve when it answered the same request, and build up to four figures by
// solving the capability again at sampled inputs.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/figures/figure_document.hpp"
#include "qv/solver/model_data.hpp"
#include "qv/solver/solution.hpp"
#include "qv/solver/solve_request.hpp"

namespace qv {

inline constexpr std::size_t MAX_FIGURE_INPUTS = 64;

struct FigureRequest {
  std::string key;
  InputList inputs;  // the first 64
  std::optional<std::string> target;
  std::optional<std::uint64_t> budget;  // written with decimal digits alone
  std::optional<double> ms;             // positive and finite
};

// Never fails: anything unusable reads as absent.
FigureRequest read_figure_request(const Json& request);

// The user's own solve of the same request, taken from the thread's slot.
struct CachedSolution {
  Solution solution;
  std::uint64_t work = 0;
};

// A copy of the thread's slot entry when its key equals the request's cache
// key; the slot keeps its entry.
std::optional<CachedSolution> cached_solution_for(const Json& request);

// Monotonic microseconds; tests give their own.
using MicrosecondClock = std::function<std::uint64_t()>;
std::uint64_t steady_microseconds();

std::vector<Figure> build_figures(const Model& model, std::string_view key, const InputList& inputs,
                                  const std::optional<std::string>& target, std::optional<std::uint64_t> budget,
                                  std::optional<double> ms, std::optional<CachedSolution> cached,
                                  const MicrosecondClock& clock = steady_microseconds);

// The figure list of one request text as JSON; "[]" for a text that is not
// JSON. Runs on the thread whose slot holds the user's solve.
std::string figures_json(const Model& model, std::string_view request_text,
                         const MicrosecondClock& clock = steady_microseconds);

}  // namespace qv
