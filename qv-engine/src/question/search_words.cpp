/*
 * Reduces text to the normalized words that searching compares, and trims questions down to their
 * content. words_of drops stop words, splits hyphenated words and passes the rest through
 * normalize_word; search_words puts a per-thread cache in front of it. trim_question and
 * case_sensitive_word work on tokens already made, the first narrowing a range and the second
 * testing one token. The stop word and filler tables are compared with lowercase text.
 */
#include "qv/question/search_words.hpp"

#include <algorithm>
#include <unordered_map>

#include "qv/base/unicode.hpp"
#include "question/text_chars.hpp"
#include "question/word_pieces.hpp"

namespace qv {

// Both "whats" and "what's" are listed because some callers remove apostrophes before asking and
// others pass the token's lowercase form unchanged.
const std::array<std::string_view, STOP_WORD_COUNT> STOP_WORDS = {
    "a",       "an",      "the",     "of",     "in",        "on",       "at",    "to",       "for",    "and",
    "or",      "is",      "are",     "was",    "were",      "be",       "been",  "by",       "with",   "from",
    "as",      "that",    "this",    "these",  "those",     "it",       "its",   "what",     "which",  "who",
    "whom",    "find",    "compute", "calculate", "determine", "given", "give",  "using",    "use",    "how",
    "does",    "do",      "if",      "when",   "where",     "there",    "then",  "than",     "into",   "per",
    "has",     "have",    "had",     "will",   "would",     "can",      "could", "should",   "must",   "we",
    "you",     "your",    "our",     "i",      "me",        "my",       "they",  "their",    "he",     "she",
    "his",     "her",     "them",    "so",     "such",      "each",     "any",   "all",      "some",   "about",
    "after",   "before",  "over",    "under",  "between",   "through",  "during", "out",     "up",     "down",
    "off",     "not",     "no",      "only",   "also",      "very",     "just",  "please",   "evaluate", "obtain",
    "get",     "whats",   "what's",  "let",    "suppose",   "assume",   "consider", "value", "result", "answer",
};

// An empty second word marks a phrase of one word.
const std::array<FillerPhrase, FILLER_PHRASE_COUNT> FILLER_PHRASES = {{
    {"please", ""},    {"can", "you"},  {"could", "you"}, {"what", "is"},  {"what", "are"},
    {"what's", ""},    {"whats", ""},   {"find", ""},     {"compute", ""}, {"calculate", ""},
    {"determine", ""}, {"evaluate", ""}, {"give", ""},    {"get", ""},     {"obtain", ""},
    {"tell", "me"},    {"work", "out"}, {"me", ""},       {"the", ""},
}};

bool is_stop_word(std::string_view word) {
  // Built on the first call and shared afterwards; its views stay valid because STOP_WORDS lives
  // as long as the program. The lookup is exact, so the word must already be lowercase.
  static const std::unordered_set<std::string_view> table(STOP_WORDS.begin(), STOP_WORDS.end());
  return table.contains(word);
}

namespace {

struct GreekName {
  std::string_view letter;
  std::string_view name;
};

// Some letters appear under two code points, such as the Greek mu and the micro sign, so that
// either spelling gives the same name.
constexpr GreekName GREEK_NAMES[] = {
    {"σ", "sigma"}, {"μ", "mu"},    {"µ", "mu"},     {"λ", "lambda"}, {"α", "alpha"}, {"β", "beta"},
    {"ρ", "rho"},   {"θ", "theta"}, {"ω", "omega"}, {"δ", "delta"},  {"Δ", "delta"}, {"π", "pi"},
    {"φ", "phi"},   {"ϕ", "phi"},   {"γ", "gamma"}, {"τ", "tau"},    {"ψ", "psi"},   {"η", "eta"},
    {"ν", "nu"},    {"ε", "epsilon"}, {"κ", "kappa"}, {"χ", "chi"}, {"ζ", "zeta"},
};

}  // namespace

std::string without_apostrophes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != '\'') out.push_back(c);
  }
  return out;
}

// Returns views into word, which must outlive them. A word without a hyphen gives no parts, so
// callers do not count it twice.
std::vector<std::string_view> hyphen_parts(std::string_view word) {
  std::vector<std::string_view> parts;
  if (word.find('-') == std::string_view::npos) return parts;
  std::size_t start = 0;
  // The bound includes the end of the word, so a trailing hyphen yields a last empty part: "a-"
  // gives "a" and "". Callers filter out such parts.
  while (start <= word.size()) {
    std::size_t dash = word.find('-', start);
    if (dash == std::string_view::npos) dash = word.size();
    parts.push_back(word.substr(start, dash - start));
    start = dash + 1;
  }
  return parts;
}

