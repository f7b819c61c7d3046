#include "qv/question/written_numbers.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "qv/base/number_text.hpp"

namespace qv {

namespace {

bool digits_only(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool is_number(const Token& t) { return t.kind == TokenKind::Number; }
bool is_mark(const Token& t, std::string_view text) { return t.kind == TokenKind::Punct && t.text == text; }

// A number whose text has no point and no exponent, as a group's head must.
std::string_view unsigned_digits(const Token& t) {
  std::string_view s = t.text;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  return s;
}

Token number_token(std::string text, double value, bool after_space) {
  Token t;
  t.lower = text;
  t.text = std::move(text);
  t.number = value;
  t.after_space = after_space;
  t.kind = TokenKind::Number;
  return t;
}

// "2,400", "1,234,567.5": the first group of one to three digits (not
// starting with 0), then groups of three after a comma with no blank on
// either side. A run that goes on with another comma and digits, or that
// itself follows a comma, is a list written without blanks and stays apart.
std::optional<std::size_t> thousands_end(const std::vector<Token>& tokens, std::size_t i) {
  const std::string_view head = unsigned_digits(tokens[i]);
  if (!digits_only(head) || head.size() > 3 || head.front() == '0') return std::nullopt;
  // "1,2,3" is a list; "2,500, 1,800" two numbers.
  if (i > 0 && is_mark(tokens[i - 1], ",") && !tokens[i - 1].after_space && !tokens[i].after_space) return std::nullopt;
  std::size_t end = i + 1;
  bool fraction = false;
  while (!fraction && end + 1 < tokens.size() && is_mark(tokens[end], ",") && !tokens[end].after_space &&
         is_number(tokens[end + 1]) && !tokens[end + 1].after_space) {
    const std::string_view group = tokens[end + 1].text;
    const std::size_t point = group.find('.');
    if (!digits_only(group.substr(0, point)) || group.substr(0, point).size() != 3) break;
    if (point != std::string_view::npos && !digits_only(group.substr(point + 1))) break;
    fraction = point != std::string_view::npos;
    end += 2;
  }
  if (end == i + 1) return std::nullopt;
  if (end + 1 < tokens.size() && is_mark(tokens[end], ",") && !tokens[end].after_space &&
      is_number(tokens[end + 1]) && !tokens[end + 1].after_space) {
    return std::nullopt;
  }
  return end;
}

// "1,78, 1,86, 1,90 Mg/m3": two or more entries of digits, a comma and
// digits, parted by a comma and a blank. Where no entry has three digits
// after its comma they are decimal commas; where some has, the list may
// be thousands or decimals and no entry has a sure value (where all have,
// they are thousands). The end of each entry from the first at i, or none.
struct CommaEntries {
  std::vector<std::size_t> ends;
  bool decimal = false;
};

CommaEntries comma_entries(const std::vector<Token>& tokens, std::size_t i) {
  const std::size_t n = tokens.size();
  const auto entry = [&](std::size_t k) {
    return k + 2 < n && is_number(tokens[k]) && digits_only(tokens[k].text) && is_mark(tokens[k + 1], ",") &&
           !tokens[k + 1].after_space && is_number(tokens[k + 2]) && !tokens[k + 2].after_space &&
           digits_only(tokens[k + 2].text);
  };
  if (!entry(i) || (i > 0 && is_mark(tokens[i - 1], ",") && !tokens[i].after_space)) return {};
  CommaEntries out;
  std::vector<std::size_t>& ends = out.ends;
  std::size_t k = i;
  while (entry(k)) {
    ends.push_back(k + 3);
    const std::size_t next = k + 4;
    // "1,2,3": a list written without blanks is none of these.
    if (k + 3 < n && is_mark(tokens[k + 3], ",") && !tokens[k + 3].after_space && next < n &&
        !tokens[next].after_space) {
      return {};
    }
    if (!(k + 3 < n && is_mark(tokens[k + 3], ",") && next < n && tokens[next].after_space && entry(next))) break;
    k = next;
  }
  const auto thousands = [&](std::size_t e) { return tokens[e - 1].text.size() == 3; };
  // "2,500, 1,800": groups of thousands, read as such.
  if (ends.size() < 2 || std::all_of(ends.begin(), ends.end(), thousands)) return {};
  // "1,78, 1,86, 2": an entry of another form goes on the list.
  const std::size_t after = ends.back();
  const bool other_entry = after + 1 < n && is_mark(tokens[after], ",") && is_number(tokens[after + 1]);
  out.decimal = !other_entry && std::none_of(ends.begin(), ends.end(), thousands);
  return out;
}

// "Q = 2 500 m³/d": a value given after "=" or ":" with its thousands
// parted by a blank, a group of three digits and no more numbers after it.
std::optional<std::size_t> blank_thousands_end(const std::vector<Token>& tokens, std::size_t i) {
  const std::size_t n = tokens.size();
  if (i == 0 || (!is_mark(tokens[i - 1], "=") && !is_mark(tokens[i - 1], ":")) || i + 1 >= n) return std::nullopt;
  const std::string_view head = tokens[i].text;
  if (!digits_only(head) || head.size() > 3 || head.front() == '0') return std::nullopt;
  const Token& group = tokens[i + 1];
  const std::string_view text = group.text;
  const std::size_t point = text.find('.');
  if (!is_number(group) || !group.after_space || text.substr(0, point).size() != 3 ||
      !digits_only(text.substr(0, point)) || (point != std::string_view::npos && !digits_only(text.substr(point + 1)))) {
    return std::nullopt;
  }
  if (i + 2 < n && is_number(tokens[i + 2])) return std::nullopt;
  return i + 2;
}

// The superscript digit's value, or -1.
int superscript_digit(std::string_view text) {
  constexpr std::string_view DIGITS[] = {"\u2070", "\u00B9", "\u00B2", "\u00B3", "\u2074",
                                         "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
  for (int d = 0; d < 10; ++d) {
    if (text == DIGITS[d]) return d;
  }
  return -1;
}

// The power of ten written after the token "10" at `ten`: "^-4", "^ 3",
// "⁻⁴". Gives the exponent text and the end of the tokens it covers.
std::optional<std::pair<std::string, std::size_t>> power_of_ten(const std::vector<Token>& tokens, std::size_t ten) {
  const std::size_t n = tokens.size();
  std::size_t k = ten + 1;
  std::string exponent;
  if (k < n && is_mark(tokens[k], "^")) {
    ++k;
    if (k < n && (is_mark(tokens[k], "-") || is_mark(tokens[k], "+"))) exponent = tokens[k++].text;
    if (k >= n || !is_number(tokens[k])) return std::nullopt;
    std::string_view digits = tokens[k].text;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
      if (!exponent.empty()) return std::nullopt;
      exponent = digits.substr(0, 1);
      digits.remove_prefix(1);
    }
    if (!digits_only(digits) || digits.size() > 3) return std::nullopt;
    exponent += digits;
    return std::pair{exponent, k + 1};
  }
  while (k < n && tokens[k].kind == TokenKind::Punct && !tokens[k].after_space) {
    if (exponent.empty() && (tokens[k].text == "\u207B" || tokens[k].text == "\u207A")) {
      exponent = tokens[k].text == "\u207B" ? "-" : "+";
    } else if (const int d = superscript_digit(tokens[k].text); d >= 0 && exponent.size() < 4) {
      exponent += static_cast<char>('0' + d);
    } else {
      break;
    }
    ++k;
  }
  if (exponent.empty() || exponent == "-" || exponent == "+") return std::nullopt;
  return std::pair{exponent, k};
}

// "3.5 x 10^-4", "3.5x10^-4", "3.5*10^-4" from the mantissa at i; a lone
// "10^-4" when no mantissa is written.
std::optional<std::size_t> scientific(const std::vector<Token>& tokens, std::size_t i, std::string& text) {
  const Token& first = tokens[i];
  const std::size_t n = tokens.size();
  const bool plain = first.text.find_first_of("eE") == std::string::npos;
  if (!plain) return std::nullopt;
  std::size_t ten = 0;
  std::string mantissa;
  if (i + 1 < n && tokens[i + 1].kind == TokenKind::Word && tokens[i + 1].lower == "x10" && !tokens[i + 1].after_space) {
    // "3.5x10^-4" reads the x and the ten as one word; its power follows it.
    std::optional<std::pair<std::string, std::size_t>> power = power_of_ten(tokens, i + 1);
    if (!power && i + 3 < n && is_mark(tokens[i + 2], "-") && !tokens[i + 2].after_space && is_number(tokens[i + 3]) &&
        !tokens[i + 3].after_space && digits_only(tokens[i + 3].text) && tokens[i + 3].text.size() <= 3) {
      power = std::pair{"-" + tokens[i + 3].text, i + 4};
    }
    if (!power) return std::nullopt;
    text = first.text + "e" + power->first;
    return power->second;
  }
  if (i + 2 < n && (is_mark(tokens[i + 1], "*") || (tokens[i + 1].kind == TokenKind::Word && tokens[i + 1].lower == "x")) &&
      is_number(tokens[i + 2]) && tokens[i + 2].text == "10") {
    ten = i + 2;
    mantissa = first.text;
  } else if (first.text == "10") {
    ten = i;
    mantissa = "1";
  } else {
    return std::nullopt;
  }
  std::optional<std::pair<std::string, std::size_t>> power = power_of_ten(tokens, ten);
  // "2 x 10-2": after a mantissa and a times sign, a minus glued between
  // the ten and its digits can only be the power's sign.
  if (!power && ten != i && ten + 2 < n && is_mark(tokens[ten + 1], "-") && !tokens[ten + 1].after_space &&
      is_number(tokens[ten + 2]) && !tokens[ten + 2].after_space && digits_only(tokens[ten + 2].text) &&
      tokens[ten + 2].text.size() <= 3) {
    power = std::pair{"-" + tokens[ten + 2].text, ten + 3};
  }
  if (!power) return std::nullopt;
  text = mantissa + "e" + power->first;
  return power->second;
}

// "0,4" or "1,2" (a comma between digits with no blank, not groups of
// three) may be a decimal comma or a list written without blanks; "2/3" or
// "1/400" may be a fraction of something written after it ("2/3 φ") or a
// date. Such a text is one number of no sure value: it gives the end of
// what it covers.
std::optional<std::size_t> unsure_number(const std::vector<Token>& tokens, std::size_t i) {
  const std::size_t n = tokens.size();
  if (i + 2 >= n || !is_number(tokens[i + 2]) || tokens[i + 1].after_space || tokens[i + 2].after_space) {
    return std::nullopt;
  }
  const bool comma = is_mark(tokens[i + 1], ",");
  const bool slash = is_mark(tokens[i + 1], "/");
  if (!comma && !slash) return std::nullopt;
  // After "1,2" of a list written without blanks; not after "16, " of one with.
  if (comma && i > 0 && is_mark(tokens[i - 1], ",") && !tokens[i - 1].after_space && !tokens[i].after_space) {
    return std::nullopt;
  }
  std::size_t end = i + 3;
  // A list written without blanks ("1,2,3") is none of these.
  if (comma && end + 1 < n && is_mark(tokens[end], ",") && !tokens[end].after_space) return std::nullopt;
  return end;
}

bool minute_mark(const Token& t) { return is_mark(t, "'") || is_mark(t, "\u2032"); }
bool second_mark(const Token& t) { return is_mark(t, "\"") || is_mark(t, "\u2033"); }

// "36°15'" or "36° 15' 30\"": degrees, minutes and seconds from the number
// at i. Gives the value in degrees and the index of the "°" token, which
// stays as the unit, and the end of what it covers.
struct Angle {
  double degrees = 0.0;
  std::size_t end = 0;
};

std::optional<Angle> degrees_minutes(const std::vector<Token>& tokens, std::size_t i) {
  const std::size_t n = tokens.size();
  if (i + 3 >= n || !is_mark(tokens[i + 1], "\u00B0") || !is_number(tokens[i + 2]) || !minute_mark(tokens[i + 3])) {
    return std::nullopt;
  }
  const double degrees = tokens[i].number;
  const double minutes = tokens[i + 2].number;
  if (!std::isfinite(degrees) || !(minutes >= 0.0 && minutes < 60.0) || tokens[i + 2].text.front() == '-') {
    return std::nullopt;
  }
  double seconds = 0.0;
  std::size_t end = i + 4;
  if (end + 1 < n && is_number(tokens[end]) && tokens[end].text.front() != '-') {
    const bool marked = second_mark(tokens[end + 1]) ||
                        (minute_mark(tokens[end + 1]) && end + 2 < n && minute_mark(tokens[end + 2]) &&
                         !tokens[end + 2].after_space);
    if (marked && tokens[end].number >= 0.0 && tokens[end].number < 60.0) {
      seconds = tokens[end].number;
      end += second_mark(tokens[end + 1]) ? 2 : 3;
    }
  }
  const double size = std::fabs(degrees) + minutes / 60.0 + seconds / 3600.0;
  return Angle{std::signbit(degrees) ? -size : size, end};
}

bool word_among(const Token& t, std::initializer_list<std::string_view> words) {
  if (t.kind != TokenKind::Word) return false;
  for (std::string_view w : words) {
    if (t.lower == w) return true;
  }
  return false;
}

// "48 degrees 30 minutes", "12 deg 15 min 20 sec": the same in words. The
// degree word stays as the unit.
std::optional<Angle> degrees_minutes_in_words(const std::vector<Token>& tokens, std::size_t i) {
  const std::size_t n = tokens.size();
  const auto part = [&](std::size_t at, std::initializer_list<std::string_view> words) {
    return at + 1 < n && is_number(tokens[at]) && tokens[at].text.front() != '-' && tokens[at].number >= 0.0 &&
           tokens[at].number < 60.0 && word_among(tokens[at + 1], words);
  };
  if (i + 3 >= n || !word_among(tokens[i + 1], {"degree", "degrees", "deg"}) ||
      !part(i + 2, {"minute", "minutes", "min", "mins"})) {
    return std::nullopt;
  }
  const double degrees = tokens[i].number;
  if (!std::isfinite(degrees)) return std::nullopt;
  double seconds = 0.0;
  std::size_t end = i + 4;
  if (part(end, {"second", "seconds", "sec", "secs"})) {
    seconds = tokens[end].number;
    end += 2;
  }
  const double size = std::fabs(degrees) + tokens[i + 2].number / 60.0 + seconds / 3600.0;
  return Angle{std::signbit(degrees) ? -size : size, end};
}

}  // namespace

void join_written_numbers(std::vector<Token>& tokens) {
  struct Join {
    std::size_t start = 0;
    std::size_t end = 0;  // past the last token it replaces
    Token number;
  };
  std::vector<Join> joins;
  const std::size_t n = tokens.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Token& t = tokens[i];
    if (!is_number(t) || (i > 0 && is_mark(tokens[i - 1], "^"))) continue;
    std::string text;
    if (const CommaEntries entries = comma_entries(tokens, i); !entries.ends.empty()) {
      const std::vector<std::size_t>& ends = entries.ends;
      const bool decimal = entries.decimal;
      for (std::size_t e : ends) {
        const std::string written = tokens[e - 3].text + (decimal ? "." : ",") + tokens[e - 1].text;
        const double value = decimal ? parse_double(written).value_or(std::nan("")) : std::nan("");
        joins.push_back({e - 3, e, number_token(written, value, tokens[e - 3].after_space)});
      }
      i = ends.back() - 1;
    } else if (const std::optional<std::size_t> end = thousands_end(tokens, i)) {
      for (std::size_t k = i; k < *end; k += 2) text += tokens[k].text;
      const double value = parse_double(text).value_or(std::nan(""));
      joins.push_back({i, *end, number_token(std::move(text), value, t.after_space)});
      i = *end - 1;
    } else if (const std::optional<std::size_t> end = blank_thousands_end(tokens, i)) {
      text = tokens[i].text + tokens[i + 1].text;
      const double value = parse_double(text).value_or(std::nan(""));
      joins.push_back({i, *end, number_token(std::move(text), value, t.after_space)});
      i = *end - 1;
    } else if (const std::optional<std::size_t> end = unsure_number(tokens, i)) {
      for (std::size_t k = i; k < *end; ++k) text += tokens[k].text;
      joins.push_back({i, *end, number_token(std::move(text), std::nan(""), t.after_space)});
      i = *end - 1;
    } else if (const std::optional<std::size_t> end = scientific(tokens, i, text)) {
      const double value = parse_double(text).value_or(std::nan(""));
      joins.push_back({i, *end, number_token(std::move(text), value, t.after_space)});
      i = *end - 1;
    } else if (std::optional<Angle> angle = degrees_minutes(tokens, i);
               angle || (angle = degrees_minutes_in_words(tokens, i))) {
      // The number replaces the degrees; the "\u00B0" after it stays as its unit.
      joins.push_back({i, i + 1, number_token(float_repr(angle->degrees), angle->degrees, t.after_space)});
      joins.push_back({i + 2, angle->end, Token{}});
      i = angle->end - 1;
    }
  }
  if (joins.empty()) return;
  std::vector<Token> out;
  out.reserve(n);
  std::size_t next = 0;
  for (Join& join : joins) {
    for (; next < join.start; ++next) out.push_back(std::move(tokens[next]));
    if (join.number.kind == TokenKind::Number) out.push_back(std::move(join.number));
    next = join.end;
  }
  for (; next < n; ++next) out.push_back(std::move(tokens[next]));
  tokens = std::move(out);
}

}  // namespace qv
