#pragma once

// The order in which build_figures tries its figure kinds, with the sample
// counts it gives to sweeps. The kinds are passed in so that tests can
// record what the plan asks of them.

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "figures/figure_context.hpp"
#include "qv/figures/figure_document.hpp"

namespace qv {

struct FigureKinds {
  using Draft = std::optional<FigureDraft>;
  std::function<Draft(SampleBudget&, const FigureContext&, const FigureInput&, std::size_t)> sweep;
  std::function<Draft(SampleBudget&, const FigureContext&)> choice_bars;
  std::function<Draft(SampleBudget&, const FigureContext&)> truth_table;
  std::function<std::vector<FigureDraft>(SampleBudget&, const FigureContext&)> genotype;
  std::function<Draft(const FigureContext&)> graph;
  std::function<Draft(const FigureContext&)> plane;
  std::function<Draft(SampleBudget&, const FigureContext&, const FigureInput*)> roots;
  std::function<Draft(const FigureContext&)> list;
  std::function<Draft(const FigureContext&)> matrix_heat_map;
  std::function<Draft(const FigureContext&, std::size_t)> object_bars;
  std::function<Draft(const FigureContext&)> letter_shift;
  std::function<Draft(SampleBudget&, const FigureContext&, const FigureInput&, const FigureInput&)> grid;
  std::function<Draft(SampleBudget&, const FigureContext&)> text_prefixes;
  std::function<Draft(const FigureContext&, std::size_t)> side_by_side;

  // The engine's own kinds and the builders.
  static FigureKinds standard();
};

// At most four figures, from the inputs sorted by priority.
std::vector<Figure> run_figure_plan(SampleBudget& budget, const FigureContext& context,
                                    const std::vector<FigureInput>& inputs, std::string_view note,
                                    std::string_view slug_base, const FigureKinds& kinds);

}  // namespace qv
