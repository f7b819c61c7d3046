#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "qv/base/complex_pair.hpp"
#include "qv/base/json.hpp"
#include "qv/base/result.hpp"

namespace qv {

// The functions of the model data's formulas.
// Its own list: expm1, log1p and the LambertW branches occur only in formulas.
enum class ExprFunction : std::uint8_t {
  Sin, Cos, Tan, Asin, Acos, Atan, Exp, Expm1, Log, Log1p, Abs, Sinh, Cosh, Tanh,
  LambertW,    // principal branch
  LambertWm1,  // branch -1
};

// A formula of the model data: an owned, immutable tree.
struct ExprTree {
  enum class Kind : std::uint8_t { Number, Rational, Complex, Symbol, Sum, Product, Power, Function };

  Kind kind = Kind::Number;
  double x = 0.0;  // Number value, Rational p, Complex real part
  double y = 0.0;  // Rational q, Complex imaginary part
  std::string name;  // Symbol
  ExprFunction function = ExprFunction::Sin;
  std::vector<ExprTree> children;  // Sum terms, Product factors, Power {base, exponent}, Function args

  static ExprTree number(double value);
  static ExprTree rational(double p, double q);
  static ExprTree complex(double re, double im);
  static ExprTree symbol(std::string name);
  static ExprTree sum(std::vector<ExprTree> terms);
  static ExprTree product(std::vector<ExprTree> factors);
  static ExprTree power(ExprTree base, ExprTree exponent);
  static ExprTree call(ExprFunction function, std::vector<ExprTree> args);
};

struct SymbolHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Symbol name to its value in SI units.
using SymbolEnv = std::unordered_map<std::string, double, SymbolHash, std::equal_to<>>;

// Reading from the model data's JSON form; errors are texts that fail the load.
Result<ExprTree, std::string> expr_from_json(const Json& value);
Result<std::vector<ExprTree>, std::string> read_expr_list(const std::vector<Json>& elements);
Result<std::vector<ExprTree>, std::string> read_expr_array(const Json& value);

// The value over complex doubles. Infinities and NaN pass through as values;
// only the listed failures (a missing symbol, complex atan, LambertW outside
// its real domain) are errors.
Result<ComplexPair, std::string> eval_complex(const ExprTree& tree, const SymbolEnv& env);

// The real Lambert W on the principal branch, or on branch -1 when `lower`.
Result<double, std::string> lambert_w(double x, bool lower);

ComplexPair complex_pow(ComplexPair z, ComplexPair w);
ComplexPair complex_log(ComplexPair z);
ComplexPair complex_sin(ComplexPair z);
ComplexPair complex_cos(ComplexPair z);
ComplexPair complex_asin(ComplexPair z);
ComplexPair complex_acos(ComplexPair z);
ComplexPair complex_exp(ComplexPair z);

// log10 of the value's modulus, estimated from the tree's structure so that
// it stays finite where the value itself overflows or underflows.
std::optional<double> log10_magnitude(const ExprTree& tree, const SymbolEnv& env);
// log10 of the modulus of eval_complex when that is finite and non-zero.
std::optional<double> direct_log10_magnitude(const ExprTree& tree, const SymbolEnv& env);

}  // namespace qv
