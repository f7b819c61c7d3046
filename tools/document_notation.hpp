#pragma once
// The small notation the model document's formulas and conditions are
// written in, such as "n = R^(1/6)/C" or "C, R > 0", and what is made of it:
// the equation as styled text pieces and as a math tree.
#include <string>
#include <string_view>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/base/result.hpp"

namespace docgen {

// The leaf a model symbol is drawn as: phi as ϕ, S0 as S with subscript 0,
// Q_full as Q with the roman subscript "full", Cd as C with subscript d.
qv::Json display_leaf(std::string_view symbol);

// The math tree of a line of notation, or why it cannot be read.
qv::Result<qv::Json, std::string> notation_tree(std::string_view text);

// What each power of a line of notation raises, in reading order: "(" or
// "|" for a bracketed group, "call" for a function's value, "name" for a
// name or number.
qv::Result<std::vector<std::string>, std::string> raised_bases(std::string_view text);

// The styled text pieces of a line of notation: the text as written, with
// "^(...)" or "^x" as a superscript piece (1) and "_x" as a subscript (2).
qv::Json notation_pieces(std::string_view text);

}  // namespace docgen
