#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/question/tokens.hpp"
#include "qv/reader/reading.hpp"
#include "qv/solver/model_data.hpp"

// The question reader: one question in words, one JSON answer. It never
// fails; every refusal is an outcome inside the answer.
namespace qv {

Json ask(const Model& model, std::string_view question);

// The distinct content words of the tokens, at most 60, in question order.
std::vector<std::string> question_words(std::span<const Token> tokens);

// Whether a word piece ("not", "dont", "without") changes the meaning of
// what follows it; one the reading reads leaves what it denies aside.
bool is_negation_word(std::string_view piece);

// One line of the QV_ASK_DEBUG trace, line break included.
std::string trace_line(const Reading& reading);

}  // namespace qv
