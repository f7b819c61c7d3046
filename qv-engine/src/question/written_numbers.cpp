#include "qv/question/written_numbers.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qv/base/number_text.hpp"
#include "qv/base/unicode.hpp"
#include "qv/question/matching.hpp"
#include "question/text_chars.hpp"

namespace qv {

int number_word_value(std::string_view word) {
  static constexpr std::string_view ONES[] = {"one",     "two",     "three",     "four",     "five",
                                              "six",     "seven",   "eight",     "nine",     "ten",
                                              "eleven",  "twelve",  "thirteen",  "fourteen", "fifteen",
                                              "sixteen", "seventeen", "eighteen", "nineteen"};
  const auto at = std::find(std::begin(ONES), std::end(ONES), word);
  return at == std::end(ONES) ? 0 : static_cast<int>(at - std::begin(ONES)) + 1;
}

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

// "1 in 4 000": groups of three digits after a plain blank, one of them
// with a leading zero, which no value is written with. A plain blank does
// not group thousands, so what it parts has no sure value.
std::optional<std::size_t> blank_groups_end(const std::vector<Token>& tokens, std::size_t i) {
  const std::string_view head = unsigned_digits(tokens[i]);
  if (!digits_only(head) || head.size() > 3) return std::nullopt;
  std::size_t end = i + 1;
  bool zero = false;
  while (end < tokens.size() && is_number(tokens[end]) && tokens[end].after_space && tokens[end].text.size() == 3 &&
         digits_only(tokens[end].text)) {
    zero = zero || tokens[end].text.front() == '0';
    ++end;
  }
  if (!zero) return std::nullopt;
  return end;
}

// "028", "007": a whole number written with a leading zero, standing
// alone, is a code or a piece of a number parted by blanks ("t: 028 9018
// 2230"), never a value as written. Clock times, dates and stations that
// glue it to a mark are read by their own rules.
bool leading_zero(const std::vector<Token>& tokens, std::size_t i) {
  const std::string& text = tokens[i].text;
  if (text.size() < 2 || text.front() != '0' || !digits_only(text)) return false;
  const auto glued_mark = [](const Token& t) { return t.kind == TokenKind::Punct && !t.after_space; };
  const bool before = i > 0 && tokens[i - 1].kind == TokenKind::Punct && !tokens[i].after_space;
  const bool after = i + 1 < tokens.size() && glued_mark(tokens[i + 1]) && tokens[i + 1].text != "." &&
                     tokens[i + 1].text != "," && tokens[i + 1].text != ";" && tokens[i + 1].text != "?";
  return !before && !after;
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

// "3e-5m/s", "1.5e-4cm/s": a power of ten glued to the unit after it,
// which the tokens part at the "e"; the number, to the end of the power.
std::optional<std::size_t> exponent_before_unit(const std::vector<Token>& tokens, std::size_t i) {
  const std::size_t n = tokens.size();
  if (i + 4 >= n || tokens[i].text.find_first_of("eE") != std::string::npos) return std::nullopt;
  for (std::size_t k = i + 1; k <= i + 4; ++k) {
    if (tokens[k].after_space) return std::nullopt;
  }
  const bool power = tokens[i + 1].lower == "e" && (is_mark(tokens[i + 2], "-") || is_mark(tokens[i + 2], "+")) &&
                     is_number(tokens[i + 3]) && digits_only(tokens[i + 3].text) && tokens[i + 3].text.size() <= 3;
  if (!power || tokens[i + 4].kind != TokenKind::Word) return std::nullopt;
  return i + 4;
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
  // "100/200/300": every part of it. A date ("14/03/2024") stays in the
  // pieces the readers of dates know.
  const bool date = slash && end + 1 < n && tokens[i].text.size() <= 2 && tokens[i + 2].text.size() <= 2 &&
                    tokens[end + 1].text.size() == 4;
  while (slash && !date && end + 1 < n && is_mark(tokens[end], "/") && !tokens[end].after_space &&
         is_number(tokens[end + 1]) && !tokens[end + 1].after_space) {
    end += 2;
  }
  // A list written without blanks ("1,2,3") is none of these; "1,78, 1,86"
  // is a list of two such numbers.
  if (comma && end + 1 < n && is_mark(tokens[end], ",") && !tokens[end].after_space && is_number(tokens[end + 1]) &&
      !tokens[end + 1].after_space) {
    return std::nullopt;
  }
  return end;
}

bool minute_mark(const Token& t) { return is_mark(t, "'") || is_mark(t, "\u2032"); }
bool second_mark(const Token& t) { return is_mark(t, "\"") || is_mark(t, "\u2033"); }

// "30′", "30'", "6\"": minutes, seconds, feet or inches with no degrees
// before them; never the number alone. A number in quotes ("'0.015'") is
// quoted, not marked.
bool prime_marked(const std::vector<Token>& tokens, std::size_t i) {
  if (i + 1 >= tokens.size() || tokens[i + 1].after_space) return false;
  const Token& mark = tokens[i + 1];
  if (!minute_mark(mark) && !second_mark(mark)) return false;
  const bool quoted = i > 0 && !tokens[i].after_space && tokens[i - 1].kind == TokenKind::Punct &&
                      (tokens[i - 1].text == "'" || tokens[i - 1].text == "\"");
  return !quoted;
}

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

// Bearings said as such ("whole-circle bearings", "azimuth", "[deg min
// sec]") anywhere in the question: only then are three numbers parted by
// blanks one angle.
bool says_bearings(const std::vector<Token>& tokens) {
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    if (word_among(tokens[k], {"bearing", "bearings", "azimuth", "azimuths", "wcb", "dms"})) return true;
    // "(whole-circle bearings)", "[deg min sec]": said in brackets.
    if (tokens[k].kind == TokenKind::List) {
      const std::string& said = tokens[k].lower;
      for (std::string_view cue : {"bearing", "azimuth", "deg min", "dms"}) {
        if (said.find(cue) != std::string::npos) return true;
      }
    }
    if (word_among(tokens[k], {"deg", "degrees"}) && k + 1 < tokens.size() &&
        word_among(tokens[k + 1], {"min", "mins", "minutes"})) {
      return true;
    }
  }
  return false;
}

// "045 05 50", "68 08 20": degrees, then minutes and seconds of two digits
// each, parted by blanks, with no other number glued on either side.
std::optional<Angle> spaced_degrees(const std::vector<Token>& tokens, std::size_t i) {
  const std::size_t n = tokens.size();
  const auto digits = [](const Token& t, std::size_t least, std::size_t most) {
    return t.kind == TokenKind::Number && t.text.size() >= least && t.text.size() <= most &&
           t.text.find_first_not_of("0123456789") == std::string::npos;
  };
  if (i + 2 >= n || !digits(tokens[i], 1, 3) || !digits(tokens[i + 1], 2, 2) || !digits(tokens[i + 2], 2, 2) ||
      !tokens[i + 1].after_space || !tokens[i + 2].after_space || tokens[i + 1].after_line || tokens[i + 2].after_line) {
    return std::nullopt;
  }
  if (i > 0 && (tokens[i - 1].kind == TokenKind::Number || !tokens[i].after_space)) return std::nullopt;
  // "045 10 20 120.50": a value with a decimal point after the angle is the next value.
  const bool next_value = i + 3 < n && tokens[i + 3].kind == TokenKind::Number && tokens[i + 3].after_space &&
                          tokens[i + 3].text.find('.') != std::string::npos;
  if (i + 3 < n && !next_value && (tokens[i + 3].kind == TokenKind::Number ||
                    (!tokens[i + 3].after_space && !is_mark(tokens[i + 3], ".") && !is_mark(tokens[i + 3], ",") &&
                     !is_mark(tokens[i + 3], ";")))) {
    return std::nullopt;
  }
  const double degrees = tokens[i].number;
  const double minutes = tokens[i + 1].number;
  const double seconds = tokens[i + 2].number;
  if (!(degrees < 360.0) || !(minutes < 60.0) || !(seconds < 60.0)) return std::nullopt;
  return Angle{degrees + minutes / 60.0 + seconds / 3600.0, i + 3};
}

// "48 degrees 30 minutes", "12 deg 15 min 20 sec", "32 deg 30'": the same
// in words. The degree word stays as the unit.
std::optional<Angle> degrees_minutes_in_words(const std::vector<Token>& tokens, std::size_t i) {
  const std::size_t n = tokens.size();
  const auto part = [&](std::size_t at, std::initializer_list<std::string_view> words) {
    if (at + 1 >= n || !is_number(tokens[at]) || tokens[at].text.front() == '-' || !(tokens[at].number >= 0.0) ||
        tokens[at].number >= 60.0) {
      return false;
    }
    const Token& mark = tokens[at + 1];
    const bool minutes = std::find(words.begin(), words.end(), "min") != words.end();
    return word_among(mark, words) || (!mark.after_space && (minutes ? minute_mark(mark) : second_mark(mark)));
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

// "12 minutes 30 seconds", "2 h 15 min", "1 h 20 min 30 s": one time in
// parts, each of the next smaller unit and less than one of the unit before
// it. The number becomes the sum in the last part's unit, which stays: whole
// parts give a whole sum.
struct TimeParts {
  double value = 0.0;
  std::size_t end = 0;
};

int time_unit_rank(const Token& t) {
  if (word_among(t, {"h", "hr", "hrs", "hour", "hours"})) return 0;
  if (word_among(t, {"min", "mins", "minute", "minutes"})) return 1;
  if (word_among(t, {"s", "sec", "secs", "second", "seconds"})) return 2;
  return -1;
}

std::optional<TimeParts> time_in_parts(const std::vector<Token>& tokens, std::size_t i) {
  const std::size_t n = tokens.size();
  // A unit glued to more ("min/s", "s^2") or a rate after it is no plain time.
  const auto plain_end = [&](std::size_t at) {
    if (at >= n) return true;
    const bool glued = tokens[at].kind == TokenKind::Punct && !tokens[at].after_space &&
                       (tokens[at].text == "/" || tokens[at].text == "^");
    return !glued && tokens[at].lower != "per";
  };
  const auto whole = [&](const Token& t) {
    return is_number(t) && t.text.front() != '-' && t.text.front() != '+' && std::isfinite(t.number) &&
           t.number >= 0.0;
  };
  if (i + 1 >= n || !whole(tokens[i]) || !plain_end(i + 2)) return std::nullopt;
  int rank = time_unit_rank(tokens[i + 1]);
  if (rank < 0) return std::nullopt;
  double value = tokens[i].number;
  std::size_t end = i + 2;
  while (rank < 2) {
    std::size_t at = end < n && tokens[end].lower == "and" ? end + 1 : end;
    if (at + 1 >= n || !whole(tokens[at]) || !tokens[at].after_space ||
        time_unit_rank(tokens[at + 1]) != rank + 1 || !plain_end(at + 2)) {
      break;
    }
    // "12 min 75 s": parts, but not as anyone writes a time.
    if (!(tokens[at].number < 60.0)) return TimeParts{std::nan(""), at + 2};
    ++rank;
    value = value * 60.0 + tokens[at].number;
    end = at + 2;
  }
  if (end == i + 2) return std::nullopt;
  return TimeParts{value, end};
}

// The value of a token that is one vulgar fraction character ("½"), or -1.
double vulgar_fraction(const Token& t) {
  if (t.kind != TokenKind::Punct) return -1.0;
  const std::u32string c = decode_chars(t.text, 2);
  return c.size() == 1 ? fraction_value(c[0]) : -1.0;
}

struct Fraction {
  double value = 0.0;
  std::size_t end = 0;
  bool whole_part = false;  // "1½"
};

// "1⁄2" with the fraction slash, "1½" and "½" from i.
std::optional<Fraction> fraction_at(const std::vector<Token>& tokens, std::size_t i) {
  const std::size_t n = tokens.size();
  if (const double v = vulgar_fraction(tokens[i]); v > 0.0) return Fraction{v, i + 1};
  if (!is_number(tokens[i]) || !digits_only(unsigned_digits(tokens[i]))) return std::nullopt;
  const double a = tokens[i].number;
  if (i + 2 < n && is_mark(tokens[i + 1], "\u2044") && is_number(tokens[i + 2]) && digits_only(tokens[i + 2].text) &&
      tokens[i + 2].number > 0.0) {
    return Fraction{a / tokens[i + 2].number, i + 3};
  }
  if (i + 1 < n && !tokens[i + 1].after_space) {
    if (const double v = vulgar_fraction(tokens[i + 1]); v > 0.0) {
      return Fraction{std::signbit(a) ? a - v : a + v, i + 2, true};
    }
  }
  return std::nullopt;
}

// "3 1⁄2" and "3 ½": a whole number and a proper fraction after it.
std::optional<Fraction> mixed_number(const std::vector<Token>& tokens, std::size_t i) {
  if (i + 1 >= tokens.size() || !tokens[i + 1].after_space || !digits_only(unsigned_digits(tokens[i]))) {
    return std::nullopt;
  }
  const std::optional<Fraction> part = fraction_at(tokens, i + 1);
  if (!part || part->whole_part || !(part->value > 0.0 && part->value < 1.0)) return std::nullopt;
  const double a = tokens[i].number;
  return Fraction{std::signbit(a) ? a - part->value : a + part->value, part->end};
}

// The marks that may stand between two digits of what is written as one
// number, each read by a rule of its own: a point, a comma, a slash, a
// ratio, a range or a sign, a power, brackets, a comparison, a percent.
bool number_joint(const Token& t) {
  constexpr std::string_view JOINTS[] = {".", ",", "/", ":", ";", "-", "+", "^",
                                         "(", ")", "[", "]", "=", "<", ">", "%"};
  return t.kind == TokenKind::Punct && std::find(std::begin(JOINTS), std::end(JOINTS), t.text) != std::end(JOINTS);
}

bool small_digit(const Token& t) {
  if (t.kind != TokenKind::Punct) return false;
  const std::u32string c = decode_chars(t.text, 2);
  return c.size() == 1 && ((c[0] >= 0x2070 && c[0] <= 0x208E) || c[0] == 0x00B2 || c[0] == 0x00B3 || c[0] == 0x00B9);
}

// Characters glued into a number that no rule reads ("1.2.3", "1#5",
// "0*28", "5²", "5'6"): what is written there has no sure value, so no
// piece of it may stand as one. The end of what it covers.
std::optional<std::size_t> broken_number_end(const std::vector<Token>& tokens, std::size_t i) {
  const std::size_t n = tokens.size();
  std::size_t end = i + 1;
  while (end < n && !tokens[end].after_space) {
    if (is_number(tokens[end]) || small_digit(tokens[end])) {
      ++end;
    } else if (end + 1 < n && tokens[end].kind == TokenKind::Punct && !number_joint(tokens[end]) &&
               is_number(tokens[end + 1]) && !tokens[end + 1].after_space) {
      end += 2;
    } else {
      break;
    }
  }
  // "3 / 4 m", "1 ~ 2 m": a division or an approximate range written with
  // blanks is no value either side.
  // "100 / 200 / 300 kPa" goes on as long as the marks do.
  const auto spaced = [&](std::size_t at) {
    return at + 1 < n && is_number(tokens[at + 1]) &&
           (is_mark(tokens[at], "/") || is_mark(tokens[at], "~") || is_mark(tokens[at], "\u00F7"));
  };
  if (end == i + 1) {
    while (spaced(end)) end += 2;
  }
  if (end == i + 1) return std::nullopt;
  return end;
}

bool lookalike_letters(std::string_view text) {
  return !text.empty() && text.find_first_not_of("lIOo") == std::string_view::npos;
}

// A word of letters that look like digits and of digits ("l2", "lO5").
bool lookalike_digits(std::string_view text) {
  return text.find_first_of("lIOo") != std::string_view::npos &&
         text.find_first_of("0123456789") != std::string_view::npos &&
         text.find_first_not_of("lIOo0123456789") == std::string_view::npos;
}

// A letter written for a digit: "O.5", "O,5", "l0.5", or "l2" where a value
// stands ("c = l2 kPa", "c l2 kPa"). The end of what it covers.
std::optional<std::size_t> lookalike_number_end(const std::vector<Token>& tokens, std::size_t i) {
  const std::size_t n = tokens.size();
  const Token& t = tokens[i];
  if (t.kind != TokenKind::Word || !(lookalike_letters(t.text) || lookalike_digits(t.text))) return std::nullopt;
  if (i + 1 < n && is_number(tokens[i + 1]) && !tokens[i + 1].after_space && tokens[i + 1].text.front() == '.') {
    return i + 2;
  }
  if (i + 2 < n && is_mark(tokens[i + 1], ",") && !tokens[i + 1].after_space && is_number(tokens[i + 2]) &&
      !tokens[i + 2].after_space) {
    return i + 3;
  }
  if (!lookalike_digits(t.text)) return std::nullopt;
  const bool after_mark = i > 0 && (is_mark(tokens[i - 1], "=") || is_mark(tokens[i - 1], ":"));
  const std::optional<UnitReading> unit = unit_after_number(tokens, i);
  if (after_mark || (unit && unit->parsed.dim != Dimension{})) return i + 1;
  return std::nullopt;
}

struct Join {
  std::size_t start = 0;
  std::size_t end = 0;  // past the last token it replaces
  Token number;
};

void apply_joins(std::vector<Token>& tokens, std::vector<Join>& joins) {
  if (joins.empty()) return;
  std::vector<Token> out;
  out.reserve(tokens.size());
  std::size_t next = 0;
  for (Join& join : joins) {
    for (; next < join.start; ++next) out.push_back(std::move(tokens[next]));
    if (join.number.kind == TokenKind::Number || !join.number.text.empty()) out.push_back(std::move(join.number));
    next = join.end;
  }
  for (; next < tokens.size(); ++next) out.push_back(std::move(tokens[next]));
  tokens = std::move(out);
}

std::string written_text(const std::vector<Token>& tokens, std::size_t start, std::size_t end) {
  std::string text;
  for (std::size_t k = start; k < end; ++k) text += (k > start && tokens[k].after_space ? " " : "") + tokens[k].text;
  return text;
}

// A character that stands for digits or a unit in a form this reader does
// not read: a digit in a circle, a unit squared into one
// character ("㎜", "㎥"), and a small digit on its own (one glued to a
// number is a power or part of it).
enum class Unread { No, Digit, Unit };

Unread unread_kind(char32_t c) {
  if ((c >= 0x2460 && c <= 0x24FF) || (c >= 0x2776 && c <= 0x2793) || (c >= 0x3251 && c <= 0x325F) ||
      (c >= 0x32B1 && c <= 0x32BF)) {
    return Unread::Digit;
  }
  if (c >= 0x3371 && c <= 0x33DF) return Unread::Unit;
  return Unread::No;
}

Unread unread_token(const Token& t) {
  if (t.kind != TokenKind::Punct) return Unread::No;
  const std::u32string c = decode_chars(t.text, 2);
  if (c.size() != 1) return Unread::No;
  if (small_digit(t) && t.after_space) return Unread::Digit;
  return unread_kind(c[0]);
}

// Such a character makes a number of no sure value of itself, or of the
// number it follows, with what is glued after it ("6 ㎥/s", "②"), so that
// no piece of it stands as a value and the refusal names it.
void mark_unread_characters(std::vector<Token>& tokens) {
  std::vector<Join> joins;
  const std::size_t n = tokens.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Unread kind = unread_token(tokens[i]);
    if (kind == Unread::No) continue;
    const bool after_number = i > 0 && is_number(tokens[i - 1]) && (joins.empty() || joins.back().end < i);
    if (!after_number && kind != Unread::Digit) continue;
    const std::size_t start = after_number ? i - 1 : i;
    std::size_t end = i + 1;
    while (end < n && !tokens[end].after_space && !is_mark(tokens[end], ",") && !is_mark(tokens[end], ".") &&
           !is_mark(tokens[end], ";")) {
      ++end;
    }
    joins.push_back({start, end, number_token(written_text(tokens, start, end), std::nan(""), tokens[start].after_space)});
    i = end - 1;
  }
  apply_joins(tokens, joins);
}

// Letters written for digits become numbers of no sure value first, so
// that a number glued to one ("1O.5") is read as broken; a point glued
// before one (".O15") is part of it.
void mark_lookalike_numbers(std::vector<Token>& tokens) {
  std::vector<Join> joins;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const bool point = i > 0 && is_mark(tokens[i - 1], ".") && !tokens[i].after_space &&
                       tokens[i].kind == TokenKind::Word &&
                       (lookalike_digits(tokens[i].text) || lookalike_letters(tokens[i].text));
    // "1.O": the number before the point too.
    const bool whole = point && i > 1 && is_number(tokens[i - 2]) && !tokens[i - 1].after_space;
    const std::size_t start = point ? i - (whole ? 2 : 1) : i;
    if (point && ((!whole && !lookalike_digits(tokens[i].text)) || (!joins.empty() && joins.back().end > start))) {
      continue;
    }
    if (std::optional<std::size_t> end = point ? std::optional(i + 1) : lookalike_number_end(tokens, i)) {
      joins.push_back(
          {start, *end, number_token(written_text(tokens, start, *end), std::nan(""), tokens[start].after_space)});
      i = *end - 1;
    }
  }
  apply_joins(tokens, joins);
}

}  // namespace

