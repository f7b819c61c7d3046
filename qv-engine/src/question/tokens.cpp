#include "qv/question/tokens.hpp"

#include <algorithm>
#include <limits>
#include <string_view>
#include <utility>

#include "qv/base/number_text.hpp"
#include "qv/base/unicode.hpp"
#include "qv/question/search_words.hpp"
#include "question/text_chars.hpp"
#include "question/word_pieces.hpp"

namespace qv {

namespace {

constexpr std::size_t LIST_LOOKAHEAD = 4000;
constexpr std::size_t LIST_MAX_ITEMS = 2000;

bool is_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// ASCII answers without a property lookup: most question text is ASCII.
bool white(char32_t c) { return c < 0x80 ? c == U' ' || (c >= U'\t' && c <= U'\r') : is_white_space(c); }
bool alpha(char32_t c) {
  return c < 0x80 ? (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') : is_alphabetic(c);
}
bool numeric(char32_t c) { return c < 0x80 ? is_digit(c) : is_numeric_char(c); }

// Past the escape sequence at k that colours a terminal ("\x1b[31m"): a
// control sequence runs to its final byte, an operating-system command to
// its bell or string terminator, any other escape takes one character.
std::size_t escape_end(std::u32string_view chars, std::size_t k) {
  const std::size_t n = chars.size();
  if (k + 1 >= n) return n;
  const char32_t kind = chars[k + 1];
  std::size_t i = k + 2;
  if (kind == U'[') {
    while (i < n && chars[i] >= 0x20 && chars[i] <= 0x3F) ++i;
    return i < n && chars[i] >= 0x40 && chars[i] <= 0x7E ? i + 1 : i;
  }
  if (kind == U']') {
    while (i < n && chars[i] != 0x07 && !(chars[i] == 0x1B && i + 1 < n && chars[i + 1] == U'\\')) ++i;
    return i >= n ? n : chars[i] == 0x07 ? i + 1 : i + 2;
  }
  return kind >= 0x20 && kind <= 0x7E ? k + 2 : k + 1;
}

// A digit of any script as its ASCII digit ("１２", "٣", "𝟕"), and a
// full-width form of ASCII as ASCII.
char32_t plain_char(char32_t c) {
  if (c < 0x80) return c;
  if (c >= 0xFF01 && c <= 0xFF5E) return c - 0xFEE0;
  const int digit = decimal_digit_value(c);
  return digit >= 0 ? static_cast<char32_t>(U'0' + digit) : c;
}

// Characters that part a number's thousands: "4'000", "4_000", "4 000"
// with a thin or no-break space. A plain space does not.
bool thousands_mark(char32_t c) {
  return c == 0x2009 || c == 0x202F || c == 0x00A0 || c == U'\'' || c == 0x2019 || c == 0x02BC || c == U'_' ||
         c == 0x066C;
}

// At k a mark between a digit run and exactly three digits; the run
// written before it stands alone (not inside a word as in "x1_000").
bool groups_thousands(std::u32string_view chars, std::size_t k, std::u32string_view out) {
  const auto digit_at = [&](std::size_t j) { return j < chars.size() && is_digit(chars[j]); };
  if (out.empty() || !is_digit(out.back()) || !digit_at(k + 1) || !digit_at(k + 2) || !digit_at(k + 3) ||
      digit_at(k + 4)) {
    return false;
  }
  std::size_t j = out.size();
  while (j > 0 && is_digit(out[j - 1])) --j;
  return j == 0 || !(alpha(out[j - 1]) || out[j - 1] == U'_' || out[j - 1] == U'.');
}

// "0·28", "3٫5" and "٫8": a decimal point before a digit, the middle dot
// only after one. "2·10⁻³" is a product: a middle dot before a power of
// ten stays a times sign.
bool decimal_point(std::u32string_view chars, std::size_t k, std::u32string_view out) {
  const char32_t c = chars[k];
  if ((c != 0x00B7 && c != 0x066B) || k + 1 >= chars.size() || !is_digit(chars[k + 1])) return false;
  if (c == 0x066B) return true;
  if (out.empty() || !is_digit(out.back())) return false;
  if (chars.substr(k + 1, 2) != U"10" || k + 3 >= chars.size()) return true;
  const char32_t after = chars[k + 3];
  return !(after == U'^' || after == 0x207B || after == 0x207A || after == 0x00B2 || after == 0x00B3 ||
           after == 0x00B9 || (after >= 0x2070 && after <= 0x2079));
}

// "the '1 in 100 year' flood": quotation marks around a phrase with a
// number or several words are no part of it. A mark opens after a blank
// before a letter or digit and closes after a letter before a blank or a
// stop, on the same line; a mark after a digit (12", 40') is a unit and is
// kept, and so are the marks of one quoted word.
std::u32string without_quotation_marks(std::u32string s) {
  const auto line_break = [](char32_t c) { return c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029; };
  constexpr std::u32string_view STOPS = U",.;:?!)";
  const auto closing_at = [&](std::size_t j) {
    return alpha(s[j - 1]) && (j + 1 == s.size() || white(s[j + 1]) || STOPS.find(s[j + 1]) != STOPS.npos);
  };
  std::vector<std::size_t> dropped;
  for (std::size_t i = 0; i + 1 < s.size(); ++i) {
    const char32_t mark = s[i];
    if ((mark != U'\'' && mark != U'"') || !(i == 0 || white(s[i - 1]) || s[i - 1] == U'(')) continue;
    if (!alpha(s[i + 1]) && !is_digit(s[i + 1])) continue;
    for (std::size_t j = i + 2; j < s.size() && j < i + 200 && !line_break(s[j]); ++j) {
      if (s[j] != mark || !closing_at(j)) continue;
      const std::u32string_view quoted = std::u32string_view(s).substr(i + 1, j - i - 1);
      if (!std::any_of(quoted.begin(), quoted.end(), [](char32_t c) { return is_digit(c) || white(c); })) break;
      dropped.push_back(i);
      dropped.push_back(j);
      i = j;
      break;
    }
  }
  for (std::size_t k = dropped.size(); k-- > 0;) s.erase(dropped[k], 1);
  return s;
}

// The question with typographic characters made plain, at most 2000
// characters read. What shows nothing (a zero-width space, a soft hyphen,
// a terminal's colour codes) is dropped: it neither parts nor joins what
// stands around it, so "2\u200b0" is the number 20.
std::u32string normalise(std::u32string_view input) {
  if (input.size() > QUESTION_CHAR_LIMIT) input = input.substr(0, QUESTION_CHAR_LIMIT);
  std::u32string plain;
  if (std::any_of(input.begin(), input.end(), [](char32_t c) { return c >= 0x80; })) {
    // "410，365，520": a full-width mark parts what it stands between, as the
    // blank its writer does not type would.
    for (const char32_t c : input) {
      const char32_t a = plain_char(c);
      const bool wide =
          c >= 0xFF01 && c <= 0xFF5E && std::u32string_view(U",;:!?)]}([{").find(a) != std::u32string::npos;
      if (wide && (a == U'(' || a == U'[' || a == U'{')) plain.push_back(U' ');
      plain.push_back(a);
      if (wide && !(a == U'(' || a == U'[' || a == U'{')) plain.push_back(U' ');
    }
    input = plain;
  }
  const std::u32string_view chars = input;
  std::u32string out;
  out.reserve(chars.size() + 8);
  for (std::size_t k = 0; k < chars.size(); ++k) {
    const char32_t c = chars[k];
    if (c == 0x1B) {
      k = escape_end(chars, k) - 1;
      continue;
    }
    if (c >= 0x80 ? is_invisible(c) : (c < 0x20 || c == 0x7F) && !white(c)) continue;
    if (thousands_mark(c) && groups_thousands(chars, k, out)) continue;
    if (decimal_point(chars, k, out)) {
      out.push_back(U'.');
      continue;
    }
    // "Ø300 mm", "⌀ 150": the diameter sign says "diameter".
    if (c == 0x2300 || ((c == 0x00D8 || c == 0x00F8) && k + 1 < chars.size() && is_digit(chars[k + 1]))) {
      out += U" diameter ";
      continue;
    }
    // "30º", "30˚": an ordinal sign or a ring after a number is a degree.
    if ((c == 0x00BA || c == 0x02DA) && !out.empty() && is_digit(out.back())) {
      out.push_back(0x00B0);
      continue;
    }
    switch (c) {
      case 0x00A0: out.push_back(U' '); break;
      case 0x00B7: case 0x00D7: case 0x22C5: out.push_back(U'*'); break;
      case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2212: case 0xFE63:
        out.push_back(U'-');
        break;
      case 0x2018: case 0x2019: case 0x02BC: case 0x00B4: out.push_back(U'\''); break;
      case 0x02B9: out.push_back(0x2032); break;
      case 0x02BA: out.push_back(0x2033); break;
      case 0x201C: case 0x201D: out.push_back(U'"'); break;
      case 0x2215: out.push_back(U'/'); break;
      // "12 m {39.37 ft}": a brace is a bracket.
      case U'{': out.push_back(U'('); break;
      case U'}': out.push_back(U')'); break;
      case 0x2264: out += U"<="; break;
      case 0x2265: out += U">="; break;
      default: out.push_back(c);
    }
  }
  return without_quotation_marks(std::move(out));
}

// An optional sign, digits with at most one point and at least one digit,
// and an optional exponent with at least one digit.
bool is_decimal_item(std::u32string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == U'+' || s[i] == U'-')) ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (is_digit(s[i])) {
      ++digits;
    } else if (s[i] == U'.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == U'e' || s[i] == U'E')) {
    ++i;
    if (i < s.size() && (s[i] == U'+' || s[i] == U'-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < s.size() && is_digit(s[i])) {
      ++i;
      ++exponent_digits;
    }
    if (exponent_digits == 0) return false;
  }
  return i == s.size();
}

std::u32string_view trim_view(std::u32string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && white(s[a])) ++a;
  while (b > a && white(s[b - 1])) --b;
  return s.substr(a, b - a);
}

// Rule 1: "(1, 2.5)" as a List "(1, 2.5)"; the end position, or 0.
std::size_t read_paren_list(std::u32string_view s, std::size_t k, std::string& text) {
  if (k + 1 >= s.size()) return 0;
  const std::size_t limit = std::min(s.size(), k + 1 + LIST_LOOKAHEAD + 1);
  std::size_t close = 0;
  for (std::size_t j = k + 1; j < limit; ++j) {
    if (s[j] == U'(') return 0;
    if (s[j] == U')') {
      close = j;
      break;
    }
  }
  if (close == 0) return 0;
  std::vector<std::u32string_view> items;
  const std::u32string_view inner = s.substr(k + 1, close - k - 1);
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = inner.find(U',', start);
    items.push_back(trim_view(inner.substr(start, comma == std::u32string_view::npos ? inner.npos : comma - start)));
    if (items.size() > LIST_MAX_ITEMS) return 0;
    if (comma == std::u32string_view::npos) break;
    start = comma + 1;
  }
  if (items.size() < 2) return 0;
  for (std::u32string_view item : items) {
    bool has_digit = false;
    for (char32_t c : item) {
      if (is_digit(c)) {
        has_digit = true;
      } else if (c != U'+' && c != U'-' && c != U'.' && c != U'e' && c != U'E') {
        return 0;
      }
    }
    if (!has_digit || !is_decimal_item(item)) return 0;
  }
  text.assign(1, '(');
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += ", ";
    append_chars(text, items[i]);
  }
  text += ")";
  return close + 1;
}

