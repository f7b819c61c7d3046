/*
 * Reduces the names, meanings, symbols and keywords of a model's procedures to sets and lists of
 * normalised words. The central step reads one procedure and fills lists that run parallel to its
 * inputs and outputs; the index does this for each procedure in model order and is then bound to
 * the model. Binding checks that words and model still fit and notes where the model's procedures
 * lie in memory. A later lookup uses that address range to find the prepared words, and works them
 * out afresh for a procedure outside it, so binding must come first for lookups to be cheap.
 */
#include "qv/question/capability_words.hpp"

#include <algorithm>
#include <functional>
#include <iterator>

#include "question/text_chars.hpp"
#include "qv/question/phrases.hpp"

namespace qv {

namespace {

// The meaning's search words, then the symbol's pieces.
WordSet meaning_and_symbol_words(const std::vector<std::string>& meaning_words, std::string_view symbol) {
  WordSet set;
  for (const std::string& w : meaning_words) word_set_insert(set, w);
  const std::string lower = lower_text(symbol);
  const std::string_view text = lower;
  std::size_t position = 0;
  // Cuts the lowered symbol at each "_": "sigma_v" gives "sigma" from position 0 and "v" from
  // position 6, then position 8 passes the size 7 and ends the loop. Empty pieces, as from a
  // leading or doubled "_", are dropped.
  while (position <= text.size()) {
    const std::size_t at = text.find('_', position);
    const std::size_t end = at == std::string_view::npos ? text.size() : at;
    std::string piece = normalize_word(text.substr(position, end - position));
    if (!piece.empty()) word_set_insert(set, std::move(piece));
    position = end + 1;
  }
  return set;
}

WordSet meaning_and_symbol_words(std::string_view meaning, std::string_view symbol) {
  return meaning_and_symbol_words(search_words(meaning), symbol);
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

// Search words of 3 characters or more, without "-", not generic.
WordSet name_words_of(const std::vector<std::string>& words) {
  WordSet set;
  for (const std::string& w : words) {
    if (char_count(w) > 2 && w.find('-') == std::string::npos && !is_generic_asked_word(w)) word_set_insert(set, w);
  }
  return set;
}

std::string quantity_of_heads(const std::vector<std::string>& head) {
  // An empty head gives an empty string, so that the list of output quantities still gets its
  // entry for that output.
  return head.empty() ? std::string() : normalize_word(head.back());
}

}  // namespace

WordSet input_words(const InputSpec& input) { return meaning_and_symbol_words(input.meaning, input.symbol); }

WordSet output_words(const OutputSpec& output) { return meaning_and_symbol_words(output.meaning, output.symbol); }

// Copies only what stands outside round brackets, counting depth so that nested asides go as a
// whole. A ")" with no open bracket is kept as text, and a "(" that is never closed drops all that
// follows it.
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

// Unlike the removal of all asides, this drops an aside only when one of its search words is a
// relation word. Text outside the asides is kept as it stands.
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
    // The aside keeps both its brackets: in "a (x) b" it starts at 2, closes at 4 and is 3 long,
    // and reading goes on at 5. Without a closing bracket it runs to the end of the meaning.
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

WordSet name_words(std::string_view text) { return name_words_of(search_words(text)); }

std::vector<std::string> meaning_head_words(std::string_view meaning) {
  const std::vector<Token> tokens = tokenize_question(meaning);
  return relevant_words(tokens, tokens.size(), 0, tokens.size()).head;
}

// Works on the text without its asides, so a bracketed remark cannot supply the last head word.
// Empty when the phrase has no head.
std::optional<std::string> last_head_word(std::string_view text) {
  const std::vector<Token> tokens = tokenize_question(without_asides(text));
  const PhraseWords phrase = relevant_words(tokens, tokens.size(), 0, tokens.size());
  if (phrase.head_tokens.empty()) return std::nullopt;
  return phrase.head_tokens.back()->word.normal;
}

// Each text is read once: a meaning without asides is read again only
// when the asides change it.
ProcedureWords procedure_words(const ProcedureSpec& procedure) {
  ProcedureWords out;
  out.key = procedure.key;
  const std::vector<std::string> name_search = search_words(procedure.name);
  out.name = name_words_of(name_search);
  // Holds all search words of the name, where the set above leaves out short, hyphenated and
  // generic ones.
  for (const std::string& w : name_search) word_set_insert(out.name_search, w);
  // The words of the name's phrase, not those of how it is worked out
  // ("by least-squares deconvolution").
  const std::vector<Token> name = tokenize_question(procedure.name);
  const PhraseWords phrase = relevant_words(name, name.size(), 0, name.size());
  // Both parts of the phrase count as qualifiers, and hyphenated words are cut, so "two-layer"
  // enters as the normal forms of "two" and "layer".
  for (const auto* words : {&phrase.head, &phrase.complement}) {
    for (const std::string& word : *words) insert_pieces(out.name_qualifiers, word, '-');
  }
  out.name_last_head = last_head_word(procedure.name);
  out.all = out.name_search;
  // Each input adds exactly one entry to both input lists, so position k in them belongs to input
  // k of the procedure. Binding relies on these sizes.
  for (const InputSpec& input : procedure.inputs) {
    const std::vector<std::string> words = search_words(input.meaning);
    word_set_extend(out.all, words);
    out.inputs.push_back(meaning_and_symbol_words(words, input.symbol));
    const bool asides = input.meaning.find('(') != std::string::npos;
    out.inputs_without_relations.push_back(asides ? input_words_without_relations(input) : out.inputs.back());
  }
  for (const OutputSpec& output : procedure.outputs) {
    std::vector<std::string> words = search_words(output.meaning);
    word_set_extend(out.all, words);
    out.outputs.push_back(meaning_and_symbol_words(words, output.symbol));
    const std::string plain = without_asides(output.meaning);
    // The words already made are reused when removing the asides left the meaning unchanged.
    out.outputs_without_asides.push_back(plain == output.meaning ? out.outputs.back()
                                                                 : meaning_and_symbol_words(plain, output.symbol));
    // The words are moved away here, so this must stay after their last use above.
    out.output_search.push_back(std::move(words));
    const std::vector<Token> tokens = tokenize_question(output.meaning);
    const PhraseWords meaning = relevant_words(tokens, tokens.size(), 0, tokens.size());
    out.output_heads.push_back(meaning.head);
    out.output_quantities.push_back(quantity_of_heads(meaning.head));
    if (plain != output.meaning) {
      out.output_last_heads.push_back(last_head_word(output.meaning));
    } else if (meaning.head_tokens.empty()) {
      // An output without a head word still gets an empty entry, which keeps this list in step
      // with the outputs.
      out.output_last_heads.emplace_back();
    } else {
      out.output_last_heads.emplace_back(meaning.head_tokens.back()->word.normal);
    }
  }
  // Narrower than the set of all words: name, topic and keywords, without inputs and outputs. The
  // topic's words go in here only.
  out.about = out.name_search;
  word_set_extend(out.about, search_words(procedure.topic));
  for (const std::string& k : procedure.keywords) {
    const std::vector<std::string> words = search_words(k);
    word_set_extend(out.all, words);
    word_set_extend(out.about, words);
  }
  return out;
}

CapabilityWords make_capability_words(const Model& model) {
  CapabilityWords words;
  words.procedures.reserve(model.procedures.size());
  for (const ProcedureSpec& procedure : model.procedures) words.procedures.push_back(procedure_words(procedure));
  bind_capability_words(words, model);
  return words;
}

// Unbinds first, so a refused model leaves no old pointer behind and lookups fall back to fresh
// words. Procedures are compared by position: key, number of inputs and number of outputs must
// agree.
bool bind_capability_words(CapabilityWords& words, const Model& model) {
  words.first = nullptr;
  words.count = 0;
  words.said.clear();
  if (words.procedures.size() != model.procedures.size()) return false;
  for (std::size_t k = 0; k < words.procedures.size(); ++k) {
    const ProcedureWords& made = words.procedures[k];
    const ProcedureSpec& procedure = model.procedures[k];
    if (made.key != procedure.key || made.inputs.size() != procedure.inputs.size() ||
        made.outputs.size() != procedure.outputs.size()) {
      return false;
    }
  }
  for (const ProcedureWords& made : words.procedures) words.said.insert(made.all.begin(), made.all.end());
  // Points into the model's own vector, so the model must stay alive and its procedures must not
  // be moved or added to while the words are bound.
  words.first = model.procedures.data();
  words.count = model.procedures.size();
  return true;
}

std::shared_ptr<const ProcedureWords> CapabilityWords::of(const ProcedureSpec& procedure) const {
  // std::less orders unrelated pointers too, which the plain "<" does not promise; the procedure
  // asked about may lie outside the model.
  const std::less<const ProcedureSpec*> before;
  if (first != nullptr && !before(&procedure, first) && before(&procedure, first + count)) {
    // Owned by the index, which outlives every reading.
    return std::shared_ptr<const ProcedureWords>(std::shared_ptr<const ProcedureWords>(),
                                                 &procedures[static_cast<std::size_t>(&procedure - first)]);
  }
  // A copy of a model's procedure has another address and also comes here, where its words are
  // worked out on each call.
  return std::make_shared<const ProcedureWords>(procedure_words(procedure));
}

}  // namespace qv
