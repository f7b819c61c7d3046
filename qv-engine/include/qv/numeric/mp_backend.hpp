#pragma once

// The one header that brings in MPFR; big integers and rationals are
// qv/bigint.hpp's. Everything else reaches MPFR through the owner below,
// which frees its storage on every way out and never rounds a value behind
// the caller's back.

#include <cstdint>
#include <cstring>
#include <utility>

#include "qv/base/bigint.hpp"

#include <mpfr.h>

namespace qv {

// Makes the calling thread ready for MPFR: its exponent range and the
// clean-up of MPFR's per-thread caches when the thread ends. Every Mpf
// constructor calls it, so no MPFR value exists on a thread before it.
void mp_thread_ready();

// A multiprecision binary float (mpfr_t) with the precision it was made
// with. A new value is NaN until it is set.
class Mpf {
 public:
  explicit Mpf(uint64_t prec_bits) {
    mp_thread_ready();
    mpfr_init2(v_, clamp_prec(prec_bits));
  }
  Mpf(const Mpf& o) {
    mpfr_init2(v_, mpfr_get_prec(o.v_));
    mpfr_set(v_, o.v_, MPFR_RNDN);  // same precision: exact
  }
  // A moved-from value owns no storage and may only be destroyed or
  // assigned to.
  Mpf(Mpf&& o) noexcept {
    std::memcpy(v_, o.v_, sizeof v_);
    o.v_->_mpfr_d = nullptr;
  }
  Mpf& operator=(Mpf o) noexcept {
    std::swap(v_[0], o.v_[0]);
    return *this;
  }
  ~Mpf() {
    if (v_->_mpfr_d != nullptr) mpfr_clear(v_);
  }

  mpfr_ptr get() { return v_; }
  mpfr_srcptr get() const { return v_; }
  uint64_t prec() const { return static_cast<uint64_t>(mpfr_get_prec(v_)); }

  bool is_nan() const { return mpfr_nan_p(v_) != 0; }
  bool is_inf() const { return mpfr_inf_p(v_) != 0; }
  bool is_zero() const { return mpfr_zero_p(v_) != 0; }
  bool is_finite() const { return mpfr_number_p(v_) != 0; }
  // The sign bit; set for -0, -inf and negative numbers (not for NaN).
  bool sign_bit() const { return !is_nan() && mpfr_signbit(v_) != 0; }

  static mpfr_prec_t clamp_prec(uint64_t bits) {
    if (bits < MPFR_PREC_MIN) return MPFR_PREC_MIN;
    if (bits > static_cast<uint64_t>(MPFR_PREC_MAX)) return MPFR_PREC_MAX;
    return static_cast<mpfr_prec_t>(bits);
  }

 private:
  mpfr_t v_;
};

}  // namespace qv
