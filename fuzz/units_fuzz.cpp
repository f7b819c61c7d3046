// Unit texts and quantity texts on any bytes.

#include <cstdint>
#include <string>

#include "qv/solver/solve_request.hpp"
#include "qv/solver/units.hpp"

// Gives the same bytes to the unit parser, the quantity reader with m as its unit, and the plain
// number reader, discarding their results.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)qv::parse_unit(text);
  const qv::InputValue value = qv::InputValue::text(text);
  (void)qv::read_quantity_text(value, "m");
  (void)qv::read_plain_number(value);
  return 0;
}
