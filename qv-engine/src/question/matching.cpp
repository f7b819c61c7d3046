/*
 * Decides whether a tokenized question is the same as a documented one, and turns the numbers in
 * which it may differ into input values. Matching walks the question and its template side by
 * side, lets the slot tokens vary, and then converts those tokens as each slot's form asks. A
 * second group of functions finds the unit that follows a number by trying token runs against
 * parse_unit; mark_unit_tokens stores the result on the tokens, after it has put the case of their
 * unit names right. A third group compares recorded JSON values, reading texts as lists of numbers
 * or as tokens, with a relative tolerance for numbers. Failure is mostly an empty optional, which
 * callers pass on or answer with a narrower reading.
 */
#include "qv/question/matching.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>

#include "qv/base/number_text.hpp"
#include "qv/base/unicode.hpp"
#include "qv/question/search_words.hpp"
#include "question/recorded_numbers.hpp"
#include "question/text_chars.hpp"

namespace qv {

namespace {

// How many tokens past the number unit_after_number looks at; ends_value derives its backward
// reach from it, so the two move together.
constexpr std::size_t UNIT_TOKEN_LIMIT = 7;
// Holds for each list on its own, not for the sum over nested lists.
constexpr std::size_t LIST_ELEMENT_LIMIT = 2000;
// Bounds the recursion of read_list_chars, whose outermost list has depth 0. is_number_list_item
// is stricter: it admits three levels, so [[[1]]] passes and [[[[1]]]] does not.
constexpr int LIST_CHARS_DEPTH_LIMIT = 3;
// Just below 2^53 (about 9.007e15): up to here a double holds every whole number exactly, and the
// cast to std::int64_t cannot overflow.
constexpr double INTEGER_MAGNITUDE_LIMIT = 9e15;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();


// Follows first elements alone: [] and [1, 2] have depth 1, [[1, 2], [3]] has depth 2, and a later
// nested element, as in [1, [2]], is not seen.
std::size_t list_depth(const Json& value) {
  if (!value.is_array()) return 0;
  if (value.items().empty()) return 1;
  return 1 + list_depth(value.items().front());
}

// Depth is 1 for an element of the outermost list. A nested list may be empty, but it may hold
// nothing besides numbers and further lists.
bool is_number_list_item(const Json& item, int depth) {
  if (item.is_number()) return true;
  if (!item.is_array() || depth > 2 || item.items().size() > LIST_ELEMENT_LIMIT) return false;
  for (const Json& element : item.items()) {
    if (!is_number_list_item(element, depth + 1)) return false;
  }
  return true;
}

// Reads one bracketed list starting at position and leaves position just past its closing bracket,
// so a nested call hands back to its caller at the right place. After a failure position has no
// useful meaning. Since a comma merely returns to the top of the loop, where a closing bracket is
// accepted, "[1, 2,]" reads as [1, 2].
std::optional<Json> read_list_chars(std::u32string_view chars, std::size_t& position, int depth) {
  if (depth > LIST_CHARS_DEPTH_LIMIT || position >= chars.size() || chars[position] != U'[') return std::nullopt;
  ++position;
  Json list = Json::array();
  const auto skip_white_space = [&] {
    while (position < chars.size() && is_white_space(chars[position])) ++position;
  };
  while (true) {
    skip_white_space();
    if (position >= chars.size()) return std::nullopt;
    const char32_t c = chars[position];
    if (c == U']') {
      ++position;
      return list;
    }
    if (c == U'[') {
      std::optional<Json> nested = read_list_chars(chars, position, depth + 1);
      if (!nested) return std::nullopt;
      list.push_back(std::move(*nested));
    } else {
      // Takes the whole run of characters a number can contain and leaves the judgement to
      // parse_double, so a run such as "1-2" is handed over in one piece and not split.
      const std::size_t start = position;
      while (position < chars.size() &&
             ((chars[position] >= U'0' && chars[position] <= U'9') ||
              std::u32string_view(U"+-.eE").find(chars[position]) != std::u32string_view::npos)) {
        ++position;
      }
      const std::optional<double> x = parse_double(encode_chars(chars.substr(start, position - start)));
      if (!x || !std::isfinite(*x)) return std::nullopt;
      // The number is stored in the spelling float_repr gives the double, not as it was typed.
      list.push_back(Json::number(float_repr(*x)));
    }
    if (list.items().size() > LIST_ELEMENT_LIMIT) return std::nullopt;
    skip_white_space();
    if (position >= chars.size()) return std::nullopt;
    // The closing bracket is not consumed here but on the next turn of the loop. Two numbers with
    // just a blank between them are refused.
    if (chars[position] == U',') {
      ++position;
    } else if (chars[position] != U']') {
      return std::nullopt;
    }
  }
}

}  // namespace

// A number that does not parse or is not finite becomes NaN, which numbers_close never accepts:
// such a value agrees with nothing, not even with itself.
double json_number_value(const Json& value) {
  const std::optional<double> x = parse_double(value.number_text());
  return x && std::isfinite(*x) ? *x : NaN;
}

// True when the whole text is an integer of 64 bits. The unsigned attempt adds the range from 2^63
// to 2^64 - 1. "12.0" and "1e3" fail because characters are left over, and "+5" fails because
// std::from_chars takes no plus sign.
bool integer_number_text(std::string_view text) {
  std::int64_t s = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), s);
  if (ec == std::errc() && p == text.data() + text.size()) return true;
  std::uint64_t u = 0;
  auto [q, ec2] = std::from_chars(text.data(), text.data() + text.size(), u);
  return ec2 == std::errc() && q == text.data() + text.size();
}

