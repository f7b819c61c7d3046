#pragma once

#include <optional>
#include <string>

#include "qv/base/result.hpp"
#include "qv/solver/expr_tree.hpp"

// How far a value of a formula can be trusted: the value with a first-order
// bound on its error, and structural checks of size and sign that hold where
// the value itself overflows.
namespace qv {

struct BoundedValue {
  double re = 0.0;
  double im = 0.0;
  double err = 0.0;  // absolute bound on the error of re + i im; may be inf or NaN
};

// Evaluates like eval_complex (same errors, same order), charging one
// rounding per input and operation. The cube-root rule of eval_complex is
// not applied.
Result<BoundedValue, std::string> eval_real(const ExprTree& tree, const SymbolEnv& env);

// The error bound is at most half the value's modulus (exactly 0 for a 0).
bool value_is_certain(const ExprTree& tree, const SymbolEnv& env);
// The value's decimal exponent is fixed by its inputs, even where the value
// overflows.
bool magnitude_known(const ExprTree& tree, const SymbolEnv& env);
// +1 or -1 from the tree's structure, or nothing.
std::optional<double> sign_of(const ExprTree& tree, const SymbolEnv& env);
bool contains_log1p(const ExprTree& tree);

}  // namespace qv
