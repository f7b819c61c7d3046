#pragma once

// The one place that owns gmp.h for the runtime: value wrappers of big
// integers and exact rationals, and their conversions to double that round
// to nearest (GMP's own mpz_get_d and mpq_get_d truncate).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <gmp.h>

namespace qv {

class BigInt {
 public:
  BigInt() { mpz_init(v_); }
  explicit BigInt(int64_t n);
  BigInt(const BigInt& other) { mpz_init_set(v_, other.v_); }
  BigInt(BigInt&& other) noexcept { mpz_init(v_); mpz_swap(v_, other.v_); }
  BigInt& operator=(const BigInt& other) { mpz_set(v_, other.v_); return *this; }
  BigInt& operator=(BigInt&& other) noexcept { mpz_swap(v_, other.v_); return *this; }
  ~BigInt() { mpz_clear(v_); }

  // Reads optional '-' and ASCII decimal digits; nothing else.
  static std::optional<BigInt> from_decimal(const std::string& text);

  mpz_ptr get() { return v_; }
  mpz_srcptr get() const { return v_; }

  int sign() const { return mpz_sgn(v_); }
  // Bits of the magnitude: the position of its highest set bit (0 for zero).
  uint64_t bit_length() const;
  bool fits_i64() const;
  int64_t to_i64() const;  // only when fits_i64()
  // Nearest double, ties to even; +-infinity beyond the double range.
  double to_double() const;
  std::string to_decimal() const;  // no digit limit

  friend bool operator==(const BigInt& a, const BigInt& b) { return mpz_cmp(a.v_, b.v_) == 0; }
  friend int compare(const BigInt& a, const BigInt& b) { return mpz_cmp(a.v_, b.v_); }

 private:
  mpz_t v_;
};

// An exact rational in lowest terms with a positive denominator.
class Rational {
 public:
  Rational() { mpq_init(v_); }
  explicit Rational(const BigInt& n);
  // Reduces and makes the denominator positive; den must not be zero.
  Rational(const BigInt& num, const BigInt& den);
  Rational(const Rational& other) { mpq_init(v_); mpq_set(v_, other.v_); }
  Rational(Rational&& other) noexcept { mpq_init(v_); mpq_swap(v_, other.v_); }
  Rational& operator=(const Rational& other) { mpq_set(v_, other.v_); return *this; }
  Rational& operator=(Rational&& other) noexcept { mpq_swap(v_, other.v_); return *this; }
  ~Rational() { mpq_clear(v_); }

  mpq_ptr get() { return v_; }
  mpq_srcptr get() const { return v_; }

  BigInt numerator() const;
  BigInt denominator() const;
  int sign() const { return mpq_sgn(v_); }
  bool is_integer() const { return mpz_cmp_ui(mpq_denref(v_), 1) == 0; }
  // Nearest double, ties to even; an infinity of its sign above the double
  // range, a zero of its sign below it.
  double to_double() const;

  friend bool operator==(const Rational& a, const Rational& b) { return mpq_equal(a.v_, b.v_) != 0; }
  friend int compare(const Rational& a, const Rational& b) { return mpq_cmp(a.v_, b.v_); }

 private:
  mpq_t v_;
};

// Installs GMP allocation functions that end the process on exhaustion with
// the runtime's message; safe to call more than once.
void install_gmp_allocator();

}  // namespace qv
