/*
 * Turns one input, typed as text or sent as JSON, into the typed value its spec asks for, or into
 * a refusal that names the input's symbol. coerce_input picks the reader by the spec's type; that
 * reader takes the input apart, converts the pieces and then checks counts, ranges or shape.
 * split_entries and input_items do the taking apart for text and JSON, and read_entry_number is
 * the common path from one entry to a finite double. The quicker routes for plain words and JSON
 * numbers sit in front of the general ones.
 */
#include "solver/coerce.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/plain_text.hpp"
#include "qv/base/number_text.hpp"
#include "qv/base/unicode.hpp"
#include "qv/runtime/py_format.hpp"
#include "qv/runtime/py_text.hpp"
#include "qv/solver/units.hpp"
#include "qv/solver/value_text.hpp"
#include "solver/short_number.hpp"

namespace qv {

namespace {

// Three bytes in UTF-8, as is the en dash, so both are matched and skipped as strings and not as
// single chars.
constexpr std::string_view MINUS_SIGN = "\u2212";
constexpr std::string_view EN_DASH = "\u2013";

Result<CoercedValue, CoerceFailure> refuse(std::string message) {
  return CoerceFailure{std::move(message)};
}

// Fails with an empty CoerceFailure; used where the input is neither a text nor anything that can
// be listed.
Result<CoercedValue, CoerceFailure> refuse_without_message() { return CoerceFailure{}; }

// Python's spelling, for messages. The value must be a JSON boolean.
std::string bool_text(const InputValue& value) { return value.as_json().as_bool() ? "True" : "False"; }

bool is_json_bool(const InputValue& value) { return value.is_json() && value.as_json().is_bool(); }

std::string lower_trimmed_plain_text(const InputValue& value) {
  return to_lower_full(plain_text::trim(input_plain_text(value)));
}

// Splits a text into single characters, each kept whole. Lists use it for entries that are texts:
// the matrix ["12", "34"] has the rows 1 2 and 3 4, and the edge "AB" joins A and B.
std::vector<std::string> code_points(std::string_view text) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    plain_text::next_code_point(text, i);
    out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

std::vector<InputValue> as_text_items(const std::vector<std::string>& texts) {
  std::vector<InputValue> items;
  items.reserve(texts.size());
  for (const std::string& text : texts) items.push_back(InputValue::text(text));
  return items;
}

// `counted` names what the count is of: a text's length is in characters.
std::optional<std::string> count_failure(const InputSpec& spec, std::uint64_t count,
                                         std::string_view counted = "entries") {
  // A limit that is not set is not tested. The counts 2 and 5 as limits let both 2 and 5 through.
  if (spec.min_length && count < *spec.min_length) {
    return spec.symbol + ": needs at least " + std::to_string(*spec.min_length) + " " + std::string(counted) +
           ", got " + std::to_string(count);
  }
  if (spec.max_length && count > *spec.max_length) {
    return spec.symbol + ": allows at most " + std::to_string(*spec.max_length) + " " + std::string(counted) +
           ", got " + std::to_string(count);
  }
  return std::nullopt;
}

// The text is kept exactly as given, blanks at the ends included, and those blanks count towards
// its length.
Result<CoercedValue, CoerceFailure> coerce_text(const InputSpec& spec, const InputValue& value) {
  if (!value.is_text()) return refuse(spec.symbol + ": expected text, got " + input_echo_text(value));
  if (auto failure = count_failure(spec, plain_text::code_point_count(value.as_text()), "characters")) {
    return refuse(*failure);
  }
  return CoercedValue::text(value.as_text());
}

Result<CoercedValue, CoerceFailure> coerce_boolean(const InputSpec& spec, const InputValue& value) {
  if (is_json_bool(value)) return CoercedValue::boolean(value.as_json().as_bool());
  // Whatever is not a JSON boolean is compared as trimmed, lowered plain text, so " Yes " is true.
  std::string word = lower_trimmed_plain_text(value);
  if (word == "1" || word == "yes" || word == "true") return CoercedValue::boolean(true);
  if (word == "0" || word == "no" || word == "false") return CoercedValue::boolean(false);
  return refuse(spec.symbol + ": expected true or false, got " + input_echo_text(value));
}

// A text of printable ASCII with no blank at either end: trimmed as it
// stands, and lowered byte by byte.
bool is_plain_word(std::string_view text) {
  if (text.empty() || text.front() == ' ' || text.back() == ' ') return false;
  // Bytes of non-ASCII characters fail one of the two tests whether char is signed or not.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c < 0x7F; });
}

// `word` (a plain word) lowered equals `lowered`.
bool lowered_equal(std::string_view word, std::string_view lowered) {
  // Lowering ASCII letters keeps the length, so words of different length cannot match.
  if (word.size() != lowered.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i] >= 'A' && word[i] <= 'Z' ? static_cast<char>(word[i] - 'A' + 'a') : word[i];
    if (c != lowered[i]) return false;
  }
  return true;
}

// Matches without regard to case and returns the spec's own spelling: with the choice "Steel", the
// input STEEL gives "Steel".
Result<CoercedValue, CoerceFailure> coerce_choice(const InputSpec& spec, const InputValue& value) {
  // A loaded model lowered its choices once; the usual word needs no copy.
  if (spec.lowered_choices.size() == spec.choices.size() && value.is_text() && is_plain_word(value.as_text())) {
    // A miss here goes straight to the refusal; for a plain word the general way would compare the
    // same lowered text.
    for (std::size_t i = 0; i < spec.choices.size(); ++i) {
      if (lowered_equal(value.as_text(), spec.lowered_choices[i])) return CoercedValue::text(spec.choices[i]);
    }
  } else {
    std::string word = lower_trimmed_plain_text(value);
    for (const std::string& choice : spec.choices) {
      if (to_lower_full(choice) == word) return CoercedValue::text(choice);
    }
  }
  // The list of choices is put together only once no choice has matched.
  std::string listed;
  for (std::size_t i = 0; i < spec.choices.size(); ++i) {
    if (i > 0) listed += ", ";
    listed += spec.choices[i];
  }
  return refuse(spec.symbol + ": one of " + listed + "; got " + input_echo_text(value));
}

// After trimming: a sign ('+', '-' or U+2212), then an ASCII digit, then
// only ASCII digits, ',' and '_'.
bool is_digit_form(std::string_view text) {
  if (text.starts_with(MINUS_SIGN)) {
    text.remove_prefix(MINUS_SIGN.size());
  } else if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    text.remove_prefix(1);
  }
  // Requires a digit right after the sign, so ",5" and a bare "-" are left to the general number
  // reader.
  if (text.empty() || text.front() < '0' || text.front() > '9') return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || c == ',' || c == '_')) return false;
  }
  return true;
}