namespace {

// A recorded text read as a list, or as a list once put in brackets.
std::optional<Json> text_as_list(const std::string& text) {
  // A lone "5" is no array, so it fails here and becomes [5] below; that is how the texts "5" and
  // "5.0" come to be compared as numbers.
  if (std::optional<Json> list = read_list_literal(text)) return list;
  return read_list_literal("[" + text + "]");
}

// Compares without tolerance: numbers must have the same text, so 1 and 1.0 differ. The order of
// an object's members does not matter, as equal sizes and a lookup of each key settle it.
bool exactly_equal(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::Type::Null: return true;
    case Json::Type::Bool: return a.as_bool() == b.as_bool();
    case Json::Type::Number: return a.number_text() == b.number_text();
    case Json::Type::String: return a.as_string() == b.as_string();
    case Json::Type::Array:
      if (a.items().size() != b.items().size()) return false;
      for (std::size_t i = 0; i < a.items().size(); ++i) {
        if (!exactly_equal(a.items()[i], b.items()[i])) return false;
      }
      return true;
    case Json::Type::Object:
      if (a.members().size() != b.members().size()) return false;
      for (const auto& [key, value] : a.members()) {
        const Json* other = b.find(key);
        if (other == nullptr || !exactly_equal(value, *other)) return false;
      }
      return true;
  }
  return false;
}

std::string remove_white_space(std::string_view text) {
  std::u32string chars = decode_chars(text, text.size());
  std::erase_if(chars, [](char32_t c) { return is_white_space(c); });
  return encode_chars(chars);
}

// Where an integer is wanted, 3.0 gives 3 while 3.5 is refused and not rounded. The magnitude test
// must come before the cast, which is undefined for a double out of range.
std::optional<InputValue> plain_value(double v, bool integer) {
  if (!std::isfinite(v)) return std::nullopt;
  if (!integer) return InputValue::real(v);
  if (v != std::trunc(v) || std::fabs(v) > INTEGER_MAGNITUDE_LIMIT) return std::nullopt;
  return InputValue::integer(static_cast<std::int64_t>(v));
}

// Turns the question's token q into the input value one slot asks for. An empty result makes
// match_documented_question reject the whole question, so a value that does not fit the slot is
// never replaced by a default.
std::optional<InputValue> read_slot(const FormTemplate& form, const SlotSource& slot, const Token& q) {
  const double v = q.number;
  switch (slot.form.kind) {
    case ValueForm::Kind::Plain: return plain_value(v, slot.form.integer);
    case ValueForm::Kind::Percent: return InputValue::real(v / 100.0);
    case ValueForm::Kind::TextWithUnit: {
      std::string text;
      if (slot.form.negated) {
        std::string_view digits = q.text;
        while (digits.starts_with('+')) digits.remove_prefix(1);
        // The sign is flipped in the text, which keeps the digits as typed: "+5" loses its plus
        // and becomes "-5", while "-5" becomes "--5", from which the loop below removes the pair
        // and leaves "5".
        text = "-" + std::string(digits);
        for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--")) text.erase(at, 2);
      } else {
        text = q.text;
      }
      // The unit comes from the template's slot; the question's own unit tokens are compared
      // separately, as ordinary tokens of the match.
      if (!slot.form.unit.empty()) text += " " + slot.form.unit;
      return InputValue::text(std::move(text));
    }
    case ValueForm::Kind::NumberWithUnit: {
      auto unit = parse_unit(slot.form.unit);
      if (!unit) return std::nullopt;
      // The factor is applied before the offset, so the offset counts in the converted scale. With
      // factor 0.001 and offset 0, 30 becomes 0.03.
      return InputValue::real(v * unit.value().factor + unit.value().offset);
    }
    case ValueForm::Kind::ListElement: {
      const std::optional<Json> list = read_list_literal(q.text);
      // The size test also covers an empty list and must come before the element is taken by its
      // index.
      if (!list || list->items().size() <= slot.form.index) return std::nullopt;
      const Json& element = list->items()[slot.form.index];
      if (!element.is_number()) return std::nullopt;
      const std::optional<double> n = parse_double(element.number_text());
      if (!n || !std::isfinite(*n)) return std::nullopt;
      return plain_value(*n, slot.form.integer);
    }
    case ValueForm::Kind::ListJson:
    case ValueForm::Kind::ListText: {
      std::optional<Json> list = read_list_literal(q.text);
      if (!list) return std::nullopt;
      const Token& own = form.tokens[slot.token];
      if (own.kind != TokenKind::List) return std::nullopt;
      const std::optional<Json> recorded = read_list_literal(own.text);
      // The question's list must be nested as deeply as the recorded one, but it may have another
      // length: [1, 2] may stand for [4, 5, 6], not for [[4, 5]].
      if (!recorded || list_depth(*list) != list_depth(*recorded)) return std::nullopt;
      if (slot.form.kind == ValueForm::Kind::ListJson) return InputValue::json(std::move(*list));
      // A text slot keeps the inner spelling of the list and drops only its first and last
      // characters, which read_list_literal has shown to be a pair of brackets or parentheses.
      // "(1, 2)" gives "1, 2", or "[1, 2]" when the slot wants brackets.
      const std::u32string chars = decode_chars(trim_white_space(q.text), q.text.size());
      const std::string rest = chars.size() >= 2 ? encode_chars(std::u32string_view(chars).substr(1, chars.size() - 2))
                                                 : std::string();
      return InputValue::text(slot.form.brackets ? "[" + rest + "]" : rest);
    }
  }
  return std::nullopt;
}

}  // namespace

