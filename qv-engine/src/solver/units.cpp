/*
 * Turns unit text such as "kN/m^3" into a factor to base units plus one rational exponent per
 * dimension, and splits typed quantities such as "0.35 m" into a number and a unit. Unit text is
 * normalized character by character, cut into tokens, and folded by a small recursive parser whose
 * names come from a fixed table, with or without a prefix. Results, failures too, sit in a
 * per-thread cache, so a reference from parse_unit_cached is good only until a later call on that
 * thread clears it. The quantity readers neither convert nor check the unit they split off; that
 * is left to the caller. The last functions find the unit that a symbol's description names and
 * bring numbers into it.
 */
#include "qv/solver/units.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/plain_text.hpp"
#include "qv/base/number_text.hpp"
#include "qv/base/unicode.hpp"
#include "qv/solver/value_text.hpp"
#include "solver/short_number.hpp"

namespace qv {

namespace {

// One named unit. A number in the unit times factor gives the amount in base units; the base of
// mass is the kilogram, so "g" has 0.001 and "t" has 1000. The exponents follow the order given
// above the table.
struct UnitRow {
  std::string_view name;
  std::array<std::int8_t, DIMENSION_COUNT> exponents;
  double factor;
  // Whether resolve may read a prefix letter in front of the name: "kPa" is accepted through "Pa",
  // while "kft" stays unknown.
  bool takes_prefix;
};

// Exponents: mass, length, time, current, temperature, amount, luminous
// intensity, angle.
constexpr UnitRow UNIT_TABLE[] = {
    {"%", {0, 0, 0, 0, 0, 0, 0, 0}, 0.01, false},
    {"A", {0, 0, 0, 1, 0, 0, 0, 0}, 1, true},
    {"C", {0, 0, 1, 1, 0, 0, 0, 0}, 1, true},
    {"F", {-1, -2, 4, 2, 0, 0, 0, 0}, 1, true},
    {"H", {1, 2, -2, -2, 0, 0, 0, 0}, 1, true},
    {"J", {1, 2, -2, 0, 0, 0, 0, 0}, 1, true},
    {"K", {0, 0, 0, 0, 1, 0, 0, 0}, 1, true},
    {"L", {0, 3, 0, 0, 0, 0, 0, 0}, 0.001, true},
    {"N", {1, 1, -2, 0, 0, 0, 0, 0}, 1, true},
    {"S", {-1, -2, 3, 2, 0, 0, 0, 0}, 1, true},
    {"T", {1, 0, -2, -1, 0, 0, 0, 0}, 1, true},
    {"V", {1, 2, -3, -1, 0, 0, 0, 0}, 1, true},
    {"W", {1, 2, -3, 0, 0, 0, 0, 0}, 1, true},
    {"g", {1, 0, 0, 0, 0, 0, 0, 0}, 0.001, true},
    {"h", {0, 0, 1, 0, 0, 0, 0, 0}, 3600, false},
    {"m", {0, 1, 0, 0, 0, 0, 0, 0}, 1, true},
    {"s", {0, 0, 1, 0, 0, 0, 0, 0}, 1, true},
    {"t", {1, 0, 0, 0, 0, 0, 0, 0}, 1000, false},
    // The model's own questions give flows per day ("1500 m^3/d"). No
    // prefixes, so "md" and "dm" stay unknown.
    {"d", {0, 0, 1, 0, 0, 0, 0, 0}, 86400, false},
    // Catchment areas ("20 ha"), as the model's questions give them.
    {"ha", {0, 2, 0, 0, 0, 0, 0, 0}, 10000, false},
    {"kg", {1, 0, 0, 0, 0, 0, 0, 0}, 1, false},
    {"cd", {0, 0, 0, 0, 0, 0, 1, 0}, 1, false},
    {"hr", {0, 0, 1, 0, 0, 0, 0, 0}, 3600, false},
    {"Pa", {1, -1, -2, 0, 0, 0, 0, 0}, 1, true},
    {"Hz", {0, 0, -1, 0, 0, 0, 0, 0}, 1, true},
    {"\u03A9", {1, 2, -3, -2, 0, 0, 0, 0}, 1, true},
    {"Wb", {1, 2, -2, -1, 0, 0, 0, 0}, 1, true},
    {"eV", {1, 2, -2, 0, 0, 0, 0, 0}, 1.602176634e-19, true},
    {"Wh", {1, 2, -2, 0, 0, 0, 0, 0}, 3600, true},
    {"Nm", {1, 2, -2, 0, 0, 0, 0, 0}, 1, false},
    {"ft", {0, 1, 0, 0, 0, 0, 0, 0}, 0.3048, false},
    {"mi", {0, 1, 0, 0, 0, 0, 0, 0}, 1609.344, false},
    {"yd", {0, 1, 0, 0, 0, 0, 0, 0}, 0.9144, false},
    {"hp", {1, 2, -3, 0, 0, 0, 0, 0}, 745.6998715822702, false},
    {"yr", {0, 0, 1, 0, 0, 0, 0, 0}, 31557600, false},
    {"VA", {1, 2, -3, 0, 0, 0, 0, 0}, 1, true},
    {"mol", {0, 0, 0, 0, 0, 1, 0, 0}, 1, true},
    {"rad", {0, 0, 0, 0, 0, 0, 0, 1}, 1, true},
    {"min", {0, 0, 1, 0, 0, 0, 0, 0}, 60, false},
    {"day", {0, 0, 1, 0, 0, 0, 0, 0}, 86400, false},
    {"atm", {1, -1, -2, 0, 0, 0, 0, 0}, 101325, false},
    {"bar", {1, -1, -2, 0, 0, 0, 0, 0}, 100000, true},
    {"ohm", {1, 2, -3, -2, 0, 0, 0, 0}, 1, true},
    {"mph", {0, 1, -1, 0, 0, 0, 0, 0}, 0.44704, false},
    {"cal", {1, 2, -2, 0, 0, 0, 0, 0}, 4.184, true},
    {"Cal", {1, 2, -2, 0, 0, 0, 0, 0}, 4184, false},
    {"rpm", {0, 0, -1, 0, 0, 0, 0, 1}, 0.10471975511965977, false},
    {"var", {1, 2, -3, 0, 0, 0, 0, 0}, 1, true},
    {"VAr", {1, 2, -3, 0, 0, 0, 0, 0}, 1, true},
    {"mho", {-1, -2, 3, 2, 0, 0, 0, 0}, 1, false},
    {"mmHg", {1, -1, -2, 0, 0, 0, 0, 0}, 133.322387415, false},
    // US customary units, as engineers write them after a number, so that
    // the form, a request and a question read them alike. Each factor is
    // the double nearest the exact definition: the inch 0.0254 m, the foot
    // 0.3048 m, the US gallon 231 in^3 (3.785411784 L), the pound-force
    // 0.45359237 kg x 9.80665 m/s^2 (4.4482216152605 N), the acre 43560
    // ft^2 and the short ton 2000 lb. No "lb": alone it may be a mass or a
    // force.
    {"in", {0, 1, 0, 0, 0, 0, 0, 0}, 0.0254, false},
    {"inch", {0, 1, 0, 0, 0, 0, 0, 0}, 0.0254, false},
    {"inches", {0, 1, 0, 0, 0, 0, 0, 0}, 0.0254, false},
    {"foot", {0, 1, 0, 0, 0, 0, 0, 0}, 0.3048, false},
    {"feet", {0, 1, 0, 0, 0, 0, 0, 0}, 0.3048, false},
    {"yard", {0, 1, 0, 0, 0, 0, 0, 0}, 0.9144, false},
    {"yards", {0, 1, 0, 0, 0, 0, 0, 0}, 0.9144, false},
    {"mile", {0, 1, 0, 0, 0, 0, 0, 0}, 1609.344, false},
    {"miles", {0, 1, 0, 0, 0, 0, 0, 0}, 1609.344, false},
    {"acre", {0, 2, 0, 0, 0, 0, 0, 0}, 4046.8564224, false},
    {"acres", {0, 2, 0, 0, 0, 0, 0, 0}, 4046.8564224, false},
    {"cfs", {0, 3, -1, 0, 0, 0, 0, 0}, 0.028316846592, false},
    {"cfm", {0, 3, -1, 0, 0, 0, 0, 0}, 0.0004719474432, false},
    {"gpm", {0, 3, -1, 0, 0, 0, 0, 0}, 6.30901964e-05, false},
    {"gpd", {0, 3, -1, 0, 0, 0, 0, 0}, 4.3812636388888886e-08, false},
    {"mgd", {0, 3, -1, 0, 0, 0, 0, 0}, 0.04381263638888889, false},
    {"lbf", {1, 1, -2, 0, 0, 0, 0, 0}, 4.4482216152605, false},
    {"kip", {1, 1, -2, 0, 0, 0, 0, 0}, 4448.2216152605, false},
    {"kips", {1, 1, -2, 0, 0, 0, 0, 0}, 4448.2216152605, false},
    {"psf", {1, -1, -2, 0, 0, 0, 0, 0}, 47.880258980335846, false},
    {"psi", {1, -1, -2, 0, 0, 0, 0, 0}, 6894.757293168362, false},
    {"ksi", {1, -1, -2, 0, 0, 0, 0, 0}, 6894757.293168361, false},
    {"tsf", {1, -1, -2, 0, 0, 0, 0, 0}, 95760.51796067168, false},
    {"pcf", {1, -2, -2, 0, 0, 0, 0, 0}, 157.0874638462462, false},
};

// Index of angle in the exponents. Angle counts as a dimension of its own, so "rpm" and "Hz"
// differ although both are per time. Both indexes must match the column order of UNIT_TABLE.
constexpr std::size_t ANGLE = 7;
constexpr std::size_t TEMPERATURE = 4;
// Counted in code points after normalizing and trimming. It also bounds how deeply parentheses can
// nest, and with that the recursion between product and factor.
constexpr std::size_t MAX_UNIT_CHARS = 60;

// The factor of a prefix letter, where case matters: 'M' is 1e6 and 'm' is 0.001. Micro may be
// typed as 'u', as the micro sign or as the Greek mu, which are distinct code points. An ASCII
// letter added here belongs in PREFIXES of unit_name_in_case too.
std::optional<double> prefix_value(char32_t c) {
  switch (c) {
    case U'G': return 1e9;
    case U'M': return 1e6;
    case U'k': return 1000.0;
    case U'c': return 0.01;
    case U'm': return 0.001;
    case U'u':
    case U'\u00B5':
    case U'\u03BC': return 1e-6;
    case U'n': return 1e-9;
    case U'p': return 1e-12;
    case U'f': return 1e-15;
    default: return std::nullopt;
  }
}

// Digits are not name characters, which is what lets "m3" split into a name and a power. The
// percent sign is left out as well, since it gets a token of its own.
bool is_name_char(char32_t c) {
  return plain_text::is_ascii_letter(c) || c == U'\u00B0' || c == U'\u00B5' || c == U'\u03A9' ||
         c == U'\u03BC';
}

// Widens the table's whole exponents to fractions with denominator 1, so that later powers such as
// ^(1/2) can be applied. The offset keeps its default, as table units have none.
ParsedUnit from_exponents(const std::array<std::int8_t, DIMENSION_COUNT>& exponents, double factor) {
  ParsedUnit unit;
  for (std::size_t k = 0; k < DIMENSION_COUNT; ++k) unit.dim.exponents[k] = SmallRational{exponents[k], 1};
  unit.factor = factor;
  return unit;
}

// One is the sole number that may stand as a unit, for forms like "1/s"; other digits occur only
// within exponents.
enum class TokenKind { Open, Close, Times, Divide, One, Percent, Name, Exponent };

struct Token {
  TokenKind kind;
  std::string text;  // the name, or the exponent's text after '^'
};

// Recursive descent over the tokens: a product is factors joined by '*' or '/', and a factor is 1,
// a name, '%' or a parenthesized product, with at most one exponent after it. An object serves one
// run, because tokens_ and pos_ are not reset.
class UnitParser {
 public:
  explicit UnitParser(std::string_view original) : original_(original) {}

