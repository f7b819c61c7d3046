/*
 * Gives each figure builder declared in the header a definition that answers "does not apply", so
 * callers link and simply get no figure. No argument is read, so no sample budget is spent.
 * Another definition of one of these functions must replace the one here, since two would clash at
 * link time.
 */
#include "figures/builders.hpp"

// Stand-ins until the figure builders land: none of their figures applies.

namespace qv {

std::optional<FigureDraft> sweep_figure(SampleBudget&, const FigureContext&, const FigureInput&, std::size_t) {
  return std::nullopt;
}
std::optional<FigureDraft> truth_table_figure(SampleBudget&, const FigureContext&) { return std::nullopt; }
// Can yield several figures, so its "none" is an empty vector instead of nullopt.
std::vector<FigureDraft> genotype_figure(SampleBudget&, const FigureContext&) { return {}; }
std::optional<FigureDraft> graph_figure(const FigureContext&) { return std::nullopt; }
std::optional<FigureDraft> plane_figure(const FigureContext&) { return std::nullopt; }
std::optional<FigureDraft> roots_figure(SampleBudget&, const FigureContext&, const FigureInput*) {
  return std::nullopt;
}
std::optional<FigureDraft> list_figure(const FigureContext&) { return std::nullopt; }
std::optional<FigureDraft> object_bars_figure(const FigureContext&, std::size_t) { return std::nullopt; }
std::optional<FigureDraft> grid_figure(SampleBudget&, const FigureContext&, const FigureInput&, const FigureInput&) {
  return std::nullopt;
}
std::optional<FigureDraft> side_by_side_figure(const FigureContext&, std::size_t) { return std::nullopt; }

}  // namespace qv
