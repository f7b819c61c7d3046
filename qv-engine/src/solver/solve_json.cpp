#include "qv/solver/solve_json.hpp"

#include "qv/base/thread.hpp"
#include "qv/runtime/work_limit.hpp"
#include "qv/solver/last_solution.hpp"
#include "qv/solver/solve.hpp"
#include "qv/solver/solve_request.hpp"
#include "solver/solution_reuse.hpp"

namespace qv {

namespace {

// A SOLVED answer of a procedure has its capability's members from the spec,
// whose text the model prepared.
std::string answer_text(const ProcedureSpec* solved_by, const Solution& solution) {
  if (solution.outcome == OUTCOME_SOLVED && solved_by != nullptr && solved_by->solved_answer) {
    return solved_answer_to_json(solution, *solved_by);
  }
  return solution_to_json(solution);
}

}  // namespace

std::string solve_json(const Model& model, std::string_view request_text) {
  // The thread's request storage is reused; a solve_json called from inside
  // this one reads into storage of its own.
  thread_local SolveRequest spare_request;
  thread_local bool request_in_use = false;
  const SpareClaim request_claim(request_in_use);
  SolveRequest own_request;
  SolveRequest& read = request_claim.taken() ? spare_request : own_request;
  if (!read_plain_solve_request_into(request_text, read)) {
    // A document of views: the request's texts and numbers are read in
    // place, into the thread's spare storage, which a small request does
    // not outgrow.
    SpareJsonDocument parsed;
    if (auto error = json_read_document_into(*parsed, request_text)) {
      read.inputs.clear();
      Json answer = Json::object();
      answer.set("outcome", Json(OUTCOME_UNRECOGNIZED_FORMAT));
      answer.set("message", Json("not a JSON request: " + error->text()));
      return json_write(answer);
    }
    read_solve_request_into(parsed->root(), read);
  }

  // The slot's answer is replaced whatever the outcome, so its storage takes
  // the new one in place: re-solving a capability then allocates little and
  // moves nothing. A solve_json from inside this one solves into storage of
  // its own.
  LastSolutionSlot& slot = last_solution_slot_unkeyed();
  thread_local bool slot_in_use = false;
  const SpareClaim claim(slot_in_use);
  LastSolutionSlot own;
  LastSolutionSlot& answer = claim.taken() ? slot : own;
  LastSolution& last = answer ? *answer : answer.emplace();
  // Until this answer is keyed it matches no request, whatever happens.
  last.cache_key.clear();

  const std::uint64_t before = work_counter_read();
  const ProcedureSpec* solved_by = solve_into(last.solution, model, read.key, read.inputs, read.target);
  const std::uint64_t work = work_counter_read() - before;

  std::string text = answer_text(solved_by, last.solution);
  if (last.solution.outcome == OUTCOME_SOLVED) {
    last.work = work;
    // One from inside another leaves the slot to the outer one, which is
    // solving into it.
    if (claim.taken()) key_last_solution_later(request_text);
  } else if (claim.taken()) {
    // The slot holds only SOLVED answers.
    slot.reset();
  }
  read.inputs.clear();
  return text;
}

}  // namespace qv