namespace {

// "after two days of pumping", "within three hours": a number written as a
// word right before a unit of time, after a word that starts a time, is that
// number; elsewhere ("two layers", "for the ten years on record: ...", "for
// seven days the flows were ...") it counts things and stays a word.
int time_count_word(const std::vector<Token>& tokens, std::size_t i) {
  // "in the first hour", "over the first day": a time of one unit from the start.
  if (i >= 2 && i + 1 < tokens.size() && tokens[i].lower == "first" && tokens[i - 1].lower == "the" &&
      word_among(tokens[i - 2], {"in", "over", "during", "within"}) && tokens[i + 1].after_space &&
      word_among(tokens[i + 1], {"second", "minute", "hour", "day", "week", "month", "year"})) {
    const bool rate = i + 2 < tokens.size() && (tokens[i + 2].lower == "per" || tokens[i + 2].text == "/");
    return rate ? 0 : 1;
  }
  if (i == 0 || i + 1 >= tokens.size() || tokens[i].kind != TokenKind::Word ||
      !word_among(tokens[i - 1], {"after", "within", "in"})) {
    return 0;
  }
  const int count = number_word_value(tokens[i].lower);
  if (count == 0 || count > 12) return 0;
  const Token& unit = tokens[i + 1];
  const bool time = word_among(unit, {"second", "seconds", "minute", "minutes", "hour", "hours", "day", "days",
                                      "week", "weeks", "month", "months", "year", "years"});
  // "two hours' rain" is no rate; "two days per week" is none of a time.
  const bool rate = i + 2 < tokens.size() && (tokens[i + 2].lower == "per" || tokens[i + 2].text == "/");
  if (!time || rate || !unit.after_space) return 0;
  return count;
}

// "for an hour", "over a day and a half", "within half an hour": an article
// before a unit of time, after a word that starts a time, is a time of one
// unit (with its half). "60 mm in an hour" says an amount over a time and
// "mm an hour" a rate: those stay as the unit reader reads them.
struct ArticleTime {
  double value = 0.0;
  std::size_t unit = 0;  // the token of the unit, which stays
  std::size_t end = 0;   // past the "and a half" after the unit, when said
};

std::optional<ArticleTime> time_by_article(const std::vector<Token>& tokens, std::size_t i) {
  const std::size_t n = tokens.size();
  const bool half = tokens[i].lower == "half";
  const std::size_t article = half ? i + 1 : i;
  if (i == 0 || article + 1 >= n || !word_among(tokens[article], {"a", "an"}) ||
      !word_among(tokens[i - 1], {"for", "over", "during", "within", "after", "in"})) {
    return std::nullopt;
  }
  const bool amount_before = i >= 2 && tokens[i - 1].lower == "in" &&
                             (tokens[i - 2].kind == TokenKind::Number || (i >= 3 && tokens[i - 3].kind == TokenKind::Number));
  const std::size_t unit = article + 1;
  if (amount_before || !word_among(tokens[unit], {"minute", "hour", "day", "week", "month", "year"})) {
    return std::nullopt;
  }
  // "an hour per day" is a share, not a time.
  if (unit + 1 < n && (tokens[unit + 1].lower == "per" || tokens[unit + 1].text == "/")) return std::nullopt;
  ArticleTime time{half ? 0.5 : 1.0, unit, unit + 1};
  if (!half && unit + 3 < n && tokens[unit + 1].lower == "and" && word_among(tokens[unit + 2], {"a", "an"}) &&
      tokens[unit + 3].lower == "half") {
    time.value = 1.5;
    time.end = unit + 4;
  }
  return time;
}

// "Fifty percent", "ninety-five per cent": a percentage written in words,
// its value and the token its words end before; the percent word stays.
std::optional<std::pair<int, std::size_t>> percent_in_words(const std::vector<Token>& tokens, std::size_t i) {
  static constexpr std::string_view TENS[] = {"twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty",
                                              "ninety"};
  const auto value_of = [](std::string_view word, std::span<const std::string_view> list, int first, int step) {
    const auto at = std::find(list.begin(), list.end(), word);
    return at == list.end() ? 0 : first + step * static_cast<int>(at - list.begin());
  };
  const std::size_t n = tokens.size();
  if (tokens[i].kind != TokenKind::Word) return std::nullopt;
  // Part of a longer number in words ("one hundred and fifty", "two thousand five") is none alone.
  const auto number_word = [&](std::string_view w) {
    return number_word_value(w) > 0 || value_of(w, TENS, 20, 10) > 0 || w == "hundred" || w == "thousand" ||
           w == "point";
  };
  if (i > 0 && (number_word(tokens[i - 1].lower) ||
                (tokens[i - 1].lower == "and" && i > 1 && number_word(tokens[i - 2].lower)))) {
    return std::nullopt;
  }
  std::string_view word = tokens[i].lower;
  std::string_view unit;
  std::size_t end = i + 1;
  if (const std::size_t dash = word.find('-'); dash != std::string_view::npos) {
    unit = word.substr(dash + 1);
    word = word.substr(0, dash);
  } else if (end + 1 < n && is_mark(tokens[end], "-") && !tokens[end].after_space &&
             tokens[end + 1].kind == TokenKind::Word && !tokens[end + 1].after_space) {
    unit = tokens[end + 1].lower;
    end += 2;
  }
  int value = value_of(word, TENS, 20, 10);
  if (value > 0) {
    // "ninety five percent": the ones may follow after a blank.
    if (unit.empty() && end < n && tokens[end].kind == TokenKind::Word) {
      const int ones = number_word_value(tokens[end].lower);
      if (ones > 0 && ones <= 9) {
        unit = tokens[end].lower;
        ++end;
      }
    }
    if (!unit.empty()) {
      const int ones = number_word_value(unit);
      if (ones == 0 || ones > 9) return std::nullopt;
      value += ones;
    }
  } else {
    if (!unit.empty()) return std::nullopt;
    value = number_word_value(word);
    if (word == "hundred" && i > 0 && tokens[i - 1].lower == "a") value = 100;
  }
  const bool percent = end < n && (tokens[end].lower == "percent" ||
                                   (tokens[end].lower == "per" && end + 1 < n && tokens[end + 1].lower == "cent"));
  if (value == 0 || !percent) return std::nullopt;
  return std::pair{value, end};
}

// "1,8" at token i: digits, a comma and one or two digits, glued, and no
// list written without blanks around it. "0,0003", "0,022": after a zero,
// digits that start with a zero are no thousands group nor a list's entry.
bool short_comma_number(const std::vector<Token>& tokens, std::size_t i) {
  const std::size_t n = tokens.size();
  if (i + 2 >= n || !is_number(tokens[i]) || !is_mark(tokens[i + 1], ",") || tokens[i + 1].after_space ||
      !is_number(tokens[i + 2]) || tokens[i + 2].after_space || !digits_only(tokens[i].text) ||
      !digits_only(tokens[i + 2].text)) {
    return false;
  }
  const bool zero_led = tokens[i].text == "0" && tokens[i + 2].text.size() > 1 && tokens[i + 2].text.front() == '0';
  if (tokens[i + 2].text.size() > 2 && !zero_led) return false;
  const bool glued_before = i > 0 && is_mark(tokens[i - 1], ",") && !tokens[i].after_space;
  // "slope 0,0005, n = 0,015": a comma that a word follows after a blank ends the phrase.
  const bool phrase_ends = i + 4 < n && tokens[i + 4].kind == TokenKind::Word && tokens[i + 4].after_space;
  const bool glued_after = i + 3 < n && is_mark(tokens[i + 3], ",") && !tokens[i + 3].after_space && !phrase_ends;
  return !glued_before && !glued_after;
}

// "a strip 1,8 m wide at 1,2 m depth, γ = 18,5 kN/m³": a question that
// writes no decimal point and no comma before three digits, and whose
// comma numbers each have one or two digits after the comma, writes
// decimal commas. One such number alone may still be a list ("17,5"),
// unless a unit follows it ("3 m of sand with 17,5 kN/m3"): one value.
bool writes_decimal_commas(const std::vector<Token>& tokens) {
  const std::size_t n = tokens.size();
  std::size_t found = 0;
  bool with_unit = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!is_number(tokens[i])) continue;
    if (tokens[i].text.find('.') != std::string::npos) return false;
    if (short_comma_number(tokens, i)) {
      ++found;
      const std::optional<UnitReading> unit = unit_after_number(tokens, i + 2);
      with_unit = unit.has_value() && unit->unit_text != "%";
      i += 2;
    } else if (i + 2 < n && is_mark(tokens[i + 1], ",") && !tokens[i + 1].after_space && is_number(tokens[i + 2]) &&
               !tokens[i + 2].after_space) {
      return false;  // "2,500" or "1,2,3"
    }
  }
  return found >= 2 || (found == 1 && with_unit);
}

}  // namespace