// Takes one of three ways to a whole number. An Int is used as it is; a text of digits is read as
// a 64-bit integer, which keeps 9007199254740993 exact where a double would round it; all else
// goes through a double, so "1e3" gives 1000 and "2.5" is refused.
Result<CoercedValue, CoerceFailure> coerce_integer(const InputSpec& spec, const InputValue& value) {
  if (is_json_bool(value)) return refuse(spec.symbol + ": expected a whole number, got " + bool_text(value));
  auto not_exact = [&] {
    return refuse(spec.symbol + ": expected a whole number written exactly, got " + input_echo_text(value));
  };
  std::int64_t whole = 0;
  std::string_view trimmed = value.is_text() ? plain_text::trim(value.as_text()) : std::string_view();
  if (value.is_int()) {
    whole = value.as_int();
  } else if (value.is_text() && is_digit_form(trimmed)) {
    std::string digits;
    // Separators are dropped and U+2212 becomes '-', so "1,234" and "1_234" both give 1234.
    for (char c : plain_text::replace_all(trimmed, MINUS_SIGN, "-")) {
      if (c != ',' && c != '_') digits.push_back(c);
    }
    auto read = plain_text::read_i64(digits);
    // Digits beyond 64 bits are refused here and not tried as a double, which would change the
    // number.
    if (!read) return not_exact();
    whole = *read;
  } else {
    auto number = read_entry_number(value, spec.symbol);
    if (!number.ok()) return refuse(std::move(number).error());
    const double v = number.value();
    // Beyond 2^53 a double no longer tells neighbouring integers apart.
    if (v != std::trunc(v) || std::fabs(v) > 9007199254740992.0) return not_exact();
    whole = static_cast<std::int64_t>(v);
  }
  // Compared as a double with the limits; the message quotes a limit by its own text and the value
  // to six significant digits.
  const double as_double = static_cast<double>(whole);
  if (spec.min && spec.min->value > as_double) {
    return refuse(spec.symbol + ": must be at least " + spec.min->text + ", got " + format_sig(as_double, 6));
  }
  if (spec.max && as_double > spec.max->value) {
    return refuse(spec.symbol + ": must be at most " + spec.max->text + ", got " + format_sig(as_double, 6));
  }
  return CoercedValue::integer(whole);
}