// Rule 2: a bracket group closing within 4000 characters; the end, or 0.
std::size_t read_bracket_group(std::u32string_view s, std::size_t k) {
  const std::size_t limit = std::min(s.size(), k + LIST_LOOKAHEAD + 1);
  std::size_t depth = 0;
  for (std::size_t j = k; j < limit; ++j) {
    if (s[j] == U'[') {
      ++depth;
    } else if (s[j] == U']') {
      if (--depth == 0) return j + 1;
    }
  }
  return 0;
}

bool sign_starts_number(std::u32string_view s, std::size_t k) {
  const std::size_t n = s.size();
  const bool digit_next = k + 1 < n && (is_digit(s[k + 1]) || (s[k + 1] == U'.' && k + 2 < n && is_digit(s[k + 2])));
  if (!digit_next) return false;
  if (k == 0) return true;
  const char32_t before = s[k - 1];
  return white(before) || std::u32string_view(U"([{,=:;<>").find(before) != std::u32string_view::npos;
}

// Rule 4: the end of the number starting at k.
std::size_t read_number(std::u32string_view s, std::size_t k) {
  const std::size_t n = s.size();
  std::size_t i = k;
  if (s[i] == U'+' || s[i] == U'-') ++i;
  while (i < n && is_digit(s[i])) ++i;
  if (i + 1 < n && s[i] == U'.' && is_digit(s[i + 1])) {
    ++i;
    while (i < n && is_digit(s[i])) ++i;
  }
  if (i < n && (s[i] == U'e' || s[i] == U'E')) {
    std::size_t j = i + 1;
    if (j < n && (s[j] == U'+' || s[j] == U'-')) ++j;
    const std::size_t digits_start = j;
    while (j < n && is_digit(s[j])) ++j;
    if (j > digits_start && (j == n || !alpha(s[j]))) i = j;
  }
  return i;
}

