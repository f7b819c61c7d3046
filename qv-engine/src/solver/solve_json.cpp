#include "qv/solver/solve_json.hpp"

#include "qv/runtime/work_limit.hpp"
#include "qv/solver/last_solution.hpp"
#include "qv/solver/solve.hpp"
#include "qv/solver/solve_request.hpp"
#include "solver/solution_reuse.hpp"

namespace qv {

std::string solve_json(const Model& model, std::string_view request_text) {
  auto parsed = json_read(request_text);
  if (!parsed.ok()) {
    Json answer = Json::object();
    answer.set("outcome", Json(OUTCOME_UNRECOGNIZED_FORMAT));
    answer.set("message", Json("not a JSON request: " + parsed.error().text()));
    return json_write(answer);
  }
  const Json& request = parsed.value();
  SolveRequest read = read_solve_request(request);

  // The slot's answer is replaced whatever the outcome, so its storage takes
  // the new one: re-solving a capability then allocates little.
  LastSolutionSlot& slot = last_solution_slot();
  LastSolution last = slot ? std::move(*slot) : LastSolution{};
  slot.reset();

  const std::uint64_t before = work_counter_read();
  solve_into(last.solution, model, read.key, read.inputs, read.target);
  const std::uint64_t work = work_counter_read() - before;

  std::string text = solution_to_json(last.solution);
  if (last.solution.outcome == OUTCOME_SOLVED) {
    figure_cache_key_into(request, last.cache_key);
    last.work = work;
    slot = std::move(last);
  }
  return text;
}

}  // namespace qv
