#include "formula_glue.hpp"

#include "math_paint.hpp"
#include "math_tree.hpp"

namespace desktop {

void paint_formula_for(const CapData& data, const Palette& palette) {
  EquationRecord record;
  if (data.math && !data.math->is_null()) record.math = &*data.math;
  for (const EqPiece& piece : data.eq) record.eq.push_back({piece.text, piece.style});
  paint_formula(record, palette.text);
}

void condition_row_for(const CapData& data, std::size_t index, const Palette& palette) {
  const MathNode* tree = condition_tree(data.cond_math, index);
  conditions_ui(palette.text, palette.accent, tree, data.conditions[index]);
}

}  // namespace desktop
