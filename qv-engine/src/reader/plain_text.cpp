#include "qv/reader/plain_text.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

namespace qv {

namespace {

bool ascii_letter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }
char32_t lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }

// Pictographs, dingbats and the joiners and selectors that build emoji.
bool emoji(char32_t c) {
  return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || c == 0xFE0F || c == 0xFE0E ||
         c == 0x200D || (c >= 0x1F1E6 && c <= 0x1F1FF);
}

bool starts_with_ci(std::u32string_view text, std::size_t at, std::u32string_view word) {
  return at + word.size() <= text.size() &&
         std::equal(word.begin(), word.end(), text.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char32_t w, char32_t t) { return lower(t) == w; });
}

// "<b>", "</strong>", "<br/>", "<span class=x>": a tag of the few that format
// text; "< 5 m" and "<5 m" are no tags. The length of the tag, or 0.
std::size_t tag_at(std::u32string_view text, std::size_t at, bool& breaks) {
  static constexpr std::array<std::u32string_view, 14> TAGS = {U"b", U"i", U"u", U"em", U"strong", U"br", U"p",
                                                                U"span", U"sup", U"sub", U"div", U"li", U"s", U"del"};
  if (text[at] != U'<') return 0;
  std::size_t k = at + 1;
  if (k < text.size() && text[k] == U'/') ++k;
  const std::size_t name = k;
  while (k < text.size() && ascii_letter(text[k])) ++k;
  if (k == name) return 0;
  std::u32string tag(text.substr(name, k - name));
  std::transform(tag.begin(), tag.end(), tag.begin(), lower);
  if (std::find(TAGS.begin(), TAGS.end(), tag) == TAGS.end()) return 0;
  const std::size_t close = text.find(U'>', k);
  if (close == std::u32string_view::npos || close - at > 80) return 0;
  breaks = tag == U"br" || tag == U"p" || tag == U"div" || tag == U"li";
  return close + 1 - at;
}

struct Entity {
  std::u32string_view name;
  char32_t value;
};

constexpr Entity ENTITIES[] = {{U"nbsp", U' '},      {U"amp", U'&'},    {U"lt", U'<'},     {U"gt", U'>'},
                               {U"quot", U'"'},      {U"apos", U'\''},  {U"deg", U'\u00b0'}, {U"plusmn", U'\u00b1'},
                               {U"times", U'\u00d7'}, {U"sup2", U'\u00b2'}, {U"sup3", U'\u00b3'}, {U"micro", U'\u00b5'},
                               {U"ndash", U'\u2013'}, {U"mdash", U'\u2014'}, {U"minus", U'\u2212'}, {U"thinsp", U' '}};

// "&nbsp;", "&#160;", "&#xA0;": the character and the entity's length, or 0.
std::size_t entity_at(std::u32string_view text, std::size_t at, char32_t& value) {
  if (text[at] != U'&') return 0;
  const std::size_t semi = text.find(U';', at);
  if (semi == std::u32string_view::npos || semi - at > 10 || semi == at + 1) return 0;
  std::u32string_view name = text.substr(at + 1, semi - at - 1);
  if (name.front() == U'#') {
    const bool hex = name.size() > 1 && (name[1] == U'x' || name[1] == U'X');
    char32_t code = 0;
    for (std::size_t k = hex ? 2 : 1; k < name.size(); ++k) {
      const char32_t c = name[k];
      int digit = -1;
      if (c >= U'0' && c <= U'9') digit = static_cast<int>(c - U'0');
      else if (hex && lower(c) >= U'a' && lower(c) <= U'f') digit = static_cast<int>(lower(c) - U'a' + 10);
      if (digit < 0 || code > 0x10FFFF) return 0;
      code = code * (hex ? 16 : 10) + static_cast<char32_t>(digit);
    }
    value = code == 0xA0 ? U' ' : code;
    return code == 0 || code > 0x10FFFF ? 0 : semi + 1 - at;
  }
  for (const Entity& e : ENTITIES) {
    if (e.name == name) {
      value = e.value;
      return semi + 1 - at;
    }
  }
  return 0;
}

bool word_char(char32_t c) { return ascii_letter(c) || (c >= U'0' && c <= U'9') || c > 0x7F; }

