// The figure engine on any request text. Whatever the request, the answer is
// a JSON list.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "civil/model_instance.hpp"
#include "qv/base/json.hpp"
#include "qv/figures/figures_entry.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view request(reinterpret_cast<const char*>(data), size);
  auto figures = qv::json_read(qv::figures_json(civil::shared_model(), request));
  if (!figures.ok() || !figures->is_array()) std::abort();
  return 0;
}
