#include "qv/question/phrases.hpp"

#include <algorithm>
#include <cctype>
#include <limits>
#include <optional>

#include "question/text_chars.hpp"
#include "qv/question/matching.hpp"
#include "qv/question/search_words.hpp"
#include "question/word_pieces.hpp"

namespace qv {

// "whats" is "what's" typed without its apostrophe.
constexpr std::array<std::string_view, 18> ASKING_VERBS = {
    "how",     "what",    "whats",   "find",     "give",     "which",     "state",     "obtain",   "derive",
    "compute", "express", "predict",  "estimate", "evaluate",  "calculate", "locate", "integrate", "determine"};

const std::array<std::string_view, 29> LEADING_SKIP_WORDS = {
    "a",        "is",       "an",        "be",        "are",         "was",          "the",    "its",
    "new",      "were",     "this",      "that",      "will",        "much",         "many",   "their",
    "these",    "would",    "value",     "exact",     "total",       "values",       "needed", "required",
    "expected", "resulting", "numerical", "approximate", "corresponding"};

const std::array<std::string_view, 55> PHRASE_STOP_WORDS = {
    "given",  "with",   "when",  "if",     "where",  "using",  "that",    "which",  "whose", "assuming", "for",
    "from",   "of",     "in",    "at",     "to",     "by",     "on",      "after",  "before", "under",   "between",
    "while",  "as",     "than",  "and",    "or",     "is",     "are",     "was",    "were",  "be",       "will",
    "does",   "do",     "would", "should", "can",    "could",  "must",    "has",    "have",  "had",      "about",
    "around", "over",   "across", "among", "within", "per",    "versus",  "vs",     "into",  "onto",     "through"};

const std::array<std::string_view, 5> COMPLEMENT_WORDS = {"of", "in", "for", "about", "around"};

const std::array<std::string_view, 10> COMPLEMENT_SKIP_WORDS = {"a",    "an",   "of",   "the",   "its",
                                                                "for",  "this", "each", "these", "their"};

const std::array<std::string_view, 50> FRAMING_WORDS = {
    "verify", "check", "show",  "prove",   "decide", "test",     "confirm", "is",    "are",  "does",
    "do",     "can",   "will",  "would",   "should", "could",    "if",      "given", "suppose", "assume",
    "consider", "let", "use",   "using",   "with",   "for",      "in",      "a",     "an",   "there",
    "we",     "i",     "you",   "they",    "it",     "here",     "this",    "that",  "these", "those",
    "imagine", "assess", "tell", "say",    "on",     "at",       "after",   "when",  "two",  "three"};

const std::array<std::string_view, 26> GENERIC_ASKED_WORDS = {
    "set",    "data",   "list",   "item",   "value",  "given",   "score",   "point",     "these",
    "those",  "above",  "below",  "entry",  "group",  "sample",  "number",  "series",    "result",
    "figure", "record", "dataset", "reading", "following", "collection", "observation", "measurement"};

namespace {

template <std::size_t N>
bool in_table(const std::array<std::string_view, N>& table, std::string_view word) {
  return std::find(table.begin(), table.end(), word) != table.end();
}

bool is_word(const Token& token) { return token.kind == TokenKind::Word; }

constexpr std::array<std::string_view, 5> CHECKING_VERBS = {"verify", "recompute", "recalculate", "recheck", "confirm"};
constexpr std::array<std::string_view, 12> REQUEST_VERBS = {"work", "confirm", "report",  "needs", "wants", "requires",
                                                            "need", "want",    "require", "meant", "mean",  "just"};
// "hows" as "how", "check" opening a sentence, the needing verbs and "convert ... to".
constexpr std::array<std::string_view, 6> OTHER_OPENERS = {"hows", "check", "convert", "need", "needs", "want"};

// Shorter words first: most words are told apart by their length alone.
constexpr bool shorter_first(std::string_view a, std::string_view b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

template <std::size_t... N>
constexpr auto sorted_words(const std::array<std::string_view, N>&... tables) {
  std::array<std::string_view, (N + ...)> out{};
  auto at = out.begin();
  ((at = std::copy(tables.begin(), tables.end(), at)), ...);
  std::sort(out.begin(), out.end(), shorter_first);
  return out;
}

// Every word an asking form or a request can open with.
constexpr auto OPENING_WORDS = sorted_words(ASKING_VERBS, CHECKING_VERBS, REQUEST_VERBS, OTHER_OPENERS);

// Whether the token can open any asking form or request: most words open
// none, and the clause rules look at every token of a question several
// times. "what's" counts as "what".
bool may_open_asking(const Token& token) {
  std::string_view word = token.lower;
  if (word.ends_with("'s")) word.remove_suffix(2);
  return std::binary_search(OPENING_WORDS.begin(), OPENING_WORDS.end(), word, shorter_first);
}

// The last mark of the question, before an aside that may follow it: "Q?
// (Hazen-Williams)".
std::size_t closing_mark(std::span<const Token> tokens) {
  std::size_t mark = tokens.size() - 1;
  // "T = ? m2/d", "Pp = ? kN/m": the unit the result is wanted in, after its mark.
  std::size_t end = tokens.size();
  while (end > 1 && tokens[end - 1].text == ".") --end;
  for (std::size_t back = 2; back <= 6 && back <= end; ++back) {
    const std::size_t q = end - back;
    if (tokens[q].text != "?") continue;
    const std::optional<UnitReading> unit = unit_after_number(tokens, q);
    if (unit && q + 1 + unit->count == end) return q;
    break;
  }
  if (tokens.back().text == ")") {
    for (std::size_t i = tokens.size(); i-- > 0;) {
      if (tokens[i].text == "(") {
        if (i > 0) mark = i - 1;
        break;
      }
    }
  }
  return mark;
}

}  // namespace

// "what's" asks as "what" does.
bool is_asking_verb(const Token& token) {
  if (!is_word(token)) return false;
  std::string_view word = token.lower;
  if (word.ends_with("'s")) word.remove_suffix(2);
  // "whats the peak flow" as typed without the apostrophe.
  if (word == "whats" || word == "hows") word.remove_suffix(1);
  return in_table(ASKING_VERBS, word);
}

namespace {

// "Mainly I need the peak outflow", "we chiefly want the ...": a need said
// to be the main one asks, whatever question came before it.
bool need_stressed(std::span<const Token> tokens, std::size_t at) {
  constexpr std::string_view STRESS[] = {"mainly", "chiefly", "primarily", "especially", "particularly", "mostly"};
  for (std::size_t k = at, seen = 0; k-- > 0 && seen < 4; ++seen) {
    if (tokens[k].text == "." || tokens[k].text == "?" || tokens[k].text == "!" || tokens[k].text == ";") return false;
    if (std::find(std::begin(STRESS), std::end(STRESS), tokens[k].lower) != std::end(STRESS)) return true;
  }
  return false;
}

// "w = 18% - need the saturated unit weight", "I want the flow": "need" or
// "want" after a dash, a colon or the one who asks, and before a word, asks.
bool is_needing_verb(std::span<const Token> tokens, std::size_t i) {
  const Token& t = tokens[i];
  if (t.lower != "need" && t.lower != "needs" && t.lower != "want") return false;
  if (i + 1 >= tokens.size() || !is_word(tokens[i + 1])) return false;
  // "I want to set out the pegs tomorrow": what one means to do asks nothing;
  // "want to know", "need to check" ask.
  if (tokens[i + 1].lower == "to") {
    constexpr std::string_view FINDING[] = {"know", "check", "find", "work", "calculate", "compute", "determine",
                                            "estimate", "get", "see", "confirm"};
    if (i + 2 >= tokens.size() ||
        std::find(std::begin(FINDING), std::end(FINDING), tokens[i + 2].lower) == std::end(FINDING)) {
      return false;
    }
  }
  if (i == 0) return true;
  const std::string_view before = tokens[i - 1].lower;
  // "Normal depth is 0.41 m; need the critical depth": a need that opens a clause.
  return before == "-" || before == "\u2013" || before == "\u2014" || before == ":" || before == ";" || before == "i" ||
         before == "we";
}

}  // namespace

// "convert chezy c = 48 to manning n": what follows its "to" is asked.
std::optional<std::size_t> converted_to(std::span<const Token> tokens, std::size_t i) {
  if (tokens[i].lower != "convert") return std::nullopt;
  for (std::size_t k = i + 1; k + 1 < tokens.size(); ++k) {
    if (tokens[k].kind == TokenKind::Punct && std::string_view(".?!;,").find(tokens[k].text) != std::string_view::npos) {
      break;
    }
    if (tokens[k].lower == "to" && is_word(tokens[k + 1])) return k;
  }
  return std::nullopt;
}

namespace {

// A check note asks a figure again: "verify the active thrust", "recompute
// the settlement". "Verify that the channel is stable" asks no figure.
// "Check the active thrust.", "Check Pa.": "check" opening a sentence asks
// so too; "Check of added stress", "Settlement check" name the note.
bool is_checking_verb(std::span<const Token> tokens, std::size_t i) {
  const auto mark = [&](std::size_t k, std::string_view marks) {
    return tokens[k].kind == TokenKind::Punct && !tokens[k].text.empty() && marks.find(tokens[k].text) != std::string_view::npos;
  };
  const bool opens = i == 0 || tokens[i].after_line || mark(i - 1, ".?!;");
  if (!in_table(CHECKING_VERBS, tokens[i].lower) && !(tokens[i].lower == "check" && opens)) {
    return false;
  }
  if (i + 1 >= tokens.size()) return false;
  if (tokens[i + 1].lower == "the" || tokens[i + 1].lower == "a") return true;
  // A symbol alone before the sentence's end.
  const Token& next = tokens[i + 1];
  return is_word(next) && !next.unit && next.text.size() <= 4 && i + 2 < tokens.size() && mark(i + 2, ".?!") &&
         next.text != next.lower;
}

}  // namespace

bool is_asking_at(std::span<const Token> tokens, std::size_t i) {
  if (!may_open_asking(tokens[i])) return false;
  return is_asking_verb(tokens[i]) || is_needing_verb(tokens, i) || is_checking_verb(tokens, i) ||
         converted_to(tokens, i).has_value();
}

namespace {

// A punctuation token whose text is one of the characters of `marks`.
bool is_mark_in(const Token& token, std::string_view marks) {
  return token.kind == TokenKind::Punct && !token.text.empty() && marks.find(token.text) != std::string_view::npos;
}

// The mark that ends the sentence holding token `i`, or "" at the end.
std::string_view sentence_mark(std::span<const Token> tokens, std::size_t i) {
  for (std::size_t k = i; k < tokens.size(); ++k) {
    if (is_mark_in(tokens[k], ".?!;")) return tokens[k].text;
  }
  return {};
}

// "need the critical depth to confirm the flow is subcritical. yc = ?",
// "Calculate yc to check the regime.": a verb after "to" and a noun says
// what the answer is for. Where the sentence asked before it, or a later
// sentence asks, it names no result; "Use the chart to find the factor"
// asks with it still.
bool purpose_verb(std::span<const Token> tokens, std::size_t i, std::optional<std::size_t> asked_before) {
  constexpr std::string_view WANTING[] = {"want", "wants", "wanted", "need", "needs", "needed", "like", "love",
                                          "able", "going", "try", "trying", "tried", "have", "has", "had",
                                          "ask", "asked", "asking", "how", "what", "where", "me", "us", "you",
                                          "please", "wish", "hope", "hoping", "writing", "required", "supposed",
                                          "meant", "help", "used", "possible"};
  if (i < 2 || tokens[i - 1].lower != "to" || !is_word(tokens[i - 2]) || tokens[i - 2].unit ||
      std::find(std::begin(WANTING), std::end(WANTING), tokens[i - 2].lower) != std::end(WANTING)) {
    return false;
  }
  std::size_t end = i;
  while (end < tokens.size() && !is_mark_in(tokens[end], ".?!;")) ++end;
  if (asked_before) {
    bool same = true;
    for (std::size_t k = *asked_before; k < i && same; ++k) same = !is_mark_in(tokens[k], ".?!;");
    if (same) return true;
  }
  return end < tokens.size() && tokens[end].text != "?" &&
         std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(end) + 1, tokens.end(),
                     [](const Token& t) { return t.text == "?"; });
}

// An arrow ("n = 0.035 -> C?", "→") ends at token `i`.
bool arrow_at(std::span<const Token> tokens, std::size_t i) {
  const Token& t = tokens[i];
  return t.text == "\u2192" || (t.text == ">" && i > 0 && (tokens[i - 1].text == "-" || tokens[i - 1].text == "="));
}

// "rect section b=3.2 m y=1.4 m -> hydraulic radius": words alone after an
// arrow close the question and ask, as a question mark would.
bool ends_with_arrow_part(std::span<const Token> tokens) {
  std::size_t i = tokens.size();
  while (i > 0 && tokens[i - 1].text == ".") --i;
  const std::size_t end = i;
  while (i > 0 && is_word(tokens[i - 1])) --i;
  return i < end && i > 0 && arrow_at(tokens, i - 1);
}

}  // namespace

bool is_generic_asked_word(std::string_view word) { return in_table(GENERIC_ASKED_WORDS, word); }

namespace {

constexpr std::array<std::string_view, 3> WH_WORDS = {"what", "which", "how"};

// An auxiliary between a "what" and a later verb: "what ... does ... give".
bool helper_between(std::span<const Token> tokens, std::size_t from, std::size_t to) {
  constexpr std::string_view HELPERS[] = {"does", "do", "did", "will", "would", "should", "can", "could", "might"};
  for (std::size_t k = from + 1; k < to; ++k) {
    if (std::find(std::begin(HELPERS), std::end(HELPERS), tokens[k].lower) != std::end(HELPERS)) return true;
  }
  return false;
}

// A request that asks as an asking verb does: "I need the ...", "we only
// want the ...", "Need the ...", "Work out the ...". The token the asked
// words begin at.
std::optional<std::size_t> requested_from(std::span<const Token> tokens, std::size_t i) {
  if (!is_word(tokens[i]) || i + 1 >= tokens.size()) return std::nullopt;
  const std::string& word = tokens[i].lower;
  if (!in_table(REQUEST_VERBS, word)) return std::nullopt;
  // A sentence's start, or "please" (and "also") before the verb.
  const auto opens = [&](std::size_t k) {
    if (k > 0 && tokens[k - 1].lower == "also") --k;
    if (k > 0 && tokens[k - 1].lower == "please") --k;
    if (k > 0 && (tokens[k - 1].lower == "but" || tokens[k - 1].lower == "and" || tokens[k - 1].lower == "so")) --k;
    return k == 0 || is_mark_in(tokens[k - 1], ".?!;:,");
  };
  // "Could you work out ..." asks as "work out" opening a sentence does.
  const bool after_to = i > 0 && (tokens[i - 1].lower == "to" || tokens[i - 1].lower == "you");
  if (word == "work" && tokens[i + 1].lower == "out" && (opens(i) || after_to)) {
    return i + 2;
  }
  // "Can you confirm the chainage of the PC?", "Please confirm the level".
  if (word == "confirm" && is_word(tokens[i + 1]) && (opens(i) || (i > 0 && tokens[i - 1].lower == "you"))) {
    return i + 1;
  }
  // "please also report the RMSE".
  if (word == "report" && tokens[i + 1].lower == "the" && opens(i)) {
    return i + 1;
  }
  // "Sorry, wrong question: I meant the specific yield.", "On second
  // thoughts, just the void ratio": what is asked, taken back and asked anew.
  const bool article = tokens[i + 1].lower == "the" || tokens[i + 1].lower == "a" || tokens[i + 1].lower == "an";
  const bool asker = i > 0 && (tokens[i - 1].lower == "i" || tokens[i - 1].lower == "we");
  if ((word == "meant" || word == "mean") && article && asker && i + 2 < tokens.size() && is_word(tokens[i + 2])) {
    return i + 1;
  }
  if (word == "just" && tokens[i + 1].lower == "the" && opens(i)) return i + 1;
  // "The client only wants the coefficient of uniformity."
  const bool third = word == "needs" || word == "wants" || word == "requires";
  if (third && tokens[i + 1].lower == "the" && i > 0 && is_word(tokens[i - 1])) return i + 1;
  if (word != "need" && word != "want" && word != "require") return std::nullopt;
  if (!is_word(tokens[i + 1]) || (tokens[i + 1].lower != "the" && tokens[i + 1].lower != "a" &&
                                  tokens[i + 1].lower != "an" && tokens[i + 1].lower != "to")) {
    return std::nullopt;
  }
  // "need to know the ...", "want to find the ...": the words after the verb.
  std::size_t from = i + 1;
  if (tokens[from].lower == "to") {
    if (from + 2 >= tokens.size() || !is_word(tokens[from + 1])) return std::nullopt;
    if (tokens[from + 1].lower != "know" && tokens[from + 1].lower != "check") return std::nullopt;
    from += 2;
  }
  if (opens(i)) return from;
  constexpr std::string_view ADVERBS[] = {"only", "just", "also", "really", "still", "now", "mainly"};
  std::size_t subject = i - 1;
  if (subject > 0 && std::find(std::begin(ADVERBS), std::end(ADVERBS), tokens[subject].lower) != std::end(ADVERBS)) {
    --subject;
  }
  const bool pronoun = tokens[subject].lower == "i" || tokens[subject].lower == "we";
  return pronoun ? std::optional<std::size_t>(from) : std::nullopt;
}

// "γ=18kN/m³ → qa? FS 3": words alone between an arrow and a question
// mark that a short statement of a value follows; the mark, or none.
std::optional<std::size_t> arrow_question(std::span<const Token> tokens) {
  std::size_t q = tokens.size();
  while (q > 0 && tokens[q - 1].text != "?") --q;
  if (q == 0 || q == tokens.size() || tokens.size() - q > 5) return std::nullopt;
  const std::size_t mark = q - 1;
  const bool value_after = std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(q), tokens.end(),
                                       [](const Token& t) { return t.kind == TokenKind::Number; });
  std::size_t k = mark;
  while (k > 0 && is_word(tokens[k - 1])) --k;
  const bool words = k < mark && mark - k <= 4;
  if (!value_after || !words || k == 0 || !arrow_at(tokens, k - 1)) return std::nullopt;
  return mark;
}

// A clause that asks about "it" alone: "What is it?", "how big is it?",
// "and what is the value?".
bool refers_back(std::span<const Token> tokens, std::size_t start) {
  constexpr std::string_view PRONOUNS[] = {"it", "this", "that", "value", "answer", "result"};
  bool pronoun = false;
  for (std::size_t k = start + 1; k < tokens.size() && !is_mark_in(tokens[k], ".?!;"); ++k) {
    if (!is_word(tokens[k])) return false;
    const std::string& w = tokens[k].lower;
    if (std::find(std::begin(PRONOUNS), std::end(PRONOUNS), w) != std::end(PRONOUNS)) {
      pronoun = true;
    } else if (w != "is" && w != "was" && w != "be" && w != "would" && w != "will" && w != "the") {
      return false;
    }
  }
  return pronoun;
}

// "I need it by Friday", "I need the number for the pressure check", "I
// need to know before Monday": a need that names no particular thing.
bool names_nothing(std::span<const Token> tokens, std::size_t need) {
  constexpr std::string_view ANY[] = {"it", "this", "that", "them", "to", "answer", "answers", "figure", "figures"};
  const std::vector<std::string> head = relevant_words(tokens, tokens.size(), need + 1, tokens.size()).head;
  return head.empty() || is_generic_asked_word(head.front()) ||
         std::find(std::begin(ANY), std::end(ANY), head.front()) != std::end(ANY);
}

// "I need the bulk unit weight, can you calculate?": an asking verb with
// nothing after it asks for what the clause before named.
bool asks_nothing(std::span<const Token> tokens, std::size_t start) {
  return start + 1 >= tokens.size() || is_mark_in(tokens[start + 1], ".?!;");
}

// "state whether the limit is met", "say if it passes": a clause that asks
// only whether something holds.
bool asks_whether(std::span<const Token> tokens, std::size_t start) {
  return start + 1 < tokens.size() && (tokens[start + 1].lower == "whether" || tokens[start + 1].lower == "if");
}

}  // namespace

