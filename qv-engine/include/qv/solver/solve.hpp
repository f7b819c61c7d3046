#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qv/solver/model_data.hpp"
#include "qv/solver/solution.hpp"
#include "qv/solver/solve_request.hpp"

namespace qv {

// The one way to compute a capability. Never fails: every fault of the
// caller's becomes the outcome of the returned Solution. Reads the model
// only, so any number of threads may solve at once.
Solution solve(const Model& model, std::string_view key, const InputList& inputs,
               const std::optional<std::string>& target);

// The procedure path: reads and checks every input, then computes through
// the native hook or the outputs' expressions. The target is not used.
Solution solve_procedure(const Model& model, std::string_view key, const InputList& inputs,
                         const std::optional<std::string>& target);

// The first capability whose key equals `key` exactly, or null.
const ProcedureSpec* find_capability(const std::vector<ProcedureSpec>& capabilities, std::string_view key);
const RelationSpec* find_capability(const std::vector<RelationSpec>& capabilities, std::string_view key);

}  // namespace qv