// Stops at the first entry that is no number and returns that entry's error. Units are not
// understood here, unlike in read_list_numbers.
Result<std::vector<double>, CoerceFailure> read_numbers(const std::vector<InputValue>& items, std::string_view name) {
  std::vector<double> numbers;
  numbers.reserve(items.size());
  for (const InputValue& item : items) {
    auto number = read_entry_number(item, name);
    if (!number.ok()) return CoerceFailure{std::move(number).error()};
    numbers.push_back(number.value());
  }
  return numbers;
}

// A JSON number entry as the request reader takes it (a whole number as
// an Int, else a Float) when it reads as a finite number; anything else
// goes the general way, for its error.
std::optional<double> json_entry_number(const Json& entry) {
  if (!entry.is_number()) return std::nullopt;
  const std::string_view text = entry.number_text();
  // Tried from cheapest to most general: the short form, then a 64-bit integer, then any double.
  if (auto quick = short_number_double(text)) return quick;
  if (auto whole = plain_text::read_i64(text, /*allow_plus=*/false)) return static_cast<double>(*whole);
  auto read = parse_double(text);
  // A literal such as 1e999 does not pass as finite and gives nothing, which coerce_vector turns
  // into a refusal.
  if (read && std::isfinite(*read)) return *read;
  return std::nullopt;
}

// A number of a list written with a unit, in the unit the input's meaning
// names; nothing when the unit is not of that kind or the list names none.
std::optional<double> list_number_in_unit(std::string_view meaning, double number, std::string_view unit) {
  // A meaning with a convertible unit settles the matter here, either with the converted number or
  // with nothing.
  if (const std::optional<MeaningUnit> own = meaning_unit(meaning)) {
    const auto& parsed = parse_unit_cached(unit);
    if (!parsed.ok()) return std::nullopt;
    return in_meaning_unit(*own, number, unit, parsed.value());
  }
  // A percent sign is accepted as it stands, without conversion, when the meaning's unit text is
  // also "%".
  if (unit == "%" && meaning_unit_text(meaning) == "%") return number;
  return std::nullopt;
}

// Has two wordings: one for an input whose meaning names no unit, one that quotes the unit the
// list should be in.
CoerceFailure list_unit_refusal(const InputSpec& spec, std::string_view unit) {
  const std::optional<std::string> own = meaning_unit_text(spec.meaning);
  const std::string written = str_repr(echo_text(unit));
  if (!own) return CoerceFailure{spec.symbol + " takes plain numbers, without a unit: " + written + " is not a number"};
  return CoerceFailure{spec.symbol + " is a list of numbers in " + *own + ": a unit written with it must be like " +
                       *own + ", not " + written};
}

