#pragma once

#include <string>
#include <vector>

#include "qv/reader/doubt.hpp"
#include "qv/reader/reading.hpp"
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

// The reading as its refusal tells it: each reason once. Words or a value
// that one reason quotes, the same in other letters or within a longer
// quote, are not quoted by another: a value a doubt explains is not also
// unplaced, a phrase that holds a word a doubt names is not also unused, and
// of two doubts quoting the same words the one that quotes more is told.
Reading one_story(const Reading& reading);

}  // namespace qv
