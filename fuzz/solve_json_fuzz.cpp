// solve_json on any bytes. Whatever the request, the answer is JSON.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "civil/model_instance.hpp"
#include "qv/base/json.hpp"
#include "qv/solver/solve_json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view request(reinterpret_cast<const char*>(data), size);
  if (!qv::json_read(qv::solve_json(civil::shared_model(), request)).ok()) std::abort();
  return 0;
}
