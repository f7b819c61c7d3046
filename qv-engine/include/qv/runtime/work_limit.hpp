#pragma once

#include <cstdint>
#include <optional>

#include "qv/runtime/py_value.hpp"

namespace qv {

inline constexpr uint64_t WORK_UNLIMITED = UINT64_MAX;

namespace detail {
// The thread's budget; plain per-thread values, touched only by the guard
// below and the owner operations.
extern constinit thread_local uint64_t work_counter;
extern constinit thread_local uint64_t work_limit;
PyError work_limit_fail();
}  // namespace detail

// Counts one unit of the thread's work; past the limit gives Unsupported
// "work limit" and sets the thread's limit-hit flag.
[[gnu::always_inline]] inline std::optional<PyError> work_limit_check() {
  if (++detail::work_counter <= detail::work_limit) [[likely]]
    return std::nullopt;
  return detail::work_limit_fail();
}
uint64_t work_counter_read();
void work_limit_set(uint64_t limit);
bool work_limit_hit_take();
void work_limit_hit_clear();

}  // namespace qv