// The numbers of a list whose entries may carry units: a unit after each
// number ("40 L/s, 50 L/s", "40L/s") or after the list ("0, 40, 50 L/s")
// counts for the numbers written since the unit before it, and they are
// converted to the unit the input's meaning names. An entry that is neither
// a number nor a unit is no number.
Result<std::vector<double>, CoerceFailure> read_list_numbers(const InputSpec& spec, const std::vector<InputValue>& items) {
  std::vector<double> numbers;
  numbers.reserve(items.size());
  // Index of the first number still waiting for a unit. In "0, 40, 50 L/s" it is 0 when the unit
  // comes, so all three are converted, and then it moves to 3. Numbers with no unit after them
  // stay as written.
  std::size_t unit_from = 0;  // the numbers since the last unit
  std::size_t i = 0;
  while (i < items.size()) {
    const InputValue& item = items[i];
    // A plain number is tried first; its error is kept, since it is also the message if the entry
    // turns out to be no unit either.
    auto number = read_entry_number(item, spec.symbol);
    if (number.ok()) {
      numbers.push_back(number.value());
      ++i;
      continue;
    }
    std::optional<std::pair<double, std::string_view>> glued;
    // A number and unit without a blank between them, such as "40L/s", arrive as one entry.
    if (item.is_text()) glued = read_quantity_view(item, "");
    if (glued && !glued->second.empty() && parse_unit_cached(glued->second).ok()) {
      const auto converted = list_number_in_unit(spec.meaning, glued->first, glued->second);
      if (!converted) return list_unit_refusal(spec, glued->second);
      numbers.push_back(*converted);
      // Closes off the numbers so far: a unit that comes later does not reach back past this
      // entry.
      unit_from = numbers.size();
      ++i;
      continue;
    }
    // A unit needs a waiting number before it. At the start of the list, or straight after another
    // unit, the entry is reported as not a number.
    if (!item.is_text() || unit_from == numbers.size()) return CoerceFailure{std::move(number).error()};
    // A unit of blanks and signs ("m^3 / s") comes in several entries.
    std::string unit = item.as_text();
    // Collects the entries that are neither a number nor a number with a unit: "m^3", "/" and "s"
    // become "m^3 / s". It stops before the next number, so the unit cannot swallow it.
    std::size_t end = i + 1;
    for (; end < items.size() && items[end].is_text() && !read_entry_number(items[end], spec.symbol).ok() &&
           !read_quantity_view(items[end], "");
         ++end)
      unit += " " + items[end].as_text();
    // A stray word is refused as not being a number, which names the entry itself and not the
    // joined text.
    if (!parse_unit_cached(unit).ok()) return CoerceFailure{std::move(number).error()};
    i = end;
    for (std::size_t k = unit_from; k < numbers.size(); ++k) {
      const auto converted = list_number_in_unit(spec.meaning, numbers[k], unit);
      if (!converted) return list_unit_refusal(spec, unit);
      numbers[k] = *converted;
    }
    unit_from = numbers.size();
  }
  return numbers;
}

// Tries the direct path for JSON arrays first; texts, and arrays with some entry that is not a
// number, take the path that understands units.
Result<CoercedValue, CoerceFailure> coerce_vector(const InputSpec& spec, const InputValue& value) {
  // A JSON list of numbers, the usual form, is read entry by entry in place.
  if (value.is_json() && value.as_json().is_array()) {
    const std::vector<Json>& entries = value.as_json().items();
    std::vector<double> numbers;
    numbers.reserve(entries.size());
    for (const Json& entry : entries) {
      auto direct = json_entry_number(entry);
      // A number beyond the double range is named as written (1e999), not
      // as the NaN it reads as.
      if (!direct && entry.is_number()) {
        return refuse(spec.symbol + ": " + entry.number_text() + " is not a finite number");
      }
      // An entry such as "40 L/s" ends the direct path. What was read so far is dropped, and the
      // general path starts again from the first entry.
      if (!direct) break;
      numbers.push_back(*direct);
    }
    // True when no entry broke off the loop, which includes an empty array.
    if (numbers.size() == entries.size()) {
      if (spec.min_length || spec.max_length) {
        if (auto failure = count_failure(spec, numbers.size())) return refuse(*failure);
      }
      return CoercedValue::vector(std::move(numbers));
    }
  }
  std::vector<InputValue> items;
  if (value.is_text()) {
    items = as_text_items(split_entries(value.as_text()));
  } else {
    auto listed = input_items(value);
    // Numbers and other single values cannot be listed and are refused without words.
    if (!listed) return refuse_without_message();
    items = std::move(*listed);
  }
  auto numbers = read_list_numbers(spec, items);
  if (!numbers.ok()) return std::move(numbers).error();
  // Counts the numbers, not the entries: "40 L/s" is two entries but one number.
  if (auto failure = count_failure(spec, numbers.value().size())) return refuse(*failure);
  return CoercedValue::vector(std::move(numbers).value());
}

