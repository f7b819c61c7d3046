#pragma once

// The expression text reader: one line of formula text, with the shorthands
// of hand-written formulas, read into an Expr through Python's expression
// syntax. The stages (number literals, tokens, syntax tree, conversion) are
// public so that each can be checked on its own.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qv/base/bigint.hpp"
#include "qv/base/result.hpp"
#include "qv/symbolic/expr.hpp"

namespace qv {

// Limits of the reader.
inline constexpr std::size_t EXPR_TEXT_MAX_CHARS = 300;
inline constexpr int EXPR_FUNCTION_POWER_PASSES = 4;
inline constexpr uint64_t EXPR_SYNTAX_SIZE_LIMIT = 160;

// A function name of the text language and its FuncKind code (255: sqrt).
struct FunctionNameRow {
  const char* name;
  uint8_t code;
};
inline constexpr uint8_t SQRT_CODE = 255;
inline constexpr FunctionNameRow FUNCTION_NAME_TABLE[] = {
    {"arcsin", 6}, {"arccos", 7}, {"arctan", 8}, {"sinh", 9}, {"cosh", 10}, {"tanh", 11}, {"asin", 6},
    {"acos", 7},   {"atan", 8},   {"sqrt", 255}, {"sin", 0},  {"cos", 1},   {"tan", 2},   {"sec", 3},
    {"csc", 4},    {"cot", 5},    {"exp", 12},   {"log", 13}, {"ln", 13},
};
std::optional<uint8_t> function_name_code(std::string_view name);

// Number literals: a decimal integer of any size or a decimal float.
struct IntLiteral {
  BigInt value;
};
struct FloatLiteral {
  double value;
};
using NumberLiteral = std::variant<IntLiteral, FloatLiteral>;
std::optional<NumberLiteral> read_number_literal(std::string_view text);

// Tokens.
enum class ExprTokenKind : uint8_t { Number, Name, String, Op, End };
struct ExprToken {
  ExprTokenKind kind;
  std::string text;  // Number, Name and Op only
};
// Nothing when the text is not a sequence of tokens of one logical line.
std::optional<std::vector<ExprToken>> expr_tokenize(std::string_view utf8);

// The syntax tree. Constructs the conversion cannot use keep only their size.
enum class SyntaxKind : uint8_t { IntLiteral, FloatLiteral, OtherLiteral, NameRef, BinOp, UnaryOp, NamedCall, Opaque };
struct SyntaxNode;
using SyntaxPtr = std::unique_ptr<SyntaxNode>;
struct SyntaxNode {
  SyntaxKind kind;
  BigInt int_value;                // IntLiteral
  double float_value = 0;          // FloatLiteral
  std::string name;                // NameRef, NamedCall
  char op = 0;                     // BinOp: + - * / ^ ; UnaryOp: + -
  std::vector<SyntaxPtr> children;  // BinOp {left, right}; UnaryOp {operand}; NamedCall arguments
  uint64_t size = 0;               // Opaque: its size; NamedCall: the keyword size
};
uint64_t syntax_size(const SyntaxNode& node);
// Nothing when the tokens do not form one expression (a trailing comma allowed).
std::optional<SyntaxPtr> expr_parse(const std::vector<ExprToken>& tokens);

// The tree as an expression, or the message that refuses it. `text` is the
// caller's text, quoted in the messages.
Result<Expr, std::string> syntax_to_expr(const SyntaxNode& node, std::string_view text);
// |value| of an exponent without symbols; nothing when it has none.
std::optional<double> exponent_magnitude(const Expr& e);

// Replaces every match of a fixed pattern (the runtime's regular
// expressions); the text unchanged when the substitution fails.
std::string rewrite_expr_text(std::string_view pattern, std::string_view replacement, std::string_view text);

// The whole reader: the expression, or a message without a final full stop.
Result<Expr, std::string> parse_expr_text(std::string_view text);

}  // namespace qv
