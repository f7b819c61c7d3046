// The question reader on any text. Whatever the question, the answer is a
// JSON object with an outcome.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "civil/ask.hpp"
#include "qv/base/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view question(reinterpret_cast<const char*>(data), size);
  const qv::Json answer = civil::ask(question);
  if (!answer.is_object() || answer.find("outcome") == nullptr) std::abort();
  if (!qv::json_read(qv::json_write(answer)).ok()) std::abort();
  return 0;
}