// Row texts of a matrix typed as one text: "[[1, 2], [3, 4]]" or "1 2; 3 4".
std::vector<std::string> matrix_rows(std::string_view text) {
  // The bracket form needs "[[" at the start. A text like "[1, 2]" goes the way of semicolons as a
  // single row, and split_entries takes off its brackets later.
  std::vector<std::string> rows;
  if (text.size() >= 2 && text.starts_with("[[")) {
    while (!text.empty() && (text.front() == '[' || text.front() == ']')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == '[' || text.back() == ']')) text.remove_suffix(1);
    // A row boundary is ']', blanks, at most one ',', blanks and '['.
    std::size_t row_start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
      if (text[i] != ']') {
        ++i;
        continue;
      }
      // Looks ahead without moving i, because a ']' that no '[' follows is not a boundary and
      // stays part of the row.
      std::size_t k = i + 1;
      auto skip_blanks = [&] {
        while (k < text.size()) {
          std::size_t next = k;
          if (!is_white_space(plain_text::next_code_point(text, next))) break;
          k = next;
        }
      };
      skip_blanks();
      if (k < text.size() && text[k] == ',') ++k;
      skip_blanks();
      if (k < text.size() && text[k] == '[') {
        rows.emplace_back(text.substr(row_start, i - row_start));
        row_start = k + 1;
        i = k + 1;
      } else {
        ++i;
      }
    }
    // The last row has no boundary after it, so it is added here.
    rows.emplace_back(text.substr(row_start));
  } else {
    std::size_t start = 0;
    while (true) {
      std::size_t cut = text.find(';', start);
      rows.emplace_back(text.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
      if (cut == std::string_view::npos) break;
      start = cut + 1;
    }
  }
  std::vector<std::string> kept;
  for (std::string& row : rows) {
    // Blank rows are dropped, so a closing semicolon, as in "1 2; 3 4;", adds no empty row that
    // would spoil the shape.
    if (!plain_text::trim(row).empty()) kept.push_back(std::move(row));
  }
  return kept;
}

// Builds rows of entries first, from text or from a list, then reads the numbers and checks the
// shape last; an unreadable number is therefore refused before an uneven row.
Result<CoercedValue, CoerceFailure> coerce_matrix(const InputSpec& spec, const InputValue& value) {
  std::vector<std::vector<InputValue>> rows;
  if (value.is_text()) {
    for (const std::string& row : matrix_rows(plain_text::trim(value.as_text()))) {
      rows.push_back(as_text_items(split_entries(row)));
    }
  } else {
    auto listed = input_items(value);
    if (!listed) return refuse_without_message();
    for (const InputValue& item : *listed) {
      if (item.is_text()) {
        // A row given as a text is read one character at a time, so "12" is the row 1 2 and not
        // the number 12.
        rows.push_back(as_text_items(code_points(item.as_text())));
        continue;
      }
      auto row = input_items(item);
      if (!row) return refuse_without_message();
      rows.push_back(std::move(*row));
    }
  }
  CoercedValue::Matrix matrix;
  for (const auto& row : rows) {
    auto numbers = read_numbers(row, spec.symbol);
    if (!numbers.ok()) return std::move(numbers).error();
    matrix.push_back(std::move(numbers).value());
  }
  // A matrix without rows, or whose first row is empty, is refused as well.
  bool rectangular = !matrix.empty() && !matrix.front().empty();
  for (const auto& row : matrix) rectangular = rectangular && row.size() == matrix.front().size();
  if (!rectangular) return refuse(spec.symbol + ": expected a rectangular matrix (rows of equal length)");
  return CoercedValue::matrix(std::move(matrix));
}

// i must lie inside the text, at the start of a character.
bool is_blank_at(std::string_view text, std::size_t i) {
  std::size_t next = i;
  return is_white_space(plain_text::next_code_point(text, next));
}

// Returns the index of the first character that is not blank, or the text's length when there is
// none.
std::size_t skip_blanks(std::string_view text, std::size_t i) {
  while (i < text.size()) {
    std::size_t next = i;
    if (!is_white_space(plain_text::next_code_point(text, next))) break;
    i = next;
  }
  return i;
}

// i must lie inside the text; the hyphen test reads that byte directly.
bool is_dash_at(std::string_view text, std::size_t i) {
  return text[i] == '-' || text.substr(i).starts_with(EN_DASH);
}

// Holds only where is_dash_at is true, as anything but '-' is taken for an en dash.
std::size_t dash_length(std::string_view text, std::size_t i) { return text[i] == '-' ? 1 : EN_DASH.size(); }

