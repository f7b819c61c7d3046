/*
 * Evaluates one elementary function of an Mpf argument at a requested precision of p bits.
 * mpf_apply_function switches on the function kind, settles NaN, infinities and domain limits
 * where the kind needs it, and hands ordinary arguments to a kernel that may decline or to MPFR
 * with rounding to nearest. Sine and cosine share one helper that tries the kernel first, and
 * secant, cosecant and cotangent are quotients built on that helper. The outcome is either an Mpf
 * or an EvalReason telling why there is no real value.
 */
#include "qv/symbolic/mpf_functions.hpp"

#include <cmath>

#include "numeric/fixed_point.hpp"
#include "qv/numeric/mpf.hpp"

namespace qv {

namespace {

Mpf kernel_sin_cos(const Mpf& x, uint64_t p, SinCos which) {
  if (std::optional<Mpf> r = mp_sin_cos_kernel(x, p, which)) return std::move(*r);
  Mpf r(p);
  if (which == SinCos::Sin) {
    mpfr_sin(r.get(), x.get(), MPFR_RNDN);
  } else {
    mpfr_cos(r.get(), x.get(), MPFR_RNDN);
  }
  return r;
}

Mpf exact(long v, uint64_t p) {
  Mpf r(p);
  mpfr_set_si(r.get(), v, MPFR_RNDN);
  return r;
}

// Rests on a newly made Mpf holding NaN, the state mpfr_init2 leaves; nothing is assigned here.
Mpf nan_value(uint64_t p) { return Mpf(p); }

Mpf infinity(int sign, uint64_t p) {
  Mpf r(p);
  mpfr_set_inf(r.get(), sign);
  return r;
}

template <class Fn>
Mpf library(Fn fn, const Mpf& x, uint64_t p) {
  Mpf r(p);
  fn(r.get(), x.get(), MPFR_RNDN);
  return r;
}

Mpf quotient(const Mpf& a, const Mpf& b, uint64_t p) {
  Mpf r(p);
  mpfr_div(r.get(), a.get(), b.get(), MPFR_RNDN);
  return r;
}

}  // namespace

MpfEvalResult mpf_apply_function(FuncKind kind, const Mpf& x, uint64_t p) {
  switch (kind) {
    case FuncKind::Sin:
      return kernel_sin_cos(x, p, SinCos::Sin);
    case FuncKind::Cos:
      return kernel_sin_cos(x, p, SinCos::Cos);
    case FuncKind::Tan:
      if (!x.is_finite()) return nan_value(p);
      return library(mpfr_tan, x, p);
    case FuncKind::Sec:
      return quotient(exact(1, p), kernel_sin_cos(x, p, SinCos::Cos), p);
    case FuncKind::Csc: {
      Mpf s = kernel_sin_cos(x, p, SinCos::Sin);
      if (s.is_zero()) return EvalReason::DivisionByZero;
      return quotient(exact(1, p), s, p);
    }
    case FuncKind::Cot: {
      Mpf s = kernel_sin_cos(x, p, SinCos::Sin);
      if (s.is_zero()) return EvalReason::DivisionByZero;
      return quotient(kernel_sin_cos(x, p, SinCos::Cos), s, p);
    }
    case FuncKind::Asin:
    case FuncKind::Acos:
      // The magnitude test comes first: an infinity is NotReal, NaN passes.
      if (std::fabs(mpf_to_f64(x)) > 1.0) return EvalReason::NotReal;
      if (x.is_nan()) return nan_value(p);
      return kind == FuncKind::Asin ? library(mpfr_asin, x, p) : library(mpfr_acos, x, p);
    case FuncKind::Atan:
      if (x.is_nan()) return nan_value(p);
      // The limit is pi/2 with the sign of x. Dividing by a power of two only changes the
      // exponent, so the rounding of pi is the only one.
      if (x.is_inf()) {
        Mpf r(p);
        mpfr_const_pi(r.get(), MPFR_RNDN);
        mpfr_div_2ui(r.get(), r.get(), 1, MPFR_RNDN);
        if (x.sign_bit()) mpfr_neg(r.get(), r.get(), MPFR_RNDN);
        return r;
      }
      return library(mpfr_atan, x, p);
    case FuncKind::Sinh:
      if (x.is_nan()) return nan_value(p);
      if (x.is_inf()) return infinity(x.sign_bit() ? -1 : 1, p);
      return library(mpfr_sinh, x, p);
    case FuncKind::Cosh:
      if (x.is_nan()) return nan_value(p);
      if (x.is_inf()) return infinity(1, p);
      return library(mpfr_cosh, x, p);
    case FuncKind::Tanh:
      if (x.is_nan()) return nan_value(p);
      if (x.is_inf()) return exact(x.sign_bit() ? -1 : 1, p);
      return library(mpfr_tanh, x, p);
    case FuncKind::Exp:
      // The kernel is tried up to 1024 bits for nonzero arguments of magnitude below 1e6. NaN and
      // infinity fail the comparison, so they reach the tests below.
      if (p <= 1024 && std::fabs(mpf_to_f64(x)) < 1e6 && !x.is_zero()) {
        if (std::optional<Mpf> r = mp_exp_kernel(x, p)) return std::move(*r);
      }
      if (x.is_nan()) return nan_value(p);
      if (x.is_inf()) return x.sign_bit() ? exact(0, p) : infinity(1, p);
      return library(mpfr_exp, x, p);
    case FuncKind::Log:
      if (x.is_nan()) return nan_value(p);
      if (x.is_inf()) {
        if (x.sign_bit()) return EvalReason::NotReal;
        return infinity(1, p);
      }
      // The sign bit is tested before zero, so the logarithm of -0 is NotReal while that of +0 is
      // minus infinity.
      if (x.sign_bit()) return EvalReason::NotReal;
      if (x.is_zero()) return infinity(-1, p);
      return library(mpfr_log, x, p);
    case FuncKind::Abs:
      if (x.is_nan()) return nan_value(p);
      if (x.is_inf()) return infinity(1, p);
      return mpf_abs(x);
  }
  return nan_value(p);
}

}  // namespace qv
