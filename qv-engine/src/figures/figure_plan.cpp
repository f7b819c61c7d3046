/*
 * Chooses which figures are made for one solution and how many samples each sweep may take.
 * run_figure_plan calls the kinds through the FigureKinds table in a fixed order and hands each
 * draft to push_figure, which fills one shared list. The sample budget is shared too, so the order
 * decides who gets samples first. The length of the list steers the later steps: further sweeps
 * stop at three figures, and the fallbacks run only while there are fewer than two, then none.
 */
#include "figures/figure_plan.hpp"

#include <algorithm>

#include "figures/builders.hpp"

namespace qv {

namespace {

constexpr std::size_t MAIN_SWEEP_POINTS = 41;
constexpr std::size_t FURTHER_SWEEP_POINTS = 29;
// Applies to further sweeps only; the main sweep runs with whatever count it is given.
constexpr std::size_t FURTHER_SWEEP_MIN = 5;

// max(min(left, 9), factor × left), the product truncated.
std::size_t sweep_points(std::uint64_t left, double factor) {
  // With factor 0.4, 100 samples left give 40, 15 give 9 because the share of 6 is below the
  // floor, and 4 give 4. For factors up to 1 the result does not exceed what is left.
  const double scaled = factor * static_cast<double>(left);
  const std::uint64_t share = scaled > 0 ? static_cast<std::uint64_t>(scaled) : 0;
  return static_cast<std::size_t>(std::max<std::uint64_t>(std::min<std::uint64_t>(left, 9), share));
}

}  // namespace

// Every field has to be set, because the plan calls them without a test and an empty std::function
// throws.
FigureKinds FigureKinds::standard() {
  FigureKinds kinds;
  kinds.sweep = sweep_figure;
  kinds.choice_bars = choice_bars_figure;
  kinds.truth_table = truth_table_figure;
  kinds.genotype = genotype_figure;
  kinds.graph = graph_figure;
  kinds.plane = plane_figure;
  kinds.roots = roots_figure;
  kinds.list = list_figure;
  kinds.matrix_heat_map = matrix_heat_map_figure;
  kinds.object_bars = object_bars_figure;
  kinds.letter_shift = letter_shift_figure;
  kinds.grid = grid_figure;
  kinds.text_prefixes = text_prefix_figure;
  kinds.side_by_side = side_by_side_figure;
  return kinds;
}

std::vector<Figure> run_figure_plan(SampleBudget& budget, const FigureContext& context,
                                    const std::vector<FigureInput>& inputs, std::string_view note,
                                    std::string_view slug_base, const FigureKinds& kinds) {
  std::vector<Figure> figures;
  const auto push = [&](std::optional<FigureDraft> draft) { push_figure(note, slug_base, figures, std::move(draft)); };

  // Index of the first input not yet drawn as a sweep. It stays 0 when the main sweep gives
  // nothing, so the further sweep tries inputs[0] again.
  std::size_t s = 0;
  const auto main_sweep = [&] {
    if (!samples_available(budget) || inputs.empty()) return;
    const std::size_t n = std::min(sweep_points(samples_left(budget), 0.4), MAIN_SWEEP_POINTS);
    std::optional<FigureDraft> draft = kinds.sweep(budget, context, inputs[0], n);
    s = draft ? 1 : 0;
    push(std::move(draft));
  };
  // Every one of these is made; only the first two that exist are shown.
  const auto builders = [&] {
    // The list is evaluated from top to bottom and in full, so roots gets the budget even if its
    // draft is not shown.
    std::optional<FigureDraft> held[] = {
        kinds.graph(context),
        kinds.plane(context),
        kinds.roots(budget, context, inputs.empty() ? nullptr : &inputs[0]),
        kinds.list(context),
        kinds.matrix_heat_map(context),
        kinds.object_bars(context, 2),
        kinds.letter_shift(context),
    };
    std::size_t pushed = 0;
    for (std::optional<FigureDraft>& draft : held) {
      if (draft && pushed < 2) {
        push(std::move(draft));
        ++pushed;
      }
    }
  };
  // An answer that is a list is shown by the builders (the list plotted,
  // the network) before a sweep of a number beside it.
  const bool list_answer = std::any_of(context.outputs.begin(), context.outputs.end(), [&](const FigureOutput& o) {
    return o.symbol == context.focus_symbol && o.value.is_array();
  });
  // The builders run exactly once, either here or after the genotype figures.
  if (list_answer) builders();
  main_sweep();

  push(kinds.choice_bars(budget, context));

  push(kinds.truth_table(budget, context));
  for (FigureDraft& draft : kinds.genotype(budget, context)) push(std::move(draft));

  if (!list_answer) builders();

  // The grid needs two inputs that are neither list entries nor numbers held in text, and the
  // first must allow shading.
  if (inputs.size() >= 2 && !inputs[0].entry && !inputs[1].entry && !inputs[0].text_number && !inputs[1].text_number &&
      inputs[0].shade) {
    push(kinds.grid(budget, context, inputs[0], inputs[1]));
  }

  if (inputs.size() > s) {
    if (figures.size() >= 3) return figures;
    std::size_t n = sweep_points(samples_left(budget), 0.6);
    if (n >= FURTHER_SWEEP_MIN) {
      std::optional<FigureDraft> draft = kinds.sweep(budget, context, inputs[s], std::min(n, FURTHER_SWEEP_POINTS));
      const bool drawn = draft.has_value();
      push(std::move(draft));
      // The next input is tried only if this one gave no draft. The count is worked out again, as
      // the failed try may have used samples.
      if (!drawn && s + 1 < inputs.size()) {
        if (figures.size() >= 3) return figures;
        n = sweep_points(samples_left(budget), 0.6);
        if (n >= FURTHER_SWEEP_MIN) {
          push(kinds.sweep(budget, context, inputs[s + 1], std::min(n, FURTHER_SWEEP_POINTS)));
        }
      }
    }
  }

  if (figures.size() >= 2) return figures;
  push(kinds.text_prefixes(budget, context));

  if (figures.size() >= 2) return figures;
  push(kinds.side_by_side(context, 2));
  // The last resorts run only while nothing has been drawn, and repeat object_bars and
  // side_by_side with 1 in place of 2.
  if (!figures.empty()) return figures;
  push(kinds.object_bars(context, 1));
  if (!figures.empty()) return figures;
  push(kinds.side_by_side(context, 1));
  return figures;
}

}  // namespace qv
