#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qv/question/capability_index.hpp"
#include "qv/question/capability_words.hpp"
#include "qv/question/search_words.hpp"
#include "qv/reader/value_windows.hpp"
#include "qv/solver/model_data.hpp"

// The word sets of a capability's inputs, outputs and name, the filters that
// drop words naming no quantity, and the inputs still without a value.
namespace qv {

// A word that links a name to its value and says nothing of it ("is",
// "may be taken as", "equal to", "=").
bool linking_word(const Token& t);

// The first word at or after `position` that is longer than 2 characters,
// neither a stop word nor generic, and not in `set`; `position` is left just
// after it.
std::optional<std::string> next_distinct_word(std::span<const std::string> words, std::size_t& position,
                                              const WordSet& set);

// Every piece between separators, empty ones included, each normalised.
std::vector<std::string> split_pieces(std::string_view text, char separator);

bool item_has_word(std::span<const IndexItem> items, std::size_t position, const std::string& word);

bool is_list_type(std::string_view type);
bool is_numeric_type(std::string_view type);

// Whether `word` is one of `list`.
bool is_one_of(std::string_view word, std::span<const std::string_view> list);

// Digits only, at least one ("0958"; not "4.2" nor "+44").
inline bool digits_only(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "first" to "twelfth": the place an ordinal word says, from 1; 0 for none.
std::size_t ordinal_word(std::string_view word);

// Inputs in declared order whose symbol has no value yet.
std::vector<const InputSpec*> free_list_inputs(const ProcedureSpec& procedure, const InputMap& map);
std::vector<const InputSpec*> free_numeric_inputs(const ProcedureSpec& procedure, const InputMap& map);
std::vector<const InputSpec*> free_choice_inputs(const ProcedureSpec& procedure, const InputMap& map);

// Gives each word token of a synonym phrase of the index (up to three words)
// the words that the phrase stands for, in `also`.
void mark_synonyms(std::span<Token> tokens, const CapabilityIndex& index);

// The output of that symbol, if the procedure has one.
const OutputSpec* output_of(const ProcedureSpec& procedure, const std::optional<std::string>& symbol);

// Adds the search words of the text.
void extend_words(WordSet& set, std::string_view text);

// A normalised word as the tokens (or the text) write it ("stresses", not
// "stresse"), so that a doubt quotes no fragment of a word.
std::string written_word(std::span<const Token> tokens, const std::string& normal);
std::string written_word(std::string_view text, const std::string& normal);
// The blank-separated words of `phrase` are the tokens from `at` on; the
// token past them, or `at` when they are not.
std::size_t phrase_end(std::span<const Token> tokens, std::size_t at, std::string_view phrase);
// The tokens from `from` to `to` as written, a blank where one stood.
std::string written_span(std::span<const Token> tokens, std::size_t from, std::size_t to);

// The token's word, or a word it may also be, is in the set.
bool said_in(const Token& t, const WordSet& set);

// ln(N/15 + 1) for N index items: words with at least this idf are held by
// few enough capabilities to tell them apart.
float mention_threshold(std::size_t item_count);
// A word whose idf is at least the threshold: few capabilities hold it.
bool telling_word(const CapabilityIndex& index, const std::string& word, float threshold);

// "36 houses": a noun of the things the model's words say are counted.
bool counted_noun(const ModelWords& words, const Token& t);

}  // namespace qv
