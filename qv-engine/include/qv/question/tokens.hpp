#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Questions, queries and index texts as tokens: words, numbers, lists and
// single punctuation characters, after typographic characters are made
// plain ASCII. Any byte string is accepted; a byte that is not part of valid
// UTF-8 reads as U+FFFD.
namespace qv {

enum class TokenKind : std::uint8_t { Word = 0, Number = 1, List = 2, Punct = 3 };

// One form of a word as every reader compares it.
struct WordForm {
  std::string bare;    // the lower-case text without apostrophes
  std::string normal;  // `bare` through normalize_word
};

struct Token {
  std::string lower;  // full lower-case mapping; a parenthesised list keeps its text
  std::string text;   // as written in the normalised question
  double number = 0.0;  // a Number's value, NaN for every other kind
  bool after_space = true;  // first token, or white space just before it
  bool after_line = false;  // a line break in the white space just before it
  TokenKind kind = TokenKind::Punct;
  // Word tokens only, made once so that no reader normalises a word again:
  // the whole word, and for a word with "-" each piece.
  WordForm word;
  std::vector<WordForm> pieces;
  // Part of the unit written after a number ("m^3/s", "L/s", "h"); set by
  // mark_unit_tokens, so that no reader takes it for question text.
  bool unit = false;
  // A word that may name a unit but does not where it stands ("1 in 250");
  // set by the reader, so that no unit is read from it.
  bool not_unit = false;
  // The model's words that an engineer's word or phrase here stands for
  // ("grade": slope); set by mark_synonyms for a question.
  std::vector<std::string> also;
  // A number that labels rather than states ("Dam 3", "the 2nd visit"); set
  // by the reader, so that the words around it stay one phrase.
  bool label = false;
  // A cell of a pasted table's column; set by the reader.
  bool in_table = false;
};

// The pieces of a word token, or the whole word when it has no "-".
inline std::span<const WordForm> word_pieces(const Token& token) {
  if (!token.pieces.empty()) return token.pieces;
  return {&token.word, 1};
}

inline constexpr std::size_t QUESTION_CHAR_LIMIT = 2000;
inline constexpr std::size_t QUESTION_TOKEN_LIMIT = 400;

// The tokens of the first 2000 characters of `text`, at most 400.
std::vector<Token> tokenize_question(std::string_view text);
// The same for a text already decoded into characters.
std::vector<Token> tokenize_chars(std::u32string_view chars);

// The first n characters of `text` (whole characters).
std::string truncate_chars(std::string_view text, std::size_t n);

const char* token_kind_name(TokenKind kind);

}  // namespace qv