void join_written_numbers(std::vector<Token>& tokens) {
  mark_lookalike_numbers(tokens);
  mark_unread_characters(tokens);
  std::vector<Join> joins;
  const std::size_t n = tokens.size();
  const bool decimal_commas = writes_decimal_commas(tokens);
  const auto join_text = [&](std::size_t i, std::size_t end, std::string text) {
    const double value = parse_double(text).value_or(std::nan(""));
    joins.push_back({i, end, number_token(std::move(text), value, tokens[i].after_space)});
  };
  const auto join_value = [&](std::size_t i, std::size_t end, double value) {
    joins.push_back({i, end, number_token(float_repr(value), value, tokens[i].after_space)});
  };
  const auto join_unsure = [&](std::size_t i, std::size_t end) {
    joins.push_back({i, end, number_token(written_text(tokens, i, end), std::nan(""), tokens[i].after_space)});
  };
  const bool bearings = says_bearings(tokens);
  for (std::size_t i = 0; i < n; ++i) {
    const Token& t = tokens[i];
    if (const std::optional<ArticleTime> time = time_by_article(tokens, i)) {
      join_text(i, time->unit, time->value == 1.0 ? "1" : float_repr(time->value));
      if (time->end > time->unit + 1) joins.push_back({time->unit + 1, time->end, Token{}});
      i = time->end - 1;
      continue;
    }
    if (const int worded = time_count_word(tokens, i); worded > 0) {
      join_text(i, i + 1, std::to_string(worded));
      continue;
    }
    if (const auto percent = percent_in_words(tokens, i)) {
      // "a hundred percent": the article goes with the number.
      const std::size_t from = percent->first == 100 && tokens[i].lower == "hundred" ? i - 1 : i;
      if (from < i && !joins.empty() && joins.back().end > from) continue;
      join_text(from, percent->second, std::to_string(percent->first));
      i = percent->second - 1;
      continue;
    }
    if (vulgar_fraction(t) > 0.0) {
      // "½ m"; one glued after a word ("x½") is part of the word.
      if (std::optional<Fraction> f = fraction_at(tokens, i)) join_value(i, f->end, f->value);
      continue;
    }
    if (!is_number(t) || (i > 0 && is_mark(tokens[i - 1], "^"))) continue;
    // "10²3", "½3": a number glued to the end of one just read leaves
    // neither with a sure value.
    if (!t.after_space && !joins.empty() && joins.back().end == i && joins.back().number.kind == TokenKind::Number) {
      Join& before = joins.back();
      const std::size_t stop = broken_number_end(tokens, i).value_or(i + 1);
      before.number = number_token(written_text(tokens, before.start, stop), std::nan(""), before.number.after_space);
      before.end = stop;
      i = stop - 1;
      continue;
    }
    std::string text;
    std::optional<std::size_t> end;
    // "2,5·10⁻⁴": a power of ten after a times sign whose mantissa was not
    // read whole is no value of its own; the mantissa's join covers it.
    if (t.text == "10" && i >= 2 && (is_mark(tokens[i - 1], "*") || tokens[i - 1].lower == "x") &&
        !joins.empty() && joins.back().end == i - 1 && std::isnan(joins.back().number.number)) {
      if (const auto power = power_of_ten(tokens, i)) {
        Join& mantissa = joins.back();
        mantissa.number.text = written_text(tokens, mantissa.start, power->second);
        mantissa.number.lower = mantissa.number.text;
        mantissa.end = power->second;
        i = power->second - 1;
        continue;
      }
    }
    if (const CommaEntries entries = comma_entries(tokens, i); !entries.ends.empty()) {
      for (std::size_t e : entries.ends) {
        const std::string written = tokens[e - 3].text + (entries.decimal ? "." : ",") + tokens[e - 1].text;
        const double value = entries.decimal ? parse_double(written).value_or(std::nan("")) : std::nan("");
        joins.push_back({e - 3, e, number_token(written, value, tokens[e - 3].after_space)});
      }
      i = entries.ends.back() - 1;
      continue;
    }
    if (std::optional<Angle> angle = bearings ? spaced_degrees(tokens, i) : std::nullopt) {
      // The degrees take the angle's value, and a degree sign its parts' place.
      join_value(i, i + 1, angle->degrees);
      Token degree;
      degree.text = degree.lower = "\u00B0";
      degree.after_space = false;
      joins.push_back({i + 1, angle->end, std::move(degree)});
      i = angle->end - 1;
      continue;
    }
    if (decimal_commas && short_comma_number(tokens, i)) {
      end = i + 3;
      join_text(i, *end, tokens[i].text + "." + tokens[i + 2].text);
    } else if ((end = thousands_end(tokens, i))) {
      for (std::size_t k = i; k < *end; k += 2) text += tokens[k].text;
      join_text(i, *end, std::move(text));
    } else if ((end = blank_thousands_end(tokens, i))) {
      join_text(i, *end, tokens[i].text + tokens[i + 1].text);
    } else if (std::optional<Fraction> f = mixed_number(tokens, i); f || (f = fraction_at(tokens, i))) {
      end = f->end;
      join_value(i, *end, f->value);
    } else if ((end = unsure_number(tokens, i)) || (end = blank_groups_end(tokens, i))) {
      join_unsure(i, *end);
    } else if ((end = scientific(tokens, i, text))) {
      join_text(i, *end, std::move(text));
    } else if ((end = exponent_before_unit(tokens, i))) {
      join_text(i, *end, t.text + "e" + tokens[i + 2].text + tokens[i + 3].text);
    } else if (std::optional<Angle> angle = degrees_minutes(tokens, i);
               angle || (angle = degrees_minutes_in_words(tokens, i))) {
      // The number replaces the degrees; the "\u00B0" after it stays as its unit.
      join_value(i, i + 1, angle->degrees);
      joins.push_back({i + 2, angle->end, Token{}});
      i = angle->end - 1;
      continue;
    } else if (const std::optional<TimeParts> time = time_in_parts(tokens, i)) {
      // The sum replaces every part but the last unit, which stays.
      if (std::isnan(time->value)) {
        join_unsure(i, time->end);
        i = time->end - 1;
      } else {
        join_value(i, time->end - 1, time->value);
        i = time->end - 2;
      }
      continue;
    } else if (const bool small = i > 0 && small_digit(tokens[i - 1]) && !t.after_space &&
                                  (joins.empty() || joins.back().end < i);
               small || (end = broken_number_end(tokens, i))) {
      // "²3": a small digit glued before the number belongs to it.
      if (!end) end = broken_number_end(tokens, i).value_or(i + 1);
      join_unsure(small ? i - 1 : i, *end);
    } else if (prime_marked(tokens, i)) {
      join_unsure(i, i + 2);
      end = i + 2;
    } else if (leading_zero(tokens, i)) {
      join_unsure(i, i + 1);
    }
    if (end) i = *end - 1;
  }
  apply_joins(tokens, joins);
}

std::string unread_character(std::string_view text) {
  const std::u32string chars = decode_chars(text, text.size());
  for (std::size_t k = 0; k < chars.size(); ++k) {
    const bool small_alone = (k == 0 || is_white_space(chars[k - 1])) &&
                             ((chars[k] >= 0x2070 && chars[k] <= 0x208E) || chars[k] == 0x00B2 || chars[k] == 0x00B3 ||
                              chars[k] == 0x00B9);
    if (small_alone || unread_kind(chars[k]) != Unread::No) return encode_chars(chars.substr(k, 1));
  }
  return {};
}

}  // namespace qv
