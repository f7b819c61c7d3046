#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Questions, queries and index texts as tokens: words, numbers, lists and
// single punctuation characters, after typographic characters are made
// plain ASCII. Any byte string is accepted; a byte that is not part of valid
// UTF-8 reads as U+FFFD.
namespace qv {

enum class TokenKind : std::uint8_t { Word = 0, Number = 1, List = 2, Punct = 3 };

struct Token {
  std::string lower;  // full lower-case mapping; a parenthesised list keeps its text
  std::string text;   // as written in the normalised question
  double number = 0.0;  // a Number's value, NaN for every other kind
  bool after_space = true;  // first token, or white space just before it
  TokenKind kind = TokenKind::Punct;
};

inline constexpr std::size_t QUESTION_CHAR_LIMIT = 2000;
inline constexpr std::size_t QUESTION_TOKEN_LIMIT = 400;

// The tokens of the first 2000 characters of `text`, at most 400.
std::vector<Token> tokenize_question(std::string_view text);

// The first n characters of `text` (whole characters).
std::string truncate_chars(std::string_view text, std::size_t n);

const char* token_kind_name(TokenKind kind);

}  // namespace qv
