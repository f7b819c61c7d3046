#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "qv/question/capability_index.hpp"
#include "qv/reader/asked_result.hpp"
#include "qv/reader/doubt.hpp"
#include "qv/reader/question.hpp"
#include "qv/solver/model_data.hpp"

// The checks for signs that a question means another capability: words
// this one does not mention, and words that tell it from a sibling.
namespace qv {

// A word of arithmetic ("ratio", "times", "total").
bool is_operator_word(std::string_view word);

void check_foreign_words(const Question& question, const ProcedureSpec& procedure, const CapabilityIndex& index,
                         float threshold, std::vector<Doubt>& doubts);
// A sibling that does not give the result the question names, or takes it
// as an input, is told apart; one the question names by a word of its own
// ("broad-crested weir", "passive thrust") speaks against this capability.
void check_siblings(const ProcedureSpec& procedure, const CapabilityIndex& index, const Model& model,
                    const Question& question, const AskedResult& asked, std::vector<Doubt>& doubts);
// A question that names how another capability works ("Gumbel's
// distribution", "the rise and fall method") asks for that one.
void check_named_method(const ProcedureSpec& procedure, const Model& model, const Question& question,
                        std::vector<Doubt>& doubts);

}  // namespace qv