  Result<ParsedUnit, std::string> run(const std::u32string& text) {
    if (auto failure = tokenize(text)) return *failure;
    auto unit = product();
    if (!unit.ok()) return unit;
    // Tokens left over mean two units stood side by side without an operator, as in "m s", or a
    // stray closing parenthesis as in "m)".
    if (pos_ != tokens_.size()) return not_a_unit();
    return unit;
  }

 private:
  std::string not_a_unit() const { return "not a unit: " + echo_text(original_); }

  // Fills tokens_ and returns nothing on success; a returned string is the error message.
  std::optional<std::string> tokenize(const std::u32string& text) {
    std::size_t i = 0;
    auto digits_at = [&](std::size_t k) {
      std::size_t n = 0;
      while (k + n < text.size() && plain_text::is_ascii_digit(text[k + n])) ++n;
      return n;
    };
    // Returns the position after the blanks, whereas digits_at returns a count of digits.
    auto blanks_at = [&](std::size_t k) {
      while (k < text.size() && is_white_space(text[k])) ++k;
      return k;
    };
    while (i < text.size()) {
      char32_t c = text[i];
      if (is_white_space(c)) {
        ++i;
        continue;
      }
      switch (c) {
        case U'(': tokens_.push_back({TokenKind::Open, {}}), ++i; continue;
        case U')': tokens_.push_back({TokenKind::Close, {}}), ++i; continue;
        case U'*': tokens_.push_back({TokenKind::Times, {}}), ++i; continue;
        case U'/': tokens_.push_back({TokenKind::Divide, {}}), ++i; continue;
        case U'%': tokens_.push_back({TokenKind::Percent, std::string("%")}), ++i; continue;
        default: break;
      }
      if (c == U'1') {
        if (i + 1 < text.size()) {
          char32_t next = text[i + 1];
          // Refuses "10", "1.5" and "1m", so that a number typed into the unit field is not taken
          // for the unit 1. In "1/s" the next character is '/', and the token stands.
          if (is_alphabetic(next) || is_decimal_digit(next) || next == U'.' || next == U'_') return not_a_unit();
        }
        tokens_.push_back({TokenKind::One, {}});
        ++i;
        continue;
      }
      if (is_name_char(c)) {
        std::size_t start = i;
        while (i < text.size() && is_name_char(text[i])) ++i;
        tokens_.push_back({TokenKind::Name, utf8_encode(text.substr(start, i - start))});
        // Digits right after a name are its power, as people type it: "m3/s", "kN/m3".
        if (const std::size_t n = digits_at(i); n > 0) {
          // "m3/s" becomes the name "m", the exponent "3", a division and the name "s". In "m3^2"
          // a second exponent follows, which factor does not consume, so run refuses the text.
          tokens_.push_back({TokenKind::Exponent, utf8_encode(text.substr(i, n))});
          i += n;
        }
        continue;
      }
      if (c == U'^') {
        std::size_t start = i + 1;
        std::size_t k = start;
        // The form ^(p) or ^(p/q): blanks may stand around the numbers, and a minus only directly
        // before the first one. For "^(-1/2)" the token text is "(-1/2)", parentheses included;
        // exponent_text removes them later.
        if (k < text.size() && text[k] == U'(') {
          k = blanks_at(k + 1);
          if (k < text.size() && text[k] == U'-') ++k;
          std::size_t n = digits_at(k);
          if (n == 0) return not_a_unit();
          k = blanks_at(k + n);
          if (k < text.size() && text[k] == U'/') {
            k = blanks_at(k + 1);
            n = digits_at(k);
            if (n == 0) return not_a_unit();
            k = blanks_at(k + n);
          }
          if (k >= text.size() || text[k] != U')') return not_a_unit();
          ++k;
        } else {
          // The bare form, such as "^-2" or "^0.5". A point is taken only when digits follow it;
          // otherwise it is left for the next pass of the loop, which knows no token for it and
          // refuses the text.
          if (k < text.size() && text[k] == U'-') ++k;
          std::size_t n = digits_at(k);
          if (n == 0) return not_a_unit();
          k += n;
          if (k < text.size() && text[k] == U'.') {
            std::size_t fraction = digits_at(k + 1);
            if (fraction > 0) k += 1 + fraction;
          }
        }
        tokens_.push_back({TokenKind::Exponent, utf8_encode(text.substr(start, k - start))});
        i = k;
        continue;
      }
      return not_a_unit();
    }
    return std::nullopt;
  }

