#pragma once

#include "qv/question/capability_index.hpp"
#include "qv/reader/asked_result.hpp"
#include "qv/reader/question.hpp"
#include "qv/reader/reading.hpp"
#include "qv/solver/model_data.hpp"

// The checks of a reading's asked result and of the wording of the asked
// phrase: what the question asks for, against what the capability gives.
namespace qv {

// The asked result as the reading's target, and a doubt when it is named
// by no result or by the quantity alone where a qualifier tells it.
AskedResult check_target_wording(const Question& question, const ProcedureSpec& procedure, Reading& reading);

// The fit of the asked phrase; doubts when it asks for an input, names a
// quantity the capability does not give, or its complement names nothing
// of the capability.
void check_asked_phrase(const Question& question, const ProcedureSpec& procedure, const CapabilityIndex& index,
                        const AskedResult& asked, Reading& reading);

}  // namespace qv
