#pragma once

// The one header that brings in GMP and MPFR. Everything else reaches the
// libraries through the thin owners below, which free their storage on
// every way out and never round a value behind the caller's back.

#include <cstdint>
#include <cstring>
#include <utility>

#include <gmp.h>
#include <mpfr.h>

namespace qv {

// Makes the calling thread ready for MPFR: its exponent range and the
// clean-up of MPFR's per-thread caches when the thread ends. Every Mpf
// constructor calls it, so no MPFR value exists on a thread before it.
void mp_thread_ready();

// An arbitrary-precision integer (mpz_t).
class Mpz {
 public:
  Mpz() { mpz_init(v_); }
  explicit Mpz(long v) { mpz_init_set_si(v_, v); }
  Mpz(const Mpz& o) { mpz_init_set(v_, o.v_); }
  Mpz(Mpz&& o) noexcept {
    mpz_init(v_);  // no allocation since GMP 6.2
    mpz_swap(v_, o.v_);
  }
  Mpz& operator=(const Mpz& o) {
    if (this != &o) mpz_set(v_, o.v_);
    return *this;
  }
  Mpz& operator=(Mpz&& o) noexcept {
    mpz_swap(v_, o.v_);
    return *this;
  }
  ~Mpz() { mpz_clear(v_); }

  static Mpz from_i64(int64_t v) {
    Mpz z;
    z.set_i64(v);
    return z;
  }
  static Mpz from_u64(uint64_t v) {
    Mpz z;
    mpz_import(z.v_, 1, -1, sizeof v, 0, 0, &v);
    return z;
  }
  void set_i64(int64_t v) {
    uint64_t mag = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    mpz_import(v_, 1, -1, sizeof mag, 0, 0, &mag);
    if (v < 0) mpz_neg(v_, v_);
  }

  mpz_ptr get() { return v_; }
  mpz_srcptr get() const { return v_; }
  int sign() const { return mpz_sgn(v_); }
  bool is_zero() const { return mpz_sgn(v_) == 0; }
  // Bit length of the magnitude; 0 for zero.
  uint64_t bit_length() const { return is_zero() ? 0 : mpz_sizeinbase(v_, 2); }
  friend bool operator==(const Mpz& a, const Mpz& b) { return mpz_cmp(a.v_, b.v_) == 0; }

 private:
  mpz_t v_;
};

// An exact rational in lowest terms with a positive denominator (mpq_t).
class Mpq {
 public:
  Mpq() { mpq_init(v_); }
  Mpq(const Mpq& o) {
    mpq_init(v_);
    mpq_set(v_, o.v_);
  }
  Mpq(Mpq&& o) noexcept {
    mpq_init(v_);
    mpq_swap(v_, o.v_);
  }
  Mpq& operator=(Mpq o) noexcept {
    mpq_swap(v_, o.v_);
    return *this;
  }
  ~Mpq() { mpq_clear(v_); }

  mpq_ptr get() { return v_; }
  mpq_srcptr get() const { return v_; }
  mpz_srcptr num() const { return mpq_numref(v_); }
  mpz_srcptr den() const { return mpq_denref(v_); }
  friend bool operator==(const Mpq& a, const Mpq& b) { return mpq_equal(a.v_, b.v_) != 0; }

 private:
  mpq_t v_;
};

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