bool word_char(char32_t c) { return alpha(c) || numeric(c) || c == U'_'; }

std::size_t read_word(std::u32string_view s, std::size_t k) {
  std::size_t i = k + 1;
  while (i < s.size()) {
    if (word_char(s[i])) {
      ++i;
    } else if ((s[i] == U'-' || s[i] == U'\'') && i + 1 < s.size() && alpha(s[i + 1])) {
      i += 2;
    } else {
      break;
    }
  }
  return i;
}

Token make_token(TokenKind kind, std::string text, bool after_space) {
  Token token;
  token.lower = lower_text(text);
  token.text = std::move(text);
  token.number = std::numeric_limits<double>::quiet_NaN();
  token.after_space = after_space;
  token.kind = kind;
  return token;
}

WordForm word_form(std::string_view lower) {
  WordForm form{without_apostrophes(lower), {}};
  form.normal = normalize_word(form.bare);
  return form;
}

// The British spelling of a word written the American way ("center",
// "center-line", "liters"), piece by piece of a hyphened word, so that both
// name the same thing. "meter" stays: it is also the instrument.
std::string british_spelling(std::string_view lower) {
  constexpr std::pair<std::string_view, std::string_view> STEMS[] = {
      {"center", "centre"}, {"liter", "litre"}, {"fiber", "fibre"}, {"theater", "theatre"}};
  constexpr std::string_view ENDINGS[] = {"", "s", "line", "lines", "ed"};
  std::string out;
  while (true) {
    const std::size_t dash = lower.find('-');
    const std::string_view piece = lower.substr(0, dash);
    std::string spelt(piece);
    for (const auto& [us, british] : STEMS) {
      const std::string_view rest = piece.starts_with(us) ? piece.substr(us.size()) : "-";
      if (std::find(std::begin(ENDINGS), std::end(ENDINGS), rest) == std::end(ENDINGS)) continue;
      spelt = std::string(british) + std::string(rest == "ed" ? "d" : rest);
    }
    out += spelt;
    if (dash == std::string_view::npos) return out;
    out += '-';
    lower.remove_prefix(dash + 1);
  }
}

