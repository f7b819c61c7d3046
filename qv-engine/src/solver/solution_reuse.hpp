#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/small_copy.hpp"
#include "qv/solver/last_solution.hpp"
#include "qv/solver/model_data.hpp"
#include "qv/solver/solution.hpp"
#include "qv/solver/solve_request.hpp"

// Filling a Solution whose storage an earlier answer left behind: every
// field is replaced, and texts and lists keep their capacity, so solving the
// same capability again allocates little.
namespace qv {

// As solve; gives the procedure that filled `out` (null when no procedure
// has that key).
const ProcedureSpec* solve_into(Solution& out, const Model& model, std::string_view key, const InputList& inputs,
                                const std::optional<std::string>& target);

// The SI unit text of a quantity kind; null for "number" and unknown kinds.
const std::string* kind_unit_text(const Model& model, const std::string& kind);

// As native_outputs_to_values, into `values`.
void native_outputs_into(std::vector<std::pair<std::string, Json>>& outputs, const ProcedureSpec& capability,
                         const Model& model, std::vector<SolutionValue>& values);

// What finish_solution gives from out.values, apart from the texts, which
// are left to the caller.
void finish_solution_fields(Solution& out, const ProcedureSpec& capability, double residual, const SiList& si,
                            const Model& model);

// Makes capability.solved_answer from its fields, once the model's kinds
// are known.
void prepare_solved_answer(ProcedureSpec& capability, const Model& model);

// As solution_to_json, for a SOLVED answer that `capability` made (its
// capability's members are then the spec's own): those are copied as the
// text the model prepared.
std::string solved_answer_to_json(const Solution& solution, const ProcedureSpec& capability);

// A text replaced in place when it keeps its size, as a solve that fills
// the answer of the same capability again mostly finds.
inline void copy_text(std::string& to, std::string_view from) {
  if (to.size() != from.size()) to.assign(from);
  else copy_bytes(to.data(), from.data(), from.size());
}

// Text-valued inputs by name, in the order first given: a capability has
// one or two, too few to be worth hashing.
using TextInputs = std::vector<std::pair<std::string, std::string>>;

// One text per text-valued input, after the quantities' texts.
void append_text_inputs(std::vector<GivenText>& texts, const TextMap& text_map);
void append_text_inputs(std::vector<GivenText>& texts, const TextInputs& text_inputs);

// The thread's slot as solve_json fills it: a cache key still to be made
// from the last request is dropped.
LastSolutionSlot& last_solution_slot_unkeyed();

// The slot's cache key is made from this request text when the slot is
// next looked at.
void key_last_solution_later(std::string_view request_text);

// As figure_cache_key, replacing the text in `out`.
void figure_cache_key_into(const Json& request, std::string& out);
void figure_cache_key_into(const JsonView& request, std::string& out);

}  // namespace qv
