/*
 * Checks fixed-point kernels for sine, cosine and exp against MPFR's correctly rounded results and
 * against a second implementation of the same integer steps. The sweeps draw seeded random
 * arguments at several precisions and send them through one dispatcher; the reference sweep also
 * compares the unrounded sum and fraction width that a kernel records in its trace. Single cases
 * then pin the choice of path, the inputs that are declined, the conversions, the 256-bit carrier
 * and the constant cache.
 */
#include "numeric/fixed_point.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "qv/base/sanitizer.hpp"
#include "qv/numeric/mpf.hpp"

namespace {

// The sweeps against MPFR are scaled down under the sanitizers, which slow
// big-integer code by an order of magnitude.
#if defined(QV_ADDRESS_SANITIZER)
constexpr int SWEEP_ARGUMENTS = 1000;
constexpr int REFERENCE_ARGUMENTS = 200;
#else
constexpr int SWEEP_ARGUMENTS = 10000;
constexpr int REFERENCE_ARGUMENTS = 2000;
#endif

// 186 and 187 lie on either side of the sine kernel's switch from 256-bit to big-integer
// arithmetic, and 1024 is the highest precision it accepts.
constexpr uint64_t PRECISIONS[] = {54, 113, 186, 187, 500, 1024};

// ---------------------------------------------------------------------------
// A reference of the kernels written straight from their integer steps, on
// big integers only, with its own conversions (through MPFR's scaling and
// truncation) and its own constants (no cache).

qv::BigInt ref_to_fixed(const qv::Mpf& x, uint64_t w) {
  // Returns x * 2^w cut toward zero, so -2.75 with w = 1 becomes -5.5 and then -5.
  qv::Mpf scaled(x.prec());
  mpfr_mul_2si(scaled.get(), x.get(), static_cast<long>(w), MPFR_RNDN);  // exact
  qv::BigInt r;
  mpfr_get_z(r.get(), scaled.get(), MPFR_RNDZ);
  return r;
}

// Returns n * 2^(k - w). Only the conversion from the integer can round; the scaling by a power of
// two changes just the exponent.
qv::Mpf ref_to_mpf(const qv::BigInt& n, uint64_t w, int64_t k, uint64_t p) {
  qv::Mpf r(p);
  mpfr_set_z(r.get(), n.get(), MPFR_RNDN);
  mpfr_mul_2si(r.get(), r.get(), k - static_cast<int64_t>(w), MPFR_RNDN);  // exact
  return r;
}

// Rounds down, not toward zero: -5 shifted by one bit gives -3. The sums are compared bit for bit,
// so the two roundings cannot be swapped.
qv::BigInt ref_floor_shift(const qv::BigInt& n, uint64_t bits) {
  qv::BigInt r;
  mpz_fdiv_q_2exp(r.get(), n.get(), bits);
  return r;
}

qv::BigInt ref_half_pi(uint64_t fraction_bits) {
  // The precision counts all mantissa bits, and two of them hold the integer part of pi. The fixed
  // value thus ends in two zero bits before it is halved.
  qv::Mpf pi(fraction_bits);
  mpfr_const_pi(pi.get(), MPFR_RNDN);
  return ref_floor_shift(ref_to_fixed(pi, fraction_bits), 1);
}

qv::BigInt ref_reduce(const qv::Mpf& x, int64_t k, bool wide, uint64_t w) {
  // Multiplying by k also multiplies the error of the constant, so the constant carries extra
  // bits, more of them when k is large. They are dropped only after the multiplication.
  const uint64_t extra = wide ? 96 : 32;
  qv::BigInt c = ref_half_pi(w + extra);
  mpz_mul_si(c.get(), c.get(), k);
  qv::BigInt r = ref_to_fixed(x, w);
  mpz_sub(r.get(), r.get(), ref_floor_shift(c, extra).get());
  return r;
}

int64_t ref_round(double v) { return static_cast<int64_t>(std::round(v)); }

// What the integer steps give: the sum with its fraction bits and the
// binary exponent shift, before the one final rounding.
struct RefOutcome {
  qv::BigInt sum;
  uint64_t w;
  int64_t k;
};

std::optional<RefOutcome> ref_sin_cos(const qv::Mpf& x, uint64_t p, bool cosine) {
  const double xd = qv::mpf_to_f64(x);
  // The negated comparison also turns away NaN, for which every ordered comparison is false.
  if (p > 1024 || !(std::fabs(xd) < 1e15) || x.is_zero()) return std::nullopt;
  // k is the multiple of pi/2 nearest to x, which leaves a remainder of at most about pi/4.
  const int64_t k = ref_round(xd / 1.5707963267948966);
  const bool wide = std::llabs(k) >= (1 << 20);
  uint64_t w = p + 64;
  qv::BigInt r = ref_reduce(x, k, wide, w);
  uint64_t b = r.bit_length();
  // A short remainder means that x lies close to a multiple of pi/2 and leading bits cancelled.
  // The reduction is repeated from x with a larger w, rounded up to a multiple of 64. With p = 113
  // and b = 60, e is 125 and w becomes 320.
  if (b + 24 < p + 64) {
    const uint64_t e = p + 72 - b;
    w = (p + e + 127) / 64 * 64;
    r = ref_reduce(x, k, wide, w);
    // The second remainder is measured against the same p + 64; if it is still too short, the
    // reference declines.
    if (r.sign() == 0 || r.bit_length() + 24 < p + 64) return std::nullopt;
  }
  // The remainder of a negative number is negative in C++, so 4 is added first: k = -1 gives 3,
  // and the cosine's extra 1 wraps to 0. Odd q selects the cosine series, and q of 2 or 3 negates
  // the sum.
  const int64_t q = (((k % 4) + 4) % 4 + (cosine ? 1 : 0)) % 4;
  const bool cos_series = q % 2 == 1;
  const qv::BigInt r2 = ref_floor_shift([&] {
    qv::BigInt t;
    mpz_mul(t.get(), r.get(), r.get());
    return t;
  }(), w);
  qv::BigInt term;
  if (cos_series) {
    // Setting bit w gives the value 1 in fixed point, the first term of the cosine series.
    mpz_setbit(term.get(), w);
  } else {
    term = r;
  }
  qv::BigInt sum = term;
  bool done = false;
  for (uint64_t j = 1; j <= 399 && !done; ++j) {
    mpz_mul(term.get(), term.get(), r2.get());
    term = ref_floor_shift(term, w);
    // The divisors run 2, 12, 30 for the cosine and 6, 20, 42 for the sine, so the factorials
    // build up term by term.
    const uint64_t d = cos_series ? (2 * j - 1) * (2 * j) : (2 * j) * (2 * j + 1);
    // The sign is taken after the floor shift and the division works on the magnitude. A tiny
    // negative product floors to -1, and dividing 1 by at least 2 gives 0, so the loop can end.
    const bool negative = term.sign() < 0;
    mpz_abs(term.get(), term.get());
    mpz_tdiv_q_ui(term.get(), term.get(), d);
    if (!negative) mpz_neg(term.get(), term.get());
    if (term.sign() == 0) {
      done = true;
    } else {
      mpz_add(sum.get(), sum.get(), term.get());
    }
  }
  if (!done) return std::nullopt;
  if (q >= 2) mpz_neg(sum.get(), sum.get());
  // The shift is 0 because a sine or cosine needs no scaling by a power of two.
  return RefOutcome{sum, w, 0};
}

std::optional<RefOutcome> ref_exp(const qv::Mpf& x, uint64_t p) {
  const uint64_t w = p + 48;
  qv::BigInt r = ref_to_fixed(x, w);
  // Splits x into k * ln 2 + r, so that exp(x) = 2^k * exp(r). The factor 2^k is left to the final
  // conversion, and the integer work stays near 1.
  const int64_t k = ref_round(qv::mpf_to_f64(x) / 0.6931471805599453);
  qv::Mpf ln2(w + 32);
  mpfr_const_log2(ln2.get(), MPFR_RNDN);
  qv::BigInt c = ref_to_fixed(ln2, w + 32);
  mpz_mul_si(c.get(), c.get(), k);
  mpz_sub(r.get(), r.get(), ref_floor_shift(c, 32).get());
  // Dividing r by 1024 makes the series short; the ten squarings at the end undo it, since 2^10 =
  // 1024.
  r = ref_floor_shift(r, 10);
  qv::BigInt term;
  mpz_setbit(term.get(), w);
  qv::BigInt sum = term;
  bool done = false;
  for (uint64_t j = 1; j <= 399 && !done; ++j) {
    mpz_mul(term.get(), term.get(), r.get());
    term = ref_floor_shift(term, w);
    mpz_tdiv_q_ui(term.get(), term.get(), j);
    if (term.sign() == 0) {
      done = true;
    } else {
      mpz_add(sum.get(), sum.get(), term.get());
    }
  }
  // A series that has not reached a zero term after 399 steps counts as declined.
  if (!done) return std::nullopt;
  for (int i = 0; i < 10; ++i) {
    mpz_mul(sum.get(), sum.get(), sum.get());
    sum = ref_floor_shift(sum, w);
  }
  return RefOutcome{sum, w, k};
}

// ---------------------------------------------------------------------------

enum class Fn { Sin, Cos, Exp };

std::optional<qv::Mpf> kernel(Fn fn, const qv::Mpf& x, uint64_t p,
                              qv::FixedKernelTrace* trace = nullptr) {
  switch (fn) {
    case Fn::Sin:
      return qv::mp_sin_cos_kernel(x, p, qv::SinCos::Sin, trace);
    case Fn::Cos:
      return qv::mp_sin_cos_kernel(x, p, qv::SinCos::Cos, trace);
    case Fn::Exp:
      return qv::mp_exp_kernel(x, p, trace);
  }
  return std::nullopt;
}

qv::Mpf library(Fn fn, const qv::Mpf& x, uint64_t p) {
  qv::Mpf r(p);
  if (fn == Fn::Sin) mpfr_sin(r.get(), x.get(), MPFR_RNDN);
  if (fn == Fn::Cos) mpfr_cos(r.get(), x.get(), MPFR_RNDN);
  if (fn == Fn::Exp) mpfr_exp(r.get(), x.get(), MPFR_RNDN);
  return r;
}

bool same(const qv::Mpf& a, const qv::Mpf& b) {
  // mpfr_equal_p treats +0 and -0 as equal, so the sign bits are compared as well.
  return mpfr_equal_p(a.get(), b.get()) != 0 && a.sign_bit() == b.sign_bit();
}

std::string text(const qv::Mpf& x) {
  char* s = nullptr;
  mpfr_asprintf(&s, "%.40Rg", x.get());
  std::string out(s);
  // The string was allocated by MPFR and has to be released by MPFR's own function, after it has
  // been copied.
  mpfr_free_str(s);
  return out;
}

// Random arguments with p random mantissa bits: magnitudes from 2^-40 up
// to the kernels' limits, and some lying close to multiples of pi/2.
std::vector<qv::Mpf> arguments(Fn fn, uint64_t p, int count, unsigned seed) {
  // Both generators start from the given seed, so a failing argument comes up again on the next
  // run.
  gmp_randstate_t state;
  gmp_randinit_mt(state);
  gmp_randseed_ui(state, seed);
  std::mt19937_64 rng(seed);
  // The random mantissa is below 1 and the exponent at most this value: 2^19 = 524288 and 2^49 is
  // about 5.6e14, both inside the limits.
  const int max_exp = fn == Fn::Exp ? 19 : 49;  // |x| < 1e6, |x| < 1e15
  std::vector<qv::Mpf> out;
  out.reserve(count);
  for (int i = 0; i < count; ++i) {
    qv::Mpf x(p);
    if (fn != Fn::Exp && i % 10 == 0) {
      // k * pi/2 plus a small offset: the reduction cancels many bits.
      const long k = static_cast<long>(rng() % (uint64_t{1} << 41)) - (long{1} << 40);
      qv::Mpf pi(p);
      mpfr_const_pi(pi.get(), MPFR_RNDN);
      mpfr_mul_si(x.get(), pi.get(), k, MPFR_RNDN);
      mpfr_div_2ui(x.get(), x.get(), 1, MPFR_RNDN);
      qv::Mpf offset(p);
      mpfr_urandomb(offset.get(), state);
      // The offset shrinks by up to p/2 + 7 bits, so the depth of the cancellation varies between
      // arguments.
      mpfr_mul_2si(offset.get(), offset.get(), -static_cast<long>(rng() % (p / 2 + 8)), MPFR_RNDN);
      mpfr_add(x.get(), x.get(), offset.get(), MPFR_RNDN);
    } else {
      do {
        mpfr_urandomb(x.get(), state);
      } while (x.is_zero());
      const long e = static_cast<long>(rng() % (max_exp + 41)) - 40;
      mpfr_mul_2si(x.get(), x.get(), e, MPFR_RNDN);
      if (rng() & 1) mpfr_neg(x.get(), x.get(), MPFR_RNDN);
    }
    // A zero or out-of-range argument is replaced by 1, which keeps the number of arguments equal
    // to count.
    if (std::fabs(qv::mpf_to_f64(x)) >= (fn == Fn::Exp ? 1e6 : 1e15) || x.is_zero()) {
      mpfr_set_ui(x.get(), 1, MPFR_RNDN);
    }
    out.push_back(std::move(x));
  }
  gmp_randclear(state);
  return out;
}

// When a kernel result differs from MPFR's correctly rounded one, the two
// must be neighbours and the exact value must lie within the kernels'
// error (far below one unit) of the midpoint between them.
void expect_agrees_with_mpfr(Fn fn, const qv::Mpf& x, uint64_t p, const qv::Mpf& got) {
  const qv::Mpf want = library(fn, x, p);
  if (same(got, want)) return;
  qv::Mpf next(p);
  mpfr_set(next.get(), want.get(), MPFR_RNDN);
  // Steps one unit from MPFR's result toward the kernel's, so that next is the only other value
  // allowed.
  if (mpfr_cmp(got.get(), want.get()) > 0) {
    mpfr_nextabove(next.get());
  } else {
    mpfr_nextbelow(next.get());
  }
  ASSERT_TRUE(same(got, next)) << "more than one unit off at " << text(x) << " p=" << p;
  // 200 extra bits stand in for the exact value. The midpoint of two neighbours needs p + 1 bits,
  // so p + 2 hold it without rounding.
  const qv::Mpf exact = library(fn, x, p + 200);
  qv::Mpf mid(p + 2);
  mpfr_add(mid.get(), got.get(), want.get(), MPFR_RNDN);
  mpfr_div_2ui(mid.get(), mid.get(), 1, MPFR_RNDN);
  qv::Mpf gap(64);
  mpfr_sub(gap.get(), exact.get(), mid.get(), MPFR_RNDN);
  mpfr_div(gap.get(), gap.get(), exact.get(), MPFR_RNDN);
  // The gap is relative to the exact value and has to be smaller than 2^-(p + 21). At p = 54 its
  // exponent may be at most -75.
  EXPECT_LT(mpfr_get_exp(gap.get()), -static_cast<long>(p) - 20)
      << "not a near-tie at " << text(x) << " p=" << p;
}

class NumericFixedPointSweep : public ::testing::TestWithParam<uint64_t> {};

TEST_P(NumericFixedPointSweep, AgreesWithCorrectlyRoundedMpfr) {
  const uint64_t p = GetParam();
  for (Fn fn : {Fn::Sin, Fn::Cos, Fn::Exp}) {
    int computed = 0;
    for (const qv::Mpf& x : arguments(fn, p, SWEEP_ARGUMENTS, static_cast<unsigned>(p) * 3 + int(fn))) {
      const std::optional<qv::Mpf> got = kernel(fn, x, p);
      if (!got) continue;
      ++computed;
      ASSERT_EQ(got->prec(), p);
      expect_agrees_with_mpfr(fn, x, p, *got);
      // A failed ASSERT in the helper only returns from the helper, so the sweep has to stop
      // itself here.
      if (HasFailure()) return;
    }
    // Only arguments within about 2^-p of a multiple of pi/2 may decline.
    EXPECT_GE(computed, SWEEP_ARGUMENTS * 99 / 100) << int(fn);
  }
}

TEST_P(NumericFixedPointSweep, EqualsTheReferenceOfTheIntegerSteps) {
  const uint64_t p = GetParam();
  for (Fn fn : {Fn::Sin, Fn::Cos, Fn::Exp}) {
    for (const qv::Mpf& x : arguments(fn, p, REFERENCE_ARGUMENTS, static_cast<unsigned>(p) + 77 * int(fn))) {
      qv::FixedKernelTrace trace;
      const std::optional<qv::Mpf> got = kernel(fn, x, p, &trace);
      const std::optional<RefOutcome> want =
          fn == Fn::Exp ? ref_exp(x, p) : ref_sin_cos(x, p, fn == Fn::Cos);
      // The kernel and the reference must also decline the same arguments.
      ASSERT_EQ(got.has_value(), want.has_value()) << text(x);
      if (got) {
        // Comparing the sums before rounding exposes differences in the low bits that the final
        // rounding to p bits would usually hide.
        ASSERT_EQ(trace.sum, want->sum) << text(x) << " p=" << p << " fn=" << int(fn);
        ASSERT_EQ(trace.w, want->w);
        const qv::Mpf rounded = ref_to_mpf(want->sum, want->w, want->k, p);
        ASSERT_TRUE(same(*got, rounded)) << text(x) << " p=" << p << " fn=" << int(fn);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(NumericBits, NumericFixedPointSweep, ::testing::ValuesIn(PRECISIONS));

// ---------------------------------------------------------------------------

qv::Mpf mpf(const char* text, uint64_t p) { return qv::mpf_parse(text, p); }

TEST(NumericFixedPoint, PathsAndReductions) {
  qv::FixedKernelTrace trace;
  // Sine works with w = p + 64 and exp with w = p + 48. Both stay in 256-bit arithmetic up to w =
  // 250, so they switch at p = 187 and p = 203.
  ASSERT_TRUE(kernel(Fn::Sin, mpf("1", 186), 186, &trace));
  EXPECT_TRUE(trace.fixed256);
  EXPECT_EQ(trace.w, 250u);
  ASSERT_TRUE(kernel(Fn::Sin, mpf("1", 187), 187, &trace));
  EXPECT_FALSE(trace.fixed256);
  EXPECT_EQ(trace.w, 251u);
  ASSERT_TRUE(kernel(Fn::Exp, mpf("1", 202), 202, &trace));
  EXPECT_TRUE(trace.fixed256);
  ASSERT_TRUE(kernel(Fn::Exp, mpf("1", 203), 203, &trace));
  EXPECT_FALSE(trace.fixed256);

  // cos(-1): k = -1, so q = 0: the sine series of -1 + pi/2.
  ASSERT_TRUE(kernel(Fn::Cos, mpf("-1", 113), 113, &trace));
  EXPECT_EQ(trace.k, -1);
  EXPECT_EQ(trace.w, 177u);

  // The mpf nearest pi: k = 2 and most bits cancel, so it reduces again.
  qv::Mpf pi(113);
  mpfr_const_pi(pi.get(), MPFR_RNDN);
  const std::optional<qv::Mpf> s = kernel(Fn::Sin, pi, 113, &trace);
  ASSERT_TRUE(s);
  EXPECT_EQ(trace.k, 2);
  EXPECT_TRUE(trace.reduced_twice);
  EXPECT_TRUE(same(*s, library(Fn::Sin, pi, 113)));

  ASSERT_TRUE(kernel(Fn::Exp, mpf("1", 113), 113, &trace));
  // 1 / ln 2 is about 1.44, which rounds to 1.
  EXPECT_EQ(trace.k, 1);
  ASSERT_TRUE(kernel(Fn::Exp, mpf("-1", 113), 113, &trace));
  EXPECT_EQ(trace.k, -1);
  // k is about -1442694 here, so the result is far below the range of a double but still a normal
  // MPFR number.
  const std::optional<qv::Mpf> tiny = kernel(Fn::Exp, mpf("-999999.5", 113), 113, &trace);
  ASSERT_TRUE(tiny);
  EXPECT_TRUE(same(*tiny, library(Fn::Exp, mpf("-999999.5", 113), 113)));
}

TEST(NumericFixedPoint, WideConstantForLargeMultiples) {
  qv::FixedKernelTrace trace;
  const qv::Mpf x = mpf("3e14", 113);
  const std::optional<qv::Mpf> s = kernel(Fn::Sin, x, 113, &trace);
  ASSERT_TRUE(s);
  EXPECT_GE(std::llabs(trace.k), 1 << 20);
  EXPECT_TRUE(same(*s, library(Fn::Sin, x, 113)));
  EXPECT_FALSE(kernel(Fn::Sin, mpf("1e15", 113), 113));
  // The limit itself is excluded. The double nearest to this argument is 999999999999999.875,
  // which is still below it.
  EXPECT_TRUE(kernel(Fn::Sin, mpf("999999999999999.9", 113), 113));
}

TEST(NumericFixedPoint, Declines) {
  // The kernels take at most 1024 bits of precision for sine and cosine.
  EXPECT_FALSE(kernel(Fn::Sin, mpf("1", 1025), 1025));
  EXPECT_FALSE(kernel(Fn::Cos, mpf("1", 1025), 1025));
  EXPECT_TRUE(kernel(Fn::Sin, mpf("1", 1024), 1024));
  EXPECT_FALSE(kernel(Fn::Sin, mpf("0", 113), 113));
  EXPECT_FALSE(kernel(Fn::Cos, mpf("-0", 113), 113));
  EXPECT_FALSE(kernel(Fn::Sin, mpf("nan", 113), 113));
  EXPECT_FALSE(kernel(Fn::Cos, mpf("-inf", 113), 113));
  EXPECT_FALSE(kernel(Fn::Sin, mpf("-1e15", 113), 113));

  // Agreeing with pi/2 to 2000 bits: even the second reduction is left
  // with almost nothing.
  qv::Mpf half_pi(2000);
  mpfr_const_pi(half_pi.get(), MPFR_RNDN);
  mpfr_div_2ui(half_pi.get(), half_pi.get(), 1, MPFR_RNDN);
  // By the reference steps the second width is at most 256 bits for p = 54 and 1152 for p = 500,
  // far short of the 2000 bits where the argument departs from pi/2.
  EXPECT_FALSE(kernel(Fn::Cos, half_pi, 54));
  EXPECT_FALSE(kernel(Fn::Sin, half_pi, 500));
}

TEST(NumericFixedPoint, ConversionsAndBounds) {
  // -2.75 * 2 is -5.5; rounding down would give -6 instead.
  EXPECT_EQ(*qv::mpf_to_fixed(mpf("-2.75", 64), 1), qv::BigInt(-5));  // truncates
  EXPECT_EQ(*qv::mpf_to_fixed(mpf("2.75", 64), 0), qv::BigInt(2));
  EXPECT_EQ(*qv::mpf_to_fixed(mpf("-0", 64), 10), qv::BigInt(0));
  EXPECT_FALSE(qv::mpf_to_fixed(mpf("inf", 64), 10));

  const std::optional<qv::Mpf> zero = qv::fixed_to_mpf(qv::BigInt(0), 100, -5, 53);
  ASSERT_TRUE(zero);
  EXPECT_TRUE(zero->is_zero() && !zero->sign_bit());
  // -3 * 2^(1 - 2) = -1.5.
  EXPECT_EQ(qv::mpf_to_f64(*qv::fixed_to_mpf(qv::BigInt(-3), 2, 1, 53)), -1.5);
  // 64 * 1 - w + k must stay within +-2^28.
  EXPECT_TRUE(qv::fixed_to_mpf(qv::BigInt(1), 0, (1 << 28) - 64, 53));
  // One 64-bit word counts as 64, so k = 2^28 - 63 gives 2^28 + 1, one over the bound. The next
  // line goes one below the lower bound: 64 - (2^28 + 65).
  EXPECT_FALSE(qv::fixed_to_mpf(qv::BigInt(1), 0, (1 << 28) - 63, 53));
  EXPECT_FALSE(qv::fixed_to_mpf(qv::BigInt(1), (1 << 28) + 65, 0, 53));

  qv::BigInt big;
  mpz_ui_pow_ui(big.get(), 3, 100);
  // INT64_MIN has no positive counterpart in 64 bits, so its magnitude cannot be formed by plain
  // negation. The expected value is built by a shift of 63 bits and a sign change.
  EXPECT_EQ(qv::bigint_mul_i64(big, INT64_MIN), [&] {
    qv::BigInt r;
    mpz_mul_2exp(r.get(), big.get(), 63);
    mpz_neg(r.get(), r.get());
    return r;
  }());
  EXPECT_EQ(qv::bigint_mul_i64(big, 0), qv::BigInt(0));
}

qv::BigInt random_bigint(std::mt19937_64& rng, int max_bits) {
  qv::BigInt r;
  // The size is drawn first, so short numbers occur as often as long ones. Whole words are joined
  // and then cut to that many bits.
  const int bits = static_cast<int>(rng() % max_bits) + 1;
  for (int i = 0; i < bits; i += 64) {
    mpz_mul_2exp(r.get(), r.get(), 64);
    const uint64_t word = rng();
    qv::BigInt w;
    // mpz_import takes the whole 64-bit word whatever the width of unsigned long.
    mpz_import(w.get(), 1, -1, sizeof word, 0, 0, &word);
    mpz_add(r.get(), r.get(), w.get());
  }
  mpz_fdiv_r_2exp(r.get(), r.get(), bits);
  if (rng() & 1) mpz_neg(r.get(), r.get());
  return r;
}

TEST(NumericFixedPoint, Fixed256MatchesBigIntegers) {
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 5000; ++i) {
    const qv::BigInt a = random_bigint(rng, 250);
    const qv::BigInt b = random_bigint(rng, 250);
    const uint64_t w = rng() % 251;
    const qv::Fixed256 fa = qv::fixed256_from_bigint(a);
    const qv::Fixed256 fb = qv::fixed256_from_bigint(b);

    qv::BigInt product;
    mpz_mul(product.get(), a.get(), b.get());
    // The product is shifted with floor, so a negative one rounds away from zero.
    mpz_fdiv_q_2exp(product.get(), product.get(), w);
    const qv::Fixed256 fp = qv::fixed256_mul(fa, fb, w);
    // Two 250-bit factors can give 500 bits, so a small w overflows the carrier, which has to
    // answer with none instead of a cut value.
    if (mpz_sizeinbase(product.get(), 2) > 256) {
      EXPECT_TRUE(fp.none());
    } else {
      ASSERT_FALSE(fp.none());
      EXPECT_EQ(qv::fixed256_to_bigint(fp), product);
      if (product.sign() == 0) {
        EXPECT_EQ(fp.sign, qv::Fixed256::POSITIVE);
      }
    }

    qv::BigInt sum;
    mpz_add(sum.get(), a.get(), b.get());
    // Two values of at most 250 bits add up to at most 251, so the sum cannot overflow.
    const qv::Fixed256 fs = qv::fixed256_add(fa, fb);
    EXPECT_EQ(qv::fixed256_to_bigint(fs), sum);
    // Opposite operands must give a zero with positive sign, so that zero has a single form.
    if (sum.sign() == 0) {
      EXPECT_EQ(fs.sign, qv::Fixed256::POSITIVE);
    }

    const uint64_t d = rng() % 160000 + 1;
    qv::BigInt quotient;
    // Division cuts toward zero, unlike the shift after a multiplication.
    mpz_tdiv_q_ui(quotient.get(), a.get(), d);
    EXPECT_EQ(qv::fixed256_to_bigint(qv::fixed256_div_small(fa, d)), quotient);
  }
  qv::BigInt huge;
  // 2^256 needs 257 bits and does not fit; 2^256 - 1 fills the 256 bits exactly.
  mpz_setbit(huge.get(), 256);
  EXPECT_TRUE(qv::fixed256_from_bigint(huge).none());
  mpz_sub_ui(huge.get(), huge.get(), 1);
  EXPECT_FALSE(qv::fixed256_from_bigint(huge).none());
}

TEST(NumericFixedPoint, BothCarriersComputeTheSameSeries) {
  std::mt19937_64 rng(99);
  for (uint64_t w : {70u, 128u, 190u, 250u}) {
    for (int i = 0; i < 40; ++i) {
      // |r| below pi/4 for the circular series, below ln2/2048 for exp.
      qv::BigInt r = random_bigint(rng, static_cast<int>(w));
      qv::BigInt bound;
      mpz_setbit(bound.get(), w);
      mpz_tdiv_r(r.get(), r.get(), bound.get());
      qv::BigInt small = r;
      // Dropping twelve bits leaves the value below 2^-12, about 0.00024, inside the exp bound of
      // ln 2 / 2048, about 0.00034.
      mpz_tdiv_q_2exp(small.get(), small.get(), 12);
      for (bool cosine : {false, true}) {
        const auto a = qv::sin_cos_series_fixed256(r, w, cosine);
        const auto b = qv::sin_cos_series_bigint(r, w, cosine);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(*a, *b);
      }
      const auto a = qv::exp_series_fixed256(small, w);
      const auto b = qv::exp_series_bigint(small, w);
      ASSERT_TRUE(a && b);
      EXPECT_EQ(*a, *b);
    }
  }
}

TEST(NumericFixedPoint, ConstantCacheHoldsSixtyFourEntries) {
  size_t sizes[3] = {};
  bool same_value = false;
  // The counts assume a cache that starts empty, which is why they are taken on a new thread.
  // Results are carried out in captured variables and checked after the join.
  std::thread worker([&] {
    for (uint64_t w = 100; w < 164; ++w) qv::fixed_constant(qv::FixedConstKind::Ln2, w);
    sizes[0] = qv::fixed_constant_cache_size();
    // A hit adds nothing.
    const auto first = qv::fixed_constant(qv::FixedConstKind::Ln2, 100);
    sizes[1] = qv::fixed_constant_cache_size();
    // The 65th constant empties the cache first.
    qv::fixed_constant(qv::FixedConstKind::HalfPi, 100);
    sizes[2] = qv::fixed_constant_cache_size();
    // Emptying the cache dropped this constant, so a freshly computed value is compared with the
    // earlier one.
    same_value = first == qv::fixed_constant(qv::FixedConstKind::Ln2, 100);
  });
  worker.join();
  EXPECT_EQ(sizes[0], 64u);
  EXPECT_EQ(sizes[1], 64u);
  EXPECT_EQ(sizes[2], 1u);
  EXPECT_TRUE(same_value);

  // ln 2 rounded to w + 32 bits; pi/2 halved from pi with floor.
  EXPECT_EQ(*qv::fixed_constant(qv::FixedConstKind::Ln2, 0), qv::BigInt(2977044472));
  // The constants have w + 32 fraction bits, here 32. pi/2 * 2^32 is about 6746518852.26 and is
  // cut, while ln 2 * 2^32 is about 2977044471.8 and rounds up.
  EXPECT_EQ(*qv::fixed_constant(qv::FixedConstKind::HalfPi, 0), qv::BigInt(6746518852));
}

}  // namespace
