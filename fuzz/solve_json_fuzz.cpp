// solve_json on any bytes. Whatever the request, the answer is JSON; and a
// request the plain reader takes reads as its JSON document does.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "civil/model_instance.hpp"
#include "qv/base/json.hpp"
#include "qv/solver/solve_json.hpp"
#include "qv/solver/solve_request.hpp"

namespace {

// Runs solve_json on raw bytes and aborts when its answer does not parse as JSON. Before that, a
// request the plain reader accepts is read again through the JSON document, and the two results
// must agree. Two NaN inputs count as equal, since NaN never compares equal to itself.
bool same_value(const qv::InputValue& a, const qv::InputValue& b) {
  if (a.is_float() && b.is_float() && std::isnan(a.as_float()) && std::isnan(b.as_float())) return true;
  return a == b;
}

bool same_request(const qv::SolveRequest& a, const qv::SolveRequest& b) {
  if (a.key != b.key || a.target != b.target || a.inputs.size() != b.inputs.size()) return false;
  // Inputs are compared by position, so both readers must keep the same order. The sizes already
  // match, which keeps i in range for b.
  for (std::size_t i = 0; i < a.inputs.size(); ++i) {
    if (a.inputs[i].first != b.inputs[i].first || !same_value(a.inputs[i].second, b.inputs[i].second)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view request(reinterpret_cast<const char*>(data), size);
  qv::SolveRequest plain;
  if (qv::read_plain_solve_request_into(request, plain)) {
    auto document = qv::json_read_document(request);
    if (!document.ok()) std::abort();
    qv::SolveRequest read;
    qv::read_solve_request_into(document->root(), read);
    if (!same_request(plain, read)) std::abort();
  }
  if (!qv::json_read(qv::solve_json(civil::shared_model(), request)).ok()) std::abort();
  return 0;
}
