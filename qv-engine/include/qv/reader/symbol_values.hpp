#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "qv/question/model_words.hpp"
#include "qv/reader/reading_state.hpp"
#include "qv/solver/model_data.hpp"

namespace qv {

// The input that a symbol as people write it names ("Nγ" Ngamma, "σ'0"
// s0, "Δσ" ds, "e_p" ep), when it names exactly one.
const InputSpec* input_named_by(const ProcedureSpec& procedure, std::string_view written, const ModelWords& words);
// The output whose symbol `written` spells exactly as people write symbols
// ("φ" is phi, "σ1" is s1), when exactly one output's symbol is spelled so.
const OutputSpec* output_named_by(const ProcedureSpec& procedure, std::string_view written, const ModelWords& words);
// "Q100", "Q_50": an output whose symbol's subscript is an input ("Q_T"),
// written with that input's value in place of the subscript; the output,
// the input and the value.
struct SubscriptValue {
  const OutputSpec* output = nullptr;
  std::string input;
  double value = 0.0;
};
std::optional<SubscriptValue> output_with_subscript_value(const ProcedureSpec& procedure, std::string_view written);
// "Uavg": an output's symbol with a subscript abbreviating a word of its meaning.
// `searches`, when given, are the search words of each output's meaning,
// made once with the index.
const OutputSpec* output_with_word_subscript(const ProcedureSpec& procedure, std::string_view written,
                                             const std::vector<std::vector<std::string>>* searches = nullptr);

// Values written right after "symbol =" or "symbol:".
// "pipe from A: 1500 m ...; pipe from B: 2000 m ...": a capital letter
// before ":" in a lettered series (A:, then B:, ...) labels a record, no
// symbol, though a letter of the series names an input ("C").
bool lettered_record_label(std::span<const Token> tokens, std::size_t at);

void assign_symbol_values(ReadingState& state);

// "OW1: r = 15 m; OW2: r = 60 m": the letter of numbered inputs (r1, r2)
// written under items numbered as they are names the member of the item's
// number, when the items number every member once.
void assign_item_symbol_values(ReadingState& state);

// "Nc/Nq/Nγ = 37.16/22.46/19.13": symbols joined by slashes, each given the
// entry in its place among as many pure numbers joined so.
void assign_slashed_symbol_values(ReadingState& state);

}  // namespace qv