// "**4.2 m**", "__note__", "*5 m*", "_5 m_", "`5 m`": emphasis marks that
// open or close a run of text, not a multiplication ("2*3") or a name ("a_b").
bool emphasis_at(std::u32string_view text, std::size_t at, std::size_t& length) {
  const char32_t c = text[at];
  if (c != U'*' && c != U'_' && c != U'`') return false;
  length = 1;
  while (at + length < text.size() && text[at + length] == c) ++length;
  const bool before = at > 0 && word_char(text[at - 1]);
  const bool after = at + length < text.size() && word_char(text[at + length]);
  // Between two word characters it joins them ("2*3", "e_0"); a lone one
  // between blanks is an operator ("2 * 3"). A backtick is no operator:
  // "`-2.0%`" is code, its sign and percent kept.
  // "is ___ mm": underscores with a blank on each side are a blank to fill in.
  if (c == U'_' && !before && !after) return false;
  return !(before && after) && (length >= 2 || before != after || c == U'`');
}

// "0.03 per cent", "70percent": a number right before it, a blank between
// at most; "0.03 (make that 0.037) per cent": or a bracket ending in one.
bool after_digit(std::u32string_view text, std::size_t at) {
  std::size_t k = at;
  if (k > 0 && text[k - 1] == U' ') --k;
  if (k > 1 && text[k - 1] == U')') --k;
  return k > 0 && text[k - 1] >= U'0' && text[k - 1] <= U'9';
}

// The length of a struck-out text at `at` ("~~15 m~~", "<s>15 m</s>",
// "<del>15 m</del>", "<strike>..."), or 0.
std::size_t struck_out(std::u32string_view text, std::size_t at) {
  static constexpr std::pair<std::u32string_view, std::u32string_view> MARKS[] = {
      {U"~~", U"~~"}, {U"<s>", U"</s>"}, {U"<del>", U"</del>"}, {U"<strike>", U"</strike>"}};
  for (const auto& [open, close] : MARKS) {
    if (text.substr(at, open.size()) != open) continue;
    const std::size_t end = text.find(close, at + open.size());
    if (end == std::u32string_view::npos || end - at > 80) return 0;
    return end + close.size() - at;
  }
  return 0;
}

// "<b>0.03</b> per cent": a tag closing right before it.
bool after_tag(std::u32string_view text, std::size_t at) {
  std::size_t k = at;
  if (k > 0 && text[k - 1] == U' ') --k;
  return k > 0 && (text[k - 1] == U'>' || text[k - 1] == U'*' || text[k - 1] == U'_');
}

}  // namespace

void lower_shouting(std::u32string& text) {
  std::size_t upper = 0;
  bool lowers = false;
  for (const char32_t c : text) {
    lowers = lowers || (c >= U'a' && c <= U'z');
    upper += c >= U'A' && c <= U'Z' ? 1 : 0;
  }
  const bool shouted = !lowers && upper >= 10;
  if (shouted) {
    for (char32_t& c : text) c = lower(c);
  }
  // "MG/M³" shouted, or "mg/m³" in a question typed all in lower case, is
  // a density in megagrams, never milligrams.
  if (!shouted && upper > 0) return;
  for (std::size_t at = text.find(U"mg/m"); at != std::u32string::npos; at = text.find(U"mg/m", at + 1)) {
    if (at == 0 || !((text[at - 1] >= U'a' && text[at - 1] <= U'z'))) text[at] = U'M';
  }
}

namespace {

// The number written at `at` ("16", "4.85"): its end, or `at`.
std::size_t number_end(std::u32string_view text, std::size_t at) {
  std::size_t k = at;
  bool digits = false;
  while (k < text.size() && ((text[k] >= U'0' && text[k] <= U'9') || (text[k] == U'.' && digits))) {
    digits = digits || text[k] != U'.';
    ++k;
  }
  if (k > at && text[k - 1] == U'.') --k;
  return digits ? k : at;
}

// One of `words` at `at`, ending a word: its end, or `at`.
std::size_t word_end(std::u32string_view text, std::size_t at, std::initializer_list<std::u32string_view> words) {
  for (const std::u32string_view w : words) {
    if (!starts_with_ci(text, at, w)) continue;
    const std::size_t end = at + w.size();
    if (end == text.size() || !word_char(text[end])) return end;
  }
  return at;
}

std::size_t blanks_end(std::u32string_view text, std::size_t at) {
  while (at < text.size() && text[at] == U' ') ++at;
  return at;
}

std::u32string feet_text(double feet) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.12g", feet);
  std::u32string out;
  for (const char* c = buffer; *c != '\0'; ++c) out.push_back(static_cast<char32_t>(*c));
  return out + U" ft";
}

}  // namespace

