#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "qv/base/json.hpp"
#include "qv/question/form_template.hpp"
#include "qv/question/tokens.hpp"
#include "qv/solver/solve_request.hpp"
#include "qv/solver/units.hpp"

// Reading a question against a documented question, and the readers and
// comparisons that templates and matching share.
namespace qv {

// Inputs read from the question, in the template's order, or nothing when
// the question does not have the template's shape.
std::optional<InputList> match_documented_question(const FormTemplate& form, std::span<const Token> tokens);

struct UnitReading {
  std::string unit_text;  // the unit's token texts joined
  std::size_t count = 0;  // tokens after the number, 1 to 7
  ParsedUnit parsed;
};

// The longest unit written right after the number token at `position`.
std::optional<UnitReading> unit_after_number(std::span<const Token> tokens, std::size_t position);

// The unit table's symbol for a unit written as a word ("days": "day",
// "hours": "h"), or none.
std::optional<std::string_view> unit_word(const Token& t);
std::optional<std::string_view> unit_word(std::string_view lower);
// The unit of a value in a question: the unit written after the number, or
// a rate written "/h" or "per hour" (read as "1/h").
std::optional<UnitReading> stated_unit(std::span<const Token> tokens, std::size_t position);
// Whether the token at `last` ends a value: a number, or the last token of
// the unit written after one.
bool ends_value(std::span<const Token> tokens, std::size_t last);
// Marks the tokens of every unit written after a number.
void mark_unit_tokens(std::span<Token> tokens);

// A numeric list written as text ("[1, 2.5]", "(1, 2)", "[+1, .5, 2.]"),
// at most three levels of brackets and 2000 elements a level.
std::optional<Json> read_list_literal(std::string_view text);

bool json_numbers_equal(const Json& a, const Json& b);
bool values_agree(const Json& a, const Json& b, bool formula);
bool token_lists_agree(std::span<const Token> a, std::span<const Token> b);
Json input_value_to_json(const InputValue& value);
// [[symbol, value], ...], each value as input_value_to_json gives it.
Json input_list_to_json(const InputList& inputs);

// |a - b| <= tolerance * max(|a|, |b|, 1e-300), both finite.
bool numbers_close(double a, double b, double tolerance = 1e-9);

}  // namespace qv