// The allowance is relative to the larger magnitude. At tolerance 1e-6, 100 and 100.00005 agree,
// as 0.00005 is below about 0.0001, but 0 and 1e-9 do not. Two zeros agree.
bool numbers_close(double a, double b, double tolerance) {
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  return std::fabs(a - b) <= tolerance * std::max({std::fabs(a), std::fabs(b), 1e-300});
}

// Works in two passes: first every token is checked against the template's token at the same
// place, then the inputs are built. The equal token counts let one index serve both sequences, and
// form.unit_marks as well, which must have an entry for each template token.
std::optional<InputList> match_documented_question(const FormTemplate& form, std::span<const Token> tokens) {
  if (tokens.size() != form.tokens.size()) return std::nullopt;
  // One token can feed several inputs, for instance several elements of one list, hence a
  // multimap.
  std::multimap<std::size_t, const SlotSource*> slots;
  for (const TemplateInput& input : form.inputs) {
    if (const auto* slot = std::get_if<SlotSource>(&input.source)) slots.emplace(slot->token, slot);
  }
  for (std::size_t p = 0; p < tokens.size(); ++p) {
    const Token& t = form.tokens[p];
    const Token& q = tokens[p];
    const auto [first, last] = slots.equal_range(p);
    if (first != last) {
      if (t.kind != q.kind) return std::nullopt;
      std::vector<std::size_t> element_slots;
      for (auto it = first; it != last; ++it) {
        if (it->second->form.kind == ValueForm::Kind::ListElement) element_slots.push_back(it->second->form.index);
      }
      // Without element slots the whole token is the input, so the same kind is enough here and
      // read_slot judges the value later.
      if (element_slots.empty()) continue;
      const std::optional<Json> a = read_list_literal(t.text);
      const std::optional<Json> b = read_list_literal(q.text);
      if (!a || !b || a->items().size() != b->items().size()) return std::nullopt;
      // Elements that are no slot must keep their recorded value. With [1, 2, 3] recorded and a
      // slot at index 1, [1, 7, 3] matches and [1, 7, 4] does not.
      for (std::size_t i = 0; i < a->items().size(); ++i) {
        if (!b->items()[i].is_number()) return std::nullopt;
        const bool is_slot = std::find(element_slots.begin(), element_slots.end(), i) != element_slots.end();
        if (!is_slot && !json_numbers_equal(a->items()[i], b->items()[i])) return std::nullopt;
      }
      continue;
    }
    bool same;
    // Case is ignored for ordinary words alone. In units and case-sensitive words it carries
    // meaning ("mPa" is not "MPa"), so there the texts must be identical.
    if (!form.unit_marks[p] && !case_sensitive_word(t) && !case_sensitive_word(q)) {
      same = t.kind == q.kind && t.lower == q.lower;
    } else {
      same = t.text == q.text;
    }
    // Lists that differ just in white space, such as "[1,2]" and "[1, 2]", still count as the
    // same.
    if (!same && !(t.kind == TokenKind::List && q.kind == TokenKind::List &&
                   remove_white_space(t.lower) == remove_white_space(q.lower))) {
      return std::nullopt;
    }
  }
  // Values follow the order of the template's inputs. One slot that cannot be read discards them
  // all, so a caller never gets a partial list.
  InputList values;
  for (const TemplateInput& input : form.inputs) {
    if (const auto* fixed = std::get_if<FixedSource>(&input.source)) {
      values.emplace_back(input.symbol, input_value_from_json(fixed->value));
      continue;
    }
    const auto& slot = std::get<SlotSource>(input.source);
    std::optional<InputValue> value = read_slot(form, slot, tokens[slot.token]);
    if (!value) return std::nullopt;
    values.emplace_back(input.symbol, std::move(*value));
  }
  return values;
}