  bool at(TokenKind kind) const { return pos_ < tokens_.size() && tokens_[pos_].kind == kind; }

  // Works from left to right, so "kg/m*s" is (kg/m)*s and "m/s/s" is m/s^2. Called by run for the
  // whole text and by factor for each parenthesis.
  Result<ParsedUnit, std::string> product() {
    auto first = factor();
    if (!first.ok()) return first;
    ParsedUnit running = std::move(first).value();
    while (at(TokenKind::Times) || at(TokenKind::Divide)) {
      bool divide = tokens_[pos_].kind == TokenKind::Divide;
      ++pos_;
      auto next = factor();
      if (!next.ok()) return next;
      const ParsedUnit& other = next.value();
      // An offset has no meaning inside a product, so "degC/m" is refused, and so is "1*degC". A
      // lone "degC" does not enter the loop and keeps its offset.
      if (running.offset != 0.0 || other.offset != 0.0) {
        return std::string("an offset unit cannot be combined with another unit");
      }
      for (std::size_t k = 0; k < DIMENSION_COUNT; ++k) {
        auto combined = divide ? rational_sub(running.dim.exponents[k], other.dim.exponents[k])
                               : rational_add(running.dim.exponents[k], other.dim.exponents[k]);
        // The rational helpers return nothing when they cannot give a result; the whole text then
        // fails rather than carry a wrong dimension.
        if (!combined) return not_a_unit();
        running.dim.exponents[k] = *combined;
      }
      running.factor = divide ? running.factor / other.factor : running.factor * other.factor;
      running.offset = 0.0;
    }
    return running;
  }

