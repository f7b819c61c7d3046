#include "qv/solver/solve_json.hpp"

#include "qv/runtime/work_limit.hpp"
#include "qv/solver/last_solution.hpp"
#include "qv/solver/solve.hpp"
#include "qv/solver/solve_request.hpp"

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

  const std::uint64_t before = work_counter_read();
  Solution solution = solve(model, read.key, read.inputs, read.target);
  const std::uint64_t work = work_counter_read() - before;

  std::string text = solution_to_json(solution);
  LastSolutionSlot& slot = last_solution_slot();
  if (solution.outcome == OUTCOME_SOLVED) {
    slot = LastSolution{figure_cache_key(request), std::move(solution), work};
  } else {
    slot.reset();
  }
  return text;
}

}  // namespace qv
