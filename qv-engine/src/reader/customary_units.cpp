#include "qv/reader/customary_units.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "qv/base/bigint.hpp"
#include "qv/base/number_text.hpp"
#include "qv/question/matching.hpp"
#include "qv/reader/label_numbers.hpp"
#include "qv/reader/reader_word_sets.hpp"
#include "qv/solver/units.hpp"

namespace qv {

namespace {

// Digits with an optional point, no sign.
bool decimal_number(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  if (point == std::string_view::npos) return digits_only(whole);
  return (whole.empty() || digits_only(whole)) && digits_only(text.substr(point + 1));
}

// `digits` x 10^-scale as the decimal the user means ("075", 2 is "0.75"),
// not the nearest double's digits.
std::string decimal_text(std::string digits, std::size_t scale) {
  if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - scale);
  std::string part = digits.substr(digits.size() - scale);
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  part.erase(part.find_last_not_of('0') + 1);
  return whole + (part.empty() ? "" : "." + part);
}

// "1/16", after the whole number `whole` ("1-1/2"), as the exact decimal,
// where the denominator divides a power of ten; a third has no exact
// decimal and stays unread.
std::optional<std::string> fraction_text(std::string_view text, std::string_view whole = "0") {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view top = text.substr(0, slash);
  const std::string_view bottom = text.substr(slash + 1);
  if (!digits_only(top) || bottom.size() > 6 || !digits_only(bottom)) return std::nullopt;
  const std::uint64_t d = std::stoull(std::string(bottom));
  std::uint64_t power = 1;
  for (std::size_t k = 0; d != 0 && k <= 18; ++k, power *= 10) {
    if (power % d != 0) continue;
    // (whole d + top) / d is (whole d + top) (power / d) x 10^-k.
    BigInt n = *BigInt::from_decimal(std::string(whole));
    mpz_mul_ui(n.get(), n.get(), d);
    mpz_add(n.get(), n.get(), BigInt::from_decimal(std::string(top))->get());
    mpz_mul_ui(n.get(), n.get(), power / d);
    return decimal_text(n.to_decimal(), k);
  }
  return std::nullopt;
}

bool is_mark(std::string_view word) { return !word.empty() && !(word.front() >= 'a' && word.front() <= 'z'); }

const CustomaryUnit* row_of(const ModelWords& words, std::string_view lower) {
  for (const CustomaryUnit& row : words.customary_units.rows) {
    if (ModelWords::holds(row.words, lower)) return &row;
  }
  return nullptr;
}

// The word a unit is written with: the token's, or the first piece of a
// hyphened one ("in" of "1-in-how-many-years").
std::string_view unit_word_of(const Token& t) { return t.pieces.empty() ? t.lower : t.pieces.front().bare; }

// "12 in" is inches at the end of the question, before a mark other than a
// bracket, or before one of the unit's words; "1 in 250" is a ratio.
bool reads_as_unit(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  const Token& t = tokens[at];
  for (const AmbiguousUnit& unit : words.ambiguous_units) {
    if (unit_word_of(t) != unit.name) continue;
    if (at > 0 && asked_ratio(tokens, at - 1)) return false;
    if (t.pieces.size() > 1) return ModelWords::holds(unit.before, t.pieces[1].bare);
    if (at + 1 >= tokens.size()) return true;
    const Token& next = tokens[at + 1];
    if (next.kind == TokenKind::Punct) return next.text != "(" && next.text != "[";
    return next.kind == TokenKind::Word && ModelWords::holds(unit.before, next.lower);
  }
  return true;
}

// A unit of the system after a number elsewhere in the question ("2500
// ft", "350 gpm"; not "psi" as a symbol): what makes a mark after a number
// plausible as one of its units.
bool system_written(std::span<const Token> tokens, const ModelWords& words) {
  for (std::size_t k = 1; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (t.kind != TokenKind::Word || tokens[k - 1].kind != TokenKind::Number) continue;
    if (ModelWords::holds(words.customary_units.system_words, t.lower)) return true;
    const bool ambiguous = std::ranges::find(words.ambiguous_units, t.lower, &AmbiguousUnit::name) !=
                           words.ambiguous_units.end();
    if (!ambiguous && row_of(words, t.lower) != nullptr) return true;
  }
  return false;
}

bool of_dimension(const ParsedUnit& unit, std::string_view like) {
  const auto other = parse_unit(like);
  return other && other.value().dim == unit.dim;
}

// A number standing on its own: after a blank or a sign that opens a
// value ("r=40'", "(150 psf)"), or the second end of a range ("5-8 in"),
// not the end of one glued to what is before it ("4'000inch", "1,500in"
// where the groups were not joined).
bool starts_value(std::span<const Token> tokens, std::size_t i) {
  if (i == 0 || tokens[i].after_space) return true;
  constexpr std::string_view OPENING[] = {"=", "(", "[", ":", "~", "\u2248", "@", "<", ">", "\u2264", "\u2265"};
  const Token& before = tokens[i - 1];
  if (i >= 2 && (before.text == "-" || before.text == "\u2013") && tokens[i - 2].kind == TokenKind::Number) return true;
  return before.kind == TokenKind::Punct && is_one_of(before.text, OPENING);
}

// A token of the table's name for a unit, in the place of what was written.
Token unit_token(std::string_view name, const Token& written) {
  Token out = tokenize_question(name).front();
  out.after_space = written.after_space;
  out.after_line = written.after_line;
  return out;
}

Token number_token(const std::string& text, const Token& written) {
  Token out = written;
  out.kind = TokenKind::Number;
  out.text = out.lower = text;
  out.number = parse_double(text).value_or(std::nan(""));
  return out;
}

// "40'", "10\"": a number and its mark, which the numbers' rules join as
// no sure number: the number and the unit's name, where the question
// writes units of the system elsewhere and the mark is no minutes.
std::optional<std::pair<Token, Token>> marked_value(std::span<const Token> tokens, std::size_t i,
                                                    const ModelWords& words, std::optional<bool>& plausible) {
  const Token& t = tokens[i];
  std::optional<std::pair<Token, Token>> out;
  for (const CustomaryUnit& row : words.customary_units.rows) {
    for (const std::string& w : row.words) {
      if (!is_mark(w) || !t.text.ends_with(w)) continue;
      const std::string number = t.text.substr(0, t.text.size() - w.size());
      if (!decimal_number(number)) continue;
      // The table's name for the mark: the row's unit, or the mark itself.
      Token unit = unit_token(row.unit.empty() ? w : row.unit, t);
      unit.after_space = false;
      unit.after_line = false;
      out.emplace(number_token(number, t), std::move(unit));
    }
  }
  // "40's", "40'6": a mark inside a word or a number; "38° 24'", "a
  // deflection of 24'": minutes.
  const std::size_t n = tokens.size();
  const bool glued = i + 1 < n && !tokens[i + 1].after_space && tokens[i + 1].kind != TokenKind::Punct;
  bool minutes = i > 0 && (tokens[i - 1].text == "\u00B0" || tokens[i - 1].lower == "deg");
  for (std::size_t k = i; k-- > 0 && i - k <= 6 && !minutes;) {
    const Token& before = tokens[k];
    if (before.kind == TokenKind::Punct && std::string_view(",;.:").find(before.text) != std::string_view::npos) break;
    minutes = before.kind == TokenKind::Word && ModelWords::holds(words.customary_units.angle_words, before.lower);
    if (before.after_line) break;
  }
  if (!out || glued || minutes || !starts_value(tokens, i)) return std::nullopt;
  if (!plausible) plausible = system_written(tokens, words);
  if (!*plausible) return std::nullopt;
  return out;
}

// "3/4 in", "1-1/2 inch", "1 1/2 ft": a fraction before a unit of length,
// which no other rule reads, as the exact decimal; where it ends.
struct FractionValue {
  std::string text;
  std::size_t end = 0;  // the unit's token
};

std::optional<FractionValue> fraction_before_length(std::span<const Token> tokens, std::size_t i) {
  const std::size_t n = tokens.size();
  const Token& t = tokens[i];
  std::optional<std::string> value;
  std::size_t at = i + 1;
  if (std::isnan(t.number)) {
    value = fraction_text(t.text);
  } else if (digits_only(t.text)) {
    const bool dash = at + 1 < n && tokens[at].text == "-" && !tokens[at].after_space && !tokens[at + 1].after_space;
    const std::size_t part_at = dash ? at + 1 : at;
    if (part_at < n && tokens[part_at].kind == TokenKind::Number && std::isnan(tokens[part_at].number) &&
        (dash || tokens[part_at].after_space)) {
      value = fraction_text(tokens[part_at].text, t.text);
      at = part_at + 1;
    }
  }
  if (!value || at >= n || tokens[at].kind != TokenKind::Word || tokens[at].not_unit) return std::nullopt;
  const std::optional<UnitReading> unit = unit_after_number(tokens, at - 1);
  if (!unit || !of_dimension(unit->parsed, "m")) return std::nullopt;
  return FractionValue{*value, at};
}

// Whether the word of a row at `at`, after the number at i, is its unit:
// not a preposition ("1 in 250"), not a symbol with its value after it
// ("0.3 psi 110 mm"), not after the piece of a number, and taking in every
// mark glued after it ("0.4 in/h"; not "1/2 in/lb", "12in'"). A force word
// that may be a mass is a force over an area or a volume ("120 lb/ft^3")
// and is then named as the table names it.
bool unit_word_after(std::vector<Token>& tokens, std::size_t i, std::size_t at, const CustomaryUnit& row,
                     const ModelWords& words) {
  const std::size_t n = tokens.size();
  if (!reads_as_unit(tokens, at, words) || !starts_value(tokens, i)) return false;
  if (at + 1 < n && tokens[at + 1].kind == TokenKind::Number) return false;
  const Token written = tokens[at];
  if (!row.unit.empty() && written.pieces.empty()) tokens[at] = unit_token(row.unit, written);
  std::size_t glued = 0;
  while (at + 1 + glued < n && !tokens[at + 1 + glued].after_space &&
         std::string_view(",.;:)]?!").find(tokens[at + 1 + glued].text) == std::string_view::npos) {
    ++glued;
  }
  const std::optional<UnitReading> unit = stated_unit(tokens, i);
  bool fits = unit && i + unit->count >= at + glued;
  if (fits && row.over_only) {
    fits = of_dimension(unit->parsed, row.unit + "/m^2") || of_dimension(unit->parsed, row.unit + "/m^3");
  }
  if (!fits) tokens[at] = written;
  return fits;
}

}  // namespace

