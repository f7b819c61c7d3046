#include "qv/reader/worded_values.hpp"

#include <algorithm>
#include <cmath>

#include "question/text_chars.hpp"
#include "qv/base/number_text.hpp"
#include "qv/question/matching.hpp"
#include "qv/reader/reader_word_sets.hpp"

namespace qv {

namespace {

std::vector<std::string_view> blank_parts(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    const std::size_t blank = text.find(' ');
    if (blank != 0) out.push_back(text.substr(0, blank));
    if (blank == std::string_view::npos) break;
    text.remove_prefix(blank + 1);
  }
  return out;
}

bool negation_word(std::string_view word) { return word == "no" || word == "without" || word == "not"; }

}  // namespace

void place_worded_values(ReadingState& state) {
  const std::span<const Token> tokens = state.tokens;
  const ProcedureSpec& procedure = state.procedure;
  const KindMap& kinds = state.kinds;
  const std::size_t n = tokens.size();
  for (const StatedValueWords& entry : state.words().stated_values) {
    const std::vector<std::string_view> words = blank_parts(entry.phrase);
    // The phrase, word by word, in the question.
    std::optional<std::size_t> at;
    for (std::size_t i = 0; i + words.size() <= n && !at; ++i) {
      bool same = true;
      for (std::size_t k = 0; k < words.size() && same; ++k) {
        same = tokens[i + k].kind == TokenKind::Word && tokens[i + k].lower == words[k];
      }
      if (same) at = i;
    }
    if (!at) continue;
    // The one free numeric input whose meaning holds the entry's words.
    const InputSpec* target = nullptr;
    std::size_t found = 0;
    const std::vector<std::string_view> wanted = blank_parts(entry.input);
    for (const InputSpec* input : free_numeric_inputs(procedure, state.inputs)) {
      const WordSet own = input_words(*input);
      const bool holds = std::all_of(wanted.begin(), wanted.end(),
                                     [&](std::string_view w) { return own.contains(normalize_word(std::string(w))); });
      if (holds) {
        target = input;
        ++found;
      }
    }
    if (found != 1) continue;
    const double x = entry.value;
    // Zero is zero in every unit; any other worded value is a pure number
    // or one in the unit the entry names, of the input's kind.
    const Dimension* dim = dimensioned_kind(kinds, target->kind);
    if (!entry.unit.empty()) {
      const auto unit = parse_unit(entry.unit);
      if (dim == nullptr || !unit || !(unit.value().dim == *dim)) continue;
      // "routing at 1-day intervals, for daily inflows": the number says it.
      const WordSet own = input_words(*target);
      bool stated = false;
      for (std::size_t i = 0; i < n && !stated; ++i) {
        if (tokens[i].kind != TokenKind::Number) continue;
        const std::optional<UnitReading> written = stated_unit(tokens, i);
        if (!written || !(written->parsed.dim == *dim)) continue;
        const std::size_t after = i + 1 + written->count;
        stated = (i > 0 && tokens[i - 1].lower == "every") ||
                 (after < n && tokens[after].kind == TokenKind::Word && own.contains(tokens[after].word.normal));
      }
      if (stated) continue;
      input_map_insert(state.inputs, target->symbol, InputValue::text(float_repr(x) + " " + entry.unit));
      continue;
    }
    if (x != 0.0 && dim != nullptr) continue;
    for (std::size_t k = 0; k < words.size(); ++k) {
      if (negation_word(words[k])) state.negations_read.push_back(*at + k);
    }
    if (target->type == "integer") {
      input_map_insert(state.inputs, target->symbol, InputValue::integer(static_cast<std::int64_t>(x)));
    } else {
      input_map_insert(state.inputs, target->symbol, InputValue::real(x));
    }
  }
}

}  // namespace qv