  // Reads one operand and the power after it. A text that ends after an operator, as "m/", fails
  // at the first test; a doubled operator, a leading exponent or an empty "()" reaches the default
  // case.
  Result<ParsedUnit, std::string> factor() {
    if (pos_ >= tokens_.size()) return not_a_unit();
    const Token& token = tokens_[pos_];
    ParsedUnit unit;
    switch (token.kind) {
      case TokenKind::One:
        ++pos_;
        break;
      case TokenKind::Open: {
        ++pos_;
        auto inner = product();
        if (!inner.ok()) return inner;
        if (!at(TokenKind::Close)) return std::string("unbalanced parenthesis");
        ++pos_;
        unit = std::move(inner).value();
        break;
      }
      case TokenKind::Name:
      case TokenKind::Percent: {
        auto resolved = resolve(token.text);
        if (!resolved.ok()) return resolved;
        unit = std::move(resolved).value();
        ++pos_;
        break;
      }
      default:
        return not_a_unit();
    }
    // The power covers everything the operand stands for, a prefix and a parenthesis included. For
    // "mm^2" the length exponent 1 becomes 2 and the factor 0.001 becomes 1e-6; "(m/s)^2" squares
    // both parts.
    if (at(TokenKind::Exponent)) {
      std::string power = exponent_text(tokens_[pos_].text);
      ++pos_;
      auto fraction = parse_rational(power);
      if (!fraction) return not_a_unit();
      // Tested for every power, so even "degC^1" is an error.
      if (unit.offset != 0.0) return std::string("an offset unit cannot be raised to a power");
      for (auto& exponent : unit.dim.exponents) {
        auto scaled = rational_mul(exponent, *fraction);
        if (!scaled) return not_a_unit();
        exponent = *scaled;
      }
      unit.factor = std::pow(unit.factor, static_cast<double>(fraction->num) / static_cast<double>(fraction->den));
    }
    return unit;
  }

  // The exponent without blanks and without the parentheses of ^(p/q).
  static std::string exponent_text(std::string_view raw) {
    std::string text = plain_text::remove_white_space(raw);
    std::size_t start = 0;
    std::size_t end = text.size();
    while (start < end && (text[start] == '(' || text[start] == ')')) ++start;
    while (end > start && (text[end - 1] == '(' || text[end - 1] == ')')) --end;
    return text.substr(start, end - start);
  }

  // Tries the whole name first, then the special names, then one prefix with a table name. The
  // order gives "kg" its own row with the factor exactly 1, instead of a product of 1000 and
  // 0.001. The string it returns on failure is the error text.
  Result<ParsedUnit, std::string> resolve(const std::string& name) {
    if (auto def = unit_lookup(name)) return from_exponents(def->exponents, def->factor);
    // These names are handled here and not in the table, so unit_lookup does not know them
    // although parse_unit does. The factor takes degrees to radians, pi/180.
    if (name == "\u00B0" || name == "deg") {
      ParsedUnit unit;
      unit.dim.exponents[ANGLE] = SmallRational{1, 1};
      unit.factor = 0.017453292519943295;
      return unit;
    }
    if (name == "rev") {
      ParsedUnit unit;
      unit.dim.exponents[ANGLE] = SmallRational{1, 1};
      unit.factor = 6.283185307179586;
      return unit;
    }
    // The one unit with an offset: 20 degC is 293.15 K. The nonzero offset is what product and
    // factor test to refuse combinations and powers.
    if (name == "\u00B0C" || name == "degC") {
      ParsedUnit unit;
      unit.dim.exponents[TEMPERATURE] = SmallRational{1, 1};
      unit.offset = 273.15;
      return unit;
    }
    std::size_t after_first = 0;
    // after_first becomes the byte length of the first character, which is two for a micro sign.
    // The rest of the name must be cut by that and not by one byte.
    char32_t first = plain_text::next_code_point(name, after_first);
    // A prefix alone, such as "k", has no unit behind it and falls through to the error.
    if (after_first < name.size()) {
      if (auto prefix = prefix_value(first)) {
        auto def = unit_lookup(std::string_view(name).substr(after_first));
        if (def && def->takes_prefix) return from_exponents(def->exponents, *prefix * def->factor);
      }
    }
    return "unknown unit: " + name;
  }

