/*
 * Builds the short texts that figures print and reads typed text back into numbers, truth
 * assignments and formula variables. Lengths shown to a reader are counted in characters through
 * plain_text, while the spans and the 400 limit of the two parsers are in bytes of the text passed
 * in. The parsers walk that text once from left to right with an index i and give up with nullopt
 * at the first thing that does not fit, so a caller gets a complete result or none. Nothing is
 * kept between calls; the two sorts at the end reorder the vector they are given.
 */
#include "figures/figure_text.hpp"

#include <cmath>
#include <set>

#include "base/plain_text.hpp"
#include "qv/base/number_text.hpp"
#include "qv/base/unicode.hpp"
#include "qv/runtime/py_format.hpp"

namespace qv {

namespace {

// Byte offset after the first `count` characters (the size when shorter).
std::size_t offset_after_chars(std::string_view text, std::size_t count) {
  // next_code_point moves i past one whole encoded character, so a cut at the returned offset
  // cannot split a multi-byte sequence: for "é=1" and a count of 1 the result is 2.
  std::size_t i = 0;
  for (std::size_t k = 0; k < count && i < text.size(); ++k) plain_text::next_code_point(text, i);
  return i;
}

// Scans forward because characters differ in byte length. The offset after the last non-blank
// character is remembered, so "ab  " ends at 2 and a text of blanks comes back empty.
std::string_view trim_end_white_space(std::string_view text) {
  std::size_t end = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!is_white_space(plain_text::next_code_point(text, i))) end = i;
  }
  return text.substr(0, end);
}

bool is_ascii_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_name_start(char c) { return is_ascii_alpha(c) || c == '_'; }
bool is_name_char(char c) { return is_name_start(c) || is_ascii_digit(c); }

// Changes A to Z byte by byte, so the length stays the same and the bytes of non-ASCII characters
// pass through untouched.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::size_t skip_ascii_white_space(std::string_view text, std::size_t i) {
  while (i < text.size() && is_ascii_white_space(text[i])) ++i;
  return i;
}

bool is_operator_sign(char32_t c) {
  // Beyond ASCII these are ¬, →, ↔, ⇒, ⇔, ∧, ∨ and ⊕. Signs that begin a longer arrow (-, = and <)
  // are absent because formula_variables has to look at what follows them.
  return std::u32string_view(U"!&^|~\u00AC\u2192\u2194\u21D2\u21D4\u2227\u2228\u2295").find(c) !=
         std::u32string_view::npos;
}

// Compares exactly, so the caller must pass the word through ascii_lower first.
bool is_operator_word(std::string_view lower) {
  for (std::string_view word : {"or", "and", "not", "xor", "iff", "nor", "nand", "xnor", "implies"}) {
    if (lower == word) return true;
  }
  return false;
}

}  // namespace