// A weight: an optional '+', '-' or U+2212, one or more digits and points,
// then an optional exponent of 'e' or 'E', an optional sign and digits.
bool is_weight(std::string_view text) {
  std::size_t i = 0;
  if (text.starts_with(MINUS_SIGN)) {
    i = MINUS_SIGN.size();
  } else if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    i = 1;
  }
  // Counts digits and points together, so "1.2.3" also has the form of a weight. Whether it is a
  // number is left to read_entry_number, which can then name it in a refusal.
  std::size_t body = 0;
  while (i < text.size()) {
    std::size_t next = i;
    char32_t c = plain_text::next_code_point(text, next);
    if (c != U'.' && !is_decimal_digit(c)) break;
    i = next;
    ++body;
  }
  if (body == 0) return false;
  if (i == text.size()) return true;
  if (text[i] != 'e' && text[i] != 'E') return false;
  ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size()) {
    std::size_t next = i;
    if (!is_decimal_digit(plain_text::next_code_point(text, next))) break;
    i = next;
    ++digits;
  }
  // An exponent needs digits and must end the text: "4e2" is a weight, while "4e" and "4e2x" are
  // not.
  return digits > 0 && i == text.size();
}

// One edge as written in a text: two node names and the weight's text,
// empty when none is given; all views of the text.
struct TextEdge {
  std::string_view first;
  std::string_view second;
  std::string_view weight;

  // Copies the parts into entries like those of a JSON edge, so that a refusal echoes both forms
  // alike.
  std::vector<InputValue> items() const {
    std::vector<InputValue> out{InputValue::text(std::string(first)), InputValue::text(std::string(second))};
    if (!weight.empty()) out.push_back(InputValue::text(std::string(weight)));
    return out;
  }
};

// What follows the second node name: nothing but blanks, or blanks and a
// weight. False when the rest is neither.
bool read_weight_rest(std::string_view rest, TextEdge& edge) {
  std::string_view weight = plain_text::trim(rest);
  if (weight.empty()) return true;
  // The blank is required because a name also ends at a dash: "A-B-4" leaves "-4", which must not
  // count as a weight of -4, whereas "A-B -4" has that weight.
  if (rest.empty() || !is_blank_at(rest, 0) || !is_weight(weight)) return false;
  edge.weight = weight;
  return true;
}

// "A-B 4" or "A – B": names without blanks or dashes around '-' or an en dash.
std::optional<TextEdge> read_dash_edge(std::string_view piece) {
  std::string_view text = plain_text::trim(piece);
  // Returns where the name starting at i ends, or i itself when a blank, a dash or the end of the
  // text comes at once; that is how a missing name is noticed.
  auto name_end = [&](std::size_t i) {
    while (i < text.size() && !is_blank_at(text, i) && !is_dash_at(text, i)) {
      plain_text::next_code_point(text, i);
    }
    return i;
  };
  std::size_t first_end = name_end(0);
  if (first_end == 0) return std::nullopt;
  std::size_t i = skip_blanks(text, first_end);
  if (i >= text.size() || !is_dash_at(text, i)) return std::nullopt;
  // Blanks on either side of the dash are allowed, so "A - B" reads like "A-B".
  std::size_t second_start = skip_blanks(text, i + dash_length(text, i));
  std::size_t second_end = name_end(second_start);
  if (second_end == second_start) return std::nullopt;
  TextEdge edge{text.substr(0, first_end), text.substr(second_start, second_end - second_start), {}};
  if (!read_weight_rest(text.substr(second_end), edge)) return std::nullopt;
  return edge;
}

// "A B 4": two names separated by blanks.
std::optional<TextEdge> read_space_edge(std::string_view piece) {
  std::string_view text = plain_text::trim(piece);
  auto name_end = [&](std::size_t i) {
    while (i < text.size() && !is_blank_at(text, i)) plain_text::next_code_point(text, i);
    return i;
  };
  std::size_t first_end = name_end(0);
  // No first name, or one name that fills the whole piece.
  if (first_end == 0 || first_end == text.size()) return std::nullopt;
  std::size_t second_start = skip_blanks(text, first_end);
  std::size_t second_end = name_end(second_start);
  if (second_end == second_start) return std::nullopt;
  TextEdge edge{text.substr(0, first_end), text.substr(second_start, second_end - second_start), {}};
  if (!read_weight_rest(text.substr(second_end), edge)) return std::nullopt;
  return edge;
}