  // A view of the caller's text as typed, used for error messages only; it must outlive the
  // parser.
  std::string_view original_;
  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
};

}  // namespace

// Exact, case-sensitive search of the table by whole name. Prefixed names such as "kPa" are not
// found here; resolve puts those together.
std::optional<UnitDef> unit_lookup(std::string_view name) {
  for (const UnitRow& row : UNIT_TABLE) {
    if (row.name == name) return UnitDef{row.exponents, row.factor, row.takes_prefix};
  }
  return std::nullopt;
}

// Finds the proper spelling of a unit typed all in lower case, provided just one fits. "kpa" gives
// "kPa"; "mpa" fits both "MPa" and "mPa" and gives nothing. A text that already parses, is empty
// or holds anything but a to z gives nothing either.
std::optional<std::string> unit_name_in_case(std::string_view lower) {
  if (lower.empty() || !std::all_of(lower.begin(), lower.end(), [](char c) { return c >= 'a' && c <= 'z'; }) ||
      parse_unit(lower).ok()) {
    return std::nullopt;
  }
  // Folds only the second argument, so the first must already be lower case.
  const auto same = [](std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
             return x == (y >= 'A' && y <= 'Z' ? static_cast<char>(y - 'A' + 'a') : y);
           });
  };
  // The ASCII letters that prefix_value accepts. The micro signs are absent because the input
  // holds only a to z.
  constexpr std::string_view PREFIXES = "GMkcmunpf";
  std::optional<std::string> found;
  std::size_t count = 0;
  for (const UnitRow& row : UNIT_TABLE) {
    if (same(lower, row.name)) {
      found = std::string(row.name);
      ++count;
    }
    // A prefixed spelling is exactly one letter longer than its row's name, and its remainder must
    // match that name.
    if (!row.takes_prefix || lower.size() != row.name.size() + 1 || !same(lower.substr(1), row.name)) continue;
    for (char prefix : PREFIXES) {
      if (same(lower.substr(0, 1), std::string_view(&prefix, 1))) {
        found = std::string(1, prefix) + std::string(row.name);
        ++count;
      }
    }
  }
  // Counting goes on through the whole table, since a later row may also fit and make the spelling
  // ambiguous.
  if (count != 1) return std::nullopt;
  return found;
}

// Lists own_unit first, unchecked, then up to three common units of the same dimension. For "m"
// the result is m, mm, ft, in.
std::vector<std::string> example_units(std::string_view own_unit, const Dimension& dim) {
  // Ordered so that each dimension's first few are the ones people use most.
  constexpr std::string_view COMMON[] = {
      "m",      "mm",    "ft",     "in",   "cm",    "km",    "m^2",  "ha",     "acre",   "ft^2", "m^3",
      "L",      "ft^3",  "m^3/s",  "L/s",  "cfs",   "gpm",   "m/s",  "cm/s",   "ft/s",   "mm/h", "m/day",
      "Pa",     "kPa",   "psi",    "psf",  "MPa",   "N",     "kN",   "kip",    "lbf",    "N/m^3", "kN/m^3",
      "pcf",    "kN/m",  "s",      "min",  "h",     "day",   "yr",   "kg",     "t",      "g",    "deg",
      "rad",    "m^2/s", "m^2/day", "ft^2/day"};
  constexpr std::size_t MAX_EXAMPLES = 4;
  std::vector<std::string> out{std::string(own_unit)};
  for (std::string_view text : COMMON) {
    if (out.size() >= MAX_EXAMPLES) break;
    // Compares spelling, not meaning: with "foot" as own unit, "ft" is still listed.
    if (text == own_unit) continue;
    // The reference is used up before the next turn calls the cache again, which might clear it.
    const auto& parsed = parse_unit_cached(text);
    if (parsed.ok() && parsed.value().dim == dim) out.emplace_back(text);
  }
  return out;
}

// Rewrites typographic characters into what the tokenizer reads, so a superscript three after "m"
// gives "m^3". Other characters pass through unchanged, and the tokenizer decides on them.
std::string normalize_unit_char(char32_t c) {
  switch (c) {
    case U'\u00B2': return "^2";
    case U'\u00B3': return "^3";
    case U'\u00B7':
    case U'\u22C5': return "*";
    case U'\u2212': return "-";
    default: return utf8_encode(std::u32string(1, c));
  }
}

namespace {

Result<ParsedUnit, std::string> parse_unit_uncached(std::string_view text) {
  std::string normalized;
  std::size_t i = 0;
  while (i < text.size()) normalized += normalize_unit_char(plain_text::next_code_point(text, i));
  // Must come before tokenizing, where "m**2" would read as two multiplications with nothing
  // between them.
  normalized = plain_text::replace_all(normalized, "**", "^");
  std::u32string trimmed = utf8_decode(plain_text::trim(normalized));
  if (trimmed.empty() || trimmed.size() > MAX_UNIT_CHARS) return std::string("empty or oversized unit");
  // "/h" as in "4 /h" is 1/h.
  if (trimmed.front() == U'/') trimmed.insert(trimmed.begin(), U'1');
  // The parser reads the normalized text but quotes the caller's original in its messages.
  return UnitParser(text).run(trimmed);
}

// is_transparent, together with equal_to<>, lets the cache be searched by string_view, so a hit
// builds no std::string.
struct UnitTextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

}  // namespace

