#include "qv/reader/question.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "qv/question/search_words.hpp"
#include "qv/reader/comparison_values.hpp"
#include "qv/reader/context_numbers.hpp"
#include "qv/reader/label_numbers.hpp"
#include "qv/reader/reader_word_sets.hpp"

namespace qv {

namespace {

// "Given: ... Required: the Froude number.": the part after "required:"
// asks; the token after its colon, or none. Beside an asking verb ("compute
// the following. Required: the alternate depth") the heading still names
// the result when the part after it names something.
std::optional<std::size_t> required_part(std::span<const Token> tokens) {
  // "Find: Fr", "Determine: coefficient of uniformity Cu": an asking verb
  // as a heading.
  constexpr std::string_view HEADS[] = {"required", "wanted",    "unknown", "sought",   "find",
                                        "determine", "calculate", "compute", "estimate", "evaluate"};
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
    if (tokens[i + 1].text != ":" || !is_one_of(tokens[i].lower, HEADS)) continue;
    // Looked for only once a heading is found: most questions have none.
    const bool verb = std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return is_asking_verb(t); });
    if (!verb) return i + 2;
    std::size_t to = i + 2;
    while (to < tokens.size() && std::string_view(".?!;").find(tokens[to].text) == std::string_view::npos) ++to;
    return relevant_words(tokens, tokens.size(), i + 2, to).head_tokens.empty() ? std::nullopt : std::optional(i + 2);
  }
  return std::nullopt;
}

// "continuous for 30 days ... at the end of the 30 days", "for 3 years ...
// in those 3 years": a value said again after "the" or "those", with the
// same number and unit as one stated before, points back at that one and
// states nothing new.
void mark_restated_numbers(std::span<const Token> tokens, std::vector<bool>& labels) {
  constexpr std::string_view POINTING[] = {"the", "those", "these", "that", "this"};
  // The unit as written: the tokens marked as the number's unit.
  const auto unit_text = [&](std::size_t at) {
    std::string text;
    for (std::size_t k = at + 1; k < tokens.size() && tokens[k].unit; ++k) text += tokens[k].lower + " ";
    return text;
  };
  for (std::size_t at = 1; at < tokens.size() && at < labels.size(); ++at) {
    if (tokens[at].kind != TokenKind::Number || labels[at]) continue;
    // "the whole 14 m", "that same 6 h": a word that takes all of it may stand between.
    constexpr std::string_view ALL[] = {"whole", "full", "entire", "same"};
    const auto pointing = [&](std::size_t k) { return is_one_of(tokens[k].lower, POINTING); };
    const bool all_of_it = at >= 2 && pointing(at - 2) && is_one_of(tokens[at - 1].lower, ALL);
    if (!pointing(at - 1) && !all_of_it) continue;
    const std::string unit = unit_text(at);
    if (unit.empty()) continue;
    // "the volume for that 100 m?" (of chainages 0+200 to 0+300): "that" or
    // "those" after a preposition, with no noun after the value, points back
    // at what was said in other words.
    constexpr std::string_view THROUGH[] = {"for", "over", "along", "across", "in", "of", "during", "within"};
    std::size_t after = at + 1;
    while (after < tokens.size() && tokens[after].unit) ++after;
    const bool ends = after >= tokens.size() || tokens[after].kind == TokenKind::Punct;
    labels[at] = at >= 2 && ends && (tokens[at - 1].lower == "that" || tokens[at - 1].lower == "those") &&
                 is_one_of(tokens[at - 2].lower, THROUGH);
    for (std::size_t k = 0; k + 1 < at && !labels[at]; ++k) {
      labels[at] = tokens[k].kind == TokenKind::Number && !labels[k] && tokens[k].text == tokens[at].text &&
                   unit_text(k) == unit;
    }
  }
}

// "Allowable bearing pressure - is it OK?", "Sequent depth: does it pass?":
// a verdict asked after a dash or a colon is asked of the result the words
// before the mark name, when they state no value.
void verdict_after_mark(std::span<const Token> tokens, Question& q) {
  const std::size_t start = q.clause_start;
  if (start < 2 || start >= tokens.size() || tokens[start].after_line) return;
  const std::string& mark = tokens[start - 1].text;
  if (mark != "-" && mark != "\u2013" && mark != "\u2014" && mark != ":") return;
  std::size_t from = start - 1;
  while (from > 0 && std::string_view(".?!;").find(tokens[from - 1].text) == std::string_view::npos &&
         !tokens[from].after_line) {
    --from;
  }
  const auto value = [](const Token& t) { return t.kind == TokenKind::Number || t.kind == TokenKind::List; };
  if (from + 1 >= start || std::any_of(&tokens[from], &tokens[start - 1], value)) return;
  q.before_start = from;
  q.before_end = start - 1;
  q.asked_before = clause_phrase(tokens, from, start - 1);
}

}  // namespace

