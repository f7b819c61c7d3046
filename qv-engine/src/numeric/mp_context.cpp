#include "qv/numeric/mp_context.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "qv/numeric/mp_backend.hpp"

namespace qv {

namespace {

// Per-thread state of the multiprecision layer, made on the thread's first
// use. Values carry a signed 32-bit binary exponent, so MPFR's range is set
// to exactly that; MPFR keeps the range per thread. MPFR's own caches (pi,
// ln 2, its memory pool) are per thread too and are freed when it ends.
struct MpThreadState {
  uint64_t precision = DEFAULT_WORKING_PRECISION;

  MpThreadState() {
    mpfr_set_emin(INT32_MIN);
    mpfr_set_emax(INT32_MAX);
  }
  ~MpThreadState() { mpfr_free_cache2(MPFR_FREE_LOCAL_CACHE); }
  MpThreadState(const MpThreadState&) = delete;
  MpThreadState& operator=(const MpThreadState&) = delete;
};

MpThreadState& thread_state() {
  thread_local MpThreadState state;
  return state;
}

}  // namespace

void mp_thread_ready() { thread_state(); }

uint64_t working_precision() { return thread_state().precision; }

void set_working_precision(uint64_t bits) {
  thread_state().precision = std::min(bits, MAX_WORKING_PRECISION);
}

uint64_t whole(double v) {
  if (!(v >= 0.0)) return 0;
  if (v > 1.844674407370955e19) return UINT64_MAX;
  return static_cast<uint64_t>(v);
}

uint64_t digits_to_bits(double n) {
  return whole(std::round((std::trunc(n) + 1.0) * 3.3219280948873626));
}

std::optional<uint64_t> scope_precision(std::string_view name, double n, uint64_t current) {
  // 128 bits so that neither the sum nor the "- 3" can wrap.
  unsigned __int128 next;
  if (name == "workdps") {
    next = std::max<uint64_t>(1, digits_to_bits(n));
  } else if (name == "workprec") {
    next = whole(n);
  } else if (name == "extradps") {
    unsigned __int128 sum =
        static_cast<unsigned __int128>(current) + std::max<uint64_t>(1, digits_to_bits(n));
    next = sum >= 3 ? sum - 3 : 0;
  } else {
    next = static_cast<unsigned __int128>(current) + whole(n);
  }
  if (next == 0) next = 1;
  if (next > MAX_WORKING_PRECISION) return std::nullopt;
  return static_cast<uint64_t>(next);
}

std::optional<uint64_t> mp_context_enter_f64(std::string_view name, double n) {
  uint64_t previous = working_precision();
  std::optional<uint64_t> next = scope_precision(name, n, previous);
  if (!next) return std::nullopt;
  thread_state().precision = *next;
  return previous;
}

}  // namespace qv
