#include "qv/reader/question.hpp"

namespace qv {

Question asking_part_of(std::span<const Token> tokens, const ModelWords& model_words) {
  Question q;
  q.tokens = tokens;
  q.model_words = &model_words;
  const auto [start, end] = question_clause(tokens);
  q.clause_start = start;
  q.clause_end = end;
  q.asks = question_asks(tokens);
  q.asked = clause_phrase(tokens, start, end);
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

}  // namespace qv