void join_feet_and_inches(std::u32string& text) {
  for (std::size_t at = text.find(U"ft"); at != std::u32string::npos; at = text.find(U"ft", at + 1)) {
    // Back from the unit to its number: "16 ft", "16ft".
    std::size_t start = at;
    while (start > 0 && text[start - 1] == U' ') --start;
    std::size_t first = start;
    while (first > 0 && ((text[first - 1] >= U'0' && text[first - 1] <= U'9') || text[first - 1] == U'.')) --first;
    if (first == start || (first > 0 && word_char(text[first - 1]))) continue;
    std::size_t k = word_end(text, at, {U"ft.", U"ft"});
    if (k == at) continue;
    k = blanks_end(text, k);
    const std::size_t inches_at = k;
    const std::size_t inches_end = number_end(text, k);
    if (inches_end == inches_at) continue;
    const std::size_t unit_at = blanks_end(text, inches_end);
    const std::size_t end = word_end(text, unit_at, {U"inches", U"inch", U"in.", U"in"});
    if (end == unit_at) continue;
    const std::u32string_view view(text);
    const auto value = [&](std::size_t from, std::size_t to) {
      std::string digits;
      for (std::size_t j = from; j < to; ++j) digits.push_back(static_cast<char>(view[j]));
      return std::strtod(digits.c_str(), nullptr);
    };
    const double inches = value(inches_at, inches_end);
    if (inches >= 12.0) continue;
    const std::u32string joined = feet_text(value(first, start) + inches / 12.0);
    text.replace(first, end - first, joined);
    at = first + joined.size() - 1;
  }
}

void make_plain(std::u32string& text) {
  // Most questions hold none of it: one pass tells.
  bool marked = false;
  for (std::size_t at = 0; at < text.size() && !marked; ++at) {
    const char32_t c = text[at];
    marked = c == U'<' || c == U'&' || c == U'*' || c == U'_' || c == U'`' || c == U'[' || c == U'~' || emoji(c) ||
             ((c == U'p' || c == U'P') && (after_digit(text, at) || after_tag(text, at)));
  }
  if (!marked) return;
  std::u32string out;
  out.reserve(text.size());
  // "250 cm [revised to 312.5 cm]": a remark in square brackets, words with
  // a number, is one in round ones; "[m]" is a unit, "[0.5, 0.8]" a list,
  // "c [to be confirmed]" no value.
  const auto opens_remark = [&](std::size_t at) {
    const std::size_t close = text.find(U']', at);
    if (close == std::u32string::npos || close - at >= 40 || !ascii_letter(text[at + 1])) return false;
    const std::u32string_view inside = std::u32string_view(text).substr(at + 1, close - at - 1);
    return inside.find(U' ') != std::u32string_view::npos && inside.find(U'[') == std::u32string_view::npos &&
           std::any_of(inside.begin(), inside.end(), [](char32_t c) { return c >= U'0' && c <= U'9'; });
  };
  bool remark = false;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == U'[' && opens_remark(at)) {
      out += U'(';
      remark = true;
      ++at;
      continue;
    }
    // "every ~~15 m~~ 18.8 m", "<s>15 m</s>": struck out, withdrawn.
    if (const std::size_t struck = struck_out(text, at); struck > 0) {
      at += struck;
      continue;
    }
    if (remark && text[at] == U']') {
      out += U')';
      remark = false;
      ++at;
      continue;
    }
    bool breaks = false;
    char32_t value = 0;
    std::size_t length = 0;
    if (const std::size_t tag = tag_at(text, at, breaks); tag > 0) {
      if (breaks) out += U'\n';
      at += tag;
    } else if (const std::size_t entity = entity_at(text, at, value); entity > 0) {
      out += value;
      at += entity;
    } else if (emoji(text[at])) {
      // A blank in its place where it parts two words.
      const bool next_blank = at + 1 < text.size() && (text[at + 1] == U' ' || emoji(text[at + 1]));
      if (!out.empty() && out.back() != U' ' && !next_blank) out += U' ';
      ++at;
    } else if (emphasis_at(text, at, length)) {
      at += length;
    } else if ((starts_with_ci(text, at, U"per cent") || starts_with_ci(text, at, U"percent")) &&
               after_digit(out, out.size())) {
      // "0.03 per cent" is 0.03 %.
      const std::size_t n = text[at + 3] == U' ' ? 8 : 7;
      if (at + n < text.size() && word_char(text[at + n])) {
        out += text[at++];
        continue;
      }
      while (!out.empty() && out.back() == U' ') out.pop_back();
      out += U'%';
      at += n;
    } else {
      out += text[at++];
    }
  }
  text = std::move(out);
}

}  // namespace qv
