#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qv/solver/expr_tree.hpp"
#include "qv/solver/model_data.hpp"

// Solving one relation for its target from the values of the other symbols,
// with an absolute bound on the answer's error or the reason there is none.
namespace qv {

struct FormOutcome {
  enum class Kind {
    Solved,               // value, uncertainty (+inf when unbounded)
    InputSign,            // symbol, value: a known symbol breaks its own sign
    Impossible,           // symbol, values: every candidate breaks the target's sign
    NoRealValue,          // symbol
    Several,              // symbol, values: more than one distinct value
    OutOfRange,           // symbol, log10: the value over- or underflows a double
    Cancellation,         // symbol: no digit survives
    ImpossibleMagnitude,  // symbol, sign, log10: too large, and of the wrong sign
  };

  Kind kind = Kind::NoRealValue;
  std::string symbol;
  double value = 0.0;
  double uncertainty = 0.0;
  std::vector<double> values;
  double sign = 0.0;
  double log10 = 0.0;
};

// A sum of trees and the sum of their error bounds.
struct ResidualSum {
  double sum = 0.0;
  double err = 0.0;
};

// The sum of `terms` with `name` set to x, or nothing when a term fails or
// is not a finite real.
std::optional<ResidualSum> residual_at(const std::vector<ExprTree>& terms, const SymbolEnv& env,
                                       std::string_view name, double x);

// The relative residual of the relation and its relative error bound.
std::optional<std::pair<double, double>> relation_residual(const RelationSpec& relation, const SymbolEnv& env);

// `env` holds every known symbol, not the target.
FormOutcome evaluate_form(const RelationSpec& relation, std::string_view target, const SymbolEnv& env);

// The symbol's desc, or its kind in words when it has none.
std::string symbol_description(const RelationSymbol& symbol);

// The user's sentence for a failure outcome; empty when the symbol is not
// among `symbols` or a list to quote is empty. `texts` holds the inputs as
// the user wrote them.
std::string check_conditions(const std::vector<RelationSymbol>& symbols, const Model& model,
                             const FormOutcome& outcome, const std::unordered_map<std::string, std::string>& texts);

}  // namespace qv
