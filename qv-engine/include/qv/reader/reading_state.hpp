#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qv/question/capability_index.hpp"
#include "qv/reader/doubt.hpp"
#include "qv/reader/question.hpp"
#include "qv/reader/reading.hpp"
#include "qv/reader/value_windows.hpp"
#include "qv/solver/model_data.hpp"
#include "qv/solver/units.hpp"

// What the passes of one reading share: which tokens are taken, the values
// placed so far, how many stated values went nowhere, and the doubts.
namespace qv {

using KindMap = std::unordered_map<std::string, QuantityKind>;

struct ReadingState {
  // What the passes read: the question, the capability it is read against,
  // the model's index and kinds.
  const Question& question;
  std::span<const Token> tokens;  // the question's
  const ProcedureSpec& procedure;
  const CapabilityIndex& index;
  const KindMap& kinds;
  // Every procedure of the model, when the reader has them: their inputs
  // tell which words name a quantity of a kind.
  const std::vector<ProcedureSpec>* procedures = nullptr;

  std::vector<bool> claimed;  // one per token
  InputMap inputs;
  std::uint64_t unread = 0;
  std::vector<std::string> unplaced;  // the values counted in `unread`, as written
  std::vector<std::string> unknown_units;  // units written after them that the table does not know
  std::uint64_t unfit = 0;  // values left over of a kind no input of the capability takes
  std::vector<Aside> aside;  // values read and left aside, with their grounds
  // Of those, the ones left aside as a check's figure for a result of their
  // kind: (as written, kind), kept only when the asked result is of it.
  std::vector<std::pair<std::string, Dimension>> result_figures;
  // Values placed by their kind alone, no word of the input near them, as
  // (input symbol, value as written): a refused form leaves them out.
  std::vector<std::pair<std::string, std::string>> wordless;
  std::vector<NumberSource> sources;  // see Reading
  std::vector<Doubt> doubts;
  // "all C = 120": one value for every item of a list input, placed once
  // the other lists tell how many items there are.
  std::vector<std::pair<std::string, double>> each;
  // "the demands at nodes 2, 3 and 4 are ...": values stated for numbered
  // items, as (input symbol, item number, token), placed once the other
  // lists tell how many items there are. Item 0 marks items named whose
  // values were not found; its token is then the number of items named.
  struct IndexedToken {
    std::string symbol;
    std::size_t index = 0;
    std::size_t token = 0;
  };
  std::vector<IndexedToken> indexed;
  // Inputs that "c = 0" gave a zero without a unit.
  std::vector<std::string> unitless_zeros;
  // Negation words read as a value ("no end contractions"), by token.
  std::vector<std::size_t> negations_read;
  // Optional inputs the words say are absent ("no surcharge"): their
  // default holds, and their mention is read.
  std::vector<std::string> absent_inputs;
  // Values stated as a limit a result is checked against, claimed by token;
  // those no input could take, as written, left aside.
  std::vector<std::size_t> compared;
  std::vector<std::string> compared_aside;
  std::vector<std::pair<std::string, std::string>> figured_results;  // see Reading
  // "for φ = 25° take Nc = ...": values of the quantities the capability's
  // stated inputs were read for, left aside whatever other readings say.
  std::vector<std::string> read_aside;
  // The first token of each record of the one run of records placed; empty
  // when none or several were.
  std::vector<std::size_t> record_starts;

  ReadingState(const Question& question, const ProcedureSpec& procedure, const CapabilityIndex& index,
               const KindMap& kinds)
      : question(question),
        tokens(question.tokens),
        procedure(procedure),
        index(index),
        kinds(kinds),
        claimed(question.labels.empty() ? std::vector<bool>(question.tokens.size(), false) : question.labels),
        own_words(procedure_words_of(question, procedure)) {}

  // The model's own words.
  const ModelWords& words() const { return *question.model_words; }
  // The words of an input or output of the capability read.
  const WordSet& input_words_of(const InputSpec& input) const { return own_words->inputs[position_of(input)]; }
  const WordSet& output_words_of(const OutputSpec& output) const {
    return own_words->outputs[static_cast<std::size_t>(&output - procedure.outputs.data())];
  }
  std::size_t position_of(const InputSpec& input) const {
    assert(&input >= procedure.inputs.data() && &input < procedure.inputs.data() + procedure.inputs.size());
    return static_cast<std::size_t>(&input - procedure.inputs.data());
  }

  std::shared_ptr<const ProcedureWords> own_words;  // of the capability read
};

// A pass over the question that places values or doubts them.
using ReadingPass = void (*)(ReadingState& state);


// The kind's dimension when the map holds it and it is not a pure number.
const Dimension* dimensioned_kind(const KindMap& kinds, const std::string& kind);

bool dimensionless(const Dimension& dim);

// Inputs that take a percent number keep it; others take the fraction.
bool meaning_takes_percent(std::string_view meaning);

// The unit a meaning gives its input's values in brackets at its end,
// when it is of the dimension `dim`: "Chezy coefficient (m^(1/2)/s)". A
// bare number for such an input is in that unit, as it is conventionally
// written without one.
std::optional<MeaningUnit> bracket_unit(std::string_view meaning, const Dimension& dim);

}  // namespace qv