std::pair<std::size_t, std::size_t> question_clause(std::span<const Token> tokens) {
  if (tokens.empty()) return {0, 0};
  std::size_t start = 0;
  bool verb = false;
  // "for which Nc = 44", ", which is": a relative "which" asks nothing; "For
  // which return period ...?" at a sentence's start still asks.
  const auto relative = [&](std::size_t i) {
    if (tokens[i].lower != "which" || i == 0) return false;
    const Token& before = tokens[i - 1];
    if (before.text == ",") return true;
    // "under a point which is 2 m away": "which" after "a" or "the" and a noun.
    const bool article = i >= 2 && (tokens[i - 2].lower == "a" || tokens[i - 2].lower == "an" ||
                                    tokens[i - 2].lower == "the");
    if (article && before.kind == TokenKind::Word) return true;
    constexpr std::string_view PREPOSITIONS[] = {"for", "in", "of", "by", "at", "on", "from", "with", "to", "under"};
    const bool preposition = std::find(std::begin(PREPOSITIONS), std::end(PREPOSITIONS), before.lower) !=
                             std::end(PREPOSITIONS);
    return preposition && i >= 2 && !is_mark_in(tokens[i - 2], ".?!;:");
  };
  // "Our cross-sections, taken every 50 ft, give cut areas of ... . Volume
  // by the prismoidal rule?": inside a statement that a question follows,
  // "give" says what something gives; opening its sentence it asks.
  const auto stated_give = [&](std::size_t i) {
    constexpr std::string_view OPENERS[] = {"please", "also", "and", "kindly", "then", "now", "so", "hence",
                                            "thus", "therefore", "you", "can", "could", "would", "to", "just"};
    std::size_t k = i;
    while (k > 0 && std::find(std::begin(OPENERS), std::end(OPENERS), tokens[k - 1].lower) != std::end(OPENERS)) --k;
    if (k == 0 || is_mark_in(tokens[k - 1], ".?!;:")) return false;
    std::size_t end = i;
    while (end < tokens.size() && !is_mark_in(tokens[end], ".?!;")) ++end;
    return end < tokens.size() && tokens[end].text != "?" &&
           std::any_of(tokens.begin() + static_cast<std::ptrdiff_t>(end), tokens.end(),
                       [](const Token& t) { return t.text == "?"; });
  };
  // "at steady state", "the estimate": a noun, not a verb that asks.
  const auto noun = [&](std::size_t i) {
    if (tokens[i].lower == "give") return stated_give(i);
    if (i == 0 || (tokens[i].lower != "state" && tokens[i].lower != "estimate")) return false;
    constexpr std::string_view BEFORE[] = {"steady", "the", "a", "an", "this", "that", "its", "their", "our",
                                           "initial", "final", "first", "best"};
    if (std::find(std::begin(BEFORE), std::end(BEFORE), tokens[i - 1].lower) != std::end(BEFORE)) return true;
    // "flood estimate for culvert 3": after a noun it is one; a verb
    // follows a mark, "to", "please", a subject, a helper or an adverb.
    constexpr std::string_view VERB_AFTER[] = {"to",   "please", "and",   "or",     "then",   "also",  "now",
                                               "so",   "you",    "we",    "i",      "can",    "could", "would",
                                               "will", "should", "must",  "roughly", "quickly", "just", "first"};
    return is_word(tokens[i - 1]) && !tokens[i - 1].unit &&
           std::find(std::begin(VERB_AFTER), std::end(VERB_AFTER), tokens[i - 1].lower) == std::end(VERB_AFTER);
  };
  std::size_t wh = tokens.size();  // the "what" or "how" of the sentence, or none
  std::optional<std::size_t> before;  // the asking start before the last
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (is_mark_in(tokens[i], ".?!;")) wh = tokens.size();
    if (!may_open_asking(tokens[i])) continue;
    if (is_asking_at(tokens, i) && !relative(i) && !noun(i) &&
        !purpose_verb(tokens, i, verb ? std::optional(start) : std::nullopt)) {
      // "What storativity does the straight line give?": a verb after the
      // sentence's "what" and its "does" is that question's own.
      if (wh < i && helper_between(tokens, wh, i)) continue;
      if (verb) before = start;
      start = i;
      verb = true;
      if (in_table(WH_WORDS, tokens[i].lower) || tokens[i].lower.starts_with("what")) wh = i;
    } else if (const std::optional<std::size_t> asked = requested_from(tokens, i)) {
      if (verb) before = start;
      start = *asked;
      verb = true;
    }
  }
  // "I need the horizontal component. What is it?": a last clause that
  // asks only about "it" asks what the one before named; so does one that
  // asks only yes or no ("Compute Sc and state whether the limit is met").
  if (before && (refers_back(tokens, start) || asks_whether(tokens, start) || asks_nothing(tokens, start))) {
    start = *before;
  }
  // "What friction loss should I allow? I need the number for the pressure
  // check.": a statement of need after a question says what the answer is
  // for; the question asks.
  if (verb && is_needing_verb(tokens, start) && sentence_mark(tokens, start) != "?" && !need_stressed(tokens, start) &&
      names_nothing(tokens, start)) {
    if (before && sentence_mark(tokens, *before) == "?") {
      start = *before;
    } else if (!before && std::any_of(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(start),
                                      [](const Token& t) { return t.text == "?"; })) {
      // "Can you confirm the PC? I want to set out the pegs.": the question
      // mark asks, as where no verb asks.
      verb = false;
      start = 0;
    }
  }
  // Without an asking verb, a question mark asks with its own sentence:
  // "Pipe 600 m long, C = 110. Head loss?" asks "Head loss".
  std::size_t mark = closing_mark(tokens);
  if (const std::optional<std::size_t> asked = arrow_question(tokens); !verb && asked) mark = *asked;
  // "K in m/day please" asks as "K in m/day?" does.
  if (tokens[mark].text == "." && mark > 0) --mark;
  const bool please = tokens[mark].lower == "please";
  // "Could you confirm the thrust? Treat the wall as smooth.": with no
  // asking verb, the last question asks though a statement follows it.
  if (!verb && !please && tokens[mark].text != "?") {
    for (std::size_t i = mark; i-- > 0;) {
      if (tokens[i].text == "?") {
        mark = i;
        break;
      }
    }
  }
  const bool arrow_part = ends_with_arrow_part(tokens);
  if (arrow_part) {
    mark = tokens.size();
    while (tokens[mark - 1].text == ".") --mark;
  }
  if (!verb && tokens.size() >= 2 && (arrow_part || tokens[mark].text == "?" || please)) {
    for (std::size_t i = mark; i-- > 0;) {
      const Token& t = tokens[i];
      // An arrow ("n = 0.035 -> C?") leads to the asked part as a full stop would.
      const bool arrow = arrow_at(tokens, i);
      // So does a dash with blanks around it: "n = 0.014 - velocity?", "after loading — U?",
      // "400 d -- average degree of consolidation?".
      const bool doubled = t.text == "-" && i > 0 && tokens[i - 1].text == "-" && tokens[i - 1].after_space;
      const bool dash = (t.text == "-" || t.text == "--" || t.text == "\u2013" || t.text == "\u2014") &&
                        (t.after_space || doubled) && tokens[i + 1].after_space && is_word(tokens[i + 1]);
      const bool ends = is_mark_in(t, ".!;") || (t.text == ":" && tokens[i + 1].after_space) || arrow || dash;
      if (t.kind == TokenKind::Punct && ends) {
        start = i + 1;
        break;
      }
    }
    // "...rough wall: φ = 31°, δ = 14°, H = 1.8 m?": values after a colon
    // are data, and the question asks with its opening words.
    if (start > 0 && start + 1 < tokens.size() && tokens[start - 1].text == ":" && is_word(tokens[start]) &&
        (tokens[start + 1].text == "=" || tokens[start + 1].text == ":" || tokens[start + 1].kind == TokenKind::Number)) {
      start = 0;
    }
  }
  std::size_t end = tokens.size();
  for (std::size_t i = start + 1; i < tokens.size(); ++i) {
    if (is_mark_in(tokens[i], ".?!;")) {
      end = i;
      break;
    }
  }
  return {start, end};
}

