// The expression text reader on any bytes; what it reads is printed.

#include <cstdint>
#include <string>

#include "qv/symbolic/expr.hpp"
#include "qv/symbolic/sym_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto read = qv::parse_expr_text(text);
  if (read.ok()) (void)qv::expr_to_text(*read);
  return 0;
}
