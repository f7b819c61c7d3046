#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qv/solver/model_data.hpp"
#include "qv/solver/solution.hpp"
#include "qv/solver/solve_request.hpp"

// The formula path of solve: a relation capability, any one of whose
// symbols can be computed from the others.
namespace qv {

// The symbol a user's name denotes: its name, its kind (when only one symbol
// has it), kind/role, a phrase of the model's labels, or its description.
std::optional<std::string> resolve_input_name(const std::vector<RelationSymbol>& symbols, const Model& model,
                                              std::string_view name);

Solution solve_relation(const Model& model, const RelationSpec& relation, std::string_view key,
                        const InputList& inputs, const std::optional<std::string>& target);

}  // namespace qv