// A word with Latin accents as it is also typed without them ("Chézy"):
// the letters of Latin-1 with a plain base letter, in either case.
std::string without_accents(std::string_view lower) {
  // Base letters of U+00C0..U+00FF; '.' keeps the letter as it is.
  constexpr std::string_view BASE = "aaaaaa.ceeeeiiii.nooooo.ouuuuy.."
                                    "aaaaaa.ceeeeiiii.nooooo.ouuuuy.y";
  std::string out;
  out.reserve(lower.size());
  for (std::size_t i = 0; i < lower.size(); ++i) {
    const auto c = static_cast<unsigned char>(lower[i]);
    if (c == 0xC3 && i + 1 < lower.size()) {
      const auto next = static_cast<unsigned char>(lower[i + 1]);
      const std::size_t at = next >= 0x80 && next <= 0xBF ? next - 0x80u : BASE.size();
      if (at < BASE.size() && BASE[at] != '.') {
        out += BASE[at];
        ++i;
        continue;
      }
    }
    out += lower[i];
  }
  return out;
}

void add_word_forms(Token& token) {
  if (token.lower.find('\xC3') != std::string::npos) token.lower = without_accents(token.lower);
  if (token.lower.find("er") != std::string::npos) token.lower = british_spelling(token.lower);
  token.word = word_form(token.lower);
  for (std::string_view part : hyphen_parts(token.lower)) token.pieces.push_back(word_form(part));
}

}  // namespace

