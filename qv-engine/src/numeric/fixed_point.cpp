/*
 * Computes sine, cosine and exponential to p bits with integers, where n stands for n / 2^w. The
 * argument is reduced by a multiple of pi/2 or ln 2, a Taylor series is summed on the small
 * remainder, and the sum is rounded to an Mpf. The series exist twice, on 256-bit numbers and on
 * BigInt, and must round alike at each step so that the choice does not alter the result. An empty
 * optional means that the kernel declines the argument. Reduction constants are cached per thread.
 */
#include "numeric/fixed_point.hpp"

#include <cassert>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "qv/numeric/mpf.hpp"

namespace qv {

namespace {

using u128 = unsigned __int128;

// Bounds the shifts, so that a huge exponent cannot demand an enormous integer.
constexpr int64_t FIXED_EXPONENT_LIMIT = int64_t{1} << 28;
constexpr int MAX_SERIES_TERMS = 399;

static_assert(GMP_NUMB_BITS == 64, "Fixed256 copies 64-bit limbs");

// The value is scaled by more than 2^w: it carries 32 further bits, or 96 for HalfPiWide, which
// the user must shift out after multiplying.
struct FixedConstant {
  uint64_t w;
  FixedConstKind kind;
  BigInt value;
};

std::vector<FixedConstant>& constant_cache() {
  thread_local std::vector<FixedConstant> cache;
  return cache;
}

// Half away from zero, saturating.
int64_t round_to_i64(double v) {
  const double r = std::round(v);
  if (std::isnan(r)) return 0;
  // The literal rounds to 2^63, so this catches exactly the values too large for the cast below,
  // which would be undefined for them.
  if (r >= 9223372036854775807.0) return INT64_MAX;
  if (r <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(r);
}

// Compares magnitudes from the most significant limb down; signs play no part.
int compare_mag(const Fixed256& a, const Fixed256& b) {
  for (int i = 3; i >= 0; --i) {
    if (a.mag[i] != b.mag[i]) return a.mag[i] < b.mag[i] ? -1 : 1;
  }
  return 0;
}

// NONE marks a result that does not fit 256 bits. Multiplication, addition, division and negation
// pass it on, so a caller can test after a step.
Fixed256 none256() {
  Fixed256 r;
  r.sign = Fixed256::NONE;
  return r;
}

Fixed256 one256(uint64_t w) {
  Fixed256 r;
  r.mag[w / 64] = uint64_t{1} << (w % 64);
  return r;
}

// Rounds towards minus infinity: -3 shifted by 1 gives -2, not -1.
BigInt shift_floor(const BigInt& n, uint64_t bits) {
  BigInt r;
  mpz_fdiv_q_2exp(r.get(), n.get(), bits);
  return r;
}

BigInt one_bigint(uint64_t w) {
  BigInt r;
  mpz_setbit(r.get(), w);
  return r;
}

}  // namespace

Fixed256 fixed256_from_bigint(const BigInt& n) {
  if (mpz_size(n.get()) > 4) return none256();
  Fixed256 r;
  for (size_t i = 0; i < mpz_size(n.get()); ++i) r.mag[i] = mpz_getlimbn(n.get(), i);
  r.sign = n.sign() < 0 ? Fixed256::NEGATIVE : Fixed256::POSITIVE;
  return r;
}

BigInt fixed256_to_bigint(const Fixed256& a) {
  assert(!a.none());
  BigInt r;
  mpz_import(r.get(), 4, -1, sizeof(uint64_t), 0, 0, a.mag.data());
  if (a.sign == Fixed256::NEGATIVE) mpz_neg(r.get(), r.get());
  return r;
}

// Forms the full 512-bit product of the magnitudes, then shifts it right by w. The result is
// floored, as with mpz_fdiv_q_2exp on the BigInt path.
Fixed256 fixed256_mul(const Fixed256& a, const Fixed256& b, uint64_t w) {
  assert(w < 256);
  if (a.none() || b.none()) return none256();
  uint64_t prod[8] = {};
  for (int i = 0; i < 4; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < 4; ++j) {
      // Cannot overflow: (2^64 - 1)^2 plus two terms of 2^64 - 1 is exactly 2^128 - 1.
      const u128 t = static_cast<u128>(a.mag[i]) * b.mag[j] + prod[i + j] + carry;
      prod[i + j] = static_cast<uint64_t>(t);
      carry = static_cast<uint64_t>(t >> 64);
    }
    prod[i + 4] = carry;
  }
  const unsigned word = static_cast<unsigned>(w / 64);
  const unsigned bit = static_cast<unsigned>(w % 64);

