#include "qv/reader/choices.hpp"

#include <algorithm>

#include "qv/question/phrases.hpp"
#include "qv/reader/reader_word_sets.hpp"

namespace qv {

namespace {

// "Sq. ftg": a word cut short with a full stop that begins a choice may
// name it; the default is then no sure reading.
const std::string* abbreviated_choice(std::span<const Token> tokens, const std::vector<std::string>& choices) {
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const Token& t = tokens[i];
    if (t.kind != TokenKind::Word || t.lower.size() < 2 || tokens[i + 1].text != "." || tokens[i + 1].after_space) {
      continue;
    }
    for (const std::string& choice : choices) {
      if (choice.size() > t.lower.size() && choice.starts_with(t.lower)) return &t.text;
    }
  }
  return nullptr;
}

}  // namespace

SaidChoice said_choice(const ReadingState& state, const InputSpec& input) {
  const std::vector<std::string>& pieces = state.question.parts;
  SaidChoice out;
  for (const std::string& choice : input.choices) {
    const std::vector<std::string> words = phrase_words(choice);
    if (words.empty()) continue;
    bool seen = std::search(pieces.begin(), pieces.end(), words.begin(), words.end()) != pieces.end();
    // "below the middle", "a 2 m diameter footing": a word the model's
    // words give this choice.
    for (const ChoiceWords& said : state.words().choice_words) {
      if (seen || said.input != input.symbol || said.choice != choice) continue;
      seen = std::ranges::find_first_of(pieces, said.words) != pieces.end();
    }
    if (seen) {
      ++out.written;
      if (!out.found) out.found = &choice;
    }
  }
  return out;
}

void read_choices(ReadingState& state) {
  for (const InputSpec* input : free_choice_inputs(state.procedure, state.inputs)) {
    const auto [found, written] = said_choice(state, *input);
    if (written == 1) {
      input_map_insert(state.inputs, input->symbol, InputValue::text(*found));
    } else if (written > 1) {
      state.doubts.push_back({.kind = DoubtKind::SeveralValues, .input = input->symbol});
    } else if (const std::string* cut = abbreviated_choice(state.tokens, input->choices)) {
      state.doubts.push_back({.kind = DoubtKind::OptionalMentioned, .input = input->symbol, .words = *cut});
    }
  }
}

}  // namespace qv
