#pragma once

// Fixed-point kernels for the sine, the cosine and the exponential of an
// mpf, in exact integer arithmetic: the argument is reduced with cached
// constants, a Taylor series is summed in integers with w fraction bits and
// the sum is rounded once into an mpf. A fixed-point value is an integer N
// standing for N * 2^-w. Converting an mpf truncates toward zero; scaling a
// product back floors.
//
// Two carriers hold the integers: Fixed256, four machine words on the
// stack, while w < 251 and the values fit; BigInt otherwise. Both give the same
// integers. A kernel that cannot vouch for its result declines (nothing),
// and its caller uses MPFR's function instead.

#include <array>
#include <cstdint>
#include <optional>

#include "qv/numeric/mp_backend.hpp"

namespace qv {

enum class FixedConstKind : uint8_t {
  Ln2,         // ln 2 with w + 32 fraction bits
  HalfPi,      // pi/2 with w + 32 fraction bits
  HalfPiWide,  // pi/2 with w + 96 fraction bits
};

inline constexpr size_t FIXED_CONSTANT_CACHE_LIMIT = 64;
// The cached constants together hold at most this many bits: one at the
// highest precision fits, a stream of precisions cannot grow the cache.
inline constexpr uint64_t FIXED_CONSTANT_CACHE_BITS = uint64_t{1} << 26;

// +-M * 2^-w with a 256-bit magnitude, least significant word first.
struct Fixed256 {
  static constexpr uint8_t POSITIVE = 0;  // zero included
  static constexpr uint8_t NEGATIVE = 1;
  static constexpr uint8_t NONE = 2;  // did not fit, or overflowed

  std::array<uint64_t, 4> mag{};
  uint8_t sign = POSITIVE;

  bool none() const { return sign == NONE; }
  bool is_zero() const { return sign != NONE && (mag[0] | mag[1] | mag[2] | mag[3]) == 0; }
};

Fixed256 fixed256_from_bigint(const BigInt& n);
BigInt fixed256_to_bigint(const Fixed256& a);
// floor(a * b / 2^w), w < 256; NONE when the result needs more than 256 bits.
Fixed256 fixed256_mul(const Fixed256& a, const Fixed256& b, uint64_t w);
Fixed256 fixed256_add(const Fixed256& a, const Fixed256& b);
// The magnitude divided by d, truncating; d > 0.
Fixed256 fixed256_div_small(const Fixed256& a, uint64_t d);
Fixed256 fixed256_neg(const Fixed256& a);

// N * k, exact.
BigInt bigint_mul_i64(const BigInt& n, int64_t k);

// trunc(x * 2^w); nothing for NaN and the infinities (and for shifts past
// 2^28 bits, which no kernel asks for).
std::optional<BigInt> mpf_to_fixed(const Mpf& x, uint64_t w);

// N * 2^(k - w) rounded to p bits; nothing when the result's exponent
// would leave +-2^28.
std::optional<Mpf> fixed_to_mpf(const BigInt& n, uint64_t w, int64_t k, uint64_t p);

// The constant with the fraction bits of its kind, from the thread's
// cache of at most 64 entries (emptied when a 65th is about to be added).
std::optional<BigInt> fixed_constant(FixedConstKind kind, uint64_t w);
size_t fixed_constant_cache_size();

// x - k * pi/2 with w fraction bits, using the wide constant when asked.
std::optional<BigInt> reduce_by_half_pi(const Mpf& x, int64_t k, bool wide, uint64_t w);

// The Taylor sums on a reduced argument r with w fraction bits: the sine
// series (r - r^3/3! + ...) or the cosine series (1 - r^2/2! + ...), and
// exp(r)^1024 by the series of exp(r) and ten squarings. Nothing when 399
// terms do not reach a zero term or a 256-bit value overflows.
std::optional<BigInt> sin_cos_series_bigint(const BigInt& r, uint64_t w, bool cosine);
std::optional<BigInt> sin_cos_series_fixed256(const BigInt& r, uint64_t w, bool cosine);
std::optional<BigInt> exp_series_bigint(const BigInt& r, uint64_t w);
std::optional<BigInt> exp_series_fixed256(const BigInt& r, uint64_t w);

enum class SinCos : uint8_t { Sin, Cos };

// How a kernel computed its result, for tests and benchmarks.
struct FixedKernelTrace {
  int64_t k = 0;        // multiple of pi/2 or of ln 2 taken off
  uint64_t w = 0;       // fraction bits of the series
  bool fixed256 = false;
  bool reduced_twice = false;
  BigInt sum;              // the integer result, before the final rounding
};

// sin or cos of x at p bits; nothing for p > 1024, |x| >= 1e15, NaN, an
// infinity, a zero, or an argument too close to a multiple of pi/2.
std::optional<Mpf> mp_sin_cos_kernel(const Mpf& x, uint64_t p, SinCos which,
                                     FixedKernelTrace* trace = nullptr);

// exp(x) at p bits. The caller makes sure that p <= 1024, |x| < 1e6 and x
// is not zero.
std::optional<Mpf> mp_exp_kernel(const Mpf& x, uint64_t p, FixedKernelTrace* trace = nullptr);

}  // namespace qv
