#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qv/question/capability_words.hpp"
#include "qv/question/form_template.hpp"
#include "qv/question/model_words.hpp"
#include "qv/question/search_words.hpp"
#include "qv/solver/model_data.hpp"

// The word index of one Model: every capability's weighted word groups, the
// word statistics and lookup tables of scoring and question reading, and the
// documented-question templates. Immutable once built.
namespace qv {

struct WordField {
  float weight = 0.0f;
  WordSet words;
};

struct IndexItem {
  std::string key;
  std::string name;
  std::string topic;
  std::vector<WordField> fields;
  std::vector<std::string> snippets;
  std::string method;
  std::string_view kind;  // "procedure" or "formula"
};

// An item whose fields hold a word, and the heaviest such field's weight.
using WordPosting = std::pair<std::size_t, float>;
using WordPostings = std::unordered_map<std::string, std::vector<WordPosting>>;

struct NameWords {
  std::vector<std::string> words;  // sorted, distinct
  float idf_total = 0.0f;
};

using TextPair = std::pair<std::string, std::string>;
using InputSignature = std::vector<TextPair>;

struct InputSignatureHash {
  std::size_t operator()(const InputSignature& signature) const;
};

struct CapabilityIndex {
  std::vector<IndexItem> items;  // relations first, then procedures
  std::vector<std::string> vocabulary;  // sorted, distinct
  std::vector<FormTemplate> templates;
  std::vector<NameWords> name_words;  // one per item
  std::unordered_map<std::string, float> idf;
  WordSet symbols;  // lower case
  std::unordered_map<InputSignature, std::vector<std::string>, InputSignatureHash> signatures;
  // The words of the meanings of every procedure's inputs of each kind.
  std::unordered_map<std::string, WordSet> kind_words;
  // Engineers' words for the model's own: a phrase (normal words joined by
  // blanks) and the words it stands for ("grade" is a slope).
  std::unordered_map<std::string, std::vector<std::string>> synonyms;
  // The quantity each procedure output names: the last head word of its
  // meaning, normalised ("velocity" of "mean velocity (m/s)").
  WordSet result_words;
  ModelWords model_words;
  // The words of each procedure's own texts, which every reading looks at.
  CapabilityWords capability_words;
  // Per word, its items in item order: scoring looks a word up once, not
  // once per field of every item. Made from `items`.
  WordPostings postings;
};

CapabilityIndex build_capability_index(const Model& model);

WordPostings word_postings(const std::vector<IndexItem>& items);

void add_word_field(std::vector<WordField>& fields, float weight, const std::vector<std::string>& texts);

// (type or "number", kind) of each input, sorted by type, then kind.
InputSignature input_type_kinds(const std::vector<InputSpec>& inputs, bool required_only);

}  // namespace qv
