#include "qv/question/relation_reader.hpp"

namespace qv {

// Relations are not read in words yet: no reading and no note, so a question
// about a relation is answered by its documented form or not at all.
RelationReadings read_relations(const Model&, const CapabilityIndex&, std::span<const Token>,
                                const std::vector<Candidate>&) {
  return {};
}

}  // namespace qv