// Gives a word the form under which it is compared, by spelling out a lone Greek letter and
// removing a plural ending. Text and query words must both go through it, or they will not meet.
// The suffixes are ASCII, so cutting bytes never splits a character.
std::string normalize_word(std::string_view w) {
  for (const GreekName& g : GREEK_NAMES) {
    if (w == g.letter) {
      w = g.name;
      break;
    }
  }
  // The plural rule below would turn it into "time".
  if (w == "times") return std::string(w);
  const std::size_t n = char_count(w);
  if (n < 4) return std::string(w);
  // "frequencies" becomes "frequency", while the four-letter "ties" falls through to the last rule
  // and becomes "tie".
  if (n > 4 && w.ends_with("ies")) return std::string(w.substr(0, w.size() - 3)) + "y";
  // "thicknesses", "stresses", "losses": the plural of a word in "ss".
  if (n > 5 && w.ends_with("sses")) return std::string(w.substr(0, w.size() - 2));
  // The exceptions keep singulars such as "stress", "radius" and "axis" whole; "forces" becomes
  // "force".
  if (w.ends_with("s") && !w.ends_with("ss") && !w.ends_with("us") && !w.ends_with("is")) {
    return std::string(w.substr(0, w.size() - 1));
  }
  return std::string(w);
}

namespace {

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  for (const Token& token : tokenize_question(text)) {
    if (token.kind != TokenKind::Word) continue;
    const std::string w = without_apostrophes(token.lower);
    std::string normal = normalize_word(w);
    // Both forms are tested because either may be the stop word: "does" would pass as "doe", and
    // "gives" is caught only as "give".
    if (!is_stop_word(w) && !is_stop_word(normal)) words.push_back(std::move(normal));
    // The parts follow the whole word, so "cross-section" can be found as itself, as "cross" and
    // as "section".
    for (std::string_view part : hyphen_parts(w)) {
      if (!part.empty() && !is_stop_word(part)) words.push_back(normalize_word(part));
    }
  }
  return words;
}

}  // namespace

// The reader asks for the words of the same names and meanings of the model
// for every capability it weighs: each thread keeps those it made, a bounded
// number, so that a text is tokenized once.
std::vector<std::string> search_words(std::string_view text) {
  constexpr std::size_t KEPT = 8192;
  // The text alone is the key, so the result must depend on nothing else. Being per thread, the
  // map needs no lock.
  thread_local std::unordered_map<std::string, std::vector<std::string>> made;
  if (const auto it = made.find(std::string(text)); it != made.end()) return it->second;
  std::vector<std::string> words = words_of(text);
  // A full cache is emptied at once rather than entry by entry. Callers hold copies, so clearing
  // takes nothing away from them.
  if (made.size() >= KEPT) made.clear();
  made.emplace(std::string(text), words);
  return words;
}

// Returns the first index and the index past the last of the tokens left once leading filler and
// closing punctuation are gone. For "can you find the stress?" the start moves 0, 2, 3, 4 and the
// end drops from 6 to 5, leaving "stress".
std::pair<std::size_t, std::size_t> trim_question(std::span<const Token> tokens) {
  std::size_t start = 0;
  const auto word_at = [&](std::size_t i, std::string_view word) {
    return tokens[i].kind == TokenKind::Word && tokens[i].lower == word;
  };
  bool moved = true;
  // Each removal restarts the table, since fillers may follow one another in any order.
  while (moved) {
    moved = false;
    for (const FillerPhrase& phrase : FILLER_PHRASES) {
      const std::size_t k = phrase.second.empty() ? 1 : 2;
      // A phrase is removed only if at least one token remains after it, so a lone "find" is kept.
      // The test also keeps the lookups below within the span.
      if (tokens.size() - start <= k) continue;
      if (!word_at(start, phrase.first) || (k == 2 && !word_at(start + 1, phrase.second))) continue;
      start += k;
      moved = true;
      break;
    }
  }
  std::size_t end = tokens.size();
  // Stops at start, so "find?" ends as an empty range, which callers must expect.
  while (end > start) {
    const Token& last = tokens[end - 1];
    if (last.kind != TokenKind::Punct || (last.text != "." && last.text != "?" && last.text != "!")) break;
    --end;
  }
  return {start, end};
}

// Tells whether a word's capitals carry meaning: it has fewer than three characters, or a capital
// after the first. "Pa" and "MPa" qualify, "Stress" does not, as a first capital may only open a
// sentence.
bool case_sensitive_word(const Token& token) {
  if (token.kind != TokenKind::Word || is_stop_word(token.lower)) return false;
  // A form is matched against every template: most words are ASCII and
  // read as they are, without decoding.
  const std::string_view text = token.text;
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // The length test comes first, so an empty text never reaches begin() + 1.
    return text.size() < 3 || std::any_of(text.begin() + 1, text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  }
  // A text has no more characters than bytes, so this limit cuts nothing. Counting characters
  // matters here: "Δp" is three bytes but two characters, and so counts as short.
  const std::u32string chars = decode_chars(token.text, token.text.size());
  if (chars.size() < 3) return true;
  return std::any_of(chars.begin() + 1, chars.end(), [](char32_t c) { return is_uppercase(c); });
}

// Returns false when the set already held the word.
bool word_set_insert(WordSet& set, std::string word) { return set.insert(std::move(word)).second; }

// Takes the words by value so that each can be moved into the set; duplicates are dropped
// silently.
void word_set_extend(WordSet& set, std::vector<std::string> words) {
  for (std::string& word : words) word_set_insert(set, std::move(word));
}

}  // namespace qv
