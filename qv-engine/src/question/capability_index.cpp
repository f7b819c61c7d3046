/*
 * Builds the search index over a model's relations and procedures. Each becomes an item with
 * weighted word fields, and the word weights, vocabulary, name words and postings are all derived
 * from those items. The model itself supplies the form templates, the known symbols, the input
 * signatures, the words for kinds and results, and the synonyms. Items come first, because the
 * later tables are computed from them or refer to them by position.
 */
#include "qv/question/capability_index.hpp"

#include <algorithm>
#include <cmath>

#include "question/text_chars.hpp"
#include "qv/question/orderings.hpp"
#include "qv/question/phrases.hpp"

namespace qv {

namespace {

std::string underscores_to_spaces(std::string text) {
  std::replace(text.begin(), text.end(), '_', ' ');
  return text;
}

// The field weights rank where a word was found: a hit in the name counts 4.0, one in the
// assumptions 0.7. Underscores become spaces first, so that the parts of a key can be searched as
// separate words.
IndexItem relation_item(const RelationSpec& relation) {
  IndexItem item;
  item.key = relation.key;
  item.name = relation.name;
  // The fallback "formulas" serves as the topic only; the word field below is built from the
  // family itself and stays empty without one.
  item.topic = relation.family.empty() ? "formulas" : underscores_to_spaces(relation.family);
  add_word_field(item.fields, 4.0f, {relation.name});
  add_word_field(item.fields, 3.5f, {underscores_to_spaces(relation.key)});
  add_word_field(item.fields, 2.0f, {underscores_to_spaces(relation.family)});
  std::vector<std::string> symbols;
  for (const RelationSymbol& symbol : relation.symbols) {
    symbols.push_back(symbol.desc + " " + underscores_to_spaces(symbol.kind));
  }
  add_word_field(item.fields, 1.5f, symbols);
  add_word_field(item.fields, 1.0f, relation.examples);
  add_word_field(item.fields, 0.7f, relation.assumptions);
  item.snippets = relation.examples;
  item.snippets.push_back(relation.equation);
  item.method = relation.equation;
  item.kind = "formula";
  return item;
}

IndexItem procedure_item(const ProcedureSpec& procedure) {
  IndexItem item;
  item.key = procedure.key;
  item.name = procedure.name;
  item.topic = procedure.topic.empty() ? "other" : underscores_to_spaces(procedure.topic);
  add_word_field(item.fields, 4.0f, {procedure.name});
  add_word_field(item.fields, 3.5f, {underscores_to_spaces(procedure.key)});
  add_word_field(item.fields, 3.0f, procedure.keywords);
  add_word_field(item.fields, 2.0f, {underscores_to_spaces(procedure.topic)});
  std::vector<std::string> meanings;
  for (const InputSpec& input : procedure.inputs) meanings.push_back(input.meaning);
  for (const OutputSpec& output : procedure.outputs) meanings.push_back(output.meaning);
  // A result asked for by its symbol alone ("yn?") names the capability as
  // its meaning does.
  for (const OutputSpec& output : procedure.outputs) {
    // One-character symbols are left out of the search words.
    if (char_count(output.symbol) >= 2) meanings.push_back(output.symbol);
  }
  add_word_field(item.fields, 1.5f, meanings);
  std::vector<std::string> questions = procedure.templates;
  questions.insert(questions.end(), procedure.questions.begin(), procedure.questions.end());
  add_word_field(item.fields, 1.0f, questions);
  add_word_field(item.fields, 0.7f, {procedure.method});
  // The list is moved away here, so this has to come after the word field that reads it.
  item.snippets = std::move(questions);
  item.snippets.push_back(procedure.method);
  item.method = procedure.method;
  item.kind = "procedure";
  return item;
}

// Procedures may share a signature; their keys are listed in the order of the model.
void add_signature(CapabilityIndex& index, InputSignature signature, const std::string& key) {
  index.signatures[std::move(signature)].push_back(key);
}

}  // namespace

// The hash depends on the order of the pairs, so equal sets of inputs match only if both
// signatures were sorted the same way, as input_type_kinds does.
std::size_t InputSignatureHash::operator()(const InputSignature& signature) const {
  std::size_t h = signature.size();
  const std::hash<std::string> text_hash;
  for (const auto& [type, kind] : signature) {
    h = h * 1000003u ^ text_hash(type);
    h = h * 1000003u ^ text_hash(kind);
  }
  return h;
}

void add_word_field(std::vector<WordField>& fields, float weight, const std::vector<std::string>& texts) {
  WordField field;
  field.weight = weight;
  for (const std::string& text : texts) word_set_extend(field.words, search_words(text));
  fields.push_back(std::move(field));
}

// Maps each word to the items that contain it, with the highest weight among their fields. A word
// found in both the name (4.0) and an example (1.0) of an item gives one posting of 4.0. Postings
// refer to items by position, so the item list must not be reordered afterwards.
WordPostings word_postings(const std::vector<IndexItem>& items) {
  WordPostings postings;
  for (std::size_t item = 0; item < items.size(); ++item) {
    for (const WordField& field : items[item].fields) {
      for (const std::string& word : field.words) {
        std::vector<WordPosting>& list = postings[word];
        // Items are visited in ascending order, so an existing posting for the current item can
        // only be the last one in the list.
        if (list.empty() || list.back().first != item) {
          list.emplace_back(item, field.weight);
        } else {
          list.back().second = std::max(list.back().second, field.weight);
        }
      }
    }
  }
  return postings;
}

// An input without a type counts as "number". Sorting makes the signature independent of the order
// in which the inputs were declared.
InputSignature input_type_kinds(const std::vector<InputSpec>& inputs, bool required_only) {
  InputSignature pairs;
  for (const InputSpec& input : inputs) {
    if (required_only && !input.required) continue;
    pairs.emplace_back(input.type.empty() ? std::string("number") : input.type, input.kind);
  }
  sort_text_pairs(pairs);
  return pairs;
}

CapabilityIndex build_capability_index(const Model& model) {
  CapabilityIndex index;
  for (const RelationSpec& relation : model.relations) index.items.push_back(relation_item(relation));
  for (const ProcedureSpec& procedure : model.procedures) index.items.push_back(procedure_item(procedure));

  std::unordered_map<std::string, std::uint32_t> df;
  for (const IndexItem& item : index.items) {
    // The set makes a word count once per item, however many of its fields contain it.
    WordSet distinct;
    for (const WordField& field : item.fields) distinct.insert(field.words.begin(), field.words.end());
    for (const std::string& word : distinct) ++df[word];
  }
  const float n = static_cast<float>(index.items.empty() ? 1 : index.items.size());
  for (const auto& [word, count] : df) {
    // Rare words weigh more: among 100 items, a word in one of them gets log(101), about 4.6, and
    // a word in all of them log(2), about 0.69. The added 1 keeps the weight above zero.
    const float x = n / static_cast<float>(count) + 1.0f;
    index.idf.emplace(word, static_cast<float>(std::log(static_cast<double>(x))));
  }

  index.vocabulary.reserve(index.idf.size());
  for (const auto& entry : index.idf) index.vocabulary.push_back(entry.first);
  // Sorting makes the vocabulary independent of the iteration order of the hash map that counted
  // the words.
  sort_strings(index.vocabulary);

  for (const Json& form : model.forms) {
    // Forms that yield no template are skipped without an error.
    if (std::optional<FormTemplate> made = form_template(model, form)) index.templates.push_back(std::move(*made));
  }

  for (const RelationSpec& relation : model.relations) {
    for (const RelationSymbol& symbol : relation.symbols) index.symbols.insert(lower_text(symbol.name));
  }
  for (const ProcedureSpec& procedure : model.procedures) {
    for (const InputSpec& input : procedure.inputs) index.symbols.insert(lower_text(input.symbol));
  }

  // Produces one entry per item in the same order, so name_words[i] belongs to items[i].
  for (const IndexItem& item : index.items) {
    NameWords name;
    name.words = search_words(item.name);
    sort_strings(name.words);
    // Removing duplicates relies on the sort before it. A word repeated in a name then adds to the
    // total only once.
    dedup_sorted_strings(name.words);
    float total = 0.0f;
    for (const std::string& word : name.words) {
      const auto it = index.idf.find(word);
      total = total + (it == index.idf.end() ? 0.0f : it->second);
    }
    name.idf_total = total;
    index.name_words.push_back(std::move(name));
  }

  for (const ProcedureSpec& procedure : model.procedures) {
    add_signature(index, input_type_kinds(procedure.inputs, true), procedure.key);
    InputSignature all = input_type_kinds(procedure.inputs, false);
    // The marker tells a signature of all inputs from one of the required inputs. It is added
    // after sorting and so stays last; a lookup has to append it in the same place. A procedure
    // with one required and one optional input is filed under one pair, and under two pairs plus
    // the marker.
    all.emplace_back("*", "all");
    add_signature(index, std::move(all), procedure.key);
    for (const InputSpec& input : procedure.inputs) word_set_extend(index.kind_words[input.kind], search_words(input.meaning));
    for (const OutputSpec& output : procedure.outputs) {
      const std::vector<Token> tokens = tokenize_question(output.meaning);
      const std::vector<std::string> head = relevant_words(tokens, tokens.size(), 0, tokens.size()).head;
      // Only the last head word of an output's meaning is kept as a result word.
      if (!head.empty()) word_set_insert(index.result_words, normalize_word(head.back()));
    }
  }
  const Json& terms = *model.terms;
  const Json* table = terms.is_object() ? terms.find("synonyms") : nullptr;
  if (table != nullptr && table->is_object()) {
    for (const auto& [phrase, means] : table->members()) {
      std::string key;
      // The phrase is normalized word by word and joined with single spaces, so a lookup has to
      // build its key the same way.
      for (const std::string& w : phrase_words(phrase)) key += (key.empty() ? "" : " ") + normalize_word(w);
      std::vector<std::string> words;
      if (means.is_array()) {
        for (const Json& m : means.items()) {
          if (!m.is_string()) continue;
          for (std::string& w : search_words(m.as_string())) {
            // Keeps the first occurrence of each word, and with it the order given in the table.
            if (std::find(words.begin(), words.end(), w) == words.end()) words.push_back(std::move(w));
          }
        }
      }
      // Entries without a usable phrase or word are dropped. If two phrases normalize to the same
      // key, the later one replaces the earlier.
      if (!key.empty() && !words.empty()) index.synonyms[key] = std::move(words);
    }
  }
  index.model_words = read_model_words(terms);
  index.capability_words = make_capability_words(model);
  index.postings = word_postings(index.items);
  return index;
}

}  // namespace qv
