#pragma once

#include <cstddef>

#include "model_document.hpp"
#include "theme.hpp"

namespace desktop {

// The equation of a capability in its formula box, typeset from its math
// tree when that passes the check, else from its styled pieces.
void paint_formula_for(const CapData& data, const Palette& palette);

// Condition `index` of a capability: a bullet, then its tree or its text.
void condition_row_for(const CapData& data, std::size_t index, const Palette& palette);

}  // namespace desktop