// Requests repeat a handful of unit texts: each thread keeps what it read,
// up to a bound on entries and bytes, so that a caller's stream of distinct
// or long texts cannot grow it.
// The last few texts found are compared before the text is hashed: one
// request names two or three units. Entries of the cache stay where they
// are until it is cleared, and the recent ones are forgotten with it.
const Result<ParsedUnit, std::string>& parse_unit_cached(std::string_view text) {
  // Failures are kept like successes, so a repeated bad text is not parsed again. A caller that
  // needs the result beyond its next unit lookup should copy it or use parse_unit.
  constexpr std::size_t MAX_CACHED = 512;
  constexpr std::size_t MAX_CACHED_BYTES = std::size_t{1} << 20;
  constexpr std::size_t RECENT = 4;
  using Entry = std::pair<const std::string, Result<ParsedUnit, std::string>>;
  // One cache per thread, so no lock is needed, and a returned reference cannot be invalidated by
  // another thread.
  thread_local std::unordered_map<std::string, Result<ParsedUnit, std::string>, UnitTextHash, std::equal_to<>>
      cache;
  // Points at the map's own nodes, whose addresses survive a rehash but not clear().
  thread_local std::array<const Entry*, RECENT> recent{};
  thread_local std::size_t next_recent = 0;
  thread_local std::size_t cached_bytes = 0;
  for (const Entry* entry : recent) {
    if (entry != nullptr && std::string_view(entry->first) == text) return entry->second;
  }
  auto hit = cache.find(text);
  if (hit == cache.end()) {
    Result<ParsedUnit, std::string> parsed = parse_unit_uncached(text);
    // A long text counts about twice: as the key and in the parsed unit.
    if (cache.size() >= MAX_CACHED || cached_bytes + 2 * text.size() > MAX_CACHED_BYTES) {
      cache.clear();
      recent.fill(nullptr);
      cached_bytes = 0;
    }
    cached_bytes += 2 * text.size();
    hit = cache.emplace(std::string(text), std::move(parsed)).first;
  }
  // Replaces the oldest slot in turn. A text already in a slot returned earlier, so the slots hold
  // distinct entries.
  recent[next_recent] = &*hit;
  next_recent = (next_recent + 1) % RECENT;
  return hit->second;
}

// Returns a copy, which stays valid however often the cache is cleared afterwards.
Result<ParsedUnit, std::string> parse_unit(std::string_view text) { return parse_unit_cached(text); }

namespace {

// A printable ASCII character other than the blank: white space by no
// definition, so no property lookup is needed.
bool plainly_not_white(char c) { return c > ' ' && c < 0x7F; }

// plain_text::trim, without a property lookup per character for the usual
// unit text: ASCII after the blanks that separate it from the number.
std::string_view trim_unit_text(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // If neither end can be white space there is nothing to trim. A text that begins or ends with a
  // non-ASCII byte, such as a degree sign, takes the general path.
  if (text.empty() || (plainly_not_white(text.front()) && plainly_not_white(text.back()))) return text;
  return plain_text::trim(text);
}

// An unsigned number with a whole part, as parse_double reads it; the short
// ones, nearly all, without its general path.
std::optional<double> unsigned_number(std::string_view text) {
  // An empty quick result means only that the short form did not fit, not that the text is no
  // number.
  if (auto quick = short_number_double(text)) return quick;
  return parse_double(text);
}

}  // namespace

// Splits a value into its number and unit without converting or checking the unit: "5 apples"
// gives 5 and "apples". The unit is a view into the value's text or into default_unit, so both
// must outlive the result. Bare numbers and texts without a unit get default_unit; JSON values
// give nothing.
std::optional<std::pair<double, std::string_view>> read_quantity_view(const InputValue& value,
                                                                      std::string_view default_unit) {
  switch (value.kind()) {
    case InputValue::Kind::Int:
      return std::pair{static_cast<double>(value.as_int()), default_unit};
    case InputValue::Kind::Float:
      return std::pair{value.as_float(), default_unit};
    case InputValue::Kind::Json:
      return std::nullopt;
    case InputValue::Kind::Text:
      break;
  }
  std::string_view text = value.as_text();
  // The usual text, "0.35 m": a short number from the first byte, read in
  // the one pass, and the unit after it.
  if (!text.empty() && static_cast<unsigned>(text.front() - '0') < 10) {
    // short_number_prefix moves p past the number, so the rest of the text from p on is the unit.
    // When it finds no short number, the full scan below starts again from the first byte.
    const char* p = text.data();
    const ShortNumber quick = short_number_prefix(p, text.data() + text.size());
    if (quick.kind != ShortNumber::Kind::None) {
      const double number = quick.kind == ShortNumber::Kind::Int ? static_cast<double>(quick.whole) : quick.real;
      std::string_view unit = trim_unit_text(text.substr(static_cast<std::size_t>(p - text.data())));
      return std::pair{number, unit.empty() ? default_unit : unit};
    }
  }
  std::size_t i = 0;
  // Skips leading white space of any kind; the property lookup runs only for bytes that are not
  // plain printable ASCII.
  while (i < text.size() && !plainly_not_white(text[i])) {
    std::size_t next = i;
    if (!is_white_space(plain_text::next_code_point(text, next))) break;
    i = next;
  }
  if (i == text.size()) return std::nullopt;
  std::size_t start = i;
  if (text[i] == '+' || text[i] == '-') {
    ++i;
    if (i == text.size()) return std::nullopt;
  }
  auto digits_from = [&](std::size_t k) {
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k;
    return k;
  };
  std::size_t mantissa_end = digits_from(i);
  const std::size_t mantissa_whole_end = mantissa_end;
  // Digits on either side of the point will do, so "-.5" and "5." are numbers while "." alone is
  // not.
  bool has_digit = mantissa_end > i;
  if (mantissa_end < text.size() && text[mantissa_end] == '.') {
    std::size_t fraction_end = digits_from(mantissa_end + 1);
    has_digit = has_digit || fraction_end > mantissa_end + 1;
    mantissa_end = fraction_end;
  }
  if (!has_digit) return std::nullopt;
  std::size_t end = mantissa_end;
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    std::size_t k = end + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    std::size_t exponent_end = digits_from(k);
    // The 'e' belongs to the number only if digits follow. In "-3eV" none do, so the number is -3
    // and the unit "eV"; "-3e2 m" gives -300 and "m".
    if (exponent_end > k) end = exponent_end;
  }
  // Unsigned with a whole part, the usual form, it is already the one shape
  // read_decimal_float passes to parse_double.
  const std::string_view number_text = text.substr(start, end - start);
  auto number = start == i && mantissa_whole_end > i ? unsigned_number(number_text)
                                                     : plain_text::read_decimal_float(number_text);
  if (!number) return std::nullopt;
  std::string_view unit = trim_unit_text(text.substr(end));
  return std::pair{*number, unit.empty() ? default_unit : unit};
}

