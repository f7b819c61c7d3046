#include "qv/reader/label_numbers.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace qv {

namespace {

bool whole(double x) { return std::isfinite(x) && x == std::trunc(x); }

// A hyphen with no blank before it ("1-in-100-year").
bool glued_dash(const Token& t) { return t.text == "-" && !t.after_space; }

// The N of "1-in-N-year" or "1 in N years": a return period of N years.
bool one_in_years(std::span<const Token> tokens, std::size_t at) {
  const std::size_t n = tokens.size();
  std::size_t k = at;
  if (k >= 1 && glued_dash(tokens[k - 1])) --k;
  if (k < 2 || tokens[k - 1].lower != "in") return false;
  std::size_t one = k - 2;
  if (glued_dash(tokens[one]) && one > 0) --one;
  const bool is_one = (tokens[one].kind == TokenKind::Number && tokens[one].number == 1.0 &&
                       tokens[one].text.find_first_of(".eE") == std::string::npos) ||
                      tokens[one].lower == "one";
  if (!is_one) return false;
  std::size_t next = at + 1;
  if (next < n && glued_dash(tokens[next])) ++next;
  if (next >= n) return false;
  const std::string& word = tokens[next].lower;
  return word == "year" || word == "years" || word == "yr" || word == "yrs";
}

// The "1" of "1 in 100 years" and "1-in-100-year".
bool one_of_one_in(std::span<const Token> tokens, std::size_t at) {
  const std::size_t n = tokens.size();
  std::size_t k = at + 1;
  if (k < n && glued_dash(tokens[k])) ++k;
  if (k >= n || tokens[k].lower != "in") return false;
  ++k;
  if (k < n && glued_dash(tokens[k])) ++k;
  return k < n && tokens[k].kind == TokenKind::Number && one_in_years(tokens, k);
}

}  // namespace

// A number that states no value: a label "1)" of a numbered statement, "no.
// 12", "BH-3", "a 2-lane road", a calendar year "in 1998".
bool label_number(std::span<const Token> tokens, std::size_t at) {
  const Token& t = tokens[at];
  const bool integer = whole(t.number) && t.text.find_first_of(".eE") == std::string::npos;
  if (!integer) return false;
  const std::size_t n = tokens.size();
  const Token* before = at > 0 ? &tokens[at - 1] : nullptr;
  const Token* after = at + 1 < n ? &tokens[at + 1] : nullptr;
  // "1. σ3 = 300 kPa 2. c' = 0 kPa 3. φ' = 33 degrees": statements numbered
  // from 1 at the start, each number followed by a full stop and a blank.
  const auto numbered = [&](std::size_t k, double label) {
    return k + 2 < n && tokens[k].kind == TokenKind::Number && tokens[k].number == label &&
           tokens[k].text.find_first_of(".eE") == std::string::npos && tokens[k + 1].text == "." &&
           !tokens[k + 1].after_space && tokens[k + 2].after_space;
  };
  if (numbered(at, t.number) && numbered(0, 1.0)) {
    bool in_order = true;
    std::size_t from = 0;
    for (double label = 2.0; label <= t.number && in_order; label += 1.0) {
      std::size_t k = from + 1;
      while (k < at && !numbered(k, label)) ++k;
      in_order = label == t.number ? k == at : k < at;
      from = k;
    }
    if (in_order) return true;
  }
  if (after != nullptr && after->text == ")" && !after->after_space) {
    int open = 0;
    for (std::size_t k = 0; k < at; ++k) open += tokens[k].text == "(" ? 1 : tokens[k].text == ")" ? -1 : 0;
    if (open <= 0) return true;
  }
  if (before != nullptr) {
    std::size_t k = at - 1;
    if (before->text == "." && k > 0) --k;
    if (tokens[k].lower == "no" || tokens[k].text == "#") return true;
    // "Problem 7:", "Example 3." head a statement.
    constexpr std::string_view HEADS[] = {"problem", "question", "example", "exercise", "task", "case", "step"};
    const bool heading = after != nullptr && (after->text == ":" || after->text == ".") &&
                         (at + 2 >= n || tokens[at + 2].after_space);
    if (heading && std::find(std::begin(HEADS), std::end(HEADS), before->lower) != std::end(HEADS)) return true;
    // "BH-3": a number hyphened to the word before it; not the 100 of a
    // "1-in-100-year" flood.
    const bool one_in = one_in_years(tokens, at);
    if (before->text == "-" && !before->after_space && !t.after_space && at >= 2 &&
        tokens[at - 2].kind == TokenKind::Word && !one_in) {
      return true;
    }
  }
  // "a 2-lane road": hyphened to a word that is no unit.
  if (after != nullptr && after->text == "-" && !after->after_space && at + 2 < n &&
      tokens[at + 2].kind == TokenKind::Word && !tokens[at + 2].after_space && !tokens[at + 2].unit) {
    return true;
  }
  const auto year_like = [&](const Token& x) {
    return x.kind == TokenKind::Number && whole(x.number) && x.number >= 1800.0 && x.number <= 2100.0 &&
           x.text.find_first_of(".eE") == std::string::npos;
  };
  if (one_of_one_in(tokens, at)) return true;
  const bool year = year_like(t) && !one_in_years(tokens, at);
  // "1998-2006", "1990 to 2010": a span of years.
  const auto joins = [](const Token& x) { return x.text == "-" || x.text == "\u2013" || x.lower == "to"; };
  if (year && ((after != nullptr && joins(*after) && at + 2 < n && year_like(tokens[at + 2])) ||
               (before != nullptr && joins(*before) && at >= 2 && year_like(tokens[at - 2])))) {
    return true;
  }
  return year && before != nullptr && (before->lower == "in" || before->lower == "since" || before->lower == "of");
}

}  // namespace qv