void mark_customary_units(std::vector<Token>& tokens, const ModelWords& words) {
  if (words.customary_units.rows.empty()) return;
  std::optional<bool> plausible;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Number || (i > 0 && tokens[i - 1].text == "^")) continue;
    const Token& t = tokens[i];
    if (std::isnan(t.number) && !t.text.empty() && (t.text.back() < '0' || t.text.back() > '9')) {
      if (std::optional<std::pair<Token, Token>> marked = marked_value(tokens, i, words, plausible)) {
        tokens[i] = std::move(marked->first);
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(marked->second));
        ++i;
      }
      continue;
    }
    // "an 18-inch trunk", "a 6-ft bench": the unit after the number's dash.
    std::size_t at = i + 1;
    const bool dash =
        at + 1 < tokens.size() && tokens[at].text == "-" && !tokens[at].after_space && !tokens[at + 1].after_space;
    if (dash) ++at;
    if (at >= tokens.size() || tokens[at].kind != TokenKind::Word) continue;
    const std::string_view word = unit_word_of(tokens[at]);
    const CustomaryUnit* row = row_of(words, word);
    if (row != nullptr && !unit_word_after(tokens, i, at, *row, words)) {
      tokens[at].not_unit = true;
      continue;
    }
    // The size said as one word reads as the plain one ("18 inch").
    const bool system = ModelWords::holds(words.customary_units.system_words, word);
    if (dash && tokens[at].pieces.empty() && (row != nullptr || system)) {
      tokens[at].after_space = true;
      tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
  }
  // The fractions, once every unit word is known to be one or not.
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind != TokenKind::Number || (i > 0 && tokens[i - 1].text == "^")) continue;
    if (const std::optional<FractionValue> fraction = fraction_before_length(tokens, i)) {
      tokens[i] = number_token(fraction->text, tokens[i]);
      tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                   tokens.begin() + static_cast<std::ptrdiff_t>(fraction->end));
    }
  }
}

}  // namespace qv
