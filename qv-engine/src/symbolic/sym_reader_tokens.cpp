// Number literals and the tokenizer of the expression reader: Python's
// lexical rules for one logical line.

#include <algorithm>
#include <cstdint>
#include <string>

#include "qv/base/number_text.hpp"
#include "qv/base/unicode.hpp"
#include "qv/symbolic/sym_reader.hpp"

namespace qv {

namespace {

// Each test works on code points, so the tokenizer can ask about any char32_t; a digit outside
// ASCII is refused here.
bool ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool hex_letter(char c) { return c >= 'a' && c <= 'f'; }

}  // namespace

// Works on a lower-cased copy in three steps: check and drop the underscores, take an all-digit
// text as an integer, then try the rest as a decimal float. Anything else, such as 0x1f or 2j,
// gives nullopt, because x and j are neither digits nor a point.
std::optional<NumberLiteral> read_number_literal(std::string_view raw) {
  std::string text(raw);
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // This must come before the loop below, which reads the neighbours on both sides of an
  // underscore; with none at either end, i - 1 and i + 1 stay inside the text.
  if (!text.empty() && (text.front() == '_' || text.back() == '_')) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '_') continue;
    const char before = text[i - 1], after = text[i + 1];
    const bool before_ok = ascii_digit(before) || hex_letter(before);
    const bool after_ok = ascii_digit(after) || hex_letter(after);
    // An underscore is not an accepted neighbour itself, so 1__0 fails here while 1_000 passes and
    // becomes 1000.
    if (!before_ok || !after_ok) return std::nullopt;
  }
  text.erase(std::remove(text.begin(), text.end(), '_'), text.end());
  if (text.empty()) return std::nullopt;

  if (std::all_of(text.begin(), text.end(), [](char c) { return ascii_digit(c); })) {
    // A decimal integer may not start with a zero unless it consists of zeros: 007 is refused, 0
    // and 000 are read as zero.
    if (text.size() >= 2 && text[0] == '0' && text.find_first_not_of('0') != std::string::npos) {
      return std::nullopt;
    }
    auto n = BigInt::from_decimal(text);
    if (!n) return std::nullopt;
    return NumberLiteral(IntLiteral{std::move(*n)});
  }

  std::string_view mantissa = text;
  const std::size_t e = text.find('e');
  if (e != std::string::npos) {
    std::string_view exponent = std::string_view(text).substr(e + 1);
    // For 1.5e-3 the mantissa is 1.5 and the exponent -3; the sign is taken off next, so what
    // remains must be digits alone. 1e and 1e+ fail because nothing remains.
    mantissa = std::string_view(text).substr(0, e);
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) exponent.remove_prefix(1);
    if (exponent.empty() || !std::all_of(exponent.begin(), exponent.end(), [](char c) { return ascii_digit(c); })) {
      return std::nullopt;
    }
  }
  const auto points = std::count(mantissa.begin(), mantissa.end(), '.');
  // One side of the point may be empty, so 1. and .5 get past this check, but a lone point, an
  // empty mantissa as in e5, or two points as in 1.2.3 do not.
  if (points > 1 || mantissa.empty() || mantissa == ".") return std::nullopt;
  if (!std::all_of(mantissa.begin(), mantissa.end(), [](char c) { return ascii_digit(c) || c == '.'; })) {
    return std::nullopt;
  }
  if (points == 0 && e == std::string::npos) return std::nullopt;
  // The whole text is parsed, exponent included; the mantissa and exponent views served only to
  // check the form.
  auto value = parse_double(text);
  if (!value) return std::nullopt;
  return NumberLiteral(FloatLiteral{*value});
}