PhraseWords relevant_words(std::span<const Token> tokens, std::size_t count, std::size_t from, std::size_t to) {
  PhraseWords out;
  const std::size_t limit = std::min({count, to, tokens.size()});
  std::size_t i = from;
  while (i < limit) {
    const Token& t = tokens[i];
    if (out.head.empty()) {
      if (t.kind == TokenKind::Number || t.text == "'" || t.text == "%") {
        ++i;
        continue;
      }
      if (!is_word(t)) break;
      std::string word = without_apostrophes(t.lower);
      if (in_table(LEADING_SKIP_WORDS, word)) {
        ++i;
        continue;
      }
      out.head.push_back(std::move(word));
      out.head_tokens.push_back(&t);
      ++i;
    } else {
      if (!is_word(t) || in_table(PHRASE_STOP_WORDS, t.lower)) break;
      out.head.push_back(without_apostrophes(t.lower));
      out.head_tokens.push_back(&t);
      ++i;
    }
    if (out.head.size() == 8) break;
  }
  if (i >= limit || !in_table(COMPLEMENT_WORDS, tokens[i].lower)) return out;
  for (std::size_t j = i + 1; j < limit && out.complement.size() < 6; ++j) {
    const Token& t = tokens[j];
    if (!is_word(t)) break;
    if (in_table(COMPLEMENT_SKIP_WORDS, t.lower)) continue;
    if (in_table(PHRASE_STOP_WORDS, t.lower)) break;
    out.complement.push_back(without_apostrophes(t.lower));
    out.complement_tokens.push_back(&t);
  }
  return out;
}