std::string truncate_text(std::string_view text, std::size_t n) {
  if (plain_text::code_point_count(text) <= n) return std::string(text);
  // Three characters are set aside for the dots, which keeps the result within n even when the
  // text is cut inside a word.
  const std::size_t head_end = offset_after_chars(text, n < 3 ? 0 : n - 3);
  std::string_view head = text.substr(0, head_end);
  // Cut at the last word that fits whole; a single long word (a label of
  // one name) is cut where it must be.
  std::size_t after = head_end;
  // Only a cut inside a word moves back to a blank. With n = 12, "Flow rate of the pipe" is cut
  // after "Flow rate" and a blank follows, so both words stay; with n = 11 the cut leaves "Flow
  // rat" and goes back to "Flow".
  if (after < text.size() && !is_white_space(plain_text::next_code_point(text, after))) {
    std::size_t last_blank = std::string_view::npos;
    for (std::size_t i = 0; i < head.size();) {
      const std::size_t at = i;
      if (is_white_space(plain_text::next_code_point(head, i))) last_blank = at;
    }
    // A blank with nothing but blanks before it is no use as a cut, since the label would end up
    // as bare dots; the long word is then cut inside.
    if (last_blank != std::string_view::npos && !trim_end_white_space(head.substr(0, last_blank)).empty())
      head = head.substr(0, last_blank);
  }
  head = trim_end_white_space(head);
  // A list cut after a separator goes on with ", ..."; other marks that
  // would hang before the dots go.
  const auto drop_marks = [](std::string_view t) {
    // Looking at the last byte is enough because the marks are ASCII. Trimming after each removal
    // uncovers marks that had a blank between them, as in "a, ;".
    while (!t.empty() && std::string_view(",;:").find(t.back()) != std::string_view::npos) {
      t = trim_end_white_space(t.substr(0, t.size() - 1));
    }
    return t;
  };
  // Has to be read before drop_marks removes the separator it looks for.
  const bool list = head.ends_with(',') || head.ends_with(';');
  head = drop_marks(head);
  // A list gives up its last item rather than its ", ...".
  while (list && plain_text::code_point_count(head) + 5 > n) {
    // ", ..." takes 5 characters. "red, green, blue, black" with n = 20 is first cut to "red,
    // green, blue", and 16 + 5 is too long, so "blue" goes and the result is "red, green, ...".
    const std::size_t blank = head.find_last_of(' ');
    if (blank == std::string_view::npos) break;
    head = drop_marks(trim_end_white_space(head.substr(0, blank)));
  }
  std::string out(head);
  // The length is tested again because the loop also stops when a single item is left. "abcdefg,
  // hijk" with n = 11 would need 7 + 5 characters, so it becomes "abcdefg...".
  out += list && plain_text::code_point_count(head) + 5 <= n ? ", ..." : "...";
  return out;
}

// Gives nothing for numbers, null, arrays and objects, nor for an empty string or one of more than
// 48 characters; such a string is refused, not shortened.
std::optional<std::string> short_value_label(const Json& value) {
  if (value.is_bool()) return value.as_bool() ? "yes" : "no";
  if (value.is_string()) {
    const std::size_t count = plain_text::code_point_count(value.as_string());
    if (count >= 1 && count <= 48) return value.as_string();
  }
  return std::nullopt;
}

// Booleans read "true" and "false" here, unlike the "yes" and "no" of short_value_label. A JSON
// value that is neither boolean nor string has no text.
std::optional<std::string> input_text(const InputValue& value) {
  switch (value.kind()) {
    case InputValue::Kind::Text:
      return value.as_text();
    case InputValue::Kind::Int:
      return std::to_string(value.as_int());
    case InputValue::Kind::Float:
      return float_repr(value.as_float());
    case InputValue::Kind::Json:
      if (value.as_json().is_bool()) return value.as_json().as_bool() ? "true" : "false";
      if (value.as_json().is_string()) return value.as_json().as_string();
      return std::nullopt;
  }
  return std::nullopt;
}

std::optional<NumberWithUnit> split_number_unit(std::string_view raw) {
  // The typographic minus U+2212 becomes an ASCII hyphen first, so the byte comparisons below and
  // parse_double meet a single form of the sign.
  const std::string text = plain_text::replace_all(plain_text::trim(raw), "\u2212", "-");
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool digit = false;
  while (i < text.size() && (is_ascii_digit(text[i]) || text[i] == '.')) digit |= text[i++] != '.';
  // A sign or a point without a digit, such as "-" or ".", is not a number.
  if (!digit) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t k = i + 1;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    // The exponent is taken only when a digit follows it. "3e2 m" gives 300 with unit "m", while
    // in "3eV" the index stays before the "e" and the unit is "eV".
    if (k < text.size() && is_ascii_digit(text[k])) {
      while (k < text.size() && is_ascii_digit(text[k])) ++k;
      i = k;
    }
  }
  std::optional<double> value = parse_double(std::string_view(text).substr(0, i));
  if (!value || !std::isfinite(*value)) return std::nullopt;
  std::string_view unit = plain_text::trim(std::string_view(text).substr(i));
  // A rest that begins with an operator or a bracket marks an expression such as "2 + 5" or "3*x",
  // not a unit. Later signs do no harm, so "3 m/s" keeps "m/s".
  if (!unit.empty() && std::string_view("(*+-/^").find(unit.front()) != std::string_view::npos) return std::nullopt;
  return NumberWithUnit{*value, std::string(unit)};
}

