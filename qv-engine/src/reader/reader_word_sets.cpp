/*
 * Stateless helpers that answer small questions about words, tokens and procedure specs while a
 * question is read. Some test a word or type name against fixed lists, some collect the inputs of
 * a procedure that have no value yet, and some find wording in a run of tokens or write it out
 * again. The tokens themselves are changed only by mark_synonyms, which fills `also`. It has to
 * run before said_in is asked, or said_in sees just the word as written.
 */
#include "qv/reader/reader_word_sets.hpp"

#include <algorithm>
#include <cmath>

#include "question/text_chars.hpp"
#include "question/word_pieces.hpp"
#include "qv/question/phrases.hpp"

namespace qv {

namespace {

// Keeps the order of the procedure's inputs. The pointers point into `procedure.inputs`, so the
// result must not outlive the procedure or a change to that vector.
template <class Keep>
std::vector<const InputSpec*> free_inputs(const ProcedureSpec& procedure, const InputMap& map, Keep keep) {
  std::vector<const InputSpec*> out;
  for (const InputSpec& input : procedure.inputs) {
    if (keep(input.type) && !map.contains(input.symbol)) out.push_back(&input);
  }
  return out;
}

// Adds each of `words` the token does not say already.
void add_also(Token& t, const std::vector<std::string>& words) {
  for (const std::string& w : words) {
    if (std::find(t.also.begin(), t.also.end(), w) == t.also.end()) t.also.push_back(w);
  }
}

}  // namespace

bool linking_word(const Token& t) {
  constexpr std::string_view LINKING[] = {"of", "is", "was", "are", "be", "as", "taken", "assumed", "equal",
                                          "equals", "may", "can", "to"};
  return t.text == "=" || t.text == ":" || is_one_of(t.lower, LINKING);
}

// The caller owns `position`, which is left just past the returned word, so calling again with the
// same variable walks on through the list. With no word left it ends at words.size() and gives
// nullopt.
std::optional<std::string> next_distinct_word(std::span<const std::string> words, std::size_t& position,
                                              const WordSet& set) {
  while (position < words.size()) {
    const std::string& w = words[position++];
    if (char_count(w) > 2 && !is_stop_word(w) && !is_generic_asked_word(w) && !set.contains(w)) return w;
  }
  return std::nullopt;
}

std::vector<std::string> split_pieces(std::string_view text, char separator) {
  std::vector<std::string> out;
  // At the end is the empty piece after a final separator.
  for (std::size_t position = 0; position <= text.size();) {
    // With no separator left, `find` gives npos and the minimum turns it into the text's length,
    // so the next position is past the end and the loop stops. "ab_c" gives 0 to 2, then 3 to 4;
    // an empty text gives one empty piece.
    const std::size_t end = std::min(text.find(separator, position), text.size());
    out.push_back(normalize_word(text.substr(position, end - position)));
    position = end + 1;
  }
  return out;
}

// A position past the last item is answered with false, so callers need no range check of their
// own.
bool item_has_word(std::span<const IndexItem> items, std::size_t position, const std::string& word) {
  return position < items.size() && std::ranges::any_of(items[position].fields, [&](const WordField& field) {
           return field.words.contains(word);
         });
}

bool is_one_of(std::string_view word, std::span<const std::string_view> list) {
  return std::find(list.begin(), list.end(), word) != list.end();
}

// Counts from one: "third" gives 3, and 0 means the word is no ordinal. The comparison is exact,
// so the word must come in lower case.
std::size_t ordinal_word(std::string_view word) {
  constexpr std::string_view ORDINALS[] = {"first",   "second", "third", "fourth", "fifth",    "sixth",
                                           "seventh", "eighth", "ninth", "tenth",  "eleventh", "twelfth"};
  const auto found = std::find(std::begin(ORDINALS), std::end(ORDINALS), word);
  return found == std::end(ORDINALS) ? 0 : static_cast<std::size_t>(found - std::begin(ORDINALS)) + 1;
}

bool is_list_type(std::string_view type) { return type == "edges" || type == "vector" || type == "matrix"; }

// An input with no type stated counts as numeric.
bool is_numeric_type(std::string_view type) { return type.empty() || type == "integer" || type == "number"; }

std::vector<const InputSpec*> free_list_inputs(const ProcedureSpec& procedure, const InputMap& map) {
  return free_inputs(procedure, map, is_list_type);
}

std::vector<const InputSpec*> free_numeric_inputs(const ProcedureSpec& procedure, const InputMap& map) {
  return free_inputs(procedure, map, is_numeric_type);
}

std::vector<const InputSpec*> free_choice_inputs(const ProcedureSpec& procedure, const InputMap& map) {
  return free_inputs(procedure, map, [](std::string_view type) { return type == "choice"; });
}

// Tries each run of one to four word tokens that starts at a token. Every token of a run found in
// the index gets all synonyms of the whole run, so a later test of any one of them finds the
// phrase's meaning.
void mark_synonyms(std::span<Token> tokens, const CapabilityIndex& index) {
  if (index.synonyms.empty()) return;
  constexpr std::size_t LONGEST = 4;  // "angle of shearing resistance"
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // "BH-A", "bh-2": a name made of a noun and a short tag says the noun.
    if (tokens[i].kind == TokenKind::Word && tokens[i].pieces.size() == 2 && char_count(tokens[i].pieces[1].normal) <= 2) {
      const auto found = index.synonyms.find(tokens[i].pieces[0].normal);
      if (found != index.synonyms.end()) add_also(tokens[i], found->second);
    }
    std::string phrase;
    // A unit word may open a phrase ("year flood" of a 50-year flood).
    for (std::size_t k = i; k < tokens.size() && k < i + LONGEST && tokens[k].kind == TokenKind::Word; ++k) {
      // A unit further in closes the run, so words on both sides of it are not joined into one
      // phrase.
      if (tokens[k].unit && k > i) break;
      if (k > i) phrase += ' ';
      phrase += tokens[k].word.normal;
      const auto found = index.synonyms.find(phrase);
      // A miss does not end the run: "angle of" may be unknown where a longer phrase with the same
      // start is listed.
      if (found == index.synonyms.end()) continue;
      for (std::size_t j = i; j <= k; ++j) add_also(tokens[j], found->second);
    }
  }
}