bool question_asks(std::span<const Token> tokens) {
  if (!tokens.empty() && tokens[closing_mark(tokens)].text == "?") return true;
  if (ends_with_arrow_part(tokens)) return true;
  if (!tokens.empty() && tokens.back().lower == "please") return true;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (may_open_asking(tokens[i]) && (is_asking_at(tokens, i) || requested_from(tokens, i))) return true;
  }
  return false;
}

PhraseWords asked_phrase(std::span<const Token> tokens) {
  PhraseWords phrase = asked_phrase_and_complement(tokens);
  phrase.complement.clear();
  phrase.complement_tokens.clear();
  return phrase;
}

PhraseWords asked_phrase_and_complement(std::span<const Token> tokens) {
  const auto [start, end] = question_clause(tokens);
  return clause_phrase(tokens, start, end);
}

namespace {

// "strip load width 2.5 m q 180 kPa, vert stress increase at depth 3 m?":
// the last clause after a comma asks when two words or more open it before
// a word that ties them to its values.
std::optional<PhraseWords> asking_last_clause(std::span<const Token> tokens, std::size_t mark) {
  std::size_t comma = mark;
  while (comma > 0 && tokens[comma - 1].text != ",") --comma;
  if (comma < 3) return std::nullopt;
  std::size_t k = comma;
  while (k < mark && is_word(tokens[k]) && !tokens[k].unit && !in_table(PHRASE_STOP_WORDS, tokens[k].lower)) ++k;
  const bool tied = k < mark && in_table(PHRASE_STOP_WORDS, tokens[k].lower);
  const bool data_before = std::any_of(tokens.begin(), tokens.begin() + comma,
                                       [](const Token& t) { return t.kind == TokenKind::Number; });
  if (!tied || k - comma < 2 || !data_before) return std::nullopt;
  PhraseWords clause = relevant_words(tokens, tokens.size(), comma, mark);
  if (clause.head.empty()) return std::nullopt;
  return clause;
}

// The closing part of a question that data opens, when it asks: after the
// last mark or value ("R = 600 m, Δ = 28.5°, length of curve?").
std::optional<PhraseWords> closing_part(std::span<const Token> tokens, bool asks) {
  // "R = 600 m, Δ = 28.5°, length of curve?": data opens the question and
  // its last part asks.
  // So does a short last part without a number after data ("part-full
  // pipe, D=900mm, y=650mm, S=0.0012, n=0.015, Q?", "rect channel b 3.2 m
  // y 1.15 m hyd radius?"), from its last mark or value.
  // Words that ask nothing end so too: "... 82 44 m^3/s, return period of each".
  const bool untold = !asks &&
                      std::none_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.text == "?"; });
  std::size_t mark = closing_mark(tokens);
  if (untold && tokens[mark].text != ".") mark = tokens.size();
  if (tokens.size() <= 3 || !(untold || tokens[mark].text == "?")) return std::nullopt;
  std::size_t from = mark;
  while (from > 0 && tokens[from - 1].text != "," && tokens[from - 1].text != ";" && tokens[from - 1].text != ":" &&
         tokens[from - 1].text != "." && tokens[from - 1].kind != TokenKind::Number && !tokens[from - 1].unit) {
    --from;
  }
  // After a value the words may still describe it ("1.5 yr after
  // loading", "0.48 m depth", "2 m wide channel"); two words or more
  // that do not begin so ask.
  constexpr std::string_view DESCRIBING[] = {"wide", "deep", "long", "high", "tall", "thick", "off", "away",
                                             "apart", "below", "above", "beneath", "under", "behind", "down",
                                             "up", "upstream", "downstream", "across", "along", "beyond"};
  // "circ pipe dia 900 mm flowing 0.55 m deep wetted perim?": after
  // opening words that name data, not "Froude number for ...", a
  // measuring word closes its value, and two words or more after it ask.
  constexpr std::string_view MEASURING[] = {"wide", "deep", "long", "high", "tall", "thick"};
  const auto first_value = std::find_if(tokens.begin(), tokens.end(),
                                        [](const Token& t) { return t.kind == TokenKind::Number; });
  const bool data_opens = std::none_of(tokens.begin(), first_value, [](const Token& t) {
    return !is_word(t) || in_table(PHRASE_STOP_WORDS, t.lower);
  });
  const bool after_number = from > 0 && (tokens[from - 1].kind == TokenKind::Number || tokens[from - 1].unit);
  const bool measured =
      data_opens && after_number && from < mark &&
      std::find(std::begin(MEASURING), std::end(MEASURING), tokens[from].lower) != std::end(MEASURING);
  if (measured && mark - from >= 3 &&
      std::all_of(tokens.begin() + from + 1, tokens.begin() + mark, [](const Token& t) { return is_word(t); })) {
    ++from;
  }
  const bool after_value = from > 0 && (tokens[from - 1].kind == TokenKind::Number || tokens[from - 1].unit);
  // A lone symbol closing the question ("... cd 0.95 q?", "... 5 cu?")
  // names no value: symbols stand before their values.
  const bool lone_symbol = mark - from == 1 && is_word(tokens[from]) && !tokens[from].unit &&
                           char_count(tokens[from].lower) <= 3 && !is_stop_word(tokens[from].word.normal);
  const bool describes = after_value && ((mark - from < 2 && !lone_symbol) || !is_word(tokens[from]) ||
                                         is_stop_word(tokens[from].word.normal) ||
                                         in_table(LEADING_SKIP_WORDS, tokens[from].lower) ||
                                         in_table(PHRASE_STOP_WORDS, tokens[from].lower) ||
                                         std::find(std::begin(DESCRIBING), std::end(DESCRIBING),
                                                   tokens[from].lower) != std::end(DESCRIBING));
  const bool short_part = !describes && mark - from <= 4 &&
                          std::none_of(tokens.begin() + from, tokens.begin() + mark,
                                       [](const Token& t) { return t.kind == TokenKind::Number; });
  const bool data_first = tokens[1].text == "=";
  const bool data_before = std::any_of(tokens.begin(), tokens.begin() + from, [](const Token& t) {
    return t.text == "=" || t.kind == TokenKind::Number;
  });
  // Where nothing asks, only words alone after a comma do.
  const bool words_after_comma =
      from > 0 && tokens[from - 1].text == "," &&
      std::all_of(tokens.begin() + from, tokens.begin() + mark, [](const Token& t) { return is_word(t); });
  // "..., using Manning's equation.": a closing way of working asks nothing.
  constexpr std::string_view WAY_OPENERS[] = {"using", "by", "via", "per", "with"};
  const bool way = from < mark && std::find(std::begin(WAY_OPENERS), std::end(WAY_OPENERS), tokens[from].lower) !=
                                      std::end(WAY_OPENERS);
  PhraseWords last = relevant_words(tokens, tokens.size(), from, mark);
  if (from > 2 && !last.head.empty() && !way && (!untold || words_after_comma) &&
      (data_first || (short_part && data_before))) {
    last.after_value = after_value;
    return last;
  }
  if (!untold) return asking_last_clause(tokens, mark);
  return std::nullopt;
}

}  // namespace

