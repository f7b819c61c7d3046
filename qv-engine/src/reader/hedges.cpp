#include "qv/reader/hedges.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "qv/question/matching.hpp"

namespace qv {

namespace {

// The words of a phrase ("or so").
std::vector<std::string_view> phrase_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    if (blank != 0) out.push_back(text.substr(0, blank));
    if (blank == std::string_view::npos) break;
    text.remove_prefix(blank + 1);
  }
  return out;
}

// The end of a trailing hedge that starts at `at` after a value, or 0.
std::size_t trailing_end(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  if (at == 0 || !ends_value(tokens, at - 1)) return 0;
  for (const std::string& text : words.trailing_hedges) {
    const std::vector<std::string_view> phrase = phrase_of(text);
    std::size_t k = 0;
    while (k < phrase.size() && at + k < tokens.size() && tokens[at + k].lower == phrase[k]) ++k;
    if (!phrase.empty() && k == phrase.size()) return at + k;
  }
  return 0;
}

bool sign(const Token& t) { return t.kind == TokenKind::Punct && (t.text == "-" || t.text == "+"); }

// A sign at `at` that opens a value, as the tokens read one glued to a
// number: at the start, after a blank or after a mark that opens a value.
bool opening_sign(std::span<const Token> tokens, std::size_t at) {
  if (!sign(tokens[at])) return false;
  if (at == 0 || tokens[at].after_space) return true;
  return tokens[at - 1].kind == TokenKind::Punct && std::string_view("([{,=:;<>").find(tokens[at - 1].text) !=
                                                       std::string_view::npos;
}

}  // namespace

void drop_hedges(std::vector<Token>& tokens, const ModelWords& words) {
  if (words.hedges.empty() && words.trailing_hedges.empty()) return;
  // Decided on the tokens as written, before any moves.
  const std::size_t n = tokens.size();
  std::vector<bool> dropped(n, false);
  std::vector<bool> signed_number(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    if (const std::size_t end = trailing_end(tokens, i, words); end != 0) {
      for (std::size_t k = i; k < end; ++k) dropped[k] = true;
      i = end - 1;
      continue;
    }
    const Token& t = tokens[i];
    if (!ModelWords::holds(words.hedges, t.lower)) continue;
    // "approx. 372": the point of a word cut short.
    const std::size_t at = i + 2 < n && tokens[i + 1].text == "." && !tokens[i + 1].after_space ? i + 2 : i + 1;
    if (at >= n || tokens[at].kind != TokenKind::Number) continue;
    // "n ~ 0.013", "n~0.013": a mark set alike on both sides says "is
    // about" of the word before it.
    const bool of_symbol = t.kind == TokenKind::Punct && i > 0 && tokens[i - 1].kind == TokenKind::Word &&
                           t.after_space == tokens[at].after_space;
    if (of_symbol) continue;
    for (std::size_t k = i; k < at; ++k) dropped[k] = true;
    const Token& number = tokens[at];
    if (i > 0 && !t.after_space && opening_sign(tokens, i - 1) && !dropped[i - 1] && !number.text.starts_with('-') &&
        !number.text.starts_with('+')) {
      dropped[i - 1] = true;
      signed_number[at] = true;
    }
    i = at - 1;
  }
  if (std::find(dropped.begin(), dropped.end(), true) == dropped.end()) return;
  std::vector<Token> out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (dropped[i]) continue;
    Token token = std::move(tokens[i]);
    // The number takes the place of what stood before it.
    std::size_t first = i;
    while (first > 0 && dropped[first - 1] && i - first < 3) --first;
    if (first < i && token.kind == TokenKind::Number) {
      token.after_space = first == 0 || tokens[first].after_space;
      token.after_line = tokens[first].after_line;
    }
    if (signed_number[i]) {
      const std::string mark = tokens[first].text;
      if (mark == "-") token.number = -token.number;
      token.text = mark + token.text;
      token.lower = mark + token.lower;
    }
    out.push_back(std::move(token));
  }
  tokens = std::move(out);
}

}  // namespace qv
