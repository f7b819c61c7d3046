#pragma once

#include <cstdint>
#include <optional>

#include "qv/py_value.hpp"

namespace qv {

inline constexpr uint64_t WORK_UNLIMITED = UINT64_MAX;

// Counts one unit of the thread's work; past the limit gives Unsupported
// "work limit" and sets the thread's limit-hit flag.
std::optional<PyError> work_limit_check();
uint64_t work_counter_read();
void work_limit_set(uint64_t limit);
bool work_limit_hit_take();
void work_limit_hit_clear();

}  // namespace qv
