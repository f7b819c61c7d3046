/*
 * Takes a figure request as JSON text and returns the figures as JSON text. figures_json parses
 * the request, read_figure_request draws the solver fields and the two optional limits from it,
 * and cached_solution_for looks for a solution already at hand. build_figures then runs its stages
 * in a fixed order, since each needs the result of the one before: base, context, candidate
 * inputs, probing, plan.
 */
#include "qv/figures/figures_entry.hpp"

#include <charconv>
#include <cmath>

#include "figures/figure_context.hpp"
#include "figures/figure_plan.hpp"
#include "figures/sample_budget.hpp"
#include "qv/base/number_text.hpp"
#include "qv/solver/last_solution.hpp"

namespace qv {

namespace {

// Accepts plain digits only, so "-1", "2.5" and "1e3" count as no budget, as does a number too
// large for 64 bits. Zero is a valid budget.
std::optional<std::uint64_t> read_budget(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  const std::string& text = value.number_text();
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t out = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return out;
}

std::optional<double> read_ms(const Json& value) {
  if (!value.is_number()) return std::nullopt;
  std::optional<double> ms = parse_double(value.number_text());
  // Zero, negative and non-finite times are treated as if none had been given.
  if (!ms || !std::isfinite(*ms) || !(*ms > 0)) return std::nullopt;
  return ms;
}

}  // namespace

FigureRequest read_figure_request(const Json& request) {
  SolveRequest solve_request = read_solve_request(request);
  // The first MAX_FIGURE_INPUTS inputs are kept in their order and the rest dropped.
  if (solve_request.inputs.size() > MAX_FIGURE_INPUTS)
    solve_request.inputs.erase(solve_request.inputs.begin() + MAX_FIGURE_INPUTS, solve_request.inputs.end());
  FigureRequest out{std::move(solve_request.key), std::move(solve_request.inputs), std::move(solve_request.target),
                    std::nullopt, std::nullopt};
  if (const Json* budget = request.find("budget")) out.budget = read_budget(*budget);
  if (const Json* ms = request.find("ms")) out.ms = read_ms(*ms);
  return out;
}

std::optional<CachedSolution> cached_solution_for(const Json& request) {
  const LastSolutionSlot& slot = last_solution_slot();
  // The slot may hold the answer to another request, so its solution is used only when the cache
  // keys agree.
  if (!slot || slot->cache_key != figure_cache_key(request)) return std::nullopt;
  return CachedSolution{slot->solution, slot->work};
}

std::vector<Figure> build_figures(const Model& model, std::string_view key, const InputList& inputs,
                                  const std::optional<std::string>& target, std::optional<std::uint64_t> budget,
                                  std::optional<double> ms, std::optional<CachedSolution> cached,
                                  const MicrosecondClock& clock) {
  std::optional<FigureBase> base = figure_base(model, key, inputs, target, budget, ms, std::move(cached), clock);
  // Without a base or a context there is nothing to draw, and the list is empty.
  if (!base) return {};
  std::optional<FigureContext> context = figure_context(model, key, inputs, base->solution);
  if (!context) return {};
  const std::string note = inputs_note(inputs);
  // The budget inside base goes through collecting, probing and the plan, so base has to live
  // until the last of them returns.
  std::vector<FigureInput> candidates = collect_figure_inputs(context->input_specs, inputs, base->budget);
  const std::vector<FigureInput> sorted =
      probe_figure_inputs(inputs, std::move(candidates), *context, base->budget);
  return run_figure_plan(base->budget, *context, sorted, note, figure_slug_base(key), FigureKinds::standard());
}

std::string figures_json(const Model& model, std::string_view request_text, const MicrosecondClock& clock) {
  auto request = json_read(request_text);
  if (!request) return "[]";
  const FigureRequest figure_request = read_figure_request(*request);
  // The cache lookup gets the parsed request itself, not figure_request, whose inputs may have
  // been cut.
  return figures_to_json(build_figures(model, figure_request.key, figure_request.inputs, figure_request.target,
                                       figure_request.budget, figure_request.ms, cached_solution_for(*request), clock));
}

}  // namespace qv