std::vector<Token> tokenize_question(std::string_view input) {
  return tokenize_chars(decode_chars(input, QUESTION_CHAR_LIMIT));
}

std::vector<Token> tokenize_chars(std::u32string_view input) {
  const std::u32string s = normalise(input);
  const std::u32string_view view(s);
  std::vector<Token> tokens;
  tokens.reserve(std::min(QUESTION_TOKEN_LIMIT, s.size() / 2 + 1));
  std::size_t k = 0;
  std::vector<std::size_t> line_starts;  // tokens that open a line after the first
  while (tokens.size() < QUESTION_TOKEN_LIMIT && k < s.size()) {
    const char32_t c = s[k];
    if (white(c)) {
      const bool line_break = (c >= U'\n' && c <= U'\r') || c == 0x85 || c == 0x2028 || c == 0x2029;
      if (line_break && !tokens.empty() && (line_starts.empty() || line_starts.back() != tokens.size())) {
        line_starts.push_back(tokens.size());
      }
      ++k;
      continue;
    }
    const bool after_space = k == 0 || white(s[k - 1]);
    if (c == U'(') {
      std::string text;
      if (const std::size_t end = read_paren_list(view, k, text); end != 0) {
        Token token = make_token(TokenKind::List, std::string(), after_space);
        token.lower = text;
        token.text = std::move(text);
        tokens.push_back(std::move(token));
        k = end;
        continue;
      }
    }
    if (c == U'[') {
      if (const std::size_t end = read_bracket_group(view, k); end != 0) {
        tokens.push_back(make_token(TokenKind::List, encode_chars(view.substr(k, end - k)), after_space));
        k = end;
        continue;
      }
    }
    const bool signed_number = (c == U'+' || c == U'-') && sign_starts_number(view, k);
    if (signed_number || is_digit(c) || (c == U'.' && k + 1 < s.size() && is_digit(s[k + 1]))) {
      const std::size_t end = read_number(view, k);
      Token token = make_token(TokenKind::Number, encode_chars(view.substr(k, end - k)), after_space);
      token.number = parse_double(token.text).value_or(std::numeric_limits<double>::quiet_NaN());
      tokens.push_back(std::move(token));
      k = end;
      continue;
    }
    // "12x20 m", "3x10^-4": a times sign glued between two numbers.
    const bool times = (c == U'x' || c == U'X') && !after_space && !tokens.empty() &&
                       tokens.back().kind == TokenKind::Number && k + 1 < s.size() && is_digit(s[k + 1]);
    if (times) {
      Token token = make_token(TokenKind::Word, "x", false);
      add_word_forms(token);
      tokens.push_back(std::move(token));
      ++k;
      continue;
    }
    if (alpha(c) || c == U'_') {
      const std::size_t end = read_word(view, k);
      Token token = make_token(TokenKind::Word, encode_chars(view.substr(k, end - k)), after_space);
      add_word_forms(token);
      tokens.push_back(std::move(token));
      k = end;
      continue;
    }
    tokens.push_back(make_token(TokenKind::Punct, encode_chars(view.substr(k, 1)), after_space));
    ++k;
  }
  for (std::size_t i : line_starts) {
    if (i < tokens.size()) tokens[i].after_line = true;
  }
  return tokens;
}

std::string truncate_chars(std::string_view text, std::size_t n) { return encode_chars(decode_chars(text, n)); }

const char* token_kind_name(TokenKind kind) {
  switch (kind) {
    case TokenKind::Word: return "Word";
    case TokenKind::Number: return "Number";
    case TokenKind::List: return "List";
    case TokenKind::Punct: return "Punct";
  }
  return "Punct";
}

}  // namespace qv