PhraseWords clause_phrase(std::span<const Token> tokens, std::size_t start, std::size_t end) {
  return clause_phrase(tokens, start, end, question_asks(tokens));
}

PhraseWords clause_phrase(std::span<const Token> tokens, std::size_t start, std::size_t end, bool asks) {
  PhraseWords phrase;
  if (start < tokens.size() && is_asking_at(tokens, start)) {
    const std::size_t from = converted_to(tokens, start).value_or(start);
    phrase = relevant_words(tokens, tokens.size(), from + 1, end);
  } else if (start < tokens.size() && is_word(tokens[start]) && !in_table(FRAMING_WORDS, tokens[start].lower)) {
    phrase = relevant_words(tokens, tokens.size(), start, end);
    // "crit depth rect chan b 4 m": a symbol right before a value names the
    // value, not what is asked; so does any name before values in words
    // that ask nothing ("phi index rain 6 14 22 mm ...").
    if (phrase.head.size() > 1) {
      const Token* last = phrase.head_tokens.back();
      const std::size_t next = static_cast<std::size_t>(last - tokens.data()) + 1;
      const bool valued = next < tokens.size() && (tokens[next].kind == TokenKind::Number || tokens[next].text == "=");
      if (valued && phrase.complement.empty() && (last->text.size() <= 3 || !asks)) {
        phrase.head.pop_back();
        phrase.head_tokens.pop_back();
      }
    }
    // "manning vel for hyd radius 0.75 m": words after "for" that a value
    // follows name the value, not what is asked.
    if (!phrase.complement_tokens.empty()) {
      const std::size_t next = static_cast<std::size_t>(phrase.complement_tokens.back() - tokens.data()) + 1;
      if (next < tokens.size() && tokens[next].kind == TokenKind::Number) {
        phrase.complement.clear();
        phrase.complement_tokens.clear();
      }
    }
    if (start == 0) {
      if (std::optional<PhraseWords> last = closing_part(tokens, asks)) phrase = std::move(*last);
    }
  }
  return phrase;
}

