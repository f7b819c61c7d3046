#include "qv/base/bigint.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "qv/base/memory.hpp"


static_assert(GMP_LIMB_BITS == 64, "the conversions below read 64-bit limbs");

namespace qv {

namespace {

void* gmp_alloc(std::size_t n) {
  void* p = std::malloc(n);
  if (p == nullptr) abort_out_of_memory(n);
  return p;
}

void* gmp_realloc(void* old, std::size_t, std::size_t n) {
  void* p = std::realloc(old, n);
  if (p == nullptr) abort_out_of_memory(n);
  return p;
}

void gmp_free(void* p, std::size_t) { std::free(p); }

// Before any static BigInt of another file can allocate: GMP 6.2 allocates
// lazily, and the replaced functions use malloc like GMP's own, so blocks
// made either way may be freed either way.
const bool gmp_allocator_installed = (install_gmp_allocator(), true);

uint64_t low_limb(mpz_srcptr z) { return mpz_size(z) == 0 ? 0 : mpz_getlimbn(z, 0); }

// q rounded half to even, given whether the dropped part was above, at or
// below one half.
void round_half_even(mpz_ptr q, int half_cmp) {
  if (half_cmp > 0 || (half_cmp == 0 && mpz_odd_p(q))) mpz_add_ui(q, q, 1);
}

}  // namespace

void install_gmp_allocator() { mp_set_memory_functions(gmp_alloc, gmp_realloc, gmp_free); }

BigInt::BigInt(int64_t n) {
  (void)gmp_allocator_installed;
  uint64_t mag = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  mpz_init(v_);
  mpz_import(v_, 1, 1, sizeof mag, 0, 0, &mag);
  if (n < 0) mpz_neg(v_, v_);
}

std::optional<BigInt> BigInt::from_decimal(const std::string& text) {
  std::size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
  if (start == text.size()) return std::nullopt;
  for (std::size_t i = start; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  BigInt out;
  mpz_set_str(out.v_, text.c_str(), 10);
  return out;
}

uint64_t BigInt::bit_length() const { return sign() == 0 ? 0 : mpz_sizeinbase(v_, 2); }

bool BigInt::fits_i64() const {
  uint64_t bits = bit_length();
  if (bits <= 63) return true;
  // -2^63 is the one 64-bit magnitude that fits.
  return bits == 64 && sign() < 0 && mpz_scan1(v_, 0) == 63;
}

int64_t BigInt::to_i64() const {
  uint64_t mag = low_limb(v_);
  return sign() < 0 ? static_cast<int64_t>(0 - mag) : static_cast<int64_t>(mag);
}

double BigInt::to_double() const {
  double sign_one = sign() < 0 ? -1.0 : 1.0;
  uint64_t bits = bit_length();
  if (bits <= 53) return sign_one * static_cast<double>(low_limb(v_));
  if (bits > 1024) return sign_one * HUGE_VAL;
  // Keep the top 53 bits of the magnitude; the first dropped bit and the
  // bits below it decide the rounding.
  uint64_t shift = bits - 53;
  mpz_t q;
  mpz_init(q);
  mpz_abs(q, v_);
  int half_cmp = -1;
  if (mpz_tstbit(q, shift - 1)) half_cmp = mpz_scan1(q, 0) < shift - 1 ? 1 : 0;
  mpz_tdiv_q_2exp(q, q, shift);
  round_half_even(q, half_cmp);
  double m = static_cast<double>(low_limb(q));  // at most 2^53: exact
  mpz_clear(q);
  return sign_one * std::ldexp(m, static_cast<int>(shift));  // 2^1024 becomes infinity
}

std::string BigInt::to_decimal() const {
  std::string out(mpz_sizeinbase(v_, 10) + 2, '\0');
  mpz_get_str(out.data(), 10, v_);
  out.resize(std::strlen(out.c_str()));
  return out;
}

Rational::Rational(const BigInt& n) {
  mpq_init(v_);
  mpq_set_z(v_, n.get());
}

Rational::Rational(const BigInt& num, const BigInt& den) {
  mpq_init(v_);
  mpz_set(mpq_numref(v_), num.get());
  mpz_set(mpq_denref(v_), den.get());
  mpq_canonicalize(v_);
}

BigInt Rational::numerator() const {
  BigInt out;
  mpz_set(out.get(), mpq_numref(v_));
  return out;
}

BigInt Rational::denominator() const {
  BigInt out;
  mpz_set(out.get(), mpq_denref(v_));
  return out;
}

double Rational::to_double() const {
  int s = sign();
  if (s == 0) return 0.0;
  double signed_one = s < 0 ? -1.0 : 1.0;
  mpz_srcptr den = mpq_denref(v_);
  mpz_t a;
  mpz_init(a);
  mpz_abs(a, mpq_numref(v_));
  // e = floor(log2(a / den)): na - nb or one less.
  long na = static_cast<long>(mpz_sizeinbase(a, 2));
  long nb = static_cast<long>(mpz_sizeinbase(den, 2));
  long e = na - nb;
  mpz_t t;
  mpz_init(t);
  if (e >= 0) {
    mpz_mul_2exp(t, den, static_cast<mp_bitcnt_t>(e));
    if (mpz_cmp(a, t) < 0) --e;
  } else {
    mpz_mul_2exp(t, a, static_cast<mp_bitcnt_t>(-e));
    if (mpz_cmp(t, den) < 0) --e;
  }
  double result;
  if (e >= 1024) {
    result = HUGE_VAL;
  } else if (e < -1076) {
    result = 0.0;  // below half the smallest subnormal
  } else {
    // Round a / den to a multiple of 2^k: 53 bits for normal results, the
    // fixed subnormal spacing 2^-1074 below the normal range.
    long k = e - 52 < -1074 ? -1074 : e - 52;
    mpz_t num, div, q, r;
    mpz_inits(num, div, q, r, nullptr);
    if (k <= 0) {
      mpz_mul_2exp(num, a, static_cast<mp_bitcnt_t>(-k));
      mpz_set(div, den);
    } else {
      mpz_set(num, a);
      mpz_mul_2exp(div, den, static_cast<mp_bitcnt_t>(k));
    }
    mpz_tdiv_qr(q, r, num, div);
    mpz_mul_2exp(r, r, 1);
    round_half_even(q, mpz_cmp(r, div));
    double m = static_cast<double>(low_limb(q));  // at most 2^53: exact
    result = std::ldexp(m, static_cast<int>(k));  // exact, or infinity past the range
    mpz_clears(num, div, q, r, nullptr);
  }
  mpz_clear(t);
  mpz_clear(a);
  return std::copysign(result, signed_one);
}

}  // namespace qv
