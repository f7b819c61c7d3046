// The JSON reader on any bytes. What it reads must survive a write and a
// second read unchanged.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "qv/base/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const bool strict : {false, true}) {
    auto value = qv::json_read(text, {.reject_duplicate_keys = strict});
    if (!value) {
      (void)value.error().text();
      continue;
    }
    const std::string written = qv::json_write(*value);
    auto again = qv::json_read(written);
    if (!again || !(*again == *value) || qv::json_write(*again) != written) std::abort();
  }
  return 0;
}