Result<std::vector<TextEdge>, CoerceFailure> edges_from_text(const InputSpec& spec, std::string_view text) {
  // Cuts the text at commas and semicolons and reads each piece as one edge. The views in the
  // result point into the caller's text, which must outlive them.
  std::vector<TextEdge> edges;
  text = plain_text::trim(text);
  // "[1-2, 2-3]", as a question writes the list.
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = plain_text::trim(text.substr(1, text.size() - 2));
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t cut = text.find_first_of(";,", start);
    std::string_view piece = text.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start);
    // Moving one past the end after the last piece ends the loop, which runs while start <= size
    // so that a piece without a separator after it is still read.
    start = cut == std::string_view::npos ? text.size() + 1 : cut + 1;
    std::string_view trimmed = plain_text::trim(piece);
    // Doubled or closing separators are passed over.
    if (trimmed.empty()) continue;
    auto edge = read_dash_edge(piece);
    // The dash form comes first; this one catches names that contain dashes. "x-1 y-2 5" fails as
    // x to 1, because "y-2 5" is no weight, and then reads as x-1 to y-2 with weight 5.
    if (!edge) edge = read_space_edge(piece);
    if (!edge) {
      return CoerceFailure{spec.symbol + ": cannot read the edge " + str_repr(echo_text(trimmed)) +
                           "; write 'A-B 4' or 'A B 4'"};
    }
    edges.push_back(*edge);
  }
  return edges;
}

Result<std::vector<std::vector<InputValue>>, CoerceFailure> edge_items_from_list(const InputValue& value) {
  auto listed = input_items(value);
  if (!listed) return CoerceFailure{};
  std::vector<std::vector<InputValue>> edges;
  for (const InputValue& item : *listed) {
    if (item.is_text()) {
      // An edge given as one text is split by character: "AB" joins A and B, and "AB4" adds the
      // weight 4.
      edges.push_back(as_text_items(code_points(item.as_text())));
      continue;
    }
    auto items = input_items(item);
    if (!items) return CoerceFailure{};
    edges.push_back(std::move(*items));
  }
  return edges;
}

// An edge from its two names and its weight, if any; `items` gives the edge
// as written, for a refusal.
template <class Items>
Result<Edge, CoerceFailure> read_edge(const InputSpec& spec, std::string_view first, std::string_view second,
                                      const InputValue* weight, Items items) {
  // Names are trimmed before the test, so a name of blanks counts as missing.
  Edge edge{std::string(plain_text::trim(first)), std::string(plain_text::trim(second)), std::nullopt};
  if (edge.first.empty() || edge.second.empty()) {
    // items is called only here, which spares good edges the building of that list.
    return CoerceFailure{spec.symbol + ": an edge needs two node names; got " + input_list_echo_text(items())};
  }
  if (weight != nullptr) {
    auto number = read_entry_number(*weight, spec.symbol);
    if (!number.ok()) return CoerceFailure{std::move(number).error()};
    edge.weight = number.value();
  }
  return edge;
}

// The edges read: weights on all of them or none, and their count.
Result<CoercedValue, CoerceFailure> edge_list(const InputSpec& spec, CoercedValue::EdgeList edges) {
  // An empty list has no weights and passes this rule; whether it may be empty is up to the count
  // check.
  const auto weighted = std::count_if(edges.begin(), edges.end(), [](const Edge& e) { return e.weight.has_value(); });
  if (weighted != 0 && static_cast<std::size_t>(weighted) != edges.size()) {
    return refuse(spec.symbol + ": give a weight for every edge or for none");
  }
  if (auto failure = count_failure(spec, edges.size())) return refuse(*failure);
  return CoercedValue::edges(std::move(edges));
}

// Every edge of a text is read first, so that an unreadable one is refused
// before a fault in an earlier one's names or weight.
Result<CoercedValue, CoerceFailure> coerce_text_edges(const InputSpec& spec, std::string_view text) {
  auto read = edges_from_text(spec, text);
  if (!read.ok()) return std::move(read).error();
  CoercedValue::EdgeList edges;
  edges.reserve(read.value().size());
  for (const TextEdge& written : read.value()) {
    std::optional<InputValue> weight;
    // Kept in a local because read_edge takes a pointer, which must stay valid through the call.
    if (!written.weight.empty()) weight = InputValue::text(std::string(written.weight));
    auto edge = read_edge(spec, written.first, written.second, weight ? &*weight : nullptr,
                          [&] { return written.items(); });
    if (!edge.ok()) return std::move(edge).error();
    edges.push_back(std::move(edge).value());
  }
  return edge_list(spec, std::move(edges));
}