std::vector<std::string> asked_words(std::span<const Token> tokens) { return asked_phrase(tokens).head; }

std::vector<std::string> phrase_words(std::string_view text) {
  std::string lower = lower_text(text);
  std::replace_if(lower.begin(), lower.end(), [](char c) { return c == '-' || c == '_'; }, ' ');
  return word_parts(tokenize_question(lower));
}

std::vector<std::string> word_parts(std::span<const Token> tokens) {
  std::vector<std::string> out;
  for (const Token& t : tokens) {
    if (!is_word(t)) continue;
    std::string_view rest = t.lower;
    while (true) {
      const std::size_t dash = rest.find('-');
      const std::string_view piece = rest.substr(0, dash);
      if (!piece.empty()) out.push_back(without_apostrophes(piece));
      if (dash == std::string_view::npos) break;
      rest.remove_prefix(dash + 1);
    }
  }
  return out;
}

namespace {

// Words that leave a phrase open: a line that ends on one, or starts with
// one written in lower case, is prose wrapped rather than a line of its own.
bool carries_on(const Token& t) {
  constexpr std::string_view DETERMINERS[] = {"a", "an", "the", "each", "every", "its", "their", "our", "my", "your"};
  return t.kind == TokenKind::Word && (in_table(PHRASE_STOP_WORDS, t.lower) ||
                                       std::find(std::begin(DETERMINERS), std::end(DETERMINERS), t.lower) !=
                                           std::end(DETERMINERS));
}

bool line_ends(const Token& last, const Token& first) {
  if (last.kind == TokenKind::Punct && std::string_view(".?!;:,([{=+-*/^&").find(last.text) != std::string_view::npos) {
    return false;
  }
  if (first.kind == TokenKind::Punct && std::string_view(".?!;:,)]}").find(first.text) != std::string_view::npos) {
    return false;
  }
  return !carries_on(last) && !(carries_on(first) && first.text == first.lower);
}

// A line that names what it states or lays out a row: a mark that labels
// ("=", ":", "|") before its first number or anywhere in a line that opens
// with one ("n = 0.013", "Q: 5", "20: 100"), or a word with its number
// right after it ("slope 0.002").
bool labels_a_value(std::span<const Token> tokens, std::size_t first) {
  const bool number_first = tokens[first].kind == TokenKind::Number;
  if (!number_first && first + 1 < tokens.size() && tokens[first + 1].kind == TokenKind::Number) return true;
  for (std::size_t k = first; k < tokens.size() && (k == first || !tokens[k].after_line); ++k) {
    if (!number_first && k > first && tokens[k].kind == TokenKind::Number) return false;
    if (tokens[k].text == "=" || tokens[k].text == ":" || tokens[k].text == "|") return true;
  }
  return false;
}

// Whether a sentence may end at the line break before token i, as a full
// stop would end it: not inside a phrase the line carries on (line_ends),
// not between a number and its unit ("4⏎m^3/s", "0.35⏎%"), and not before
// a line that opens as no sentence opens, unless that line labels a value:
// with a mark that only follows something, with a word in lower case ("from
// the footing⏎centreline", "2.5 m⏎wide") or, after words that state no
// value, with a number ("at a point⏎3 m below").
bool sentence_may_end(std::span<const Token> tokens, std::size_t i) {
  const Token& last = tokens[i - 1];
  const Token& first = tokens[i];
  if (!line_ends(last, first)) return false;
  constexpr std::string_view OPENING_MARKS[] = {"(", "[", "{", "\"", "'", "-", "*", "#", ">", "<", "~", "@", "$",
                                                "|", "\u2022", "\u2013", "\u2014", "\u2248", "\u00A3", "\u20AC", "\u00A7"};
  if (first.kind == TokenKind::Punct &&
      std::find(std::begin(OPENING_MARKS), std::end(OPENING_MARKS), first.text) == std::end(OPENING_MARKS)) {
    return labels_a_value(tokens, i);
  }
  if (last.kind == TokenKind::Number) return !unit_after_number(tokens, i - 1) || labels_a_value(tokens, i);
  if (last.kind != TokenKind::Word) return true;
  const bool lower = first.kind == TokenKind::Word && first.text == first.lower;
  // "2.5 m⏎wide": after a value only a word in lower case goes on with it.
  const bool value = ends_value(tokens, i - 1);
  if (!lower && (value || first.kind != TokenKind::Number)) return true;
  return labels_a_value(tokens, i);
}

Token punct_token(std::string_view text, bool after_space) {
  Token t;
  t.text = t.lower = std::string(text);
  t.number = std::numeric_limits<double>::quiet_NaN();
  t.after_space = after_space;
  t.kind = TokenKind::Punct;
  return t;
}

// "Offsets (m)" then "0", "3.8", "5.6" a line each: three lines or more of
// one number alone under a heading line that holds no number are the
// heading's list, "Offsets (m): 0, 3.8, 5.6"; the marks to put before the
// lines' first tokens (":" after the heading, "," between the values).
std::vector<std::string_view> column_marks(const std::vector<Token>& tokens) {
  std::vector<std::string_view> marks(tokens.size());
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (tokens[i].after_line) starts.push_back(i);
  }
  starts.push_back(tokens.size());
  const auto lone = [&](std::size_t l) {
    return starts[l + 1] == starts[l] + 1 && tokens[starts[l]].kind == TokenKind::Number;
  };
  for (std::size_t l = 1; l + 1 < starts.size();) {
    std::size_t last = l;
    while (last + 1 < starts.size() && lone(last)) ++last;
    if (last - l < 3) {
      l = last + 1;
      continue;
    }
    bool numbered = false;
    for (std::size_t k = starts[l - 1]; k < starts[l]; ++k) numbered = numbered || tokens[k].kind == TokenKind::Number;
    const Token& before = tokens[starts[l] - 1];
    const bool colon = before.text == ":";
    // "Gauging station 41207 - annual maximum flows [m³/s]": a heading that
    // ends on its unit in brackets heads the column, whatever it numbers.
    const bool unit_last = before.text == ")" || (before.kind == TokenKind::List && before.text.size() > 2 &&
                                                  before.text.front() == '[' && !std::isdigit(static_cast<unsigned char>(before.text[1])));
    if (colon || ((!numbered || unit_last) && line_ends(before, tokens[starts[l]]))) {
      if (!colon) marks[starts[l]] = ":";
      for (std::size_t m = l + 1; m < last; ++m) marks[starts[m]] = ",";
    }
    l = last;
  }
  return marks;
}

}  // namespace