const OutputSpec* output_of(const ProcedureSpec& procedure, const std::optional<std::string>& symbol) {
  if (!symbol) return nullptr;
  for (const OutputSpec& o : procedure.outputs) {
    if (o.symbol == *symbol) return &o;
  }
  return nullptr;
}

void extend_words(WordSet& set, std::string_view text) { word_set_extend(set, search_words(text)); }

// Gives the spelling of the first piece with this normal form, for showing the asker their own
// word. When no token has it, the normal form itself comes back.
std::string written_word(std::span<const Token> tokens, const std::string& normal) {
  for (const Token& t : tokens) {
    if (t.kind != TokenKind::Word) continue;
    for (const WordForm& piece : word_pieces(t)) {
      if (piece.normal == normal) return piece.bare;
    }
  }
  return normal;
}

std::string written_word(std::string_view text, const std::string& normal) {
  return written_word(tokenize_question(text), normal);
}

// A word the index does not hold is not telling, whatever the threshold.
bool telling_word(const CapabilityIndex& index, const std::string& word, float threshold) {
  const auto found = index.idf.find(word);
  return found != index.idf.end() && found->second >= threshold;
}

// The natural log of 1 + n/15, so the bar rises slowly with the size of the index: 0 items give 0,
// 15 give about 0.69 and 150 about 2.40.
float mention_threshold(std::size_t item_count) {
  const float ratio = static_cast<float>(item_count) / 15.0f + 1.0f;
  return static_cast<float>(std::log(static_cast<double>(ratio)));
}

// Gives the index after the last token of the phrase, or `at` itself when the phrase does not
// stand there; a match is thus a result greater than `at`. An empty phrase also gives `at`.
std::size_t phrase_end(std::span<const Token> tokens, std::size_t at, std::string_view phrase) {
  std::size_t k = at;
  // Each token's word against the phrase where it stands, without looking
  // for the blank ahead: most phrases differ at their first letters.
  for (std::size_t from = 0; from < phrase.size(); ++k) {
    if (k >= tokens.size()) return at;
    const std::string_view word = tokens[k].lower;
    const std::size_t end = from + word.size();
    const bool same = end <= phrase.size() && (word.empty() || phrase[from] == word.front()) &&
                      phrase.compare(from, word.size(), word) == 0;
    // A token must end where the phrase has a blank or ends. For "unit weight", "unit" ends at 4
    // on the blank and `from` becomes 5; "weight" ends at 11, the full length, and the result is
    // at + 2.
    if (!same || (end < phrase.size() && phrase[end] != ' ') || word.find(' ') != std::string_view::npos) return at;
    from = end + 1;
  }
  return k;
}

// Covers `from` up to but not including `to`, cut at the last token. The space before the first
// token is left out, and the others keep the spacing of the question.
std::string written_span(std::span<const Token> tokens, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t k = from; k < to && k < tokens.size(); ++k) {
    if (k > from && tokens[k].after_space) text += ' ';
    text += tokens[k].text;
  }
  return text;
}

bool counted_noun(const ModelWords& words, const Token& t) {
  return t.kind == TokenKind::Word &&
         (ModelWords::holds(words.counted_nouns, t.word.normal) || ModelWords::holds(words.counted_nouns, t.lower));
}

bool said_in(const Token& t, const WordSet& set) {
  return set.contains(t.word.normal) ||
         std::any_of(t.also.begin(), t.also.end(), [&](const std::string& w) { return set.contains(w); });
}

}  // namespace qv
