#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "qv/question/model_words.hpp"
#include "qv/question/tokens.hpp"
#include "qv/reader/asked_result.hpp"
#include "qv/reader/reading.hpp"
#include "qv/reader/reading_state.hpp"

// Values a note states as the limit or target its result is checked
// against ("must not exceed 25 mm", "to compare with the 180 L/s design
// flow"): context, not inputs.
namespace qv {

// The number tokens stated as such a value that `labels` does not already hold.
std::vector<std::size_t> comparison_numbers(std::span<const Token> tokens, const ModelWords& words,
                                            const std::vector<bool>& labels);

// "at least 6 m": a bound of the model's words ends right before the
// number at `at`.
bool bound_right_before(std::span<const Token> tokens, std::size_t at, const ModelWords& words);

// A reading pass, run first: no pass reads a comparison value of the kind
// of one of the capability's results; another may be an input's value.
void claim_comparison_values(ReadingState& state);
// A reading pass, run last: a claimed comparison value still blocks where an
// input of its kind is left empty, as it may have been meant for it, and
// where the reading lacks an input; else the reading leaves it aside.
void block_comparison_values(ReadingState& state);

// "The energy loss must not exceed 1.5 m. Is it OK?": a question that names
// no result asks for the one its limits are stated for.
void ask_compared_result(const Question& question, const ProcedureSpec& procedure, const KindMap& kinds,
                         const AskedResult& asked, Reading& reading);

// A value given by symbol to a result that is not the asked one is unread.
void keep_figures_of_asked_result(Reading& reading);

}  // namespace qv
