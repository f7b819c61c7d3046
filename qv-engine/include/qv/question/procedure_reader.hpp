#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "qv/question/asked_result.hpp"
#include "qv/question/capability_index.hpp"
#include "qv/question/question.hpp"
#include "qv/question/reading.hpp"
#include "qv/question/search_words.hpp"
#include "qv/question/tokens.hpp"
#include "qv/solver/model_data.hpp"

// Reading one question against one procedure: the value passes, then the
// checks that look for signs the question means something else.
namespace qv {

// ln(N/15 + 1) for N index items: words with at least this idf are held by
// few enough capabilities to tell them apart.
float mention_threshold(std::size_t item_count);

// A word of arithmetic ("ratio", "times", "total").
bool is_operator_word(std::string_view word);

// Never fails: every problem is a need, a doubt or an unread value. The
// score is left at 0 for the caller.
Reading read_procedure(const Model& model, const CapabilityIndex& index, const ProcedureSpec& procedure,
                       const Question& question);

// The checks in the order a reading runs them, for the tests.
AskedResult check_target_wording(const Question& question, const ProcedureSpec& procedure, Reading& reading);
void check_foreign_words(const Question& question, const ProcedureSpec& procedure, const CapabilityIndex& index,
                         float threshold, std::vector<Doubt>& doubts);
// A sibling that does not give the result the question names, or takes it
// as an input, is told apart.
void check_siblings(const ProcedureSpec& procedure, const CapabilityIndex& index, const Model& model,
                    const WordSet& question_words, const AskedResult& asked, std::vector<Doubt>& doubts);
void check_asked_phrase(const Question& question, const ProcedureSpec& procedure, const CapabilityIndex& index,
                        Reading& reading);

}  // namespace qv
