#include "qv/reader/method_names.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "question/text_chars.hpp"
#include "qv/question/search_words.hpp"
#include "qv/question/written_numbers.hpp"
#include "qv/reader/reader_word_sets.hpp"

namespace qv {

namespace {

// The question's words as pieces ("cooper-jacob" gives cooper and jacob),
// each marked where a word begins and ends, with its token.
struct Piece {
  std::string_view normal;
  std::size_t token = 0;
  bool starts = false;
  bool ends = false;
};

std::vector<Piece> question_pieces(std::span<const Token> tokens) {
  std::vector<Piece> out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.kind != TokenKind::Word) continue;
    const std::span<const WordForm> pieces = word_pieces(t);
    for (std::size_t k = 0; k < pieces.size(); ++k) {
      if (pieces[k].normal.empty()) continue;
      out.push_back({pieces[k].normal, i, k == 0, k + 1 == pieces.size()});
    }
  }
  return out;
}

// Where the question says the name as whole words: the range of tokens.
std::optional<std::pair<std::size_t, std::size_t>> said_name(const std::vector<Piece>& pieces,
                                                             const std::vector<std::string>& words) {
  if (words.empty()) return std::nullopt;
  for (std::size_t i = 0; i + words.size() <= pieces.size(); ++i) {
    if (!pieces[i].starts || !pieces[i + words.size() - 1].ends) continue;
    bool same = true;
    for (std::size_t k = 0; same && k < words.size(); ++k) same = pieces[i + k].normal == words[k];
    if (same) return std::make_pair(pieces[i].token, pieces[i + words.size() - 1].token + 1);
  }
  return std::nullopt;
}

bool upper(char c) { return c >= 'A' && c <= 'Z'; }
bool lower(char c) { return c >= 'a' && c <= 'z'; }

// "Meyerhof", "Coulomb's", "SCS": a word of letters written with a capital.
bool capitalised(const Token& t) {
  if (t.kind != TokenKind::Word || t.unit || t.text.size() < 3 || !upper(t.text[0])) return false;
  return std::all_of(t.text.begin(), t.text.end(), [](char c) { return upper(c) || lower(c) || c == '\''; });
}

// "SCS", "USBR": a short name in capitals; a longer word in capitals is
// written so by a heading ("PARTICLE SIZE DISTRIBUTION").
bool all_capitals(const Token& t) {
  return t.kind == TokenKind::Word && t.text.size() >= 2 && t.text.size() <= 5 &&
         std::all_of(t.text.begin(), t.text.end(), upper);
}

bool possessive(const Token& t) { return t.text.ends_with("'s") || t.text.ends_with("s'"); }

// The name a possessive is of ("Terzaghi's": terzaghi), normalised.
std::string name_of(const Token& t) {
  if (!t.lower.ends_with("'s")) return t.word.normal;
  std::string name = t.lower.substr(0, t.lower.size() - 2);
  std::erase(name, '\'');
  return normalize_word(name);
}

// "Darcy-Weisbach", "Hazen-Williams": names written with capitals, joined by a hyphen.
bool joined_names(const Token& t) {
  if (t.kind != TokenKind::Word || t.unit || t.pieces.size() < 2) return false;
  const std::vector<std::string> parts = split_pieces(t.text, '-');
  return parts.size() >= 2 && std::all_of(parts.begin(), parts.end(), [](const std::string& p) {
           return p.size() >= 3 && upper(p[0]) && std::all_of(p.begin() + 1, p.end(), [](char c) { return lower(c) || c == '\''; });
         });
}

// A sentence's first word is written with a capital whatever it is.
bool opens_sentence(std::span<const Token> tokens, std::size_t at) {
  if (at == 0 || tokens[at].after_line) return true;
  const std::string& before = tokens[at - 1].text;
  return before == "." || before == "?" || before == "!" || before == ":" || before == ";" || before == "(" ||
         before == "\"" || before == "-";
}

// "one-point", "W-index", "two-parameter": a name made with a number or a
// letter is its own method, whatever its other word shares.
void note_compound(const Token& t, NamedMethod& method) {
  if (t.kind != TokenKind::Word || t.pieces.size() < 2) return;
  const auto marked = [](const WordForm& p) { return p.bare.size() == 1 || number_word_value(p.bare) > 0; };
  // "p-q", "e-log p": letters alone are a plot's axes, not a variant's name.
  const auto letter = [](const WordForm& p) { return p.bare.size() == 1; };
  if (std::ranges::none_of(t.pieces, marked) || std::ranges::all_of(t.pieces, letter)) return;
  std::string joined;
  for (const WordForm& p : t.pieces) joined += (joined.empty() ? "" : " ") + p.bare;
  method.compounds.push_back(std::move(joined));
}

bool method_noun(const Token& t, const ModelWords& words) {
  return t.kind == TokenKind::Word && !t.unit && ModelWords::holds(words.method_nouns, t.word.normal);
}