std::optional<std::vector<TextAssignment>> parse_assignment_text(std::string_view text) {
  if (text.empty() || text.size() > 400) return std::nullopt;
  std::vector<TextAssignment> out;
  std::size_t i = 0;
  // Each round skips separators and reads one assignment. "a=1, b: false" gives a with the value
  // span [2, 3) and b with [8, 13). Separators may repeat or be plain white space, but "a=1b=0"
  // fails because "1b" is read as one value.
  for (;;) {
    while (i < text.size() && (is_ascii_white_space(text[i]) || text[i] == ',' || text[i] == ';')) ++i;
    if (i == text.size()) break;
    if (!is_name_start(text[i])) return std::nullopt;
    const std::size_t name_start = i;
    while (i < text.size() && is_name_char(text[i])) ++i;
    std::string name(text.substr(name_start, i - name_start));
    i = skip_ascii_white_space(text, i);
    if (i == text.size() || (text[i] != '=' && text[i] != ':')) return std::nullopt;
    i = skip_ascii_white_space(text, i + 1);
    // The span refers to the text as passed in, not to the lowered copy, so a caller can find the
    // value in the original.
    const std::size_t value_start = i;
    while (i < text.size() && (is_ascii_alpha(text[i]) || is_ascii_digit(text[i]))) ++i;
    const std::string value = ascii_lower(text.substr(value_start, i - value_start));
    if (value != "true" && value != "false" && value != "1" && value != "0" && value != "t" && value != "f") {
      return std::nullopt;
    }
    // A name given twice refuses the whole text even if both values agree. Names keep their case,
    // so a and A are different.
    for (const TextAssignment& earlier : out) {
      if (earlier.name == name) return std::nullopt;
    }
    if (out.size() == 6) return std::nullopt;
    out.push_back(TextAssignment{std::move(name), value_start, i});
  }
  if (out.empty()) return std::nullopt;
  return out;
}

// Sorts the text into tokens without checking how they combine; a character outside the known
// tokens refuses it. In "a and not B" the occurrences are a at [0, 1) and B at [10, 11), while
// names lists B first because of byte order.
std::optional<FormulaVariables> formula_variables(std::string_view text) {
  if (text.size() > 400) return std::nullopt;
  FormulaVariables out;
  std::set<std::string> names;
  bool has_operator = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const char32_t c = plain_text::next_code_point(text, i);
    const std::string_view rest = text.substr(start);
    if (c == U'(' || c == U')' || is_white_space(c)) continue;
    if (is_operator_sign(c)) {
      has_operator = true;
    } else if (c == U'-' || c == U'=') {
      // These two count only as the start of "->" or "=>", so "y = a & b" is refused as an
      // equation.
      if (i == text.size() || text[i] != '>') return std::nullopt;
      ++i;
      has_operator = true;
    } else if (c == U'<') {
      // rest still begins at the "<", which is why the index is set from start and not moved on
      // from i.
      if (!rest.starts_with("<->") && !rest.starts_with("<=>")) return std::nullopt;
      i = start + 3;
      has_operator = true;
    } else if (c == U'0' || c == U'1') {
      // A lone 0 or 1 is a constant and adds no variable; "10", "0.5" and "1a" are refused.
      if (i < text.size() && (text[i] == '.' || is_ascii_alpha(text[i]) || is_ascii_digit(text[i])))
        return std::nullopt;
    } else if (c < 0x80 && is_name_start(static_cast<char>(c))) {
      while (i < text.size() && is_name_char(text[i])) ++i;
      const std::string_view word = text.substr(start, i - start);
      const std::string lower = ascii_lower(word);
      // Operator words and true or false are recognised in any case, but a variable is stored as
      // written, so b and B count as two.
      if (is_operator_word(lower)) {
        has_operator = true;
      } else if (lower != "true" && lower != "false") {
        names.emplace(word);
        out.occurrences.push_back(VariableOccurrence{start, i, std::string(word)});
      }
    } else {
      return std::nullopt;
    }
  }
  // Without an operator, an ordinary word or phrase would pass for a formula. The limit of six is
  // on distinct names; occurrences are not limited.
  if (!has_operator || names.empty() || names.size() > 6) return std::nullopt;
  out.names.assign(names.begin(), names.end());
  return out;
}

