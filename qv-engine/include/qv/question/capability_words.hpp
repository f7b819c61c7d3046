#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qv/question/search_words.hpp"
#include "qv/solver/model_data.hpp"

// The words of a procedure's own texts (its name, inputs' and outputs'
// meanings and symbols) that the question reader looks at on every reading.
// The texts never change, so they are worked out once per index.
namespace qv {

struct ProcedureWords {
  std::string key;      // the procedure's
  WordSet name;         // name_words of the name
  WordSet name_search;  // every search word of the name
  // The pieces of the head and complement words of the name's phrase.
  WordSet name_qualifiers;
  std::optional<std::string> name_last_head;
  // Every word the procedure says in its name, meanings and keywords.
  WordSet all;
  WordSet about;  // the search words of its name, topic and keywords
  std::vector<WordSet> inputs;  // by input: meaning and symbol words
  std::vector<WordSet> inputs_without_relations;
  std::vector<WordSet> outputs;  // by output: meaning and symbol words
  std::vector<WordSet> outputs_without_asides;
  std::vector<std::vector<std::string>> output_search;  // search words of each meaning
  std::vector<std::vector<std::string>> output_heads;   // head words of each meaning's phrase
  std::vector<std::string> output_quantities;           // the last head word, normalised; "" for none
  std::vector<std::optional<std::string>> output_last_heads;  // the last head word without the asides
};

ProcedureWords procedure_words(const ProcedureSpec& procedure);

// The words of every procedure of one Model, made with its index and kept
// in the index image; read-only once the index is shared.
struct CapabilityWords {
  std::vector<ProcedureWords> procedures;  // one per procedure of the Model, in its order
  // Every word some procedure says (each one's `all`), made when bound; not in the image.
  WordSet said;
  // The Model's procedures they are words of (bind_capability_words); not in the image.
  const ProcedureSpec* first = nullptr;
  std::size_t count = 0;

  // The words of `procedure`, made now when it is not one of the bound
  // Model's procedures.
  std::shared_ptr<const ProcedureWords> of(const ProcedureSpec& procedure) const;
};

// The words of `model`'s procedures, bound to them.
CapabilityWords make_capability_words(const Model& model);
// Binds words loaded from an image to `model`'s procedures; false, leaving
// them unbound, when they are not the words of those procedures.
bool bind_capability_words(CapabilityWords& words, const Model& model);

// Search words of the meaning and the pieces of the symbol cut at "_".
WordSet input_words(const InputSpec& input);
WordSet output_words(const OutputSpec& output);
// The same without the asides in brackets ("(mm/h)").
WordSet output_words_without_asides(const OutputSpec& output);
// An input's words without the asides that say how it follows from another
// quantity ("half the specimen height"): what the input itself is.
WordSet input_words_without_relations(const InputSpec& input);
// A meaning without its asides in brackets: "submerged (buoyant) unit
// weight (N/m^3)" names a unit weight.
std::string without_asides(std::string_view text);
// Search words of 3 characters or more, without "-", not generic.
WordSet name_words(std::string_view text);
// The head words of the phrase a meaning opens with.
std::vector<std::string> meaning_head_words(std::string_view meaning);
// The normal form of the last head word of a text without its asides.
std::optional<std::string> last_head_word(std::string_view text);

}  // namespace qv