// The lines from token `from`: the token that opens each, and the end.
std::vector<std::size_t> line_starts(const std::vector<Token>& tokens) {
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (tokens[i].after_line) starts.push_back(i);
  }
  starts.push_back(tokens.size());
  return starts;
}

namespace {

// Whether the values of column `offset` in the `rows` rows after header line
// h count the rows, 1, 2, 3, ...: a row number, no value.
bool counts_rows(const std::vector<Token>& tokens, const std::vector<std::size_t>& starts, std::size_t h,
                 std::size_t rows, std::size_t offset) {
  for (std::size_t i = 0; i < rows; ++i) {
    const Token& t = tokens[starts[h + 1 + i] + offset];
    if (t.number != static_cast<double>(i + 1) || t.text != std::to_string(i + 1)) return false;
  }
  return true;
}

}  // namespace

// "Sieve size (mm): % passing" then "20: 100", "10: 92", "5: 78" a line
// each: a header naming two columns or three, split by ":" or "|" and
// holding no number, over three rows or more of as many numbers split the
// same way, is a list under each column's name: "Sieve size (mm): 20,
// 10, 5" and "% passing: 100, 92, 78" on lines of their own. Of three
// columns, a first one whose values count the rows ("Trial | Blows |
// Water content (%)" over "1 | 14 | 48.6") numbers them and is left out.
void split_two_columns(std::vector<Token>& tokens) {
  const std::vector<std::size_t> starts = line_starts(tokens);
  for (std::size_t h = 0; h + 1 < starts.size(); ++h) {
    const std::size_t from = starts[h];
    const std::size_t to = starts[h + 1];
    std::vector<std::size_t> splits;
    bool numbered = false;
    for (std::size_t k = from; k < to; ++k) {
      numbered = numbered || tokens[k].kind == TokenKind::Number || tokens[k].kind == TokenKind::List;
      if (tokens[k].text == ":" || tokens[k].text == "|") splits.push_back(k);
    }
    if (numbered || splits.empty() || splits.size() > 2 || splits.front() == from || splits.back() + 1 == to) continue;
    const std::string mark = tokens[splits.front()].text;
    if (tokens[splits.back()].text != mark) continue;
    std::vector<std::pair<std::size_t, std::size_t>> names;
    std::size_t begin = from;
    for (std::size_t k : splits) {
      names.emplace_back(begin, k);
      begin = k + 1;
    }
    names.emplace_back(begin, to);
    const auto worded = [&](std::size_t a, std::size_t b) {
      for (std::size_t k = a; k < b; ++k) {
        if (tokens[k].kind == TokenKind::Word) return true;
      }
      return false;
    };
    if (!std::all_of(names.begin(), names.end(), [&](const auto& n) { return worded(n.first, n.second); })) continue;
    const std::size_t width = 2 * names.size() - 1;
    std::size_t rows = 0;
    while (h + 1 + rows + 1 < starts.size()) {
      const std::size_t r = starts[h + 1 + rows];
      bool row = starts[h + 2 + rows] == r + width;
      for (std::size_t c = 0; row && c < width; ++c) {
        row = c % 2 == 0 ? tokens[r + c].kind == TokenKind::Number : tokens[r + c].text == mark;
      }
      if (!row) break;
      ++rows;
    }
    if (rows < 3) continue;
    // Its name one word ("Trial", "Test"): a heading with a unit ("Depth (m)") measures.
    const bool numbering = names.size() == 3 && names[0].second == names[0].first + 1 &&
                           counts_rows(tokens, starts, h, rows, 0);
    std::vector<Token> out(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(from));
    for (std::size_t c = numbering ? 1 : 0; c < names.size(); ++c) {
      const std::size_t first = out.size();
      for (std::size_t k = names[c].first; k < names[c].second; ++k) out.push_back(tokens[k]);
      if (first > 0) {
        out[first].after_line = true;
        out[first].after_space = true;
      }
      out.push_back(punct_token(":", false));
      for (std::size_t i = 0; i < rows; ++i) {
        if (i > 0) out.push_back(punct_token(",", false));
        Token value = tokens[starts[h + 1 + i] + 2 * c];
        value.after_line = false;
        value.after_space = true;
        out.push_back(std::move(value));
      }
    }
    const std::size_t rest = starts[h + 1 + rows];
    out.insert(out.end(), tokens.begin() + static_cast<std::ptrdiff_t>(rest), tokens.end());
    tokens = std::move(out);
    return;
  }
}

void end_lines(std::vector<Token>& tokens) {
  split_two_columns(tokens);
  const std::vector<std::string_view> columns = column_marks(tokens);
  // Decided before any token moves: a moved-from token has lost its text.
  std::vector<bool> line_end(tokens.size(), false);
  std::size_t ends = 0;
  // No sentence ends inside a bracket the line above opened.
  std::size_t open = 0;
  for (std::size_t i = 1; i < tokens.size(); ++i) {
    if (tokens[i - 1].text == "(") ++open;
    if (tokens[i - 1].text == ")" && open > 0) --open;
    if (!tokens[i].after_line) continue;
    line_end[i] = open == 0 && sentence_may_end(tokens, i);
    open = 0;
    ends += !columns[i].empty() || line_end[i];
  }
  if (ends == 0) return;
  std::vector<Token> out;
  out.reserve(tokens.size() + ends);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!columns[i].empty()) {
      out.push_back(punct_token(columns[i], false));
    } else if (line_end[i]) {
      out.push_back(punct_token(".", false));
    }
    out.push_back(std::move(tokens[i]));
  }
  tokens = std::move(out);
}

