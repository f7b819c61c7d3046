#pragma once

#include <span>
#include <string>
#include <vector>

#include "qv/question/capability_index.hpp"
#include "qv/question/scoring.hpp"
#include "qv/question/tokens.hpp"
#include "qv/reader/question.hpp"
#include "qv/reader/reading.hpp"
#include "qv/solver/model_data.hpp"

namespace qv {

struct RelationReadings {
  std::vector<Reading> readings;
  std::vector<Doubt> notes;  // what the question's context says, for every reading
};

// The readings of the candidates that are relations of the model.
RelationReadings read_relations(const Model& model, const CapabilityIndex& index, const Question& question,
                                const std::vector<Candidate>& candidates);

}  // namespace qv