std::string capitalize_first(std::string_view text) {
  if (text.empty()) return std::string();
  std::size_t i = 0;
  // Steps over the whole first character, so an accented letter is raised as a unit and not by its
  // first byte.
  plain_text::next_code_point(text, i);
  return to_upper_full(text.substr(0, i)) + std::string(text.substr(i));
}

std::string lowercase_first_word(std::string_view text) {
  std::size_t i = 0;
  std::size_t word_start = text.size();
  while (i < text.size()) {
    std::size_t next = i;
    if (!is_white_space(plain_text::next_code_point(text, next))) {
      word_start = i;
      break;
    }
    i = next;
  }
  std::size_t letters = 0;
  bool ordinary = true;
  for (i = word_start; i < text.size();) {
    const char32_t c = plain_text::next_code_point(text, i);
    if (is_white_space(c)) break;
    // The word must be one capital followed by lower-case letters. "DNA", "pH" and "H2O" fail
    // here, and a lone "Q" fails the length test below, so symbols keep their case.
    const bool fits = letters == 0 ? is_uppercase(c) && is_alphabetic(c) : is_lowercase(c) && is_alphabetic(c);
    ordinary = ordinary && fits;
    ++letters;
  }
  if (!ordinary || letters < 2) return std::string(text);
  std::size_t first = 0;
  plain_text::next_code_point(text, first);
  return to_lower_full(text.substr(0, first)) + std::string(text.substr(first));
}

std::string strip_trailing_parenthetical(std::string_view text) {
  // The last " (" is used, so "Flow (mean) (per metre)" loses only its final bracket. "f(x)" has
  // no blank before the bracket and stays whole.
  const std::size_t open = text.rfind(" (");
  if (open == std::string_view::npos || !text.ends_with(')')) return std::string(text);
  return std::string(text.substr(0, open));
}

std::string meaning_for_axis(std::string_view meaning) {
  const std::size_t open = meaning.rfind(" (");
  if (open == std::string_view::npos || !meaning.ends_with(')')) return std::string(meaning);
  // The 3 covers the blank, the opening and the closing bracket: "Length (m)" has open = 6 and
  // size 10, which leaves the one character "m".
  const std::string_view inside = meaning.substr(open + 2, meaning.size() - open - 3);
  for (std::string_view hint : {"default", "optional", "fraction, or", "stated", "any unit", "half the", "one per"}) {
    // Only the start of the bracket decides: "Depth (optional)" loses it, "Length (m)" matches no
    // hint and keeps its unit.
    if (inside.starts_with(hint)) return std::string(meaning.substr(0, open));
  }
  return std::string(meaning);
}

std::vector<std::string> choice_value_texts(const std::vector<std::string>& labels,
                                            const std::vector<std::optional<double>>& values, std::size_t first,
                                            std::size_t end) {
  std::vector<std::string> out;
  // An end past the labels is harmless, and a values vector shorter than the labels reads as
  // missing answers.
  for (std::size_t i = first; i < end && i < labels.size(); ++i) {
    std::string text = labels[i] + ": ";
    if (i < values.size() && values[i]) {
      text += format_sig(*values[i], 4);
    } else {
      text += "no answer";
    }
    out.push_back(std::move(text));
  }
  return out;
}

void sort_keyed_texts(std::vector<std::pair<double, std::string>>& records) {
  // Keys must not be NaN, which would break the ordering std::stable_sort relies on. Records with
  // equal keys keep their order.
  std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

void sort_floats(std::vector<double>& values) { std::stable_sort(values.begin(), values.end()); }

}  // namespace qv
