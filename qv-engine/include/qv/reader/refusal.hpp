#pragma once

#include <string>
#include <vector>

#include "qv/reader/doubt.hpp"
#include "qv/solver/model_data.hpp"

// What a refusal tells the user: each missing input by the name the form
// gives it and how to type it, and each doubt in the user's words. The
// trace keeps the reader's own sentences (doubt_text).
namespace qv {

// "it needs: pipe slope (S), Manning roughness coefficient (n); type them
// as 'S = …, n = …'".
std::string needs_message(const Model& model, const ProcedureSpec* procedure, const std::vector<std::string>& needs);

// The doubt as the user reads it: what is wrong and what to type.
std::string doubt_message(const Doubt& doubt, const ProcedureSpec* procedure);

}  // namespace qv
