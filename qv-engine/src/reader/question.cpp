#include "qv/reader/question.hpp"

#include <algorithm>
#include <optional>
#include <string_view>

#include "qv/reader/comparison_values.hpp"
#include "qv/reader/context_numbers.hpp"
#include "qv/reader/label_numbers.hpp"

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
  const bool verb = std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return is_asking_verb(t); });
  for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
    if (tokens[i + 1].text != ":" || std::find(std::begin(HEADS), std::end(HEADS), tokens[i].lower) == std::end(HEADS)) {
      continue;
    }
    if (!verb) return i + 2;
    std::size_t to = i + 2;
    while (to < tokens.size() && std::string_view(".?!;").find(tokens[to].text) == std::string_view::npos) ++to;
    if (!relevant_words(tokens, tokens.size(), i + 2, to).head_tokens.empty()) return i + 2;
    return std::nullopt;
  }
  return std::nullopt;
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
  q.asked = clause_phrase(tokens, start, end);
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

Question question_of(std::span<const Token> tokens, const CapabilityIndex& index) {
  Question q = question_of(tokens, index.model_words);
  q.labels = label_numbers(tokens, index);
  mark_context_numbers(tokens, q.labels);
  q.aside = aside_texts(tokens, q.labels, index.model_words);
  q.compared = comparison_numbers(tokens, index.model_words, q.labels);
  return q;
}

}  // namespace qv
