#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qv/question/model_words.hpp"
#include "qv/question/tokens.hpp"

// Values written in the model's customary units ("150 psf", "350 gpm",
// "10\" pipe", "r = 40'", "a 1-1/2 inch hole"), rewritten as the exact
// decimal value in a unit the table knows, so that every reader and the
// solver see one quantity text.
namespace qv {

// The exact product of two decimals written as digits with an optional
// sign and point ("150", "-0.25"): "150" x "4.4482216152605" is
// "667.233242289075". Nothing for any other text.
std::optional<std::string> decimal_product(std::string_view a, std::string_view b);

// Rewrites the values in the rows' units, after the question's numbers are
// joined; gives one note per value, "150 psf read as 667.233242289075 N/ft^2".
// A value it cannot read exactly keeps its words, which stay refused.
std::vector<std::string> read_customary_units(std::vector<Token>& tokens, const ModelWords& words);

}  // namespace qv