namespace {

// The tables are split by length so that op() can try the longest operators first. The
// three-character entry for the ellipsis keeps it from becoming three separate points.
constexpr std::string_view OPERATORS_3[] = {"**=", "//=", ">>=", "<<=", "..."};
constexpr std::string_view OPERATORS_2[] = {"**", "//", "<<", ">>", "<=", ">=", "==", "!=", "->", ":=",
                                            "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "@="};
constexpr std::string_view OPERATORS_1 = "+-*/%@&|^~<>()[]{},:.;=";

// A single pass over the decoded characters: run() picks a scanner by the current character, and
// the scanner moves i_ past what it took and appends its token, except string(), whose callers
// append it. A false from a scanner makes the whole result nullopt. Use an object for one run,
// since finish() moves the tokens out.
class Tokenizer {
 public:
  explicit Tokenizer(std::u32string chars) : s_(std::move(chars)) {}

  std::optional<std::vector<ExprToken>> run() {
    while (i_ < s_.size()) {
      const char32_t c = s_[i_];
      if (c == ' ' || c == '\t' || c == '\f') {
        ++i_;
      } else if (c == '\n' || c == '\r') {
        // Inside brackets a line break counts as plain space; at depth 0 it ends the logical line.
        if (depth_ > 0) {
          ++i_;
          continue;
        }
        // i_ still stands on the line break here, and the rest of the text is checked without
        // producing tokens. A second line holding code makes the whole input fail.
        if (!rest_is_blank_or_comments()) return std::nullopt;
        return finish();
      } else if (c == '#') {
        while (i_ < s_.size() && s_[i_] != '\n') ++i_;
      } else if (c == '\\') {
        // The backslash joins two lines only when the line break follows it directly; a space or
        // the end of the text after it is an error.
        if (i_ + 1 >= s_.size() || (s_[i_ + 1] != '\n' && s_[i_ + 1] != '\r')) return std::nullopt;
        i_ += 2;
      } else if (ascii_digit(c) || (c == '.' && i_ + 1 < s_.size() && ascii_digit(s_[i_ + 1]))) {
        // This branch precedes op(), so .5 is one number and not a point followed by 5. Nothing
        // can fail here: number() collects characters without judging them, and 1.2.3 becomes one
        // Number token that read_number_literal would refuse.
        number();
      } else if (ascii_letter(c) || c == '_' || (c >= 0xAA && is_alphabetic(c))) {
        if (!name()) return std::nullopt;
      } else if (c == '"' || c == '\'') {
        if (!string()) return std::nullopt;
        // The token carries no text, so a later stage learns that a string stood here but not what
        // it contained.
        tokens_.push_back({ExprTokenKind::String, {}});
      } else if (!op()) {
        return std::nullopt;
      }
    }
    return finish();
  }

 private:
  std::optional<std::vector<ExprToken>> finish() {
    // A bracket left open at the end of the input is an error; one closed too often has already
    // failed in op().
    if (depth_ != 0) return std::nullopt;
    tokens_.push_back({ExprTokenKind::End, {}});
    return std::move(tokens_);
  }

  // After a line break at depth 0 only blank lines and comments may follow.
  bool rest_is_blank_or_comments() const {
    // The scan starts on the line break itself, so with a newline the first piece is empty and
    // passes.
    std::size_t start = i_;
    while (start < s_.size()) {
      std::size_t end = s_.find(U'\n', start);
      if (end == std::u32string::npos) end = s_.size();
      std::size_t a = start, b = end;
      while (a < b && is_white_space(s_[a])) ++a;
      while (b > a && is_white_space(s_[b - 1])) --b;
      if (a < b && s_[a] != '#') return false;
      // Steps over the newline; after the last piece this lies past the end of the text, which
      // ends the loop.
      start = end + 1;
    }
    return true;
  }

  // Positions count code points while the result is UTF-8, so its length in bytes can exceed i_ -
  // from.
  std::string take(std::size_t from) const { return utf8_encode(std::u32string_view(s_).substr(from, i_ - from)); }

  void number() {
    const std::size_t from = i_++;
    while (i_ < s_.size()) {
      const char32_t c = s_[i_];
      // A sign belongs to the number only right after an e: 1e-5 is one token, while 1-5 stops at
      // the minus and gives three. Reading s_[i_ - 1] is valid because the first character was
      // already taken.
      const bool sign_of_exponent = (c == '+' || c == '-') && (s_[i_ - 1] == 'e' || s_[i_ - 1] == 'E');
      if (!(ascii_letter(c) || ascii_digit(c) || c == '.' || c == '_' || sign_of_exponent)) break;
      ++i_;
    }
    tokens_.push_back({ExprTokenKind::Number, take(from)});
  }

  // Takes a name, or a string when one or two prefix letters stand directly before a quote: rb'x'
  // becomes one String token. With a longer or different name before the quote, the name is its
  // own token and the string follows on the next round of run().
  bool name() {
    const std::size_t from = i_++;
    while (i_ < s_.size() && (is_alphabetic(s_[i_]) || is_numeric_char(s_[i_]) || s_[i_] == '_')) ++i_;
    const std::size_t length = i_ - from;
    if (i_ < s_.size() && (s_[i_] == '"' || s_[i_] == '\'') && length <= 2) {
      const std::u32string_view prefix = std::u32string_view(s_).substr(from, length);
      if (std::all_of(prefix.begin(), prefix.end(),
                      [](char32_t c) { return std::u32string_view(U"rRbBuUfF").find(c) != std::u32string_view::npos; })) {
        if (!string()) return false;
        tokens_.push_back({ExprTokenKind::String, {}});
        return true;
      }
    }
    tokens_.push_back({ExprTokenKind::Name, take(from)});
    return true;
  }

  // Expects i_ on the opening quote and leaves it just past the closing one. False means the
  // string was not closed.
  bool string() {
    const char32_t mark = s_[i_];
    const std::size_t left = s_.size() - i_;
    if (left >= 3 && s_[i_ + 1] == mark && s_[i_ + 2] == mark) {
      // Three opening and three closing quotes need at least six characters. An empty '' does not
      // come here unless a third quote follows.
      if (left < 6) return false;
      i_ += 3;
      // The loop runs only with three characters left and moves at most two on a miss, so i_
      // cannot pass the end and the unsigned difference cannot wrap.
      while (s_.size() - i_ >= 3) {
        if (s_[i_] == mark && s_[i_ + 1] == mark && s_[i_ + 2] == mark) {
          i_ += 3;
          return true;
        }
        // A backslash takes the next character with it, so an escaped quote does not close the
        // string.
        i_ += s_[i_] == '\\' ? 2 : 1;
      }
      return false;
    }
    ++i_;
    while (i_ < s_.size()) {
      const char32_t c = s_[i_];
      // A bare newline ends a single-quoted string with an error, but one behind a backslash is
      // skipped by the step of two below.
      if (c == '\n') return false;
      if (c == mark) {
        ++i_;
        return true;
      }
      i_ += c == '\\' ? 2 : 1;
    }
    return false;
  }

  // Takes the longest operator at i_: **= is tried before ** and that before *, so a power
  // assignment is not cut into pieces. False means that no operator fits or that a bracket closes
  // without an open one.
  bool op() {
    auto matches = [&](std::string_view candidate) {
      if (s_.size() - i_ < candidate.size()) return false;
      for (std::size_t k = 0; k < candidate.size(); ++k) {
        if (s_[i_ + k] != static_cast<char32_t>(candidate[k])) return false;
      }
      return true;
    };
    std::string_view found;
    for (std::string_view o : OPERATORS_3) {
      if (found.empty() && matches(o)) found = o;
    }
    for (std::string_view o : OPERATORS_2) {
      if (found.empty() && matches(o)) found = o;
    }
    if (found.empty()) {
      const char32_t c = s_[i_];
      // Without the ASCII check the cast would keep only the low byte, and U+222B, the integral
      // sign, would pass as a plus (0x2B).
      const std::size_t at = c < 0x80 ? OPERATORS_1.find(static_cast<char>(c)) : std::string_view::npos;
      if (at == std::string_view::npos) return false;
      found = OPERATORS_1.substr(at, 1);
    }
    if (found.size() == 1) {
      const char c = found[0];
      if (c == '(' || c == '[' || c == '{') ++depth_;
      if (c == ')' || c == ']' || c == '}') {
        if (--depth_ < 0) return false;
      }
    }
    i_ += found.size();
    tokens_.push_back({ExprTokenKind::Op, std::string(found)});
    return true;
  }

  std::u32string s_;
  std::size_t i_ = 0;
  // Counts open brackets of all three kinds together; run() reads it to decide whether a line
  // break ends the line.
  int32_t depth_ = 0;
  std::vector<ExprToken> tokens_;
};

}  // namespace

std::optional<std::vector<ExprToken>> expr_tokenize(std::string_view utf8) {
  // Checks the bytes first, so the decoder is given valid UTF-8 only.
  if (!utf8_valid(utf8)) return std::nullopt;
  return Tokenizer(utf8_decode(utf8)).run();
}

}  // namespace qv
