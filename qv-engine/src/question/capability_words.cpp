#include "qv/question/capability_words.hpp"

#include <algorithm>
#include <iterator>

#include "question/text_chars.hpp"
#include "qv/question/phrases.hpp"

namespace qv {

namespace {

WordSet meaning_and_symbol_words(std::string_view meaning, std::string_view symbol) {
  WordSet set;
  for (std::string& w : search_words(meaning)) word_set_insert(set, std::move(w));
  const std::string lower = lower_text(symbol);
  const std::string_view text = lower;
  std::size_t position = 0;
  while (position <= text.size()) {
    const std::size_t at = text.find('_', position);
    const std::size_t end = at == std::string_view::npos ? text.size() : at;
    std::string piece = normalize_word(text.substr(position, end - position));
    if (!piece.empty()) word_set_insert(set, std::move(piece));
    position = end + 1;
  }
  return set;
}

// The pieces of a word cut at `separator`, each normalised.
void insert_pieces(WordSet& set, std::string_view word, char separator) {
  std::size_t position = 0;
  while (position <= word.size()) {
    const std::size_t at = word.find(separator, position);
    const std::size_t end = at == std::string_view::npos ? word.size() : at;
    set.insert(normalize_word(word.substr(position, end - position)));
    position = end + 1;
  }
}

std::string quantity_of_heads(const std::vector<std::string>& head) {
  return head.empty() ? std::string() : normalize_word(head.back());
}

}  // namespace

WordSet input_words(const InputSpec& input) { return meaning_and_symbol_words(input.meaning, input.symbol); }

WordSet output_words(const OutputSpec& output) { return meaning_and_symbol_words(output.meaning, output.symbol); }

std::string without_asides(std::string_view text) {
  std::string out;
  int depth = 0;
  for (char c : text) {
    if (c == '(') {
      ++depth;
    } else if (c == ')' && depth > 0) {
      --depth;
    } else if (depth == 0) {
      out.push_back(c);
    }
  }
  // "degree of consolidation (%)" is "degree of consolidation", without the blank before its aside.
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

WordSet output_words_without_asides(const OutputSpec& output) {
  return meaning_and_symbol_words(without_asides(output.meaning), output.symbol);
}

WordSet input_words_without_relations(const InputSpec& input) {
  // "(half the specimen height for double drainage)" says what the input
  // follows from; "(diameter of a circular footing)" what it also is.
  constexpr std::string_view RELATIONS[] = {"half", "twice", "double", "third", "quarter", "times"};
  std::string kept;
  std::size_t at = 0;
  const std::string_view meaning = input.meaning;
  while (at < meaning.size()) {
    const std::size_t open = meaning.find('(', at);
    kept += meaning.substr(at, open == std::string_view::npos ? std::string_view::npos : open - at);
    if (open == std::string_view::npos) break;
    const std::size_t close = meaning.find(')', open);
    const std::string_view aside = meaning.substr(open, close == std::string_view::npos ? std::string_view::npos : close + 1 - open);
    const std::vector<std::string> words = search_words(aside);
    const bool relation = std::any_of(words.begin(), words.end(), [&](const std::string& w) {
      return std::find(std::begin(RELATIONS), std::end(RELATIONS), w) != std::end(RELATIONS);
    });
    if (!relation) kept += aside;
    at = close == std::string_view::npos ? meaning.size() : close + 1;
  }
  return meaning_and_symbol_words(kept, input.symbol);
}

WordSet name_words(std::string_view text) {
  WordSet set;
  for (std::string& w : search_words(text)) {
    if (char_count(w) > 2 && w.find('-') == std::string::npos && !is_generic_asked_word(w)) {
      word_set_insert(set, std::move(w));
    }
  }
  return set;
}

std::vector<std::string> meaning_head_words(std::string_view meaning) {
  const std::vector<Token> tokens = tokenize_question(meaning);
  return relevant_words(tokens, tokens.size(), 0, tokens.size()).head;
}

std::optional<std::string> last_head_word(std::string_view text) {
  const std::vector<Token> tokens = tokenize_question(without_asides(text));
  const PhraseWords phrase = relevant_words(tokens, tokens.size(), 0, tokens.size());
  if (phrase.head_tokens.empty()) return std::nullopt;
  return phrase.head_tokens.back()->word.normal;
}

ProcedureWords procedure_words(const ProcedureSpec& procedure) {
  ProcedureWords out;
  out.name = name_words(procedure.name);
  for (std::string& w : search_words(procedure.name)) word_set_insert(out.name_search, std::move(w));
  // The words of the name's phrase, not those of how it is worked out
  // ("by least-squares deconvolution").
  const std::vector<Token> name = tokenize_question(procedure.name);
  const PhraseWords phrase = relevant_words(name, name.size(), 0, name.size());
  for (const auto* words : {&phrase.head, &phrase.complement}) {
    for (const std::string& word : *words) insert_pieces(out.name_qualifiers, word, '-');
  }
  out.name_last_head = last_head_word(procedure.name);
  out.all = out.name_search;
  for (const InputSpec& input : procedure.inputs) {
    word_set_extend(out.all, search_words(input.meaning));
    out.inputs.push_back(input_words(input));
    out.inputs_without_relations.push_back(input_words_without_relations(input));
  }
  for (const OutputSpec& output : procedure.outputs) {
    word_set_extend(out.all, search_words(output.meaning));
    out.outputs.push_back(output_words(output));
    out.outputs_without_asides.push_back(output_words_without_asides(output));
    out.output_search.push_back(search_words(output.meaning));
    out.output_heads.push_back(meaning_head_words(output.meaning));
    out.output_quantities.push_back(quantity_of_heads(out.output_heads.back()));
    out.output_last_heads.push_back(last_head_word(output.meaning));
  }
  for (const std::string& k : procedure.keywords) word_set_extend(out.all, search_words(k));
  return out;
}

CapabilityWords::CapabilityWords(const Model& model) {
  by_procedure_.reserve(model.procedures.size());
  for (const ProcedureSpec& procedure : model.procedures) {
    by_procedure_.emplace(&procedure, std::make_shared<const ProcedureWords>(procedure_words(procedure)));
  }
}

std::shared_ptr<const ProcedureWords> CapabilityWords::of(const ProcedureSpec& procedure) const {
  const auto found = by_procedure_.find(&procedure);
  if (found != by_procedure_.end()) return found->second;
  return std::make_shared<const ProcedureWords>(procedure_words(procedure));
}

}  // namespace qv