  // Bits at 256 + w or above do not fit the result.
  const unsigned top = 256 + static_cast<unsigned>(w);
  if ((prod[top / 64] >> (top % 64)) != 0) return none256();
  for (unsigned i = top / 64 + 1; i < 8; ++i) {
    if (prod[i] != 0) return none256();
  }

  bool dropped = false;
  // Remembers whether the shift loses set bits, which decides the rounding of a negative product.
  // With w = 1, -3 times 1 has magnitude 1 after the shift, and the lost bit makes it 2, the floor
  // of -1.5.
  for (unsigned i = 0; i < word; ++i) dropped |= prod[i] != 0;
  if (bit != 0) dropped |= (prod[word] & ((uint64_t{1} << bit) - 1)) != 0;

  Fixed256 r;
  for (unsigned i = 0; i < 4; ++i) {
    const uint64_t lo = prod[word + i] >> bit;
    // A shift by 64 is undefined, hence the test for bit = 0, where lo is already the whole limb.
    const uint64_t hi = (bit != 0 && word + i + 1 < 8) ? prod[word + i + 1] << (64 - bit) : 0;
    r.mag[i] = lo | hi;
  }
  const bool differ = a.sign != b.sign && !a.is_zero() && !b.is_zero();
  if (differ && dropped) {
    // floor of a negative quotient: one more in magnitude.
    for (unsigned i = 0; i < 4; ++i) {
      if (++r.mag[i] != 0) break;
      if (i == 3) return none256();
    }
  }
  r.sign = differ && !r.is_zero() ? Fixed256::NEGATIVE : Fixed256::POSITIVE;
  return r;
}

Fixed256 fixed256_add(const Fixed256& a, const Fixed256& b) {
  if (a.none() || b.none()) return none256();
  Fixed256 r;
  if (a.sign == b.sign) {
    uint64_t carry = 0;
    for (int i = 0; i < 4; ++i) {
      const u128 t = static_cast<u128>(a.mag[i]) + b.mag[i] + carry;
      r.mag[i] = static_cast<uint64_t>(t);
      carry = static_cast<uint64_t>(t >> 64);
    }
    if (carry != 0) return none256();
    r.sign = a.sign;
    return r;
  }
  // Opposite signs: the smaller magnitude is subtracted from the larger, whose sign the result
  // takes.
  const int c = compare_mag(a, b);
  if (c == 0) return r;
  const Fixed256& big = c > 0 ? a : b;
  const Fixed256& small = c > 0 ? b : a;
  uint64_t borrow = 0;
  for (int i = 0; i < 4; ++i) {
    // May wrap to 0 when the limb is all ones and a borrow comes in. s < borrow detects that, and
    // the borrow is handed on.
    const uint64_t s = small.mag[i] + borrow;
    const bool under = s < borrow || big.mag[i] < s;
    r.mag[i] = big.mag[i] - s;
    borrow = under ? 1 : 0;
  }
  r.sign = big.sign;
  return r;
}

Fixed256 fixed256_div_small(const Fixed256& a, uint64_t d) {
  assert(d != 0);
  if (a.none()) return a;
  Fixed256 r;
  u128 rem = 0;
  for (int i = 3; i >= 0; --i) {
    // Long division from the top limb. rem stays below d, so each quotient fits 64 bits. The
    // magnitude is truncated, like mpz_tdiv_q_ui.
    const u128 cur = (rem << 64) | a.mag[i];
    r.mag[i] = static_cast<uint64_t>(cur / d);
    rem = cur % d;
  }
  // Zero is kept POSITIVE, so there is no negative zero.
  r.sign = r.is_zero() ? Fixed256::POSITIVE : a.sign;
  return r;
}

Fixed256 fixed256_neg(const Fixed256& a) {
  if (a.none() || a.is_zero()) return a;
  Fixed256 r = a;
  r.sign = a.sign == Fixed256::NEGATIVE ? Fixed256::POSITIVE : Fixed256::NEGATIVE;
  return r;
}

BigInt bigint_mul_i64(const BigInt& n, int64_t k) {
  BigInt r;
  mpz_mul_si(r.get(), n.get(), k);
  return r;
}

// Gives x * 2^w as an integer, truncated towards zero if bits are lost: 0.75 with w = 2 gives 3.
// Infinity and NaN are declined.
std::optional<BigInt> mpf_to_fixed(const Mpf& x, uint64_t w) {
  if (!x.is_finite()) return std::nullopt;
  BigInt r;
  if (x.is_zero()) return r;
  const int64_t e = mpfr_get_z_2exp(r.get(), x.get());
  const int64_t shift = e + static_cast<int64_t>(w);
  if (shift > FIXED_EXPONENT_LIMIT) return std::nullopt;
  if (shift >= 0) {
    mpz_mul_2exp(r.get(), r.get(), static_cast<mp_bitcnt_t>(shift));
  } else {
    mpz_tdiv_q_2exp(r.get(), r.get(), static_cast<mp_bitcnt_t>(-shift));
  }
  return r;
}

std::optional<Mpf> fixed_to_mpf(const BigInt& n, uint64_t w, int64_t k, uint64_t p) {
  Mpf r(p);
  if (n.sign() == 0) {
    mpfr_set_zero(r.get(), 1);
    return r;
  }
  const int64_t words = static_cast<int64_t>(mpz_size(n.get()));
  // An upper bound for the binary exponent of the result, computed in 128 bits so that an extreme
  // k cannot overflow before the check.
  const __int128 top = static_cast<__int128>(64) * words - static_cast<__int128>(w) + k;
  if (top < -FIXED_EXPONENT_LIMIT || top > FIXED_EXPONENT_LIMIT) return std::nullopt;
  mpfr_set_z_2exp(r.get(), n.get(), static_cast<mpfr_exp_t>(k - static_cast<int64_t>(w)),
                  MPFR_RNDN);
  if (!r.is_finite()) return std::nullopt;
  return r;
}

// Returns ln 2 or pi/2 scaled by 2^(w + 32), or by 2^(w + 96) for HalfPiWide. The extra bits
// absorb the error that multiplying by k magnifies.
std::optional<BigInt> fixed_constant(FixedConstKind kind, uint64_t w) {
  std::vector<FixedConstant>& cache = constant_cache();
  for (const FixedConstant& entry : cache) {
    if (entry.kind == kind && entry.w == w) return entry.value;
  }
  const uint64_t bits = w + (kind == FixedConstKind::HalfPiWide ? 96 : 32);
  Mpf c(bits);
  if (kind == FixedConstKind::Ln2) {
    mpfr_const_log2(c.get(), MPFR_RNDN);
  } else {
    mpfr_const_pi(c.get(), MPFR_RNDN);
  }
  if (c.is_nan()) return std::nullopt;
  std::optional<BigInt> value = mpf_to_fixed(c, bits);
  if (!value) return std::nullopt;
  // MPFR supplies pi; the shift by one turns it into pi/2.
  if (kind != FixedConstKind::Ln2) mpz_fdiv_q_2exp(value->get(), value->get(), 1);
  uint64_t cached_bits = bits;
  for (const FixedConstant& entry : cache) cached_bits += entry.w;
  // The cache is bounded by entries and by bits. Reaching a bound drops everything, after which
  // the new constant is added.
  if (cache.size() >= FIXED_CONSTANT_CACHE_LIMIT || cached_bits > FIXED_CONSTANT_CACHE_BITS) cache.clear();
  cache.push_back(FixedConstant{w, kind, *value});
  return value;
}

size_t fixed_constant_cache_size() { return constant_cache().size(); }

std::optional<BigInt> reduce_by_half_pi(const Mpf& x, int64_t k, bool wide, uint64_t w) {
  std::optional<BigInt> r = mpf_to_fixed(x, w);
  if (!r) return std::nullopt;
  const std::optional<BigInt> c =
      fixed_constant(wide ? FixedConstKind::HalfPiWide : FixedConstKind::HalfPi, w);
  if (!c) return std::nullopt;
  // The product is shifted down only after the multiplication, so that the guard bits cover the
  // error of the constant times k.
  const BigInt t = shift_floor(bigint_mul_i64(*c, k), wide ? 96 : 32);
  mpz_sub(r->get(), r->get(), t.get());
  return r;
}

// Sums r - r^3/3! + ... or 1 - r^2/2! + ..., each term made from the last. The divisors for cosine
// are 2, 12, 30 and for sine 6, 20, 42.
std::optional<BigInt> sin_cos_series_bigint(const BigInt& r, uint64_t w, bool cosine) {
  BigInt r2;
  mpz_mul(r2.get(), r.get(), r.get());
  mpz_fdiv_q_2exp(r2.get(), r2.get(), w);
  BigInt term = cosine ? one_bigint(w) : r;
  BigInt sum = term;
  for (uint64_t j = 1; j <= MAX_SERIES_TERMS; ++j) {
    mpz_mul(term.get(), term.get(), r2.get());
    mpz_fdiv_q_2exp(term.get(), term.get(), w);
    const uint64_t d = cosine ? (2 * j - 1) * (2 * j) : (2 * j) * (2 * j + 1);
    // Truncation is what ends the loop for negative terms: the floor above leaves -1 at -1, and
    // dividing by d then gives 0.
    mpz_tdiv_q_ui(term.get(), term.get(), d);
    mpz_neg(term.get(), term.get());
    if (term.sign() == 0) return sum;
    mpz_add(sum.get(), sum.get(), term.get());
  }
  return std::nullopt;
}

std::optional<BigInt> sin_cos_series_fixed256(const BigInt& r, uint64_t w, bool cosine) {
  const Fixed256 x = fixed256_from_bigint(r);
  // With w up to 250 at least 6 bits remain above the binary point, so magnitudes below 64 fit.
  if (x.none() || w >= 251) return std::nullopt;
  const Fixed256 r2 = fixed256_mul(x, x, w);
  if (r2.none()) return std::nullopt;
  Fixed256 term = cosine ? one256(w) : x;
  Fixed256 sum = term;
  for (uint64_t j = 1; j <= MAX_SERIES_TERMS; ++j) {
    // Multiply with floor, divide with truncation, then negate: the same order as in
    // sin_cos_series_bigint, which keeps the two sums equal.
    term = fixed256_mul(term, r2, w);
    if (term.none()) return std::nullopt;
    const uint64_t d = cosine ? (2 * j - 1) * (2 * j) : (2 * j) * (2 * j + 1);
    term = fixed256_neg(fixed256_div_small(term, d));
    if (term.is_zero()) return fixed256_to_bigint(sum);
    sum = fixed256_add(sum, term);
    if (sum.none()) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<BigInt> exp_series_bigint(const BigInt& r, uint64_t w) {
  BigInt term = one_bigint(w);
  BigInt sum = term;
  bool converged = false;
  for (uint64_t j = 1; j <= MAX_SERIES_TERMS; ++j) {
    mpz_mul(term.get(), term.get(), r.get());
    mpz_fdiv_q_2exp(term.get(), term.get(), w);
    mpz_tdiv_q_ui(term.get(), term.get(), j);
    if (term.sign() == 0) {
      converged = true;
      break;
    }
    mpz_add(sum.get(), sum.get(), term.get());
  }
  if (!converged) return std::nullopt;
  // The caller divided r by 1024 = 2^10, so ten squarings turn exp(r / 1024) back into exp(r).
  // Each one also doubles the relative error, which uses up guard bits.
  for (int i = 0; i < 10; ++i) {
    mpz_mul(sum.get(), sum.get(), sum.get());
    mpz_fdiv_q_2exp(sum.get(), sum.get(), w);
  }
  return sum;
}

std::optional<BigInt> exp_series_fixed256(const BigInt& r, uint64_t w) {
  const Fixed256 x = fixed256_from_bigint(r);
  if (x.none() || w >= 251) return std::nullopt;
  Fixed256 term = one256(w);
  Fixed256 sum = term;
  bool converged = false;
  for (uint64_t j = 1; j <= MAX_SERIES_TERMS; ++j) {
    term = fixed256_mul(term, x, w);
    if (term.none()) return std::nullopt;
    term = fixed256_div_small(term, j);
    if (term.is_zero()) {
      converged = true;
      break;
    }
    sum = fixed256_add(sum, term);
    if (sum.none()) return std::nullopt;
  }
  if (!converged) return std::nullopt;
  // The same ten squarings as on the BigInt path, floored alike.
  for (int i = 0; i < 10; ++i) {
    sum = fixed256_mul(sum, sum, w);
    if (sum.none()) return std::nullopt;
  }
  return fixed256_to_bigint(sum);
}

std::optional<Mpf> mp_sin_cos_kernel(const Mpf& x, uint64_t p, SinCos which,
                                     FixedKernelTrace* trace) {
  if (p > 1024 || x.is_zero()) return std::nullopt;
  const double xd = mpf_to_f64(x);
  // The negated comparison also turns away NaN. The bound keeps k below 2^50, within reach of the
  // 96 guard bits.
  if (!(std::fabs(xd) < 1e15)) return std::nullopt;

  // The nearest multiple of pi/2, so the remainder is at most about pi/4. For x = 10, k = 6 and r
  // is about 0.575.
  const int64_t k = round_to_i64(xd / 1.5707963267948966);
  // From 2^20 on, k would use up most of the 32 ordinary guard bits.
  const bool wide = std::llabs(k) >= (int64_t{1} << 20);
  uint64_t w = p + 64;
  std::optional<BigInt> r = reduce_by_half_pi(x, k, wide, w);
  if (!r) return std::nullopt;

  // Near a multiple of pi/2 the subtraction cancels the leading bits; keep
  // at least p + 40 significant bits by reducing again with more bits.
  bool reduced_twice = false;
  if (r->bit_length() + 24 < p + 64) {
    // With p = 53, w starts at 117. A remainder of just 60 bits gives e = 65 and w = 192, which
    // lengthens it to about 135 bits, above the 93 required.
    const uint64_t e = p + 72 - r->bit_length();
    w = (p + e + 127) / 64 * 64;
    r = reduce_by_half_pi(x, k, wide, w);
    if (!r || r->sign() == 0 || r->bit_length() + 24 < p + 64) return std::nullopt;
    reduced_twice = true;
  }

  const int64_t c = which == SinCos::Cos ? 1 : 0;
  // The quadrant, made non-negative for negative k and moved on by one for cosine. Odd values use
  // the cosine series and values from 2 up negate. sin(10) has q = 2, hence -sin(0.575) = -0.544;
  // cos(10) has q = 3, hence -cos(0.575) = -0.839.
  const int64_t q = ((k % 4 + 4) % 4 + c) % 4;
  const bool cosine_series = (q % 2) == 1;
  const bool fixed256 = w < 251 && r->bit_length() <= 256;
  std::optional<BigInt> sum = fixed256 ? sin_cos_series_fixed256(*r, w, cosine_series)
                                    : sin_cos_series_bigint(*r, w, cosine_series);
  if (!sum) return std::nullopt;
  if (q >= 2) mpz_neg(sum->get(), sum->get());
  if (trace != nullptr) *trace = FixedKernelTrace{k, w, fixed256, reduced_twice, *sum};
  return fixed_to_mpf(*sum, w, 0, p);
}

std::optional<Mpf> mp_exp_kernel(const Mpf& x, uint64_t p, FixedKernelTrace* trace) {
  const uint64_t w = p + 48;
  std::optional<BigInt> r = mpf_to_fixed(x, w);
  if (!r) return std::nullopt;
  const double xd = mpf_to_f64(x);
  // An estimate in double is enough, since k just has to leave a small remainder; the subtraction
  // below is done at full width. For x = 10, k = 14 and r is about 0.296.
  const int64_t k = round_to_i64(xd / 0.6931471805599453);
  const std::optional<BigInt> c = fixed_constant(FixedConstKind::Ln2, w);
  if (!c) return std::nullopt;
  const BigInt t = shift_floor(bigint_mul_i64(*c, k), 32);
  mpz_sub(r->get(), r->get(), t.get());
  // exp(x) = 2^k * exp(r / 1024)^1024: a small argument needs few terms.
  mpz_fdiv_q_2exp(r->get(), r->get(), 10);

  // p < 203 is the same as w < 251, the limit of exp_series_fixed256.
  const bool fixed256 = p < 203 && r->bit_length() <= 256;
  std::optional<BigInt> sum = fixed256 ? exp_series_fixed256(*r, w) : exp_series_bigint(*r, w);
  if (!sum) return std::nullopt;
  if (trace != nullptr) *trace = FixedKernelTrace{k, w, fixed256, false, *sum};
  // The factor 2^k is applied through the exponent here, so the sum never has to hold it.
  return fixed_to_mpf(*sum, w, k, p);
}

}  // namespace qv