namespace {


// "Width [m]: 4.0": a unit alone in square brackets is a heading's unit as
// "(m)" is; it opens into "(", the unit's tokens and ")". Any other bracket
// group stays a list.
void open_bracket_units(std::vector<Token>& tokens) {
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (t.kind != TokenKind::List || t.text.size() < 3 || t.text.front() != '[' || t.text.back() != ']') continue;
    // "Side slopes [H:V]: 2:1": the order a heading's ratio is written in,
    // horizontal first as a ratio is read anyway.
    // "S [-]: 2.0E-4": a single value's mark that it has no unit.
    const bool single = k + 3 >= tokens.size() || tokens[k + 3].after_line || tokens[k + 3].text == ".";
    const bool unitless = t.lower == "[-]" && k + 2 < tokens.size() && tokens[k + 1].text == ":" &&
                          tokens[k + 2].kind == TokenKind::Number && single;
    if ((unitless || t.lower == "[h:v]") && k + 1 < tokens.size() && tokens[k + 1].text == ":") {
      tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k));
      --k;
      continue;
    }
    std::vector<Token> inner = tokenize_question(std::string_view(t.text).substr(1, t.text.size() - 2));
    if (inner.empty() || inner.front().kind == TokenKind::Number) continue;
    // "[days]": a unit written as a word is its symbol.
    if (inner.size() == 1) {
      if (const std::optional<std::string_view> symbol = unit_word(inner.front())) inner = tokenize_question(*symbol);
    }
    std::vector<Token> reading = tokenize_question("1");
    reading.insert(reading.end(), inner.begin(), inner.end());
    reading[1].after_space = true;
    const std::optional<UnitReading> unit = unit_after_number(reading, 0);
    if (!unit || unit->count + 1 != reading.size()) continue;
    std::vector<Token> opened;
    opened.push_back(punct_token("(", t.after_space));
    opened.back().after_line = t.after_line;
    inner.front().after_space = false;
    for (Token& u : inner) opened.push_back(std::move(u));
    opened.push_back(punct_token(")", false));
    const std::size_t count = opened.size();
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k));
    tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(k), opened.begin(), opened.end());
    k += count - 1;
  }
}

// "Specific gravity of solids (Gs)", "Head (h)": a word in brackets whose
// letters all open words of its heading is the heading's symbol, no unit.
bool heading_initials(const std::vector<Token>& tokens, std::size_t open, std::size_t close) {
  if (close != open + 2 || tokens[open + 1].kind != TokenKind::Word) return false;
  std::string initials;
  for (std::size_t k = open; k-- > 0 && !tokens[k + 1].after_line && open - k <= 8;) {
    if (tokens[k].kind == TokenKind::Word && !tokens[k].lower.empty()) initials += tokens[k].lower.front();
  }
  const std::string& letters = tokens[open + 1].lower;
  return std::all_of(letters.begin(), letters.end(), [&](char c) {
    return c >= 'a' && c <= 'z' && initials.find(c) != std::string::npos;
  });
}

}  // namespace

void carry_heading_units(std::vector<Token>& tokens) {
  open_bracket_units(tokens);
  const auto is = [&](std::size_t k, std::string_view text) { return k < tokens.size() && tokens[k].text == text; };
  for (std::size_t close = 1; close + 2 < tokens.size(); ++close) {
    const std::size_t value = close + 2;
    if (!is(close, ")") || !is(close + 1, ":") || tokens[value].kind != TokenKind::Number) continue;
    // One number alone, or two as sides ("Loaded area (m): 3.0 x 4.5"): the
    // phrase ends right after it.
    const bool sides = value + 2 < tokens.size() && (is(value + 1, "x") || is(value + 1, "\u00D7") || is(value + 1, "*") ||
                                                   is(value + 1, "by")) &&
                       tokens[value + 2].kind == TokenKind::Number;
    const std::size_t next = value + (sides ? 3 : 1);
    if (next < tokens.size() && !is(next, ".") && !is(next, ";") && !is(next, "?")) continue;
    std::size_t open = close;
    while (open > 0 && close - open < 8 && !is(open, "(")) --open;
    // "Pumping time (all wells started together) [days]: 2": an aside may stand before the unit.
    // "c' [kPa]: 8": a symbol's prime is part of the name.
    const bool primed = open >= 2 && tokens[open - 2].kind == TokenKind::Word &&
                        (is(open - 1, "'") || is(open - 1, "\u2032") || is(open - 1, "\u2019"));
    if (!is(open, "(") || open + 1 == close || open == 0 ||
        (tokens[open - 1].kind != TokenKind::Word && !is(open - 1, ")") && !primed)) {
      continue;
    }
    if (heading_initials(tokens, open, close)) continue;
    std::vector<Token> reading(tokens.begin() + static_cast<std::ptrdiff_t>(value),
                               tokens.begin() + static_cast<std::ptrdiff_t>(value) + 1);
    reading.insert(reading.end(), tokens.begin() + static_cast<std::ptrdiff_t>(open) + 1,
                   tokens.begin() + static_cast<std::ptrdiff_t>(close));
    reading[1].after_space = true;
    // "Pumping time (days): 2": a unit written as a word is its symbol.
    if (reading.size() == 2) {
      if (const std::optional<std::string_view> symbol = unit_word(reading[1])) {
        reading[1] = tokenize_question(*symbol).front();
        reading[1].after_space = true;
      }
    }
    const std::optional<UnitReading> unit = unit_after_number(reading, 0);
    if (!unit || unit->count + 1 != reading.size()) continue;
    // "Average slope: 2.0 %": the label stands by its value as in any other line.
    tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(next), reading.begin() + 1, reading.end());
    if (sides) tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(value) + 1, reading.begin() + 1, reading.end());
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(open),
                 tokens.begin() + static_cast<std::ptrdiff_t>(close) + 1);
    tokens[open].after_space = false;
    close = open + 1 + unit->count * (sides ? 2 : 1);
  }
}

// "between day 300 and day 3000", "until day 4200": a day counted from
// the start, written before its number, is a time of that many days.
void order_day_times(std::vector<Token>& tokens) {
  constexpr std::string_view OPENING[] = {"between", "from", "until", "till", "by", "after"};
  std::size_t last = 0;  // the token after the last day turned, 0 for none
  for (std::size_t i = 1; i + 1 < tokens.size(); ++i) {
    const Token& word = tokens[i];
    const Token& number = tokens[i + 1];
    if (word.lower != "day" || number.kind != TokenKind::Number || !number.after_space ||
        number.text.find_first_not_of("0123456789") != std::string::npos) {
      continue;
    }
    // "day 10,000": the number's groups of thousands go with it.
    std::size_t end = i + 2;
    while (end + 1 < tokens.size() && tokens[end].text == "," && !tokens[end].after_space &&
           !tokens[end + 1].after_space && tokens[end + 1].text.size() == 3 &&
           tokens[end + 1].text.find_first_not_of("0123456789") == std::string::npos) {
      end += 2;
    }
    if (end < tokens.size() && !tokens[end].after_space && tokens[end].kind != TokenKind::Punct) continue;
    const std::string& before = tokens[i - 1].lower;
    const bool opens = std::find(std::begin(OPENING), std::end(OPENING), before) != std::end(OPENING);
    const bool second = (before == "and" || before == "to") && last != 0 && last + 1 == i - 1;
    if (!opens && !second) continue;
    const bool space = word.after_space;
    const bool line = word.after_line;
    std::rotate(tokens.begin() + static_cast<std::ptrdiff_t>(i), tokens.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                tokens.begin() + static_cast<std::ptrdiff_t>(end));
    tokens[i].after_space = space;
    tokens[i].after_line = line;
    tokens[end - 1].after_space = true;
    tokens[end - 1].after_line = false;
    last = end - 1;
    i = end - 1;
  }
}

}  // namespace qv
