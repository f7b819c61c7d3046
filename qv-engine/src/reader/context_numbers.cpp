#include "qv/reader/context_numbers.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "question/text_chars.hpp"
#include "qv/base/unicode.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/model_words.hpp"
#include "qv/reader/answer.hpp"
#include "qv/reader/reader_word_sets.hpp"

namespace qv {

namespace {

bool is_line_break(char32_t c) { return c == U'\n' || c == U'\r' || c == U'\u2028' || c == U'\u2029'; }

bool is_blank(char32_t c) { return c == U' ' || c == U'\t' || c == U'\u00A0'; }

// The line lower-cased (ASCII), without the blanks around it and the
// punctuation that ends it ("Kind regards,").
std::string line_words(std::u32string_view line) {
  std::string out;
  for (char32_t c : line) {
    if (c >= 0x80) return {};  // no sign-off of this list has other letters
    out += static_cast<char>(c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c);
  }
  const auto first = out.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  out = out.substr(first);
  while (!out.empty() && std::string_view(" \t,.!:").find(out.back()) != std::string_view::npos) out.pop_back();
  return out;
}

// A line that ends a message's text and starts its signature.
bool sign_off(std::string_view line) {
  static constexpr std::string_view SIGN_OFFS[] = {
      "thanks",          "thank you",      "many thanks",     "thanks a lot",     "thanks again",
      "thanks in advance", "thank you in advance", "cheers",   "regards",          "kind regards",
      "best regards",    "warm regards",   "warmest regards", "with best regards", "with kind regards",
      "with regards",    "best",           "best wishes",     "all the best",     "yours sincerely",
      "yours faithfully", "yours truly",   "sincerely",       "respectfully",     "many thanks in advance",
      "ta",              "thx",            "--"};
  if (is_one_of(line, SIGN_OFFS)) return true;
  // "Thanks mate", "Cheers, Dave", "Thanks heaps": a sign-off with up to two
  // words of letters after it. Short ones ("best", "ta") open sentences too.
  for (std::string_view s : SIGN_OFFS) {
    if (s.size() < 6 || !line.starts_with(s) || line.size() == s.size()) continue;
    std::string_view rest = line.substr(s.size());
    if (rest.front() != ' ' && rest.front() != ',') continue;
    std::size_t words = 0;
    bool in_word = false;
    bool plain = true;
    for (char c : rest) {
      const bool letter = (c >= 'a' && c <= 'z') || c == '\'' || c == '-';
      plain = plain && (letter || c == ' ' || c == ',');
      if (letter && !in_word) ++words;
      in_word = letter;
    }
    if (plain && words >= 1 && words <= 2) return true;
  }
  return false;
}

// A line that corrects a value of the message ("Correction: ...", "the 10
// kPa should read 12 kPa", "use 28° instead of 22°") or says how to work
// it out ("Use Darcy-Weisbach.", "Do it by Hansen's method.").
bool corrects(std::string_view line, std::span<const std::string> marks) {
  return std::any_of(marks.begin(), marks.end(), [&](std::string_view mark) { return line.find(mark) != std::string_view::npos; });
}

// "NB Gs was 2.68", "Note: the pipe is 300 mm": a line that opens as a note
// added below the sign-off.
bool opens_note(std::string_view line) {
  static constexpr std::string_view NOTES[] = {"nb", "n.b", "n.b.", "note", "edit", "update", "addendum"};
  const std::size_t end = line.find_first_of(" \t:,-");
  return is_one_of(line.substr(0, end), NOTES);
}

// "Hi Tom,", "Dear Dr Okafor,", "Good morning Mr Adeyemi,": the end of the
// greeting that starts `line`, just past its comma, or 0.
std::size_t greeting_end(std::u32string_view line) {
  static constexpr std::string_view GREETINGS[] = {"hi", "hello", "hey", "dear", "greetings", "morning",
                                                   "afternoon", "evening", "good", "hiya", "to"};
  std::size_t start = 0;
  while (start < line.size() && is_blank(line[start])) ++start;
  std::size_t word_end = start;
  while (word_end < line.size() && !is_blank(line[word_end]) && line[word_end] != U',') ++word_end;
  if (!is_one_of(line_words(line.substr(start, word_end - start)), GREETINGS)) return 0;
  std::size_t words = 1;
  for (std::size_t i = word_end; i < line.size() && words <= 5; ++i) {
    if (line[i] == U',' || line[i] == U'!') return i + 1;
    // A number or a full stop before the comma: no greeting but a sentence.
    if ((line[i] >= U'0' && line[i] <= U'9') || line[i] == U'.' || line[i] == U'?' || line[i] == U'=') return 0;
    if (is_blank(line[i]) && i + 1 < line.size() && !is_blank(line[i + 1])) ++words;
  }
  // A greeting alone on its line ("Hello Chen").
  return words <= 4 && line.find_first_of(U",.?!=") == std::u32string_view::npos ? line.size() : 0;
}

bool digit_word(const Token& t) {
  return t.kind == TokenKind::Word && std::any_of(t.text.begin(), t.text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number written with digits only ("0958", not "4.2" nor "+44").
bool digit_group(const Token& t) { return t.kind == TokenKind::Number && digits_only(t.text); }

// Nothing after the number makes it a quantity.
bool bare(std::span<const Token> tokens, std::size_t at) {
  if (at + 1 >= tokens.size()) return true;
  const Token& next = tokens[at + 1];
  return !next.unit && next.text != "%" && next.text != "=" && next.text != "\u00B0";
}

// The word before the token at `at`, stepping over a full stop or colon glued to it ("ext.", "t:").
const Token* word_before(std::span<const Token> tokens, std::size_t at) {
  if (at == 0) return nullptr;
  std::size_t k = at - 1;
  if ((tokens[k].text == "." || tokens[k].text == ":") && !tokens[k].after_space && k > 0) --k;
  return tokens[k].kind == TokenKind::Word ? &tokens[k] : nullptr;
}

// "+44 20 7946 0958", "Tel 01584 870112", "07700 900418", "(406) 555-0143":
// the token after a telephone number that starts at `at`, or `at`.
std::size_t phone_end(std::span<const Token> tokens, std::size_t at) {
  static constexpr std::string_view MARKS[] = {"tel", "telephone", "phone", "mob", "mobile", "cell", "fax",
                                               "t",   "m",         "ph",    "call", "ring", "whatsapp"};
  const std::size_t n = tokens.size();
  const Token& t = tokens[at];
  if (t.kind != TokenKind::Number) return at;
  const bool plus = t.text.size() > 1 && t.text.front() == '+' && digits_only(std::string_view(t.text).substr(1));
  const bool area = at > 0 && tokens[at - 1].text == "(" && digit_group(t) && t.text.size() == 3 && at + 2 < n &&
                    tokens[at + 1].text == ")" && digit_group(tokens[at + 2]);
  const Token* before = word_before(tokens, at);
  const bool marked = before != nullptr && is_one_of(before->lower, MARKS) && digit_group(t);
  const bool zero = digit_group(t) && t.text.size() >= 3 && t.text.front() == '0';
  if (!plus && !area && !marked && !zero) return at;
  std::size_t end = at + 1;
  std::size_t groups = 1;
  std::size_t digits = t.text.size();
  for (;;) {
    std::size_t k = end;
    // "+44 (0)1392 555 274": the trunk prefix in brackets.
    const bool trunk = k + 3 < n && tokens[k].text == "(" && digit_group(tokens[k + 1]) && tokens[k + 2].text == ")" &&
                       !tokens[k + 2].after_space && digit_group(tokens[k + 3]);
    if (trunk) k += 3;
    if (k < n && (tokens[k].text == ")" || tokens[k].text == "-") && !tokens[k].after_space) ++k;
    if (k >= n || !digit_group(tokens[k]) || (k == end && !tokens[k].after_space && !trunk)) break;
    digits += tokens[k].text.size();
    ++groups;
    end = k + 1;
  }
  if (!bare(tokens, end - 1)) return at;
  const bool enough = plus || area ? groups >= 2 : zero ? groups >= 2 && digits >= 9 : digits >= 6;
  return enough ? end : at;
}

// "section 4.2", "Room 4.17", "ext. 3307", "Student ID 2104417": a number
// after a word that numbers a part of a text, a room or a line.
bool numbered_by_word(std::span<const Token> tokens, std::size_t at) {
  static constexpr std::string_view HEADS[] = {"section", "sec", "sect", "clause", "para", "paragraph", "appendix",
                                               "annex",   "chapter", "room", "office", "ext", "extension", "id",
                                               "ref",     "reference", "no", "item", "rev", "revision", "sheet"};
  const Token& t = tokens[at];
  // "the groundwater section (5.4)": the number in brackets after its word.
  const bool bracketed = at >= 2 && tokens[at - 1].text == "(" && at + 1 < tokens.size() && tokens[at + 1].text == ")";
  const Token* before = bracketed ? word_before(tokens, at - 1) : word_before(tokens, at);
  // "Re: 2024-118 Kirkby Dairy": a message's subject opens with its job's number.
  const bool subject = before != nullptr && (before->lower == "re" || before->lower == "subject") && !bracketed &&
                       tokens[at - 1].text == ":";
  if (before == nullptr || !(subject || is_one_of(before->lower, HEADS)) || !bare(tokens, at)) return false;
  // "Lab no. 25/0917", "section 4.2": digits on each side of a slash or a point.
  const auto digits_around = [&](char mark) {
    const std::size_t k = t.text.find(mark);
    return k != std::string::npos && k > 0 && digits_only(std::string_view(t.text).substr(0, k)) &&
           digits_only(std::string_view(t.text).substr(k + 1));
  };
  return digits_only(t.text) || digits_around('/') || digits_around('.');
}

bool capitalised(const Token& t) {
  return t.kind == TokenKind::Word && !t.text.empty() && t.text.front() >= 'A' && t.text.front() <= 'Z';
}

// "22 Harbour Road", "9 Quayside Way": a house number before a street's name.
bool house_number(std::span<const Token> tokens, std::size_t at) {
  static constexpr std::string_view STREETS[] = {"road", "rd",     "street",  "st",      "lane",   "ln",
                                                 "avenue", "ave",  "way",     "square",  "drive",  "close",
                                                 "crescent", "place", "court", "terrace", "row",    "gardens",
                                                 "walk",   "parade", "quay",  "wharf",   "boulevard", "blvd",
                                                 "grove",  "mews",   "rise",  "hill",    "park",   "green",
                                                 "vale",   "view",   "highway", "hwy"};
  const Token& t = tokens[at];
  if (!digit_group(t) || t.text.front() == '0' || t.text.size() > 4 || !bare(tokens, at)) return false;
  // "14–22 Elm Street": the first house of a run of them.
  if (at + 2 < tokens.size() && (tokens[at + 1].text == "-" || tokens[at + 1].text == "/") &&
      !tokens[at + 1].after_space && !tokens[at + 2].after_space && tokens[at + 2].kind == TokenKind::Number &&
      house_number(tokens, at + 2)) {
    return true;
  }
  // The name may hold a street's word itself ("14 Quay Street", "3 Park
  // Lane"), though no name starts with a road's own word ("120 Road Street").
  static constexpr std::string_view ROADS[] = {"road", "rd", "street", "st", "lane", "ln", "avenue", "ave", "way",
                                               "drive", "highway", "hwy", "boulevard", "blvd"};
  if (at + 1 < tokens.size() && is_one_of(tokens[at + 1].lower, ROADS)) return false;
  for (std::size_t k = at + 1, names = 0; k < tokens.size() && names < 4 && capitalised(tokens[k]) && !tokens[k].unit;
       ++k, ++names) {
    if (names >= 1 && is_one_of(tokens[k].lower, STREETS)) return true;
  }
  return false;
}

// "W", "TP": a word of capitals only.
bool capitals(const Token& t) {
  return t.kind == TokenKind::Word && std::ranges::all_of(t.text, [](char c) { return c >= 'A' && c <= 'Z'; });
}

// "GW/22/118", "KB-C-101", "TI-2024-118": a number inside a reference
// written without blanks, with a code in capitals.
bool in_reference(std::span<const Token> tokens, std::size_t at) {
  // "2318-W": capitals glued to a number by a dash code a reference even
  // where they read as a unit; "6-m" written as a size stays a unit.
  const bool coded_unit = at + 2 < tokens.size() && tokens[at + 1].text == "-" && !tokens[at + 1].after_space &&
                          !tokens[at + 2].after_space && capitals(tokens[at + 2]) &&
                          (at + 3 >= tokens.size() || tokens[at + 3].after_space || tokens[at + 3].kind == TokenKind::Punct);
  // "SV-3107-02 rev A": a number glued into a code is no value whatever follows.
  const bool glued_in = at >= 2 && tokens[at - 1].text == "-" && !tokens[at].after_space &&
                        !tokens[at - 1].after_space && tokens[at - 2].kind != TokenKind::Punct;
  if (!bare(tokens, at) && !coded_unit && !glued_in) return false;
  const auto code = [](const Token& t) {
    if (t.kind != TokenKind::Word) return false;
    const bool caps = std::all_of(t.text.begin(), t.text.end(),
                                  [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'; });
    return caps && std::any_of(t.text.begin(), t.text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  };
  const auto joint = [](const Token& t) { return t.text == "-" || t.text == "/"; };
  std::size_t first = at;
  while (first > 0 && !tokens[first].after_space && (joint(tokens[first - 1]) || joint(tokens[first]))) --first;
  std::size_t end = at + 1;
  while (end < tokens.size() && !tokens[end].after_space && (joint(tokens[end]) || joint(tokens[end - 1]))) ++end;
  const auto run = tokens.subspan(first, end - first);
  return std::ranges::any_of(run, joint) && std::ranges::any_of(run, code);
}

// "v0.3", "v2.1": the rest of a version number glued to its "v".
bool version_tail(std::span<const Token> tokens, std::size_t at) {
  if (at == 0 || tokens[at].after_space || !bare(tokens, at)) return false;
  const Token& v = tokens[at - 1];
  return v.kind == TokenKind::Word && v.lower.size() > 1 && v.lower.front() == 'v' &&
         digits_only(std::string_view(v.lower).substr(1));
}

// "at km 6.2", "chainage km 12.4", "near km 14": a place along a road or a canal, its
// unit written before it.
bool chainage(std::span<const Token> tokens, std::size_t at) {
  static constexpr std::string_view PLACES[] = {"at", "chainage", "ch", "from", "to", "near", "past", "beyond"};
  return at >= 2 && tokens[at - 1].lower == "km" && is_one_of(tokens[at - 2].lower, PLACES) && bare(tokens, at);
}

// "300 mm (2/3 full)", "315 mm (0.7D)", "0.3 m (70% full)": the value
// before the bracket said again as a share of the whole it fills.
bool bracketed_share(std::span<const Token> tokens, std::size_t at) {
  const std::size_t n = tokens.size();
  if (at < 3 || tokens[at - 1].text != "(" || !tokens[at - 2].unit || at + 2 >= n) return false;
  std::size_t k = at + 1;
  if (tokens[k].text == "%" && !tokens[k].after_space) ++k;
  if (k + 1 >= n || tokens[k + 1].text != ")") return false;
  const Token& whole = tokens[k];
  const bool full = whole.lower == "full";
  // "0.7D": the letter of the whole glued to the share.
  const bool letter = whole.kind == TokenKind::Word && !whole.after_space && k == at + 1 && whole.text.size() == 1 &&
                      whole.text[0] >= 'A' && whole.text[0] <= 'Z';
  return full || letter;
}

// "BH4", "TP3", "U6": a code of capitals and digits naming a sample or a hole.
bool sample_code(const Token& t) {
  return t.kind == TokenKind::Word && !t.unit && digit_word(t) && t.text.front() >= 'A' && t.text.front() <= 'Z' &&
         std::all_of(t.text.begin(), t.text.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

// The token after a depth or a range of depths ("1.5-2.0 m") that starts at
// `at`, or `at`.
std::size_t depth_end(std::span<const Token> tokens, std::size_t at) {
  std::size_t end = at + 1;
  if (end + 1 < tokens.size() && (tokens[end].text == "-" || tokens[end].text == "\u2013" || tokens[end].lower == "to") &&
      tokens[end + 1].kind == TokenKind::Number) {
    end += 2;
  }
  const std::optional<UnitReading> unit = unit_after_number(tokens, end - 1);
  const auto metre = parse_unit("m");
  if (end >= tokens.size() || !tokens[end].unit || !unit || !metre.ok() || !(unit->parsed.dim == metre.value().dim)) {
    return at;
  }
  return end + unit->count;
}

// "sample TP3 / 1.20 m", "BH4 U6 (6.00-6.45 m)", "U6 @ 3.5 m": the depth a
// sample was taken at, right after its code; `at` is the first number, and
// the range's second number is marked with it. "PB2 at 1,800 m³/day" runs a
// pump at a rate.
std::size_t sample_depth_end(std::span<const Token> tokens, std::size_t at) {
  if (at < 2 || !sample_code(tokens[at - 2])) return at;
  const std::string& joint = tokens[at - 1].lower;
  if (joint != "/" && joint != "@" && joint != "at" && joint != "(") return at;
  const std::size_t end = depth_end(tokens, at);
  // "pad P4 (3.0 m × 4.5 m)": the first side of a plan size, no depth.
  const bool side = end + 1 < tokens.size() &&
                    (tokens[end].lower == "x" || tokens[end].lower == "by" || tokens[end].text == "\u00D7" ||
                     tokens[end].text == "*") &&
                    tokens[end + 1].kind == TokenKind::Number;
  return side ? at : end;
}

// "BH2/S4", "U100 BH2", "TP-07": the token at `at` ends a sample's code.
bool code_ends_at(std::span<const Token> tokens, std::size_t at) {
  if (sample_code(tokens[at])) return true;
  // "TP-07": capitals, a dash and digits written together.
  return at >= 2 && digit_group(tokens[at]) && !tokens[at].after_space && tokens[at - 1].text == "-" &&
         !tokens[at - 1].after_space && capitals(tokens[at - 2]) && !tokens[at - 2].unit;
}

// The tokens of one text left aside around the seed at `at`: the tokens
// glued to it, and a word before it that says what it is.
std::pair<std::size_t, std::size_t> glued_run(std::span<const Token> tokens, std::size_t at) {
  std::size_t first = at;
  while (first > 0 && !tokens[first].after_space && tokens[first - 1].text != "," && tokens[first - 1].text != ";") {
    --first;
  }
  std::size_t end = at + 1;
  while (end < tokens.size() && !tokens[end].after_space) ++end;
  // A sentence's punctuation after the run is not its own.
  while (end > at + 1 && tokens[end - 1].kind == TokenKind::Punct &&
         std::string_view(",;:.!?").find(tokens[end - 1].text) != std::string_view::npos) {
    --end;
  }
  // "(6.00-6.45 m)": a bracket opened before the run is not its own either.
  if (first < at && tokens[first].text == "(" &&
      std::none_of(tokens.begin() + first, tokens.begin() + end, [](const Token& t) { return t.text == ")"; })) {
    ++first;
  }
  if (end > at + 1 && tokens[end - 1].text == ")" &&
      std::none_of(tokens.begin() + first, tokens.begin() + end, [](const Token& t) { return t.text == "("; })) {
    --end;
  }
  return {first, end};
}

// "not 100 mm", "rather than 90", "instead of 5": the run at `first` is the value a stated one replaces.
bool replaced_before(std::span<const Token> tokens, std::size_t first) {
  return first >= 1 && (tokens[first - 1].lower == "not" ||
                        (first >= 2 && (tokens[first - 2].lower == "rather" || tokens[first - 2].lower == "instead")));
}

// "BH4 / 1.20", "TP-07 (3.0": the run at `first` follows a sample's code.
bool after_sample_code(std::span<const Token> tokens, std::size_t first) {
  return first >= 2 && (code_ends_at(tokens, first - 1) || code_ends_at(tokens, first - 2));
}

bool month_word(const Token& t) {
  static constexpr std::string_view MONTHS[] = {"january", "february", "march", "april", "may", "june", "july",
                                                "august", "september", "october", "november", "december",
                                                "jan", "feb", "mar", "apr", "jun", "jul", "aug", "sep", "sept",
                                                "oct", "nov", "dec"};
  return t.kind == TokenKind::Word && is_one_of(t.lower, MONTHS);
}

constexpr std::string_view LETTER_GROUND = "in the greeting or signature";

// Why the run of tokens from `first` to `end`, left aside, is no value:
// what it is, judged from the run and the words around it; `fallback` when
// nothing tells.
std::string_view run_ground(std::span<const Token> tokens, std::size_t first, std::size_t end, const ModelWords& words,
                            std::string_view fallback) {
  static constexpr std::string_view REFERENCES[] = {"ref", "job", "ext", "room", "office", "id", "rev", "revision",
                                                    "drawing", "dwg", "drg", "sheet", "file", "ticket", "contract",
                                                    "project", "no", "item", "version"};
  static constexpr std::string_view PARTS[] = {"section", "sec", "sect", "clause", "para", "paragraph", "appendix",
                                               "annex", "chapter", "table", "figure", "page", "problem", "question",
                                               "example", "exercise"};
  static constexpr std::string_view DAY_PARTS[] = {"am", "pm", "a.m", "p.m", "hrs", "o'clock", "noon", "midday"};
  const std::size_t n = tokens.size();
  // The word that says what the run is: its own first word ("job 4471"), or the one before it.
  const Token* before = tokens[first].kind == TokenKind::Word ? &tokens[first]
                        : first > 0                            ? word_before(tokens, first)
                                                               : nullptr;
  bool clock = false;
  bool dated = before != nullptr && month_word(*before);
  bool coded = false;
  for (std::size_t k = first; k < end; ++k) {
    const Token& t = tokens[k];
    if (t.kind == TokenKind::Number && phone_end(tokens, k) > k) return "a phone number";
    clock = clock || (t.text == ":" && k > first && k + 1 < end && tokens[k - 1].kind == TokenKind::Number &&
                      tokens[k + 1].kind == TokenKind::Number);
    dated = dated || month_word(t);
    // "C-104", "BH3", "GW": a code of capitals or digits, not a capitalised word.
    coded = coded || (t.kind == TokenKind::Word && t.text.size() >= 2 &&
                      std::all_of(t.text.begin(), t.text.end(), [](char c) {
                        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/';
                      }));
  }
  if (end < n && is_one_of(tokens[end].lower, DAY_PARTS)) clock = true;
  if (clock) return "a time of day";
  // "built in 1968": a year.
  const Token& single = tokens[first];
  if (end == first + 1 && single.kind == TokenKind::Number && single.text.size() == 4 && single.number >= 1800 &&
      single.number <= 2100 && digits_only(single.text)) {
    return "a date";
  }
  if (dated || (end < n && month_word(tokens[end]))) return "a date";
  // A letter's other numbers are its sender's: an address, a post code.
  if (fallback == LETTER_GROUND) return fallback;
  if (tokens[first].kind == TokenKind::Number && house_number(tokens, first)) return "an address";
  if (replaced_before(tokens, first)) return "the value not meant";
  if (before != nullptr && is_one_of(before->lower, PARTS)) return "a part of a text";
  if (before != nullptr && is_one_of(before->lower, REFERENCES)) return "a reference";
  if (before != nullptr && before->lower == "km") return "a place along a route";
  if (after_sample_code(tokens, first)) return "the depth of a sample";
  if (end > first && counted_noun(words, tokens[end - 1])) return "a count of things";
  if (before != nullptr && ModelWords::holds(words.label_nouns, before->word.normal)) return "a label";
  if (coded || in_reference(tokens, first)) return "a reference";
  return fallback;
}

// The texts of the seeds, runs of them with only blanks between made one,
// each with its ground.
std::vector<std::string> seed_texts(std::span<const Token> tokens, const std::vector<bool>& seeds,
                                    const ModelWords& words, std::string_view fallback) {
  static constexpr std::string_view MARKERS[] = {"ref", "job", "ext", "room", "office", "id", "section", "rev", "km", "no"};
  std::vector<std::string> texts;
  const std::size_t n = tokens.size();
  for (std::size_t at = 0; at < n; ++at) {
    if (!seeds[at]) continue;
    auto [first, end] = glued_run(tokens, at);
    while (end < n && seeds[end] && tokens[end].after_space) end = glued_run(tokens, end).second;
    // "+44 (0)1392 555 274": a telephone number is one text.
    if (tokens[at].kind == TokenKind::Number) end = std::max(end, phone_end(tokens, at));
    const Token* before = first > 0 ? word_before(tokens, first) : nullptr;
    if (before != nullptr && (is_one_of(before->lower, MARKERS) || month_word(*before) ||
                              ModelWords::holds(words.label_nouns, before->word.normal))) {
      first = static_cast<std::size_t>(before - tokens.data());
    }
    const auto counted = [&](std::size_t k) { return k < n && counted_noun(words, tokens[k]); };
    // A value the stated one replaces ("rather than 100 mm") keeps its unit.
    if (replaced_before(tokens, first)) {
      while (end < n && tokens[end].unit) ++end;
    } else if (end < n && tokens[end].unit && after_sample_code(tokens, first)) {
      ++end;  // a sample's depth keeps its unit too
    } else if (end < n && (month_word(tokens[end]) || counted(end))) {
      // "12 March 2026": the day, the month and the year are one date.
      const bool month = month_word(tokens[end]);
      ++end;
      if (month && end < n && seeds[end] && tokens[end].text.size() == 4) end = glued_run(tokens, end).second;
    } else if (end < n && tokens[end].kind == TokenKind::Word && !tokens[end].unit &&
               !is_stop_word(tokens[end].word.normal) && counted(end + 1)) {
      end += 2;  // "250 parking spaces": the count keeps the word that describes the things
    }
    texts.push_back(aside_entry(written_span(tokens, first, end), run_ground(tokens, first, end, words, fallback)));
    at = std::max(at, end - 1);
  }
  return texts;
}

// A number in a unit or a percent ("gives 8%", "is 12 kPa").
bool states_value(const std::vector<Token>& tokens) {
  for (std::size_t k = 0; k + 1 < tokens.size(); ++k) {
    if (tokens[k].kind == TokenKind::Number && (tokens[k + 1].text == "%" || unit_after_number(tokens, k))) return true;
  }
  return false;
}

}  // namespace

// Where, in the line [from, to), a sentence starts that states a value in a
// unit or a percent ("gives 8%", "is 12 kPa"); 0 where none does. A phone
// number, an address or a room has no unit.
std::size_t stated_sentence_start(std::u32string_view chars, std::size_t from, std::size_t to) {
  for (std::size_t sentence = from; sentence < to;) {
    std::size_t end = sentence;
    while (end < to && !(chars[end] == U'.' && (end + 1 == to || chars[end + 1] == U' '))) ++end;
    if (states_value(tokenize_chars(std::u32string(chars.substr(sentence, end - sentence))))) return sentence;
    sentence = end + 1;
    while (sentence < to && chars[sentence] == U' ') ++sentence;
  }
  return 0;
}

// "Separate matter: the old 60° V-notch plate on the inlet.", "(We also
// have the old trapezoidal canal upstream, but that one is fine.)": a
// sentence that says one of `marks`, asks nothing, states a number and
// names a thing no other sentence names, beside others that state a value,
// speaks of another matter. It leaves `body` for the text returned.
std::u32string matters_apart(std::u32string& body, std::span<const std::string> marks) {
  // Most questions say no mark at all: they are not split into sentences.
  const std::string text = lower_text(utf8_encode(body));
  if (std::none_of(marks.begin(), marks.end(), [&](const std::string& m) { return text.find(m) != text.npos; })) return {};
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (std::size_t from = 0, k = 0; k < body.size(); ++k) {
    const bool stop = std::u32string_view(U".?!").find(body[k]) != std::u32string_view::npos &&
                      (k + 1 == body.size() || is_blank(body[k + 1]) || is_line_break(body[k + 1]) || body[k + 1] == U')');
    if (!stop && !is_line_break(body[k]) && k + 1 < body.size()) continue;
    while (k + 1 < body.size() && body[k + 1] == U')') ++k;
    spans.emplace_back(from, k + 1);
    from = k + 1;
  }
  std::vector<std::vector<Token>> sentences;
  for (const auto& [from, to] : spans) sentences.push_back(tokenize_chars(body.substr(from, to - from)));
  const auto says = [&](std::size_t i, const auto& test) { return std::any_of(sentences[i].begin(), sentences[i].end(), test); };
  const auto in_marks = [&](const std::string& w) {
    return std::any_of(marks.begin(), marks.end(), [&](const std::string& m) { return (" " + m + " ").find(" " + w + " ") != std::string::npos; });
  };
  std::vector<bool> apart(spans.size(), false);
  bool others = false;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    std::string said = " ";
    for (const Token& t : sentences[i]) said += t.kind == TokenKind::Word ? t.lower + " " : "";
    const auto own = [&](const Token& t) {
      if (t.kind != TokenKind::Word || is_stop_word(t.word.normal) || in_marks(t.lower)) return false;
      for (std::size_t j = 0; j < sentences.size(); ++j) {
        if (j != i && says(j, [&](const Token& u) { return u.word.normal == t.word.normal; })) return false;
      }
      return true;
    };
    apart[i] = std::any_of(marks.begin(), marks.end(), [&](const std::string& m) { return said.find(" " + m + " ") != std::string::npos; }) &&
               says(i, own) && !says(i, [](const Token& t) { return t.text == "?"; }) &&
               says(i, [](const Token& t) { return t.kind == TokenKind::Number; });
    others = others || (!apart[i] && states_value(sentences[i]));
  }
  std::u32string kept, left;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    (others && apart[i] ? left : kept) += body.substr(spans[i].first, spans[i].second - spans[i].first);
  }
  body = std::move(kept);
  return left;
}

LetterBody letter_body(std::u32string_view written, std::span<const std::string> correcting_marks,
                       std::span<const std::string> apart_marks) {
  std::vector<std::pair<std::size_t, std::size_t>> lines;
  for (std::size_t start = 0; start <= written.size();) {
    std::size_t end = start;
    while (end < written.size() && !is_line_break(written[end])) ++end;
    lines.emplace_back(start, end);
    start = end + 1;
  }
  // "On Tue 4 Mar 2025 at 09:14, Sam Reid wrote:": the heading of a message
  // quoted below is the letter's, as its greeting is.
  std::u32string text(written);
  std::u32string quoted;
  for (const auto& [from, to] : lines) {
    std::string line = lower_text(utf8_encode(written.substr(from, to - from)));
    line.erase(line.find_last_not_of(" \t") + 1);
    if (!line.ends_with("wrote:")) continue;
    quoted.append(written.substr(from, to - from)).push_back(U'\n');
    std::fill(text.begin() + static_cast<std::ptrdiff_t>(from), text.begin() + static_cast<std::ptrdiff_t>(to), U' ');
  }
  const std::u32string_view chars = text;
  std::size_t first = 0;
  // The first line with any text: one holding "→" or "m³" is no blank line,
  // though it is no greeting either.
  const auto blank = [&](std::size_t l) {
    const std::u32string_view line = chars.substr(lines[l].first, lines[l].second - lines[l].first);
    return std::all_of(line.begin(), line.end(), is_blank);
  };
  while (first < lines.size() && blank(first)) ++first;
  std::size_t cut_start = 0;
  if (first < lines.size()) {
    const auto [from, to] = lines[first];
    const std::size_t end = greeting_end(chars.substr(from, to - from));
    // A greeting alone on its line only where the message goes on below it.
    if (end != 0 && (end < to - from || first + 1 < lines.size())) cut_start = from + end;
  }
  // The signature: from the first sign-off line after which the message
  // asks nothing and states no value.
  std::size_t cut_end = chars.size();
  std::size_t l = first + 1;
  for (; l < lines.size(); ++l) {
    const auto [from, to] = lines[l];
    if (from < cut_start || !sign_off(line_words(chars.substr(from, to - from)))) continue;
    const std::u32string_view rest = chars.substr(from);
    if (rest.find_first_of(U"?=") == std::u32string_view::npos) {
      cut_end = from;
      break;
    }
  }
  // "PS: n is 0.013.", "NB Gs 2.68", "Mob 0412 555 073 Correction: the 10 kPa should read
  // 12 kPa.": a postscript or a correction below the sign-off is the
  // message's again, from its line on.
  std::size_t postscript = chars.size();
  // "Nadia Bump the 100 up to 125.", "Errata: for 52 read 65.": a line that
  // points at a number of the message speaks of it; an address's "14 Market
  // Square" points at none.
  // Read only where a sign-off leaves lines below it: most questions have none.
  std::vector<std::string> stated;
  if (cut_end < chars.size()) {
    for (const Token& t : tokenize_chars(chars.substr(cut_start, cut_end - cut_start))) {
      if (t.kind == TokenKind::Number) stated.push_back(t.text);
    }
  }
  const auto says_again = [&](std::u32string_view line) {
    static constexpr std::string_view POINTING[] = {"the", "that", "this", "for"};
    const std::vector<Token> tokens = tokenize_chars(line);
    return std::adjacent_find(tokens.begin(), tokens.end(), [&](const Token& a, const Token& b) {
             return is_one_of(a.lower, POINTING) && b.kind == TokenKind::Number &&
                    std::ranges::find(stated, b.text) != stated.end();
           }) != tokens.end();
  };
  for (++l; l < lines.size() && cut_end < chars.size(); ++l) {
    const std::u32string_view line = chars.substr(lines[l].first, lines[l].second - lines[l].first);
    std::string words = lower_text(utf8_encode(line));
    words.erase(0, words.find_first_not_of(" \t"));
    if (words.starts_with("ps") || words.starts_with("p.s") || words.starts_with("pps") || opens_note(words) ||
        corrects(words, correcting_marks) || says_again(line)) {
      postscript = lines[l].first;
      break;
    }
    // "Tel. +46 18 471 2290. Latest survey gives 8%, ...": a sentence below the
    // sign-off that states a value in a unit or a percent is the message's.
    if (const std::size_t at = stated_sentence_start(chars, lines[l].first, lines[l].second); at != 0) {
      postscript = at;
      break;
    }
  }
  LetterBody letter;
  letter.body = chars.substr(cut_start, cut_end - cut_start);
  if (postscript < chars.size()) {
    letter.body += U'\n';
    letter.body += chars.substr(postscript);
  }
  if (cut_start != 0 || cut_end != chars.size() || !quoted.empty()) {
    // The greeting, then the signature.
    letter.context = tokenize_chars(quoted.append(chars.substr(0, cut_start)) + U'\n' +
                                    std::u32string(chars.substr(cut_end, postscript - cut_end)));
  }
  const auto numbers = [](const std::vector<Token>& tokens, std::string_view ground) {
    std::vector<bool> seeds(tokens.size(), false);
    for (std::size_t k = 0; k < tokens.size(); ++k) seeds[k] = tokens[k].kind == TokenKind::Number || digit_word(tokens[k]);
    return seed_texts(tokens, seeds, no_model_words(), ground);
  };
  letter.aside = numbers(letter.context, LETTER_GROUND);
  std::ranges::move(numbers(tokenize_chars(matters_apart(letter.body, apart_marks)), "said of another matter"),
                    std::back_inserter(letter.aside));
  return letter;
}

std::vector<std::string> take_phone_numbers(std::vector<Token>& tokens) {
  std::vector<std::string> out;
  std::vector<bool> dropped(tokens.size(), false);
  for (std::size_t at = 0; at < tokens.size(); ++at) {
    if (at > 0 && tokens[at - 1].text == "=") continue;
    // "98.732 m  132 26 50": a unit's letter before a number marks no phone.
    const bool letter = at > 0 && tokens[at - 1].kind == TokenKind::Word && tokens[at - 1].text.size() == 1;
    const std::size_t end = letter ? at : phone_end(tokens, at);
    if (end <= at) continue;
    // "(406) 555-0143": the bracket of the area code is the number's.
    const std::size_t from = at > 0 && tokens[at - 1].text == "(" && !tokens[at].after_space ? at - 1 : at;
    out.push_back(aside_entry(written_span(tokens, from, end), "a phone number"));
    std::fill(dropped.begin() + static_cast<std::ptrdiff_t>(from), dropped.begin() + static_cast<std::ptrdiff_t>(end), true);
    at = end - 1;
  }
  // Each token is tested where it stands before any is moved.
  std::erase_if(tokens, [&](const Token& t) { return dropped[static_cast<std::size_t>(&t - tokens.data())]; });
  return out;
}

std::size_t replaced_value_end(std::span<const Token> tokens, std::size_t at) {
  const std::size_t n = tokens.size();
  std::size_t value = at + 1;
  if (tokens[at].lower == "rather" || tokens[at].lower == "instead") {
    if (value >= n || tokens[value].lower != (tokens[at].lower == "rather" ? "than" : "of")) return 0;
    ++value;
  } else if (tokens[at].lower != "not") {
    return 0;
  }
  if (value >= n || tokens[value].kind != TokenKind::Number || at < 2) return 0;
  std::size_t stated = at;
  if (tokens[stated - 1].text == "," || tokens[stated - 1].text == "(") --stated;
  // The value said right before, its unit running up to the mark.
  std::optional<std::size_t> number;
  for (std::size_t k = stated; k-- > 0 && stated - k <= 4;) {
    if (tokens[k].kind == TokenKind::Number) {
      number = k;
      break;
    }
    if (!tokens[k].unit) return 0;
  }
  if (!number) return 0;
  const std::optional<UnitReading> stated_unit = unit_after_number(tokens, *number);
  if (*number + 1 + (stated_unit ? stated_unit->count : 0) != stated) return 0;
  const std::optional<UnitReading> denied_unit = unit_after_number(tokens, value);
  // "95 mm, not 90": the denied value may leave its unit to the one stated;
  // a value of another kind is no alternative to it.
  if (denied_unit && (!stated_unit || !(denied_unit->parsed.dim == stated_unit->parsed.dim))) return 0;
  return value + 1 + (denied_unit ? denied_unit->count : 0);
}

void mark_revision_marks(std::span<Token> tokens) {
  for (std::size_t k = 0; k + 1 < tokens.size(); ++k) {
    if (tokens[k].lower != "rev") continue;
    std::size_t next = k + 1;
    if (tokens[next].text == "." && next + 1 < tokens.size()) ++next;
    const Token& mark = tokens[next];
    const bool letter = mark.kind == TokenKind::Word && mark.text.size() == 1;
    const bool number = mark.kind == TokenKind::Number && mark.text.size() <= 2;
    if (letter || number) tokens[k].not_unit = true;
  }
}

void mark_context_numbers(std::span<const Token> tokens, std::vector<bool>& labels) {
  for (std::size_t at = 0; at < tokens.size(); ++at) {
    // Telephone numbers are taken out before (take_phone_numbers).
    if (tokens[at].kind != TokenKind::Number || (at > 0 && tokens[at - 1].text == "=") || labels[at]) continue;
    const bool after_not = at > 0 && tokens[at - 1].lower == "not";
    const bool after_rather = at > 1 && (tokens[at - 2].lower == "rather" || tokens[at - 2].lower == "instead");
    if ((after_not || after_rather) && replaced_value_end(tokens, at - (after_not ? 1 : 2)) > at) {
      labels[at] = true;
      continue;
    }
    if (const std::size_t end = sample_depth_end(tokens, at); end > at) {
      for (std::size_t k = at; k < end; ++k) labels[k] = labels[k] || tokens[k].kind == TokenKind::Number;
      at = end - 1;
      continue;
    }
    labels[at] = numbered_by_word(tokens, at) || house_number(tokens, at) || in_reference(tokens, at) ||
                 chainage(tokens, at) || version_tail(tokens, at) || bracketed_share(tokens, at);
  }
}

void mark_sample_depths(std::span<const Token> tokens, const ModelWords& words, std::vector<bool>& labels) {
  const auto names_sample = [&](const Token& t) {
    return t.kind == TokenKind::Word && (ModelWords::holds(words.sample_nouns, t.lower) ||
                                         ModelWords::holds(words.sample_nouns, t.word.normal));
  };
  // Whether the line of each token names a sample, before or after it
  // ("BH4, 3.0-3.5 m, sample ref. L-2231").
  std::vector<bool> named(tokens.size(), false);
  for (std::size_t start = 0; start < tokens.size();) {
    std::size_t end = start + 1;
    while (end < tokens.size() && !tokens[end].after_line) ++end;
    const bool names = std::any_of(tokens.begin() + start, tokens.begin() + end, names_sample);
    std::fill(named.begin() + start, named.begin() + end, names);
    start = end;
  }
  for (std::size_t at = 2; at < tokens.size(); ++at) {
    const Token& t = tokens[at];
    if (t.kind != TokenKind::Number || labels[at]) continue;
    // Right after the code, or after a comma or a slash that follows it.
    const std::size_t code = tokens[at - 1].text == "," || tokens[at - 1].text == "/" ? at - 2 : at - 1;
    if (tokens[code + 1].after_line || !code_ends_at(tokens, code)) continue;
    const std::size_t end = depth_end(tokens, at);
    if (end == at) continue;
    // "Triaxial series - BH-07, 5.50-5.95 m", "(silty sand, BH3 2.0 m)": a
    // range of depths, or a depth that closes an aside, after a hole's code
    // is where a sample came from, named or not.
    const bool range = end > at + 2 && tokens[at + 2].kind == TokenKind::Number;
    const bool closes = end < tokens.size() && tokens[end].text == ")";
    if (!named[at] && !range && !closes) continue;
    // "BH3, 25 m from the pumped well": a distance, not a depth.
    if (end < tokens.size() && !tokens[end].after_line &&
        (tokens[end].lower == "from" || tokens[end].lower == "to" || tokens[end].lower == "apart" ||
         ModelWords::holds(words.place_words, tokens[end].lower))) {
      continue;
    }
    for (std::size_t k = at; k < end; ++k) labels[k] = labels[k] || tokens[k].kind == TokenKind::Number;
    at = end - 1;
  }
}

std::vector<std::string> aside_texts(std::span<const Token> tokens, const std::vector<bool>& labels,
                                     const ModelWords& words) {
  std::vector<bool> seeds(tokens.size(), false);
  for (std::size_t k = 0; k < tokens.size() && k < labels.size(); ++k) seeds[k] = labels[k] && tokens[k].kind == TokenKind::Number;
  return std::find(seeds.begin(), seeds.end(), true) != seeds.end() ? seed_texts(tokens, seeds, words, "a label or a reference") : std::vector<std::string>();
}

}  // namespace qv
