#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/solver/expr_tree.hpp"
#include "qv/solver/model_data.hpp"
#include "qv/solver/native_hook.hpp"
#include "qv/solver/solve_request.hpp"

namespace qv {

inline constexpr std::string_view OUTCOME_SOLVED = "SOLVED";
inline constexpr std::string_view OUTCOME_NEEDS_INPUT = "NEEDS_INPUT";
inline constexpr std::string_view OUTCOME_INVALID_INPUT = "INVALID_INPUT";
inline constexpr std::string_view OUTCOME_INTERNAL_ERROR = "INTERNAL_ERROR";
inline constexpr std::string_view OUTCOME_OUT_OF_SCOPE = "OUT_OF_SCOPE";
inline constexpr std::string_view OUTCOME_AMBIGUOUS = "AMBIGUOUS";
inline constexpr std::string_view OUTCOME_UNRECOGNIZED_FORMAT = "UNRECOGNIZED_FORMAT";

// One computed output: the value exactly as the computation gave it.
struct SolutionValue {
  std::string symbol;
  Json value;
  std::string unit;

  friend bool operator==(const SolutionValue&, const SolutionValue&) = default;
};

// One input as solve read it: a quantity (SI unit and value, empty text) or
// a text-valued input (empty unit, NaN, the text).
struct GivenText {
  std::string symbol;
  std::string unit;
  double value = 0.0;
  std::string text;
};

// Quantity inputs in SI units, in the order first given.
using SiList = std::vector<std::pair<std::string, double>>;
// Input name to the text of a text-valued input.
using TextMap = std::unordered_map<std::string, std::string>;

// The result of every solve.
struct Solution {
  std::string outcome;
  std::string message;
  std::optional<double> value;  // the primary output, only on SOLVED
  std::optional<std::string> unit;
  std::optional<std::string> solved_for;
  SiList si;
  std::vector<SolutionValue> values;
  std::optional<std::string> target;
  std::string phrase;
  std::vector<std::string> assumptions;
  std::string name;
  std::string equation;
  std::vector<GivenText> texts;  // not part of the JSON form
};

Solution error_solution(std::string_view outcome, std::string message);

// INVALID_INPUT with "{capability name}: {message}." and the inputs read.
Solution invalid_input_solution(const ProcedureSpec& capability, const SiList& si, std::string_view message);

Solution internal_error_solution();

// "cannot read {name}={value}: give a number and a unit of {kind} (e.g. '3 {unit}')."
Solution unreadable_quantity_solution(std::string_view name, const InputValue& value, const QuantityKind& kind);

// A number read with a unit the table does not know: "cannot read
// {name}={value}: '{unit}' is not a unit of {kind} here; e.g. {units}."
Solution unknown_unit_solution(std::string_view name, const InputValue& value, std::string_view unit,
                               const QuantityKind& kind);

// The SI unit text of a quantity kind; empty for "number" and unknown kinds.
std::string kind_unit(const Model& model, std::string_view kind);

std::vector<SolutionValue> native_outputs_to_values(std::vector<std::pair<std::string, Json>> outputs,
                                                    const ProcedureSpec& capability, const Model& model);

// SOLVED when the residual is at most 1e-9, INTERNAL_ERROR otherwise (NaN
// included); either way with the capability's fields filled.
Solution finish_solution(const ProcedureSpec& capability, std::vector<SolutionValue> values, double residual,
                         const SiList& si, const std::vector<std::string>& quantity_order, const SymbolEnv& si_map,
                         const TextMap& text_map, const Model& model);

// The compact JSON text of a solution, members in their fixed order; doubles
// as the runtime writes them (2.0, 0.00001, 1e-6, 1e+16), null when not finite.
std::string solution_to_json(const Solution& solution);

}  // namespace qv