// "Snyder's synthetic unit hydrograph method", "Simpson's 3/8 rule": the
// method noun within a few words after a name, and the numbers between.
std::optional<std::size_t> method_noun_after(std::span<const Token> tokens, std::size_t at, const ModelWords& words,
                                             std::vector<std::string>& figures) {
  std::string figure;
  for (std::size_t k = at + 1; k < tokens.size() && k <= at + 5; ++k) {
    const Token& t = tokens[k];
    if (method_noun(t, words)) {
      // "PARTICLE SIZE DISTRIBUTION", "Ground Solutions Ltd": a heading or a firm's name.
      if (upper(t.text[0])) return std::nullopt;
      if (!figure.empty()) figures.push_back(figure);
      return k;
    }
    if (t.kind == TokenKind::Number || (t.text == "/" && !figure.empty())) {
      figure += t.text;
      continue;
    }
    if (t.kind != TokenKind::Word || t.unit || is_stop_word(t.word.normal)) return std::nullopt;
  }
  return std::nullopt;
}

// A person's or a body's name: "Darcy-Weisbach", "Meyerhof's factors", "the
// SCS curve number method", "Hantush leaky solution".
std::optional<NamedMethod> proper_method(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  const Token& t = tokens[at];
  NamedMethod method;
  method.proper = true;
  if (joined_names(t)) {
    method.written = t.text;
    for (const WordForm& piece : t.pieces) method.words.push_back(piece.normal);
    return method;
  }
  if (!capitalised(t) && !all_capitals(t)) return std::nullopt;
  // "I'm levelling", "I've used": the asker, not a name.
  if (t.lower.starts_with("i'") || t.lower.starts_with("i’")) return std::nullopt;
  if (is_stop_word(t.word.normal) || (!possessive(t) && !all_capitals(t) && opens_sentence(tokens, at))) {
    return std::nullopt;
  }
  const std::optional<std::size_t> noun = method_noun_after(tokens, at, words, method.figures);
  if (!noun) return std::nullopt;
  method.words.push_back(name_of(t));
  // "the one-point Proctor method": a marked word before the name is of it.
  if (at > 0) note_compound(tokens[at - 1], method);
  method.written = written_span(tokens, method.compounds.empty() ? at : at - 1, *noun + 1);
  return method;
}

// "by the rational method", "using the trapezoidal rule": a name in lower case.
std::optional<NamedMethod> plain_method(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  // "Modified rational method: ...": a heading names it too.
  const bool heading = opens_sentence(tokens, at) && tokens[at].kind == TokenKind::Word && !tokens[at].unit &&
                       !is_stop_word(tokens[at].word.normal);
  if (!heading && !ModelWords::holds(words.method_telling.openers, tokens[at].lower)) return std::nullopt;
  NamedMethod method;
  const std::size_t first = heading ? at : at + 1;
  for (std::size_t k = first; k < tokens.size() && k <= at + 4; ++k) {
    const Token& t = tokens[k];
    if (method_noun(t, words)) {
      // A heading ends at its colon: "Spillway approach channel" names no method.
      const bool closed = k + 1 < tokens.size() && (tokens[k + 1].text == ":" || tokens[k + 1].text == "-");
      if (method.words.empty() || (heading && !closed)) return std::nullopt;
      method.words.push_back(t.word.normal);
      method.written = written_span(tokens, first, k + 1);
      return method;
    }
    if (t.kind != TokenKind::Word || t.unit || is_stop_word(t.word.normal) || (upper(t.text[0]) && !(heading && k == at))) {
      return std::nullopt;
    }
    for (const WordForm& piece : word_pieces(t)) method.words.push_back(piece.normal);
    note_compound(t, method);
  }
  return std::nullopt;
}

}  // namespace

std::vector<NamedMethod> named_methods(std::span<const Token> tokens, const ModelWords& words) {
  std::vector<NamedMethod> out;
  std::vector<bool> taken(tokens.size(), false);
  const std::vector<Piece> pieces = question_pieces(tokens);
  // Most questions name no method: a name whose first word is nowhere is passed over at once.
  std::vector<std::string_view> said_words;
  for (const Piece& p : pieces) said_words.push_back(p.normal);
  std::sort(said_words.begin(), said_words.end());
  for (const MethodWords& row : words.methods) {
    for (const std::vector<std::string>& said : row.said) {
      if (said.empty() || !std::binary_search(said_words.begin(), said_words.end(), said.front())) continue;
      const auto range = said_name(pieces, said);
      if (!range) continue;
      std::string text = written_span(tokens, range->first, range->second);
      if (text.ends_with("'s")) text.resize(text.size() - 2);  // "Meyerhof's": the name is Meyerhof
      out.push_back({.written = std::move(text), .words = said, .capabilities = row.capabilities, .listed = true});
      std::fill(taken.begin() + static_cast<std::ptrdiff_t>(range->first),
                taken.begin() + static_cast<std::ptrdiff_t>(range->second), true);
      break;
    }
  }
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (taken[i] || tokens[i].kind != TokenKind::Word) continue;
    std::optional<NamedMethod> method = proper_method(tokens, i, words);
    if (!method) method = plain_method(tokens, i, words);
    if (!method) continue;
    // "rather than the prismoidal rule", "not by Simpson's rule", "instead of the usual formula".
    for (std::size_t k = i; k-- > 0 && i - k <= 3;) {
      const std::string& w = tokens[k].lower;
      if (w == "than" || w == "not" || w == "without" || w == "instead" || (w == "of" && k > 0 && tokens[k - 1].lower == "instead")) {
        method->declined = true;
      }
      if (tokens[k].kind != TokenKind::Word) break;
    }
    out.push_back(std::move(*method));
  }
  return out;
}

}  // namespace qv
