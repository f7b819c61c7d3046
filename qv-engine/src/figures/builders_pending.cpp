#include "figures/builders.hpp"

// Stand-ins until the figure builders land: none of their figures applies.

namespace qv {

std::optional<FigureDraft> truth_table_figure(SampleBudget&, const FigureContext&) { return std::nullopt; }

}  // namespace qv
