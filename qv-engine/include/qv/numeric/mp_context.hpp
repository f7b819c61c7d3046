#pragma once

// The thread's working precision of mpf values, in bits.

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

inline constexpr uint64_t DEFAULT_WORKING_PRECISION = 53;

// The highest working precision a scope may set. The kernels derive
// precisions such as p + 64, 2p + 40 and w + 96 from it, which all stay far
// inside MPFR's range and far from wrapping.
inline constexpr uint64_t MAX_WORKING_PRECISION = uint64_t{1} << 24;

// The calling thread's precision; 53 on a thread that never set one.
uint64_t working_precision();
inline bool precision_above_double() { return working_precision() > DEFAULT_WORKING_PRECISION; }

// Stores bits as the thread's precision (used to restore a scope). A value
// above MAX_WORKING_PRECISION is stored as that maximum.
void set_working_precision(uint64_t bits);

// The unsigned count of a float: 0 for negatives and NaN, 2^64-1 above
// 1.844674407370955e19, otherwise v truncated toward zero.
uint64_t whole(double v);

// Bits for n decimal digits: whole(round((trunc(n) + 1) * log2(10))).
uint64_t digits_to_bits(double n);

// The precision a scope named `name` with argument n would set, starting
// from `current` ("workdps", "workprec", "extradps", or any other name,
// which adds whole(n)). Never 0; nothing when it would exceed
// MAX_WORKING_PRECISION.
std::optional<uint64_t> scope_precision(std::string_view name, double n, uint64_t current);

// Enters a precision scope: stores the new precision and gives the one it
// replaced, or nothing (precision untouched) when the new one would exceed
// MAX_WORKING_PRECISION.
std::optional<uint64_t> mp_context_enter_f64(std::string_view name, double n);

// Restores the precision it was given when it goes out of scope, whichever
// way the scope is left.
class MpPrecisionRestore {
 public:
  explicit MpPrecisionRestore(uint64_t previous) : previous_(previous) {}
  MpPrecisionRestore(const MpPrecisionRestore&) = delete;
  MpPrecisionRestore& operator=(const MpPrecisionRestore&) = delete;
  ~MpPrecisionRestore() { set_working_precision(previous_); }

  uint64_t previous() const { return previous_; }

 private:
  uint64_t previous_;
};

}  // namespace qv