namespace {

// Units written as words, by the symbol the unit table knows them by.
constexpr std::pair<std::string_view, std::string_view> UNIT_WORDS[] = {
    {"second", "s"},        {"seconds", "s"},       {"sec", "s"},           {"secs", "s"},
    {"minute", "min"},      {"minutes", "min"},     {"mins", "min"},        {"hour", "h"},
    {"hours", "h"},         {"hrs", "h"},           {"day", "day"},         {"days", "day"},
    {"year", "yr"},         {"years", "yr"},        {"yrs", "yr"},          {"metre", "m"},
    {"metres", "m"},        {"meter", "m"},         {"meters", "m"},        {"millimetre", "mm"},
    {"millimetres", "mm"},  {"millimeter", "mm"},   {"millimeters", "mm"},  {"centimetre", "cm"},
    {"centimetres", "cm"},  {"centimeter", "cm"},   {"centimeters", "cm"},  {"kilometre", "km"},
    {"kilometres", "km"},   {"kilometer", "km"},    {"kilometers", "km"},   {"foot", "ft"},
    {"feet", "ft"},         {"mile", "mi"},         {"miles", "mi"},        {"hectare", "ha"},
    {"hectares", "ha"},     {"litre", "L"},         {"litres", "L"},        {"liter", "L"},
    {"liters", "L"},        {"degree", "deg"},      {"degrees", "deg"},     {"percent", "%"},
    {"cumec", "m^3/s"},     {"cumecs", "m^3/s"},    {"pascal", "Pa"},       {"pascals", "Pa"},
    {"kilopascal", "kPa"},  {"kilopascals", "kPa"}, {"megapascal", "MPa"},  {"megapascals", "MPa"},
    {"newton", "N"},        {"newtons", "N"},       {"kilonewton", "kN"},   {"kilonewtons", "kN"},
    {"tonne", "t"},         {"tonnes", "t"},        {"kilogram", "kg"},     {"kilograms", "kg"},
    {"inch", "in"},         {"inches", "in"},       {"yard", "yd"},         {"yards", "yd"}};

// The digits of a superscript ("³" is 3), or none.
std::optional<std::string> superscript_digits(std::string_view text) {
  // The place in the table is the digit. Superscript 1, 2 and 3 stand apart from the others in
  // Unicode, so the digit cannot be computed from the code point.
  constexpr std::string_view DIGITS[] = {"\u2070", "\u00B9", "\u00B2", "\u00B3", "\u2074",
                                         "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
  for (std::size_t d = 0; d < 10; ++d) {
    if (text == DIGITS[d]) return std::string(1, static_cast<char>('0' + d));
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> unit_word(const Token& t) {
  // Read for nearly every unit token: the short symbols ("m", "kPa") are
  // no word of the table.
  constexpr std::size_t SHORTEST = 3;
  // SHORTEST is the length of the table's shortest words, such as "sec" and "day". A shorter word
  // added to the table would not be found through this overload unless the limit is lowered too.
  if (t.kind != TokenKind::Word || t.lower.size() < SHORTEST) return std::nullopt;
  return unit_word(t.lower);
}

// Expects text already in lower case, as the table is. The map is built on the first call, and its
// views point into the constant table, which outlives it.
std::optional<std::string_view> unit_word(std::string_view lower) {
  static const std::unordered_map<std::string_view, std::string_view> words(std::begin(UNIT_WORDS),
                                                                            std::end(UNIT_WORDS));
  const auto found = words.find(lower);
  if (found == words.end()) return std::nullopt;
  return found->second;
}

namespace {

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// Appends token after token to text and remembers the last text that parse_unit accepted, so the
// longest readable unit wins. For "5 kN/m", "kN" is kept with count 1, "kN/" is passed over as
// incomplete, and "kN/m" replaces it with count 3. If a longer text does not parse, the earlier
// reading stands.
std::optional<UnitReading> unit_after_number(std::span<const Token> tokens, std::size_t position) {
  std::optional<UnitReading> result;
  std::string text;
  for (std::size_t i = 1; i <= UNIT_TOKEN_LIMIT && position + i < tokens.size(); ++i) {
    const Token& token = tokens[position + i];
    // A blank is allowed between the number and its unit, but not inside the unit.
    if ((i >= 2 && token.after_space) || token.not_unit) break;
    if (token.kind == TokenKind::List) break;
    // "kN·m⁻³": a superscript power glued to the unit.
    if (i >= 2 && (token.text == "\u207B" || superscript_digits(token.text))) {
      // Builds caret notation: "m⁻³" grows from "m" to "m^-" to "m^-3", and "m³" becomes "m^3"
      // directly. Nothing is parsed while the text still ends in the minus.
      text += token.text == "\u207B" ? std::string("^-") : (text.ends_with("^-") ? "" : "^") + *superscript_digits(token.text);
      if (!text.ends_with('-')) {
        if (auto parsed = parse_unit(text)) result = UnitReading{text, i, parsed.value()};
      }
      continue;
    }
    if (token.kind == TokenKind::Punct) {
      static constexpr std::string_view UNIT_MARKS[] = {"/", "^", "*", "(", ")", "°", "%", "-"};
      if (std::find(std::begin(UNIT_MARKS), std::end(UNIT_MARKS), token.text) == std::end(UNIT_MARKS)) break;
      // An operator or parenthesis directly after the number belongs to the sentence or to
      // arithmetic, as in "5 - 3"; just "%" and "°" can begin a unit.
      if (i == 1 && token.text != "%" && token.text != "°") break;
    }
    // "3.5 1/h": a reciprocal unit written with its one.
    const bool reciprocal = i == 1 && token.text == "1" && position + 2 < tokens.size() &&
                            tokens[position + 2].text == "/" && !tokens[position + 2].after_space;
    // A second number right after the first is another value, not a unit, except for the "1" of a
    // reciprocal.
    if (token.kind == TokenKind::Number && i == 1 && !reciprocal) break;
    // "4 feet", "m2/year": a unit word is read as its symbol.
    const std::optional<std::string_view> word = unit_word(token);
    text += word ? std::string(*word) : token.text;
    if (reciprocal) continue;
    // The text is incomplete after an opening parenthesis or an operator, so the next token is
    // awaited without a parse.
    if (text.ends_with('(') || text.ends_with('*') || text.ends_with('-') || text.ends_with('/') ||
        text.ends_with('^')) {
      continue;
    }
    // "t1 1.5 yr", "x1": a letter with a glued power of one is a symbol;
    // nobody writes a unit to the first power.
    const bool power_one = text.size() >= 2 && text.back() == '1' && ascii_letter(text[text.size() - 2]);
    if (power_one) break;
    if (auto parsed = parse_unit(text)) result = UnitReading{text, i, parsed.value()};
  }
  return result;
}

namespace {

// "kN m-3", "m3 s-1", "kN m⁻³", "m^3 s^-1": a unit times another written after a blank
// with a negative power, as products of units are written in papers: the
// product, and how many tokens the second part takes.
std::optional<std::pair<std::string, std::size_t>> negative_power_after(std::span<const Token> tokens,
                                                                        std::size_t at) {
  const std::size_t n = tokens.size();
  // The unit itself must follow a blank and its power must be glued to it; otherwise "m - 3" would
  // be taken for a power.
  if (at + 1 >= n || tokens[at].kind != TokenKind::Word || tokens[at].not_unit || !tokens[at].after_space ||
      tokens[at + 1].after_space ||
      !parse_unit(tokens[at].text).ok()) {
    return std::nullopt;
  }
  std::string power;
  std::size_t k = at + 1;
  // "m^3 s^-1": the power's caret.
  if (tokens[k].text == "^" && k + 1 < n && !tokens[k + 1].after_space) ++k;
  // The minus can be part of the number's token or a token of its own, and both are handled. The
  // character test keeps out numbers such as "-3.5".
  if (tokens[k].kind == TokenKind::Number && tokens[k].text.starts_with('-') &&
      tokens[k].text.find_first_not_of("-0123456789") == std::string::npos) {
    power = tokens[k].text.substr(1);
    ++k;
  } else if ((tokens[k].text == "-" || tokens[k].text == "\u207B") && k + 1 < n && !tokens[k + 1].after_space) {
    if (tokens[k].text == "-" && tokens[k + 1].kind == TokenKind::Number) {
      power = tokens[k + 1].text;
      k += 2;
    } else if (tokens[k].text == "\u207B") {
      for (k = k + 1; k < n && !tokens[k].after_space; ++k) {
        const std::optional<std::string> digit = superscript_digits(tokens[k].text);
        if (!digit) break;
        power += *digit;
      }
    }
  }
  // Without a power in plain digits there is no reading, so a unit word after a blank is not
  // multiplied in merely for being a unit.
  if (power.empty() || power.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  // The minus was left out of power and is put back here. The tokens "m" and "-3" give "m^-3" and
  // a count of 2.
  return std::pair{tokens[at].text + "^-" + power, k - at};
}

// "cubic metres", "square km", "sq ft": a unit word or symbol raised by the
// word before it.
std::optional<std::pair<std::string, std::size_t>> worded_unit(std::span<const Token> tokens, std::size_t at) {
  if (at >= tokens.size()) return std::nullopt;
  std::string power;
  std::size_t k = at;
  if (tokens[k].lower == "cubic" || tokens[k].lower == "square" || tokens[k].lower == "sq") {
    power = tokens[k].lower == "cubic" ? "^3" : "^2";
    ++k;
    // Steps over the full stop of "sq. ft".
    if (tokens[k - 1].lower == "sq" && k < tokens.size() && tokens[k].text == "." && !tokens[k].after_space) ++k;
  }
  if (k >= tokens.size() || tokens[k].kind != TokenKind::Word || tokens[k].not_unit) return std::nullopt;
  std::string symbol;
  if (const std::optional<std::string_view> word = unit_word(tokens[k])) {
    symbol = *word;
  } else if (!power.empty() && parse_unit(tokens[k].text).ok()) {
    symbol = tokens[k].text;
  } else {
    return std::nullopt;
  }
  // A power appended to a compound symbol would raise its last part alone: "m^3/s" with "^3" would
  // cube the seconds.
  if (!power.empty() && symbol.find_first_of("/^%") != std::string::npos) return std::nullopt;
  // "kilonewtons per cubic metre", "metres per second": one unit over another.
  if (k + 2 < tokens.size() && tokens[k + 1].lower == "per" && symbol.find('/') == std::string::npos) {
    // The part after "per" is read by the same function, and a result with a division of its own
    // is refused, so there is at most one "/". "kilonewtons per cubic metre" gives "kN/m^3" with 0
    // + 2 + 2 = 4 tokens.
    if (auto over = worded_unit(tokens, k + 2); over && over->first.find('/') == std::string::npos) {
      return std::pair{symbol + power + "/" + over->first, k - at + 2 + over->second};
    }
  }
  return std::pair{symbol + power, k - at + 1};
}

// "12 litres a second", "1 mm a day": a quantity a time, as "per"; the
// article `per` is at must be followed by a unit of time, and the quantity
// must not be a time itself ("3 days a week").
std::optional<UnitReading> unit_a_time(std::span<const Token> tokens, std::size_t per, std::size_t position,
                                       const UnitReading& unit) {
  // The second supplies the dimension against which both parts are tested. Whenever a test or a
  // parse fails, the unit comes back unchanged, and the article stays an ordinary word.
  const auto time = parse_unit("s");
  const auto worded = worded_unit(tokens, per + 1);
  if (!time || !worded || unit.parsed.dim == time.value().dim || unit.parsed.dim == Dimension{}) return unit;
  const auto over = parse_unit(worded->first);
  if (!over || !(over.value().dim == time.value().dim)) return unit;
  const std::string text = unit.unit_text + "/" + worded->first;
  const auto parsed = parse_unit(text);
  if (!parsed) return unit;
  // The count starts after the number. In "12 litres a second" with the number at 0, per is 2 and
  // the worded unit takes one token: 2 + 1 + 1 - 0 - 1 = 3.
  return UnitReading{text, per + 1 + worded->second - position - 1, parsed.value()};
}

}  // namespace

// Reads the unit of the number at position, trying the glued symbols first and other spellings
// when these give nothing. A unit found this way may then grow by a negative power or a
// denominator. The count covers the tokens after the number, including hyphens and words like
// "per"; callers use it to skip or mark them.
std::optional<UnitReading> stated_unit(std::span<const Token> tokens, std::size_t position) {
  std::optional<UnitReading> unit = unit_after_number(tokens, position);
  // "a 40-year life", "a 6-hour storm".
  if (!unit && position + 2 < tokens.size() && tokens[position + 1].text == "-" && !tokens[position + 1].after_space &&
      !tokens[position + 2].after_space && !tokens[position + 2].not_unit) {
    const Token& after = tokens[position + 2];
    std::string symbol = after.kind == TokenKind::Word ? after.text : std::string();
    if (const std::optional<std::string_view> word = unit_word(after)) symbol = *word;
    // "a 5-m-high wall", "a 0.4-m head": the unit is the first piece.
    if (!after.pieces.empty() && !parse_unit(symbol).ok()) symbol = after.text.substr(0, after.text.find('-'));
    if (!symbol.empty()) {
      if (auto parsed = parse_unit(symbol)) return UnitReading{symbol, 2, parsed.value()};
    }
  }
  if (!unit) {
    if (auto worded = worded_unit(tokens, position + 1)) {
      if (auto parsed = parse_unit(worded->first)) unit = UnitReading{worded->first, worded->second, parsed.value()};
    }
  }
  if (unit) {
    // Looks right behind the unit found so far: "kN" followed by "m-3" becomes "kN*m^-3". If the
    // product does not parse, the shorter unit stays.
    if (auto times = negative_power_after(tokens, position + 1 + unit->count)) {
      const std::string text = unit->unit_text + "*" + times->first;
      if (auto parsed = parse_unit(text)) unit = UnitReading{text, unit->count + times->second, parsed.value()};
    }
  }
  // "70 per cent" is 70 %.
  if (!unit && position + 2 < tokens.size() && tokens[position + 1].lower == "per" && tokens[position + 2].lower == "cent") {
    if (auto parsed = parse_unit("%")) return UnitReading{"%", 2, parsed.value()};
  }
  // "80 litres per second", "1,800 m^3 per day"; "4 per hour" is 1/h.
  std::size_t per = position + 1 + (unit ? unit->count : 0);
  // "drops 0.8 m every kilometre": a length every length is a slope, as "per";
  // so is one "in every" or "for every" kilometre.
  if (per + 2 < tokens.size() && (tokens[per].lower == "in" || tokens[per].lower == "for") &&
      tokens[per + 1].lower == "every") {
    // Moves on to "every" itself, so that the tests below see the same thing with and without the
    // leading word.
    ++per;
  }
  if (per + 1 >= tokens.size()) return unit;
  if (unit && (tokens[per].lower == "a" || tokens[per].lower == "an")) return unit_a_time(tokens, per, position, *unit);
  const bool every = tokens[per].lower == "every";
  if (tokens[per].lower != "per" && !every && tokens[per].text != "/") return unit;
  if (unit && tokens[per].text == "/") return unit;  // the unit reader took all it could
  if (!unit && tokens[per].text == "/" && tokens[per + 1].after_space) return unit;
  std::string denominator;
  std::size_t covered = 0;
  if (auto worded = worded_unit(tokens, per + 1)) {
    denominator = worded->first;
    covered = worded->second;
  } else if (tokens[per + 1].kind == TokenKind::Word && tokens[per].lower == "per") {
    denominator = tokens[per + 1].text;
    covered = 1;
  } else if (!unit && tokens[per + 1].kind == TokenKind::Word) {
    denominator = tokens[per + 1].text;
    covered = 1;
  } else {
    return unit;
  }
  // A number without a unit gets "1" as numerator, which makes "4 per hour" read as "1/h".
  const std::string text = (unit ? unit->unit_text : std::string("1")) + "/" + denominator;
  auto parsed = parse_unit(text);
  if (!parsed) return unit;
  // With "every" the quotient must be a pure ratio of two quantities with dimensions: metres every
  // kilometre pass, while millimetres every hour keep the plain millimetres.
  if (every && (!unit || unit->parsed.dim == Dimension{} || !(parsed.value().dim == Dimension{}))) return unit;
  return UnitReading{text, per + 1 + covered - position - 1, parsed.value()};
}

namespace {

// "120 kpa", "17.5 kn/m3", "25 l/s", "flow in l/s?": a unit typed in lower
// case, written as the table has it when that names exactly one unit. A word with a value,
// "=", ":" or a prime after it names a value ("e0 1.1 cv 2.5", "1:2000
// n=0.017", "phi 30 c' 5").
void restore_unit_case(std::span<Token> tokens) {
  // Changes just the text of a token; lower stays as it was, so lookups by the lower-case form
  // still work afterwards.
  const std::size_t n = tokens.size();
  for (std::size_t i = 0; i + 1 < n; ++i) {
    // Right after a number "in" may be the inch, so there it does not announce a unit.
    const bool asked_in = tokens[i].lower == "in" && (i == 0 || tokens[i - 1].kind != TokenKind::Number);
    if (tokens[i].kind != TokenKind::Number && !asked_in) continue;
    // The first token may follow a blank, the later ones must be glued on, as in
    // unit_after_number.
    for (std::size_t k = i + 1; k < n && (k == i + 1 || !tokens[k].after_space); ++k) {
      Token& t = tokens[k];
      if (t.kind == TokenKind::Word) {
        const Token* next = k + 1 < n ? &tokens[k + 1] : nullptr;
        const bool names = next != nullptr && (next->text == "=" || next->text == ":" ||
                                               (!next->after_space && (next->text == "'" || next->text == "_")));
        if (names || (next != nullptr && next->kind == TokenKind::Number && next->after_space)) break;
        // "in a day" is no unit: after "in" only a unit with "/" ("in l/s") or a word no other.
        const bool per = next != nullptr && next->text == "/" && !next->after_space;
        if (asked_in && k == i + 1 && !per && (t.lower.size() < 2 || is_stop_word(t.lower))) break;
        if (std::optional<std::string> named = unit_name_in_case(t.lower)) t.text = std::move(*named);
      } else if (t.text != "/" && t.text != "^" && t.text != "*" && !(t.kind == TokenKind::Number && k > i + 1)) {
        break;
      }
    }
  }
}

}  // namespace

// Works on the tokens in place. Case is restored first because stated_unit hands the tokens' text
// to parse_unit, where case counts.
void mark_unit_tokens(std::span<Token> tokens) {
  restore_unit_case(tokens);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // A number after "^" is an exponent, not a value with a unit of its own.
    if (tokens[i].kind != TokenKind::Number || (i > 0 && tokens[i - 1].text == "^")) continue;
    const std::optional<UnitReading> unit = stated_unit(tokens, i);
    if (!unit) continue;
    for (std::size_t k = i + 1; k <= i + unit->count && k < tokens.size(); ++k) tokens[k].unit = true;
    // Skips the unit just marked, so that a number inside it, such as the 1 of "1/h", is not taken
    // for the next value.
    i += unit->count;
  }
}

// Tells whether the token at last closes a value: it is a number itself, or the final token of the
// unit of the nearest number before it. That number alone decides; a unit that stops short of last
// or runs past it gives false. last must be a valid index.
bool ends_value(std::span<const Token> tokens, std::size_t last) {
  constexpr std::size_t UNIT_REACH = UNIT_TOKEN_LIMIT + 1;
  // The decrement in the condition makes the first turn look at last and ends the loop after index
  // 0 without the unsigned k wrapping inside the body.
  for (std::size_t k = last + 1; k-- > 0 && last - k <= UNIT_REACH;) {
    if (tokens[k].kind != TokenKind::Number) continue;
    if (k == last) return true;
    const std::optional<UnitReading> unit = stated_unit(tokens, k);
    return unit && k + unit->count == last;
  }
  return false;
}

// Accepts a list in brackets or parentheses, by way of json_read or, where that fails,
// read_list_chars. Both results pass the same tests below, so callers can rely on an array of
// numbers or nested lists of numbers, possibly empty.
std::optional<Json> read_list_literal(std::string_view text) {
  std::string t(trim_white_space(text));
  if (t.size() >= 2 && t.front() == '(' && t.back() == ')') t = "[" + t.substr(1, t.size() - 2) + "]";
  std::optional<Json> value;
  if (auto read = json_read(t)) {
    value = std::move(read).value();
  } else {
    const std::u32string chars = decode_chars(trim_white_space(t), t.size());
    std::size_t position = 0;
    std::optional<Json> list = read_list_chars(chars, position, 0);
    // The list must use up the whole text; "[1] m" is no list.
    if (list && position == chars.size()) value = std::move(list);
  }
  if (!value || !value->is_array() || value->items().size() > LIST_ELEMENT_LIMIT) return std::nullopt;
  for (const Json& item : value->items()) {
    if (!is_number_list_item(item, 1)) return std::nullopt;
  }
  return value;
}

// Lists must agree in shape and in each number; anything other than numbers and lists is unequal,
// even to itself. The tolerance is the default one of numbers_close, not the looser one of
// values_agree.
bool json_numbers_equal(const Json& a, const Json& b) {
  if (a.is_array() && b.is_array()) {
    if (a.items().size() != b.items().size()) return false;
    for (std::size_t i = 0; i < a.items().size(); ++i) {
      if (!json_numbers_equal(a.items()[i], b.items()[i])) return false;
    }
    return true;
  }
  if (a.is_number() && b.is_number()) return numbers_close(json_number_value(a), json_number_value(b));
  return false;
}

bool values_agree(const Json& a, const Json& b, bool formula) {
  constexpr double LOOSE = 1e-6;
  if (formula) {
    // For formula results the "si" numbers alone are compared; other members may differ, and a
    // result without such a number agrees with nothing.
    const Json* sa = a.is_object() ? a.find("si") : nullptr;
    const Json* sb = b.is_object() ? b.find("si") : nullptr;
    if (sa == nullptr || sb == nullptr || !sa->is_number() || !sb->is_number()) return false;
    return numbers_close(json_number_value(*sa), json_number_value(*sb), LOOSE);
  }
  if (a.is_number()) {
    return b.is_number() && numbers_close(json_number_value(a), json_number_value(b), LOOSE);
  }
  if (a.is_string() && b.is_string()) {
    // Lists are tried before tokens, so "1, 2" agrees with "[1.0, 2.0]". When just one of the
    // texts reads as a list, both are compared as tokens.
    const std::optional<Json> la = text_as_list(a.as_string());
    const std::optional<Json> lb = text_as_list(b.as_string());
    if (la && lb) return values_agree(*la, *lb, false);
    const std::vector<Token> ta = tokenize_question(a.as_string());
    const std::vector<Token> tb = tokenize_question(b.as_string());
    return token_lists_agree(ta, tb);
  }
  if ((a.is_string() && b.is_array()) || (a.is_array() && b.is_string())) {
    const std::optional<Json> list = text_as_list(a.is_string() ? a.as_string() : b.as_string());
    if (!list) return false;
    // The order of a and b is kept. The recursion ends because the text has become a list, whose
    // elements are numbers or lists.
    return a.is_string() ? values_agree(*list, b, false) : values_agree(a, *list, false);
  }
  if (a.is_array() && b.is_array()) {
    if (a.items().size() != b.items().size()) return false;
    for (std::size_t i = 0; i < a.items().size(); ++i) {
      if (!values_agree(a.items()[i], b.items()[i], false)) return false;
    }
    return true;
  }
  // Left over are nulls, booleans, objects and values of different types. Numbers inside objects
  // are thus compared by their text, without tolerance.
  return exactly_equal(a, b);
}

// Numbers may differ in spelling, such as 2.50 and 2.5, but other tokens must have identical text,
// so case counts here.
bool token_lists_agree(std::span<const Token> a, std::span<const Token> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind == TokenKind::Number && b[i].kind == TokenKind::Number) {
      if (!numbers_close(a[i].number, b[i].number)) return false;
    } else if (a[i].text != b[i].text) {
      return false;
    }
  }
  return true;
}

Json input_value_to_json(const InputValue& value) {
  switch (value.kind()) {
    case InputValue::Kind::Text: return Json(value.as_text());
    case InputValue::Kind::Int: return Json::integer(value.as_int());
    case InputValue::Kind::Float:
      // JSON has no notation for infinity or NaN, so such a value becomes null.
      return std::isfinite(value.as_float()) ? Json::number(float_repr(value.as_float())) : Json();
    case InputValue::Kind::Json: return value.as_json();
  }
  return Json();
}

// Writes an array of [symbol, value] pairs and not an object, which keeps the order of the inputs
// and any repeated symbol.
Json input_list_to_json(const InputList& inputs) {
  Json list = Json::array();
  for (const auto& [symbol, value] : inputs) {
    Json pair = Json::array();
    pair.push_back(Json(symbol));
    pair.push_back(input_value_to_json(value));
    list.push_back(std::move(pair));
  }
  return list;
}

}  // namespace qv