Result<CoercedValue, CoerceFailure> coerce_edges(const InputSpec& spec, const InputValue& value) {
  if (value.is_text()) return coerce_text_edges(spec, value.as_text());
  auto read = edge_items_from_list(value);
  if (!read.ok()) return std::move(read).error();
  CoercedValue::EdgeList edges;
  for (const auto& items : read.value()) {
    // The size is checked before items[0] and items[1] are read.
    if (items.size() != 2 && items.size() != 3) {
      return refuse(spec.symbol + ": each edge is (u, v) or (u, v, weight); got " + input_list_echo_text(items));
    }
    auto edge = read_edge(spec, input_plain_text(items[0]), input_plain_text(items[1]),
                          items.size() == 3 ? &items[2] : nullptr, [&] { return items; });
    if (!edge.ok()) return std::move(edge).error();
    edges.push_back(std::move(edge).value());
  }
  return edge_list(spec, std::move(edges));
}

}  // namespace

// Reads one entry as a double and promises a finite one on success. A minus sign U+2212 and commas
// are accepted in text, so "1,234.5" gives 1234.5; a comma is not a decimal point, and "1,5" gives
// 15.
Result<double, std::string> read_entry_number(const InputValue& value, std::string_view name) {
  double number = 0.0;
  switch (value.kind()) {
    case InputValue::Kind::Int:
      number = static_cast<double>(value.as_int());
      break;
    case InputValue::Kind::Float:
      number = value.as_float();
      break;
    case InputValue::Kind::Json:
      // Whatever is still held as Json is refused; a number must come in as Int, Float or text.
      // Booleans get their own wording, since they must not pass for 1 and 0.
      if (value.as_json().is_bool()) return std::string(name) + ": expected a number, got " + bool_text(value);
      return std::string(name) + ": " + input_echo_text(value) + " is not a number";
    case InputValue::Kind::Text: {
      std::string cleaned;
      for (char c : plain_text::replace_all(value.as_text(), MINUS_SIGN, "-")) {
        if (c != ',') cleaned.push_back(c);
      }
      auto read = parse_float_text(cleaned);
      if (!read) return std::string(name) + ": " + str_repr(echo_text(value.as_text())) + " is not a number";
      number = *read;
      break;
    }
  }
  // Stands after the switch so that floats and texts that read as infinity or NaN are both
  // stopped.
  if (!std::isfinite(number)) return std::string(name) + ": " + input_echo_text(value) + " is not a finite number";
  return number;
}

// Lists a JSON array by its elements and an object by its keys, the way Python iterates over a
// dict. Anything else, a text included, gives nothing, so callers deal with texts first.
std::optional<std::vector<InputValue>> input_items(const InputValue& value) {
  if (!value.is_json()) return std::nullopt;
  const Json& json = value.as_json();
  std::vector<InputValue> items;
  if (json.is_array()) {
    for (const Json& element : json.items()) items.push_back(input_value_from_json(element));
    return items;
  }
  if (json.is_object()) {
    for (const auto& [key, member] : json.members()) items.push_back(InputValue::text(key));
    return items;
  }
  return std::nullopt;
}

// Splits at commas, semicolons and blanks after taking off one pair of square brackets. A comma
// separates here, so "1,234" in a list is the two entries 1 and 234, unlike in a single number.
std::vector<std::string> split_entries(std::string_view text) {
  text = plain_text::trim(text);
  if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
  std::vector<std::string> entries;
  std::string current;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    char32_t c = plain_text::next_code_point(text, i);
    if (c == U',' || c == U';' || is_white_space(c)) {
      // Runs of separators add no empty entries, since an entry is stored only when it has
      // characters.
      if (!current.empty()) entries.push_back(std::move(current));
      // Puts the moved-from string back into a known, empty state before it is used again.
      current.clear();
    } else {
      current.append(text.substr(start, i - start));
    }
  }
  if (!current.empty()) entries.push_back(std::move(current));
  return entries;
}

// The type name must match exactly, and an unknown one is refused with that name quoted.
Result<CoercedValue, CoerceFailure> coerce_input(const InputSpec& spec, const InputValue& value) {
  const std::string_view type = spec.type;
  if (type == "text") return coerce_text(spec, value);
  if (type == "edges") return coerce_edges(spec, value);
  if (type == "vector") return coerce_vector(spec, value);
  if (type == "matrix") return coerce_matrix(spec, value);
  if (type == "choice") return coerce_choice(spec, value);
  if (type == "integer") return coerce_integer(spec, value);
  if (type == "boolean") return coerce_boolean(spec, value);
  return refuse(spec.symbol + ": unknown input type " + str_repr(type));
}

}  // namespace qv
