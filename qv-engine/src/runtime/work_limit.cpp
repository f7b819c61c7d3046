/*
 * Keeps, for each thread, a work counter, its limit, and a flag set when work fails at the limit.
 */
#include "qv/runtime/work_limit.hpp"

namespace qv {

namespace detail {

constinit thread_local uint64_t work_counter = 0;
constinit thread_local uint64_t work_limit = WORK_UNLIMITED;

}  // namespace detail

namespace {

constinit thread_local bool work_limit_hit = false;

}  // namespace

PyError detail::work_limit_fail() {
  work_limit_hit = true;
  return PyError::unsupported("work limit");
}

uint64_t work_counter_read() { return detail::work_counter; }

// Leaves the counter and the hit flag as they are.
void work_limit_set(uint64_t limit) { detail::work_limit = limit; }

// Clears the flag on reading, so one hit is reported once.
bool work_limit_hit_take() {
  bool hit = work_limit_hit;
  work_limit_hit = false;
  return hit;
}

void work_limit_hit_clear() { work_limit_hit = false; }

}  // namespace qv