// Reads survey stations, where the count of digits after the plus sets the weight of the part
// before it: "12+50" is 12*100+50 = 1250, and "1+250" is 1*1000+250 = 1250. Other texts and bare
// numbers give nothing. The unit is a view, with the same lifetime rule as in read_quantity_view.
std::optional<std::pair<double, std::string_view>> read_station_view(const InputValue& value,
                                                                     std::string_view default_unit) {
  if (!value.is_text()) return std::nullopt;
  const std::string_view text = plain_text::trim(value.as_text());
  auto digits_from = [&](std::size_t at) {
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at;
  };
  const std::size_t plus = digits_from(0);
  if (plus == 0 || plus >= text.size() || text[plus] != '+') return std::nullopt;
  const std::size_t within_end = digits_from(plus + 1);
  const std::size_t places = within_end - plus - 1;
  // Only the digits before a decimal point are counted, so "12+50.5" has two places and gives
  // 1250.5. "3+4" fits neither form and is refused.
  if (places != 2 && places != 3) return std::nullopt;
  std::size_t end = within_end;
  if (end < text.size() && text[end] == '.') end = digits_from(end + 1);
  const auto whole = plain_text::read_decimal_float(text.substr(0, plus));
  const auto within = plain_text::read_decimal_float(text.substr(plus + 1, end - plus - 1));
  if (!whole || !within) return std::nullopt;
  const std::string_view unit = trim_unit_text(text.substr(end));
  // What follows the number must be set off by white space or begin with an ASCII letter.
  // "12+50ft" passes, while "12+50+3" and "12+50/2" are not stations.
  if (!unit.empty() && end < text.size() && !is_white_space(static_cast<unsigned char>(text[end])) &&
      !(text[end] >= 'a' && text[end] <= 'z') && !(text[end] >= 'A' && text[end] <= 'Z'))
    return std::nullopt;
  return std::pair{*whole * (places == 2 ? 100.0 : 1000.0) + *within, unit.empty() ? default_unit : unit};
}

// Tells whether a description begins with one of the two words, in any ASCII case. The blank is
// part of the word, so "stationary" does not count.
bool names_station(std::string_view meaning) {
  auto starts = [&](std::string_view word) {
    if (meaning.size() < word.size()) return false;
    // Setting bit 0x20 lowers an ASCII capital and leaves small letters and the blank as they are.
    for (std::size_t i = 0; i < word.size(); ++i)
      if ((meaning[i] | 0x20) != word[i]) return false;
    return true;
  };
  return starts("station ") || starts("chainage ");
}

// The owning form of read_quantity_view: the unit is copied, so the result may outlive the value
// and default_unit.
std::optional<std::pair<double, std::string>> read_quantity_text(const InputValue& value,
                                                                 std::string_view default_unit) {
  auto read = read_quantity_view(value, default_unit);
  if (!read) return std::nullopt;
  return std::pair{read->first, std::string(read->second)};
}

// Reads a number that carries no unit. Text may be a fraction, and white space is dropped
// throughout, so "1 / 4" gives 0.25. JSON true and false count as 1 and 0; other JSON gives
// nothing.
std::optional<double> read_plain_number(const InputValue& value) {
  switch (value.kind()) {
    case InputValue::Kind::Int:
      return static_cast<double>(value.as_int());
    case InputValue::Kind::Float:
      return value.as_float();
    case InputValue::Kind::Json:
      if (value.as_json().is_bool()) return value.as_json().as_bool() ? 1.0 : 0.0;
      return std::nullopt;
    case InputValue::Kind::Text:
      break;
  }
  std::string text = plain_text::remove_white_space(value.as_text());
  if (auto slash = text.find('/'); slash != std::string::npos) {
    auto numerator = plain_text::read_decimal_float(std::string_view(text).substr(0, slash));
    auto denominator = plain_text::read_decimal_float(std::string_view(text).substr(slash + 1));
    // A zero denominator gives no result, not an infinity.
    if (!numerator || !denominator || *denominator == 0.0) return std::nullopt;
    return *numerator / *denominator;
  }
  if (text.empty()) return std::nullopt;
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = plain_text::next_code_point(text, i);
    // The letter e is let through for exponents, as in "1e3"; other letters show a unit or a word,
    // so "5m", "inf" and "nan" end here.
    if (c != U'e' && c != U'E' && is_alphabetic(c)) return std::nullopt;
  }
  return plain_text::read_decimal_float(text);
}

