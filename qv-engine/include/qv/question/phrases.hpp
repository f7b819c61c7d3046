#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qv/question/tokens.hpp"

// The English word tables of questions and the phrases they pick out of a
// question or a model text: the clause that asks, the head words of a noun
// phrase with its complement, and the words of a label or meaning. The index
// reads its results' quantities with them, the reader its questions.
namespace qv {

extern const std::array<std::string_view, 18> ASKING_VERBS;
bool is_asking_verb(const Token& token);
// An asking verb, or "need"/"want" where it asks ("- need the flow").
bool is_asking_at(std::span<const Token> tokens, std::size_t i);
extern const std::array<std::string_view, 29> LEADING_SKIP_WORDS;
extern const std::array<std::string_view, 55> PHRASE_STOP_WORDS;
extern const std::array<std::string_view, 5> COMPLEMENT_WORDS;
extern const std::array<std::string_view, 10> COMPLEMENT_SKIP_WORDS;
extern const std::array<std::string_view, 50> FRAMING_WORDS;
extern const std::array<std::string_view, 26> GENERIC_ASKED_WORDS;

bool is_generic_asked_word(std::string_view word);

struct PhraseWords {
  std::vector<std::string> head;        // at most 8
  std::vector<std::string> complement;  // at most 6
  // The tokens of those words, for their normal forms.
  std::vector<const Token*> head_tokens;
  std::vector<const Token*> complement_tokens;
  // Read from the words right after a value ("b 3.2 m y 1.15 m hyd radius?"),
  // which may as well name that value ("over a 25 yr design life?").
  bool after_value = false;
};

// [start, end): from the last asking verb to the first of ". ? ! ;" after it.
std::pair<std::size_t, std::size_t> question_clause(std::span<const Token> tokens);

// The phrase that begins at `from`; nothing at or beyond min(count, to) is read.
PhraseWords relevant_words(std::span<const Token> tokens, std::size_t count, std::size_t from, std::size_t to);

// An asking verb anywhere, or a question mark at the end.
bool question_asks(std::span<const Token> tokens);

// The head words of what the question asks for, possibly none.
std::vector<std::string> asked_words(std::span<const Token> tokens);
// The same with the tokens of the words; no complement.
PhraseWords asked_phrase(std::span<const Token> tokens);
// The same with its complement.
PhraseWords asked_phrase_and_complement(std::span<const Token> tokens);
// The same for the clause [start, end) that question_clause gives.
PhraseWords clause_phrase(std::span<const Token> tokens, std::size_t start, std::size_t end);
// The same where question_asks(tokens) is known.
PhraseWords clause_phrase(std::span<const Token> tokens, std::size_t start, std::size_t end, bool asks);

// The words of a label or meaning, "-" and "_" splitting words.
std::vector<std::string> phrase_words(std::string_view text);

// A line break ends a phrase as a full stop does: a "." goes before each
// line that does not carry on the one above it (a line ending in ",", "("
// or "of", or one opening with "," or a lower-case "and", carries on).
void end_lines(std::vector<Token>& tokens);

// "Pumping rate (m³/d): 2500": the unit in brackets of a heading goes after
// the one number that follows it, where no unit of its own stands.
void carry_heading_units(std::vector<Token>& tokens);

// "between day 300 and day 3000": the number goes before its day, as a time.
void order_day_times(std::vector<Token>& tokens);

// Every word token's lower-case text cut at "-" (empty pieces dropped) and
// without apostrophes; a piece of apostrophes alone stays as "".
std::vector<std::string> word_parts(std::span<const Token> tokens);

}  // namespace qv
