#pragma once

#include <optional>
#include <span>
#include <string>

#include "qv/question/tokens.hpp"
#include "qv/solver/model_data.hpp"

namespace qv {

// The symbol of the output the question asks for, or nothing when its words
// do not tell.
std::optional<std::string> asked_result(const ProcedureSpec& procedure, std::span<const Token> tokens);

}  // namespace qv