// Finds the unit a description names in words. "degrees" anywhere wins over "years", and both win
// over an "in <unit>" phrase. The result holds the unit's text and its parsed form.
std::optional<MeaningUnit> meaning_unit(std::string_view meaning) {
  std::string lower(meaning);
  // Folds ASCII bytes in place, so positions found in lower also hold in meaning. The unit itself
  // is cut from meaning, because case matters in names such as "kPa".
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::string text;
  if (lower.find("degrees") != std::string::npos) {
    text = "deg";
  } else if (lower.find("years") != std::string::npos) {
    text = "yr";
  } else {
    // The first " in " that a unit follows ("depth in each interval in
    // mm"); the unit text runs to the next blank, comma or parenthesis.
    for (std::size_t in = lower.find(" in "); in != std::string::npos; in = lower.find(" in ", in + 1)) {
      const std::size_t from = in + 4;
      const std::size_t to = meaning.find_first_of(" ,()", from);
      std::string candidate(meaning.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from));
      if (candidate == "minutes") candidate = "min";
      // Ends the search rather than trying a later " in "; percent is left to meaning_unit_text.
      if (candidate.empty() || candidate == "%") return std::nullopt;
      if (candidate == "a" || candidate == "an" || candidate == "the") continue;
      // A word that is no unit lets the search go on. In "depth in each interval in mm", "each"
      // fails to parse and the next " in " yields "mm".
      if (auto parsed = parse_unit(candidate)) return MeaningUnit{candidate, parsed.value()};
    }
    return std::nullopt;
  }
  if (text.empty() || text == "%") return std::nullopt;
  auto parsed = parse_unit(text);
  if (!parsed) return std::nullopt;
  return MeaningUnit{text, parsed.value()};
}

// As meaning_unit, but gives the text alone and also knows percent: "porosity in %" has no parsed
// unit there and gives "%" here.
std::optional<std::string> meaning_unit_text(std::string_view meaning) {
  if (std::optional<MeaningUnit> named = meaning_unit(meaning)) return std::move(named->text);
  if (meaning.find("in %") != std::string_view::npos) return "%";
  return std::nullopt;
}

// Converts a number read with unit_text into the description's unit: 250 "mm" for a meaning in "m"
// is 250*0.001/1 = 0.25. A different dimension or a unit with an offset gives nothing.
std::optional<double> in_meaning_unit(const MeaningUnit& meaning, double number, std::string_view unit_text,
                                      const ParsedUnit& unit) {
  if (!(unit.dim == meaning.parsed.dim) || unit.offset != 0.0) return std::nullopt;
  // Equal units return the number untouched, since multiplying and dividing by the same factor
  // could change its last bits.
  if (unit_text == meaning.text || unit.factor == meaning.parsed.factor) return number;
  // A typed number holds no more than 15 digits; the conversion's last bits
  // ("1.88 g/cm^3" as 1.8799999999999997 Mg/m^3) are no part of it.
  const double converted = number * unit.factor / meaning.parsed.factor;
  if (!std::isfinite(converted)) return converted;
  char text[40];
  // Fifteen significant digits with sign, point and exponent fit well within the 40 bytes. strtod
  // reads with the same locale's decimal point that snprintf wrote.
  std::snprintf(text, sizeof text, "%.15g", converted);
  return std::strtod(text, nullptr);
}

// Covers two cases, angles for a description in degrees and percentages for one that mentions '%'.
// The text must carry its own unit; the empty default unit is how a missing one is recognized.
std::optional<double> read_number_in_meaning_unit(std::string_view meaning, const InputValue& value) {
  if (!value.is_text()) return std::nullopt;
  auto read = read_quantity_view(value, "");
  if (!read || read->second.empty()) return std::nullopt;
  const auto [number, unit] = *read;
  if (meaning.find("degrees") != std::string_view::npos) {
    // "degree" and "degrees" are accepted here because the unit parser does not know them. The
    // number is already in degrees and is returned as it is.
    if (unit == "\u00B0" || unit == "deg" || unit == "degree" || unit == "degrees") return number;
    const auto& angle = parse_unit_cached(unit);
    ParsedUnit radian;
    radian.dim.exponents[ANGLE] = SmallRational{1, 1};
    // The dimension must be angle alone, so "rad/s" is refused.
    if (!angle.ok() || !(angle.value().dim == radian.dim)) return std::nullopt;
    // Goes through radians: "0.5 rev" is 0.5*2*pi*180/pi, about 180.
    return number * angle.value().factor * (180.0 / 3.141592653589793);
  }
  if (meaning.find('%') != std::string_view::npos && unit == "%") {
    // "25 %" becomes 0.25 when the description speaks of a fraction, and stays 25 otherwise.
    return meaning.find("fraction") != std::string_view::npos ? number / 100.0 : number;
  }
  return std::nullopt;
}

}  // namespace qv