Question asking_part_of(std::span<const Token> tokens, const ModelWords& model_words) {
  Question q;
  q.tokens = tokens;
  q.model_words = &model_words;
  const auto [start, end] = question_clause(tokens);
  q.clause_start = start;
  q.clause_end = end;
  q.asks = question_asks(tokens);
  q.asked = clause_phrase(tokens, start, end, q.asks);
  if (end >= tokens.size() || tokens[end].text != "?") {
    std::size_t mark = std::min(start, tokens.size());
    while (mark > 0 && tokens[mark - 1].text != "?") --mark;
    if (mark > 0) {
      const std::span<const Token> asked = tokens.first(mark);
      const auto [from, to] = question_clause(asked);
      if (to + 1 == mark && from < to) {
        q.before_start = from;
        q.before_end = to;
        q.asked_before = clause_phrase(asked, from, to);
      }
    }
  }
  if (q.before_end == 0) verdict_after_mark(tokens, q);
  // "We spent 2 hours on site. Time for 90 % consolidation: ...": a first
  // sentence of the asker's story asks nothing; the next one names the result.
  if (!q.asks && q.asked.head.empty() && start == 0 && !tokens.empty() && tokens[0].kind == TokenKind::Word &&
      is_one_of(tokens[0].lower, FRAMING_WORDS)) {
    std::size_t next = 0;
    while (next < tokens.size() && std::string_view(".!;").find(tokens[next].text) == std::string_view::npos) ++next;
    std::size_t to = next + 1;
    while (to < tokens.size() && std::string_view(".?!;").find(tokens[to].text) == std::string_view::npos) ++to;
    if (next + 1 < tokens.size()) {
      PhraseWords later = clause_phrase(tokens, next + 1, to, false);
      if (!later.head.empty()) {
        q.clause_start = next + 1;
        q.clause_end = to;
        q.asked = std::move(later);
      }
    }
  }
  if (const std::optional<std::size_t> from = required_part(tokens)) {
    std::size_t to = *from;
    while (to < tokens.size() && std::string_view(".?!;").find(tokens[to].text) == std::string_view::npos) ++to;
    q.clause_start = *from;
    q.clause_end = to;
    q.asks = true;
    q.asked = relevant_words(tokens, tokens.size(), *from, to);
  }
  return q;
}

Question question_of(std::span<const Token> tokens, const ModelWords& model_words) {
  Question q = asking_part_of(tokens, model_words);
  q.parts = word_parts(tokens);
  for (const Token& t : tokens) {
    if (t.kind != TokenKind::Word) continue;
    for (const WordForm& piece : word_pieces(t)) q.words.insert(piece.normal);
    q.words.insert(t.also.begin(), t.also.end());
  }
  return q;
}

std::shared_ptr<const ProcedureWords> procedure_words_of(const Question& question, const ProcedureSpec& procedure) {
  if (question.capability_words != nullptr) return question.capability_words->of(procedure);
  return std::make_shared<const ProcedureWords>(procedure_words(procedure));
}

WordSet capability_text_words(const Question& question, const ProcedureSpec& procedure) {
  const std::shared_ptr<const ProcedureWords> own = procedure_words_of(question, procedure);
  WordSet words = own->all;
  words.insert(own->about.begin(), own->about.end());
  extend_words(words, procedure.method);
  for (const std::string& a : procedure.assumptions) extend_words(words, a);
  return words;
}

Question question_of(std::span<const Token> tokens, const CapabilityIndex& index) {
  Question q = question_of(tokens, index.model_words);
  q.capability_words = &index.capability_words;
  q.labels = label_numbers(tokens, index);
  mark_context_numbers(tokens, q.labels);
  q.sample_depths.assign(tokens.size(), false);
  mark_sample_depths(tokens, index.model_words, q.sample_depths);
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    q.sample_depths[k] = q.sample_depths[k] && !q.labels[k];
    q.labels[k] = q.labels[k] || q.sample_depths[k];
  }
  q.aside = aside_texts(tokens, q.labels, index.model_words);
  // A value said again is no context either: read once, listed nowhere.
  mark_restated_numbers(tokens, q.labels);
  q.compared = comparison_numbers(tokens, index.model_words, q.labels);
  q.methods = named_methods(tokens, index.model_words);
  q.values = stated_values(tokens, index.model_words, index.capability_words.procedures);
  mark_things(tokens, index.model_words, q.values);
  q.model_said.assign(tokens.size(), false);
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (t.kind != TokenKind::Word || t.unit || is_stop_word(t.word.normal)) continue;
    q.model_said[k] = index.capability_words.said.contains(t.word.normal);
  }
  return q;
}

}  // namespace qv
