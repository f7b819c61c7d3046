#pragma once

#include "qv/question/capability_index.hpp"
#include "qv/reader/question.hpp"
#include "qv/reader/reading.hpp"
#include "qv/solver/model_data.hpp"

// Reading one question against one procedure: the value passes, the inputs
// and needs, then the checks that look for signs the question means
// something else.
namespace qv {

// Never fails: every problem is a need, a doubt or an unread value. The
// score is left at 0 for the caller.
Reading read_procedure(const Model& model, const CapabilityIndex& index, const ProcedureSpec& procedure,
                       const Question& question);

}  // namespace qv
