#pragma once

#include <optional>
#include <utility>
#include <span>
#include <string>

#include "qv/question/tokens.hpp"
#include "qv/reader/question.hpp"
#include "qv/solver/model_data.hpp"
#include "qv/solver/units.hpp"

namespace qv {

// The output the question asks for, and how it was found.
struct AskedResult {
  std::optional<std::string> symbol;
  bool by_symbol = false;   // its symbol is written in the asked phrase ("Ka", "Q?")
  bool by_default = false;  // no output is named: the primary one
  bool by_name = false;     // the asking clause says one of the model's plain names of it
  std::string name;         // that plain name, as the model's words write it
  std::string not_given;    // the plain name of a result the capability does not give
  // Asked by everyday words of its kind ("how far will it settle"); the
  // token after those words, which name no result themselves.
  bool by_kind = false;
  std::size_t kind_words_end = 0;
  // The output the words name when the unit asked moved the answer to the
  // same quantity in that unit ("settlement, in mm": Ss named, Ss_mm asked).
  std::optional<std::string> named;
  // "Q100": the input its symbol's subscript names and the value written in its place.
  std::optional<std::pair<std::string, double>> subscript;
};
AskedResult find_asked_result(const ProcedureSpec& procedure, const Question& question);

// The symbol of the output the question asks for: the one its words or its
// symbol name, else the primary output (a question that names no output
// asks for what the capability gives first).
std::optional<std::string> asked_result(const ProcedureSpec& procedure, const Question& question);
// The same for a question given as its tokens alone.
std::optional<std::string> asked_result(const ProcedureSpec& procedure, std::span<const Token> tokens);

// "square metres", "cubic feet": a unit named with its power in words,
// starting at token `at`.
std::optional<ParsedUnit> unit_in_power_words(std::span<const Token> tokens, std::size_t at);

}  // namespace qv
