#include "qv/reader/customary_units.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "qv/question/matching.hpp"
#include "qv/reader/label_numbers.hpp"
#include "qv/solver/units.hpp"

namespace qv {

namespace {

// digits x 10^-scale: exact, so that a value in another unit is the same
// number the user wrote, not its nearest double times a factor.
struct Decimal {
  bool negative = false;
  std::string digits;
  std::size_t scale = 0;
};

bool digit(char c) { return c >= '0' && c <= '9'; }

std::optional<Decimal> parse_decimal(std::string_view text) {
  Decimal d;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    d.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view part = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto all_digits = [](std::string_view s) { return std::all_of(s.begin(), s.end(), digit); };
  if (whole.size() + part.size() == 0 || !all_digits(whole) || !all_digits(part) ||
      (point != std::string_view::npos && part.empty())) {
    return std::nullopt;
  }
  d.digits = std::string(whole) + std::string(part);
  d.scale = part.size();
  return d;
}

std::string decimal_text(const Decimal& d) {
  std::string digits = d.digits;
  if (digits.size() <= d.scale) digits.insert(0, d.scale + 1 - digits.size(), '0');
  std::string whole = digits.substr(0, digits.size() - d.scale);
  std::string part = digits.substr(digits.size() - d.scale);
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  part.erase(part.find_last_not_of('0') + 1);
  const bool zero = whole == "0" && part.empty();
  return (d.negative && !zero ? "-" : "") + whole + (part.empty() ? "" : "." + part);
}

Decimal times(const Decimal& a, const Decimal& b) {
  std::vector<unsigned> sum(a.digits.size() + b.digits.size(), 0);
  for (std::size_t i = a.digits.size(); i-- > 0;) {
    for (std::size_t j = b.digits.size(); j-- > 0;) {
      sum[i + j + 1] += static_cast<unsigned>(a.digits[i] - '0') * static_cast<unsigned>(b.digits[j] - '0');
    }
  }
  for (std::size_t k = sum.size(); k-- > 1;) {
    sum[k - 1] += sum[k] / 10;
    sum[k] %= 10;
  }
  Decimal out{a.negative != b.negative, std::string(sum.size(), '0'), a.scale + b.scale};
  for (std::size_t k = 0; k < sum.size(); ++k) out.digits[k] = static_cast<char>('0' + sum[k]);
  return out;
}

// Both not negative.
Decimal plus(Decimal a, Decimal b) {
  const std::size_t scale = std::max(a.scale, b.scale);
  a.digits.append(scale - a.scale, '0');
  b.digits.append(scale - b.scale, '0');
  const std::size_t width = std::max(a.digits.size(), b.digits.size()) + 1;
  a.digits.insert(0, width - a.digits.size(), '0');
  b.digits.insert(0, width - b.digits.size(), '0');
  Decimal out{false, std::string(width, '0'), scale};
  int carry = 0;
  for (std::size_t k = width; k-- > 0;) {
    const int s = (a.digits[k] - '0') + (b.digits[k] - '0') + carry;
    out.digits[k] = static_cast<char>('0' + s % 10);
    carry = s / 10;
  }
  return out;
}

// "1/16" as a decimal, where the denominator divides a power of ten; a
// third has no exact decimal and stays unread.
std::optional<Decimal> fraction_value(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::optional<Decimal> top = parse_decimal(text.substr(0, slash));
  const std::string_view bottom = text.substr(slash + 1);
  if (!top || top->scale != 0 || top->negative || bottom.empty() || bottom.size() > 6 ||
      !std::all_of(bottom.begin(), bottom.end(), digit)) {
    return std::nullopt;
  }
  const std::uint64_t d = std::stoull(std::string(bottom));
  std::uint64_t power = 1;
  for (std::size_t k = 0; d != 0 && k <= 18; ++k, power *= 10) {
    if (power % d == 0) return times(*top, Decimal{false, std::to_string(power / d), k});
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

// "12 in" is inches at the end of the question, before a mark other than a
// bracket, or before one of the unit's words; "1 in 250" is a ratio.
bool reads_as_unit(std::span<const Token> tokens, std::size_t at, const ModelWords& words) {
  for (const AmbiguousUnit& unit : words.ambiguous_units) {
    if (tokens[at].lower != unit.name) continue;
    if (at > 0 && asked_ratio(tokens, at - 1)) return false;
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
    const bool ambiguous = std::any_of(words.ambiguous_units.begin(), words.ambiguous_units.end(),
                                       [&](const AmbiguousUnit& u) { return u.name == t.lower; });
    if (!ambiguous && row_of(words, t.lower) != nullptr) return true;
  }
  return false;
}

bool same_dimension(std::string_view a, std::string_view b) {
  const auto x = parse_unit(a);
  const auto y = parse_unit(b);
  return x && y && x.value().dim == y.value().dim;
}

// Tokens of a text the reader writes in place of the question's.
std::vector<Token> written(std::string_view text, const Token& replaced) {
  std::vector<Token> out = tokenize_question(text);
  if (!out.empty()) {
    out.front().after_space = replaced.after_space;
    out.front().after_line = replaced.after_line;
  }
  return out;
}

std::string span_text(std::span<const Token> tokens, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t k = from; k < to; ++k) out += (k > from && tokens[k].after_space ? " " : "") + tokens[k].text;
  return out;
}

// A number standing on its own: after a blank or a sign that opens a
// value ("r=40'", "(150 psf)"), or the second end of a range ("5-8 in"),
// not the end of one glued to what is before it ("4'000inch", "1,500in"
// where the groups were not joined).
bool starts_value(std::span<const Token> tokens, std::size_t i, bool range = false) {
  if (i == 0 || tokens[i].after_space) return true;
  constexpr std::string_view OPENING[] = {"=", "(", "[", ":", "~", "\u2248", "@", "<", ">", "\u2264", "\u2265"};
  const Token& before = tokens[i - 1];
  if (range && i >= 2 && (before.text == "-" || before.text == "\u2013") && tokens[i - 2].kind == TokenKind::Number) {
    return true;
  }
  return before.kind == TokenKind::Punct &&
         std::find(std::begin(OPENING), std::end(OPENING), before.text) != std::end(OPENING);
}

struct Edit {
  std::size_t start = 0;
  std::size_t end = 0;
  std::vector<Token> with;
};

// "150, 200 and 250 psf", "5-8 in": the numbers before the one the unit
// follows that share its unit, from the first; none when one of them has
// no exact value.
std::optional<std::vector<std::size_t>> shared_run(std::span<const Token> tokens, std::size_t last, std::size_t from,
                                                   const ModelWords& words) {
  constexpr std::string_view JOINTS[] = {",", "and", "or", "to", "-", "\u2013", "x", "\u00D7", "by", "&"};
  const auto joint = [&](std::size_t k) {
    return std::find(std::begin(JOINTS), std::end(JOINTS), tokens[k].lower) != std::end(JOINTS);
  };
  std::vector<std::size_t> run{last};
  std::size_t k = last;
  while (k >= from + 2) {
    std::size_t before = k - 1;
    if (!joint(before)) break;
    if (before >= from + 2 && tokens[before].lower == "and" && tokens[before - 1].text == ",") --before;
    if (before == from || tokens[before - 1].kind != TokenKind::Number) break;
    // "Sample 4, 120 pcf": a number that labels shares no unit.
    const std::size_t number = before - 1;
    if (number > from && tokens[number - 1].kind == TokenKind::Word &&
        ModelWords::holds(words.label_nouns, tokens[number - 1].word.normal)) {
      break;
    }
    k = number;
    if (!parse_decimal(tokens[k].text) || !std::isfinite(tokens[k].number) || !starts_value(tokens, k)) {
      return std::nullopt;
    }
    run.insert(run.begin(), k);
  }
  return run;
}

// A value read in a row's unit: the number's tokens [start, unit) and the
// unit's [unit, end); `shown` is how far the words the note shows go.
struct CustomaryValue {
  Decimal value;
  const CustomaryUnit* row = nullptr;
  std::size_t unit = 0;
  std::size_t end = 0;
  std::size_t shown = 0;
  bool fraction = false;
};

// "40'", "10\"": a number and its mark, which the numbers' rules join as
// no sure number.
std::optional<CustomaryValue> marked_value(std::span<const Token> tokens, std::size_t i, const ModelWords& words,
                                           std::optional<bool>& plausible) {
  const Token& t = tokens[i];
  std::optional<CustomaryValue> out;
  for (const CustomaryUnit& row : words.customary_units.rows) {
    for (const std::string& w : row.words) {
      if (!is_mark(w) || !t.text.ends_with(w)) continue;
      if (auto value = parse_decimal(std::string_view(t.text).substr(0, t.text.size() - w.size()))) {
        out = CustomaryValue{*value, &row, i + 1, i + 1, i + 1, false};
      }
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

// "150 psf", "0.4 inches per hour", "1-1/2 inch", "120 lb/ft³".
std::optional<CustomaryValue> worded_value(std::span<const Token> tokens, std::size_t i, const ModelWords& words) {
  const std::size_t n = tokens.size();
  const Token& t = tokens[i];
  CustomaryValue out;
  std::size_t at = i + 1;
  // The first end of a range is read with the range ("5-8 in").
  if (!starts_value(tokens, i, true)) return std::nullopt;
  if (std::isnan(t.number)) {
    // "3/4 in": a fraction of a length unit, which no other rule reads.
    std::optional<Decimal> part = fraction_value(t.text);
    if (!part) return std::nullopt;
    out.value = *part;
    out.fraction = true;
  } else {
    std::optional<Decimal> whole = parse_decimal(t.text);
    if (!whole) return std::nullopt;
    out.value = *whole;
    // "1-1/2 inch", "1 1/2 in": a whole number and a fraction.
    const bool dash = at + 1 < n && tokens[at].text == "-" && !tokens[at].after_space && !tokens[at + 1].after_space;
    const std::size_t part_at = dash ? at + 1 : at;
    const bool part = part_at < n && tokens[part_at].kind == TokenKind::Number && std::isnan(tokens[part_at].number) &&
                      (dash || tokens[part_at].after_space) && whole->scale == 0 && !whole->negative;
    if (part) {
      std::optional<Decimal> fraction = fraction_value(tokens[part_at].text);
      if (!fraction) return std::nullopt;
      out.value = plus(*whole, *fraction);
      out.fraction = true;
      at = part_at + 1;
    }
  }
  // "an 18-inch trunk", "a 6-ft bench": the size said as one word reads as
  // the plain "18 inch".
  const bool hyphened = !out.fraction && at + 1 < n && tokens[at].text == "-" && !tokens[at].after_space &&
                        !tokens[at + 1].after_space && tokens[at + 1].kind == TokenKind::Word;
  if (hyphened) ++at;
  if (at >= n || tokens[at].kind != TokenKind::Word) return std::nullopt;
  out.row = row_of(words, tokens[at].lower);
  out.unit = at;
  out.end = out.shown = at + 1;
  if (out.row == nullptr) {
    // "1-1/2 ft": the number is rewritten, the unit stays as written.
    const bool length = ModelWords::holds(words.customary_units.system_words, tokens[at].lower);
    return length && (out.fraction || hyphened) ? std::optional<CustomaryValue>(out) : std::nullopt;
  }
  if (!reads_as_unit(tokens, at, words) || (out.fraction && !same_dimension(out.row->unit, "m"))) return std::nullopt;
  // "dtheta 0.3 psi 110 mm": a word with a value right after it names that value.
  if (at + 1 < n && tokens[at + 1].kind == TokenKind::Number) return std::nullopt;
  // The unit as the reader will read it, rewritten: it must take in every
  // mark glued after the word ("0.4 in/h" is cm/h; "1/2 in/lb" is no unit
  // the table knows, "12in'" no unit at all).
  std::vector<Token> reading{t};
  const std::vector<Token> unit = written(out.row->unit, tokens[at]);
  reading.insert(reading.end(), unit.begin(), unit.end());
  reading.insert(reading.end(), tokens.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                 tokens.begin() + static_cast<std::ptrdiff_t>(std::min(n, at + 8)));
  const std::optional<UnitReading> read = stated_unit(reading, 0);
  std::size_t glued = 0;
  while (at + 1 + glued < n && !tokens[at + 1 + glued].after_space &&
         std::string_view(",.;:)]?!").find(tokens[at + 1 + glued].text) == std::string_view::npos) {
    ++glued;
  }
  if (!read || read->count < unit.size() + glued) return std::nullopt;
  out.shown = at + 1 + (read->count - unit.size());
  // "120 lb/ft³", "115 lbs per cubic foot": a force over an area or a
  // volume; "20 lb" alone may be a mass.
  const std::string& force = out.row->unit;
  if (out.row->over_only &&
      !(same_dimension(read->unit_text, force + "/m^2") || same_dimension(read->unit_text, force + "/m^3"))) {
    return std::nullopt;
  }
  return out;
}

}  // namespace

std::optional<std::string> decimal_product(std::string_view a, std::string_view b) {
  const std::optional<Decimal> x = parse_decimal(a);
  const std::optional<Decimal> y = parse_decimal(b);
  if (!x || !y) return std::nullopt;
  return decimal_text(times(*x, *y));
}

std::vector<std::string> read_customary_units(std::vector<Token>& tokens, const ModelWords& words) {
  std::vector<std::string> notes;
  if (words.customary_units.rows.empty()) return notes;
  const std::size_t n = tokens.size();
  std::vector<Edit> edits;
  std::optional<bool> plausible;
  for (std::size_t i = 0; i < n; ++i) {
    const Token& t = tokens[i];
    if (t.kind != TokenKind::Number || (i > 0 && tokens[i - 1].text == "^")) continue;
    const bool mark = std::isnan(t.number) && !t.text.empty() && !digit(t.text.back());
    const std::optional<CustomaryValue> read =
        mark ? marked_value(tokens, i, words, plausible) : worded_value(tokens, i, words);
    if (!read) continue;
    if (read->row == nullptr) {
      const std::string text = decimal_text(read->value);
      notes.push_back(span_text(tokens, i, read->shown) + " read as " + text + " " + tokens[read->unit].text);
      edits.push_back({i, read->unit, written(text, t)});
      i = read->unit;
      continue;
    }
    const CustomaryUnit& row = *read->row;
    const std::optional<Decimal> factor = parse_decimal(row.factor);
    if (!factor) continue;
    // The numbers of a list or range before it share the unit.
    std::vector<std::size_t> run{i};
    if (!mark && !read->fraction) {
      const std::optional<std::vector<std::size_t>> shared =
          shared_run(tokens, i, edits.empty() ? 0 : edits.back().end, words);
      if (!shared) continue;
      run = *shared;
    }
    std::string rest = span_text(tokens, read->end, read->shown);
    if (!rest.empty() && tokens[read->end].after_space) rest.insert(0, " ");
    // One note for the list: "150, 200 and 250 psf read as 667.233242289075, ... N/ft^2".
    std::string converted;
    for (std::size_t k : run) {
      if (k == i) continue;
      const std::string text = decimal_text(times(*parse_decimal(tokens[k].text), *factor));
      converted += text + ", ";
      edits.push_back({k, k + 1, written(text, tokens[k])});
    }
    const std::string text = decimal_text(times(read->value, *factor));
    notes.push_back(span_text(tokens, run.front(), read->shown) + " read as " + converted + text + " " + row.unit +
                    rest);
    std::vector<Token> with = written(text, t);
    std::vector<Token> unit = written(row.unit, read->unit < read->end ? tokens[read->unit] : t);
    unit.front().after_space = true;
    with.insert(with.end(), unit.begin(), unit.end());
    edits.push_back({i, read->end, std::move(with)});
    i = read->end - 1;
  }
  if (edits.empty()) return notes;
  std::vector<Token> out;
  out.reserve(n + 4 * edits.size());
  std::size_t k = 0;
  for (Edit& edit : edits) {
    out.insert(out.end(), std::make_move_iterator(tokens.begin() + static_cast<std::ptrdiff_t>(k)),
               std::make_move_iterator(tokens.begin() + static_cast<std::ptrdiff_t>(edit.start)));
    out.insert(out.end(), std::make_move_iterator(edit.with.begin()), std::make_move_iterator(edit.with.end()));
    k = edit.end;
  }
  out.insert(out.end(), std::make_move_iterator(tokens.begin() + static_cast<std::ptrdiff_t>(k)),
             std::make_move_iterator(tokens.end()));
  tokens = std::move(out);
  return notes;
}

}  // namespace qv
