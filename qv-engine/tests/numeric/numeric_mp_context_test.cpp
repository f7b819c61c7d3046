/*
 * Checks how a scope name and a number become a precision in bits, and how that precision is set,
 * restored and kept apart between threads. The conversions are tested as pure functions first; the
 * later tests enter scopes, which change the thread's working precision and hand back the old one.
 * MpPrecisionRestore takes that old value and puts it back when it is destroyed, so nested guards
 * unwind from the inside out.
 */
#include "qv/numeric/mp_context.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>

#include "qv/numeric/mp_backend.hpp"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

TEST(NumericMpContext, DigitsToBitsAndWhole) {
  struct Case {
    double n;
    uint64_t bits;
  };
  // (trunc(n) + 1) * log2(10), rounded half away from zero.
  const Case cases[] = {{15, 53}, {30, 103}, {50, 169}, {14.99, 50}, {0, 3},
                        {-1, 0},  {-0.5, 3}, {NaN, 0},   {INF, UINT64_MAX}};
  for (const Case& c : cases) EXPECT_EQ(qv::digits_to_bits(c.n), c.bits) << c.n;

  EXPECT_EQ(qv::whole(-3.0), 0u);
  EXPECT_EQ(qv::whole(NaN), 0u);
  EXPECT_EQ(qv::whole(64.9), 64u);
  // This is the largest double below 2^64, namely 2^64 - 2048, and converts exactly. The next
  // double is 2^64 itself, which saturates.
  EXPECT_EQ(qv::whole(1.844674407370955e19), 18446744073709549568u);
  EXPECT_EQ(qv::whole(1.8446744073709552e19), UINT64_MAX);
}

TEST(NumericMpContext, ScopePrecisionByName) {
  struct Case {
    const char* name;
    double n;
    uint64_t current;
    std::optional<uint64_t> bits;
  };
  // extradps adds the bits of its digits less 3: 53 + 53 - 3 = 103 for 15 digits. A name that is
  // not known adds n as bits: 53 + 10 = 63. 16777216 is still accepted, and one more gives no
  // value.
  const Case cases[] = {
      {"workdps", 15, 53, 53},
      {"workdps", 30, 53, 103},
      {"workdps", 14.99, 53, 50},
      {"workdps", 0, 53, 3},
      {"workdps", -1, 53, 1},
      {"workprec", 0, 53, 1},
      {"workprec", -5, 53, 1},
      {"workprec", NaN, 53, 1},
      {"workprec", 64.9, 53, 64},
      {"workprec", 16777216, 53, 16777216},
      {"workprec", 16777217, 53, std::nullopt},
      {"workprec", 1e30, 53, std::nullopt},
      {"workdps", INF, 53, std::nullopt},
      {"extradps", 15, 53, 103},
      {"extradps", -1, 1, 1},  // 1 + 1 - 3 would wrap
      {"other", 10, 53, 63},
      {"other", 1.9e19, 100, std::nullopt},  // the sum passes 64 bits
      {"Workdps", 30, 53, 83},               // names are compared exactly
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv::scope_precision(c.name, c.n, c.current), c.bits) << c.name << " " << c.n;
  }
}

TEST(NumericMpContext, ScopesRestoreOnEveryWayOut) {
  // The checks below compare with 53, so a precision left behind on this thread stops the test
  // here.
  ASSERT_EQ(qv::working_precision(), 53u);
  {
    auto previous = qv::mp_context_enter_f64("workdps", 30);
    ASSERT_EQ(previous, 53u);
    qv::MpPrecisionRestore restore(*previous);
    EXPECT_EQ(qv::working_precision(), 103u);
    {
      qv::MpPrecisionRestore inner(*qv::mp_context_enter_f64("workprec", 200));
      EXPECT_EQ(qv::working_precision(), 200u);
    }
    EXPECT_EQ(qv::working_precision(), 103u);
  }
  EXPECT_EQ(qv::working_precision(), 53u);

  try {
    qv::MpPrecisionRestore restore(*qv::mp_context_enter_f64("workprec", 500));
    // Unwinding destroys the guard before the handler runs, so 53 is back by the check after the
    // try block.
    throw std::runtime_error("passes through");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(qv::working_precision(), 53u);

  // A refused scope changes nothing.
  EXPECT_FALSE(qv::mp_context_enter_f64("workprec", 1e9).has_value());
  EXPECT_EQ(qv::working_precision(), 53u);
}

TEST(NumericMpContext, EachThreadHasItsOwnPrecisionAndRange) {
  qv::MpPrecisionRestore restore(*qv::mp_context_enter_f64("workprec", 300));
  uint64_t seen = 0;
  long emin = 0;
  long emax = 0;
  std::thread worker([&] {
    seen = qv::working_precision();
    qv::Mpf pi(2000);  // fills MPFR's per-thread constant cache, freed at thread end
    mpfr_const_pi(pi.get(), MPFR_RNDN);
    emin = mpfr_get_emin();
    emax = mpfr_get_emax();
  });
  // The join must come before the reads, as the worker writes these variables by reference.
  worker.join();
  EXPECT_EQ(seen, 53u);
  // These limits are not MPFR's defaults, so the range was set on the worker's thread as well.
  EXPECT_EQ(emin, INT32_MIN);
  EXPECT_EQ(emax, INT32_MAX);
  EXPECT_EQ(qv::working_precision(), 300u);
}

TEST(NumericMpContext, RestoringAnOversizedPrecisionClamps) {
  // Armed before the change, because the setter clamps to the maximum and leaves it in force,
  // where entering a scope would refuse.
  qv::MpPrecisionRestore restore(qv::working_precision());
  qv::set_working_precision(UINT64_MAX);
  EXPECT_EQ(qv::working_precision(), qv::MAX_WORKING_PRECISION);
}

}  // namespace
