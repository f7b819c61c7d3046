#pragma once

#include <string>
#include <string_view>

#include "qv/solver/model_data.hpp"

namespace qv {

// Answers the text of one solve request with the compact JSON text of its
// Solution, or with {"outcome":"UNRECOGNIZED_FORMAT","message":...} when the
// text is not JSON. A request that is JSON replaces the thread's last-solution
// slot with a SOLVED answer and its work, or empties it.
std::string solve_json(const Model& model, std::string_view request_text);

}  // namespace qv
