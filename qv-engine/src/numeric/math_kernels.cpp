/*
 * Evaluates the one-argument math functions on doubles and reports a bad argument or an overflow
 * as a KernelFault instead of a value. math_f64 dispatches on a MathFn, which math_fn_by_name
 * finds from a name; gamma_kernel and lgamma_kernel share a Lanczos sum and, for negative
 * arguments, sin_pi. Two kernels stand apart from the dispatch: the quantile of a normal
 * distribution, and logarithms of integers too large for a double. The code keeps no mutable
 * state.
 */
#include "numeric/math_kernels.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <iterator>
#include <utility>

#include "base/named_table.hpp"

namespace qv {

namespace {

constexpr double PI = 3.141592653589793;
constexpr double LANCZOS_G = 6.024680040776729583740234375;
constexpr double LANCZOS_G_MINUS_HALF = 5.524680040776729583740234375;
constexpr double LOG_PI = 1.1447298858494002;

// Coefficients run from the lowest degree up, as in LANCZOS_DEN. Both polynomials have degree 12,
// so their ratio levels off at the last entry, 2.5066..., as x grows.
constexpr std::array<double, 13> LANCZOS_NUM = {
    23531376880.41076,  42919803642.6491,    35711959237.35567,  17921034426.03721,
    6039542586.352028,  1439720407.3117216,  248874557.86205417, 31426415.585400194,
    2876370.6289353725, 186056.26539522348,  8071.672002365816,  210.82427775157936,
    2.5066282746310002,
};

// x(x+1)...(x+11) expanded, lowest degree first.
constexpr std::array<double, 13> LANCZOS_DEN = {
    0.0,       39916800.0, 120543840.0, 150917976.0, 105258076.0, 45995730.0, 13339535.0,
    2637558.0, 357423.0,   32670.0,     1925.0,      66.0,        1.0,
};

// (n-1)! for n = 1 .. 23, all exact as doubles.
constexpr std::array<double, 23> FACTORIALS = {
    1.0,
    1.0,
    2.0,
    6.0,
    24.0,
    120.0,
    720.0,
    5040.0,
    40320.0,
    362880.0,
    3628800.0,
    39916800.0,
    479001600.0,
    6227020800.0,
    87178291200.0,
    1307674368000.0,
    20922789888000.0,
    355687428096000.0,
    6402373705728000.0,
    121645100408832000.0,
    2432902008176640000.0,
    51090942171709440000.0,
    1124000727777607680000.0,
};

// Indexed by MathFn.
constexpr std::string_view MATH_NAMES[] = {
    "sqrt", "exp", "expm1", "log", "log2", "log10", "log1p", "sin", "cos", "tan", "asin", "acos", "atan",
    "sinh", "cosh", "tanh", "asinh", "acosh", "atanh", "erf", "erfc", "gamma", "lgamma", "fabs", "radians",
    "degrees", "floor", "ceil", "trunc", "isnan", "isinf", "isfinite",
};
// This compares only the counts. Two swapped names would still compile and select the wrong
// functions, so the table must follow the order of the enum.
static_assert(std::size(MATH_NAMES) == static_cast<std::size_t>(MathFn::Isfinite) + 1);

// The exp family: NaN from a finite x is a domain failure, an infinity
// from a finite x an overflow.
KernelResult exp_like(double x, double r) {
  // An infinite or NaN argument skips both tests: exp of infinity is infinity without a fault,
  // while exp(710) overflows and is a Range fault.
  if (std::isfinite(x)) {
    if (std::isnan(r)) return KernelFault::Domain;
    if (std::isinf(r)) return KernelFault::Range;
  }
  return r;
}

}  // namespace

std::optional<MathFn> math_fn_by_name(std::string_view name) { return enum_named<MathFn>(MATH_NAMES, name); }

KernelResult math_f64(MathFn fn, double x) {
  switch (fn) {
    case MathFn::Sqrt:
      // A NaN compares false, so it passes this test and comes back as NaN rather than as a fault.
      if (x < 0.0) return KernelFault::Domain;
      return std::sqrt(x);
    case MathFn::Exp:
      return exp_like(x, std::exp(x));
    case MathFn::Expm1:
      return exp_like(x, std::expm1(x));
    case MathFn::Log:
      if (x <= 0.0) return KernelFault::Domain;
      return std::log(x);
    case MathFn::Log2:
      if (x <= 0.0) return KernelFault::Domain;
      return std::log2(x);
    case MathFn::Log10:
      if (x <= 0.0) return KernelFault::Domain;
      return std::log10(x);
    case MathFn::Log1p:
      if (x <= -1.0) return KernelFault::Domain;
      return std::log1p(x);
    case MathFn::Sin:
      if (std::isinf(x)) return KernelFault::Domain;
      return std::sin(x);
    case MathFn::Cos:
      if (std::isinf(x)) return KernelFault::Domain;
      return std::cos(x);
    case MathFn::Tan:
      if (std::isinf(x)) return KernelFault::Domain;
      return std::tan(x);
    case MathFn::Asin:
      if (!(std::fabs(x) <= 1.0)) return KernelFault::Domain;
      return std::asin(x);
    case MathFn::Acos:
      if (!(std::fabs(x) <= 1.0)) return KernelFault::Domain;
      return std::acos(x);
    case MathFn::Atan:
      return std::atan(x);
    case MathFn::Sinh:
      return exp_like(x, std::sinh(x));
    case MathFn::Cosh:
      return exp_like(x, std::cosh(x));
    case MathFn::Tanh:
      return std::tanh(x);
    case MathFn::Asinh:
      return std::asinh(x);
    case MathFn::Acosh:
      if (x < 1.0) return KernelFault::Domain;
      return std::acosh(x);
    case MathFn::Atanh:
      if (std::fabs(x) >= 1.0) return KernelFault::Domain;
      return std::atanh(x);
    case MathFn::Erf:
      return std::erf(x);
    case MathFn::Erfc:
      return std::erfc(x);
    case MathFn::Gamma:
      return gamma_kernel(x);
    case MathFn::Lgamma:
      return lgamma_kernel(x);
    case MathFn::Fabs:
      return std::fabs(x);
    case MathFn::Radians:
      return x * 0.017453292519943295;
    case MathFn::Degrees:
      return x * 57.29577951308232;
    // These six have no kernel here and fall through to the NaN below, so their values must come
    // from elsewhere.
    case MathFn::Floor:
    case MathFn::Ceil:
    case MathFn::Trunc:
    case MathFn::Isnan:
    case MathFn::Isinf:
    case MathFn::Isfinite:
      break;
  }
  return std::numeric_limits<double>::quiet_NaN();
}

// Ratio of the two Lanczos polynomials by Horner's rule. x must be positive: the constant term of
// the denominator is 0, so x = 0 would divide by zero.
double lanczos_sum(double x) {
  double num = 0.0;
  double den = 0.0;
  // Above 5 the polynomials would overflow; they are evaluated in 1/x,
  // which is the same rational function scaled by x^-12.
  if (x < 5.0) {
    for (int i = 12; i >= 0; --i) {
      num = num * x + LANCZOS_NUM[i];
      den = den * x + LANCZOS_DEN[i];
    }
  } else {
    // Running upward, coefficient i ends up divided by x 12 - i times. The common factor x^-12
    // cancels in the ratio.
    for (int i = 0; i <= 12; ++i) {
      num = num / x + LANCZOS_NUM[i];
      den = den / x + LANCZOS_DEN[i];
    }
  }
  return num / den;
}

// sin(pi * x) without the error of multiplying a large x by PI first. fmod is exact, and each case
// shifts y so that the sine or cosine sees at most pi/4 in magnitude. For x = 2.75, y is 0.75 and
// n is 2, giving sin(pi * 0.25). An integer x gives an exact zero, which is why callers rule out
// the poles beforehand.
double sin_pi(double x) {
  const double y = std::fmod(std::fabs(x), 2.0);
  const int n = static_cast<int>(std::round(2.0 * y));
  double r = 0.0;
  switch (n) {
    case 0:
      r = std::sin(PI * y);
      break;
    case 1:
      r = std::cos(PI * (y - 0.5));
      break;
    case 2:
      // -sin(pi * (y - 1)) would give -0.0 at y = 1.
      r = std::sin(PI * (1.0 - y));
      break;
    case 3:
      r = -std::cos(PI * (y - 1.5));
      break;
    default:
      r = std::sin(PI * (y - 2.0));
      break;
  }
  return std::copysign(1.0, x) * r;
}

// Gamma(a) is lanczos_sum(a) * y^(a - 0.5) / e^y with y = a + LANCZOS_G - 0.5. A negative x uses
// the reflection formula on a = |x|. Poles, exact factorials, tiny and huge arguments are settled
// first, so the general formula meets only 1e-20 <= a <= 200.
KernelResult gamma_kernel(double x) {
  if (!std::isfinite(x)) {
    if (std::isnan(x) || x > 0.0) return x;
    return KernelFault::Domain;
  }
  if (x == 0.0) return KernelFault::Domain;
  if (x == std::trunc(x)) {
    if (x < 0.0) return KernelFault::Domain;
    if (x <= 23.0) return FACTORIALS[static_cast<int>(x) - 1];
  }
  const double a = std::fabs(x);
  // Near zero gamma(x) is 1/x to double precision. The reciprocal of a small enough subnormal
  // overflows, hence the Range test.
  if (a < 1e-20) {
    const double r = 1.0 / x;
    if (std::isinf(r)) return KernelFault::Range;
    return r;
  }
  if (a > 200.0) {
    // The result underflows, and the division only gives the zero its sign: -200.5 yields -0.0.
    // Negative integers have already returned, so sin_pi is not zero here.
    if (x < 0.0) return 0.0 / sin_pi(x);
    return KernelFault::Range;
  }
  const double y = a + LANCZOS_G_MINUS_HALF;
  // z is the rounding error of y, kept to correct the result.
  double z;
  // Subtracting the larger addend first keeps q exact, so z holds just the rounding error of y.
  if (a > LANCZOS_G_MINUS_HALF) {
    const double q = y - a;
    z = q - LANCZOS_G_MINUS_HALF;
  } else {
    const double q = y - LANCZOS_G_MINUS_HALF;
    z = q - a;
  }
  // An error z in y changes y^(a - 0.5) / e^y by a relative -z * LANCZOS_G / y. The positive
  // branch therefore adds z * r, and the reflected one, which divides by that quantity, subtracts
  // it.
  z = z * LANCZOS_G / y;
  double r;
  if (x < 0.0) {
    r = -PI / sin_pi(a) / a * std::exp(y) / lanczos_sum(a);
    r -= z * r;
    if (a < 140.0) {
      r /= std::pow(y, a - 0.5);
    } else {
      const double s = std::pow(y, a / 2.0 - 0.25);
      r /= s;
      r /= s;
    }
  } else {
    r = lanczos_sum(a) / std::exp(y);
    r += z * r;
    if (a < 140.0) {
      r *= std::pow(y, a - 0.5);
    } else {
      // The power is applied as two equal halves because the whole can overflow when the result
      // does not: for a = 171 it is about 10^383, yet gamma(171) is about 7e306.
      const double s = std::pow(y, a / 2.0 - 0.25);
      r *= s;
      r *= s;
    }
  }
  if (std::isinf(r)) return KernelFault::Range;
  return r;
}

KernelResult lgamma_kernel(double x) {
  if (std::isnan(x)) return x;
  // Both infinities give plus infinity, unlike gamma_kernel, where minus infinity is a Domain
  // fault.
  if (std::isinf(x)) return HUGE_VAL;
  // Integers up to 0 are poles; 1 and 2 return an exact zero, free of the rounding left by the
  // general formula.
  if (x == std::trunc(x) && x <= 2.0) {
    if (x <= 0.0) return KernelFault::Domain;
    return 0.0;
  }
  const double a = std::fabs(x);
  if (a < 1e-20) return -std::log(a);
  double r = std::log(lanczos_sum(a)) - LANCZOS_G;
  // The logarithm of the gamma formula, with -y split into -LANCZOS_G and -(a - 0.5) so that the
  // latter joins the factored term.
  r += (a - 0.5) * (std::log(a + LANCZOS_G - 0.5) - 1.0);
  if (x < 0.0) {
    // Reflection: lgamma(x) = log(pi / |sin(pi x)|) - log|x| - lgamma(|x|).
    r = LOG_PI - std::log(std::fabs(sin_pi(a))) - std::log(a) - r;
  }
  if (std::isinf(r)) return KernelFault::Range;
  return r;
}

// Inverse of the normal distribution function, by the rational approximations of algorithm AS 241,
// scaled by sigma and shifted by mu. p must lie strictly between 0 and 1: at either end r becomes
// infinite and the quotient NaN.
double as241_quantile(double p, double mu, double sigma) {
  const double q = p - 0.5;
  if (std::fabs(q) <= 0.425) {
    // 0.180625 is 0.425 squared, so r runs from 0 at the edge of the central range to 0.180625 at
    // p = 0.5, where the factor q makes x exactly 0.
    const double r = 0.180625 - q * q;
    const double num = (((((((2.5090809287301226727e+3 * r + 3.3430575583588128105e+4) * r +
                             6.7265770927008700853e+4) * r +
                            4.5921953931549871457e+4) * r +
                           1.3731693765509461125e+4) * r +
                          1.9715909503065514427e+3) * r +
                         1.3314166789178437745e+2) * r +
                        3.3871328727963666080e+0) * q;
    const double den = (((((((5.2264952788528545610e+3 * r + 2.8729085735721942674e+4) * r +
                             3.9307895800092710610e+4) * r +
                            2.1213794301586595867e+4) * r +
                           5.3941960214247511077e+3) * r +
                          6.8718700749205790830e+2) * r +
                         4.2313330701600911252e+1) * r +
                        1.0);
    const double x = num / den;
    return mu + (x * sigma);
  }
  // The smaller tail is used, so both sides share one set of polynomials and the sign is restored
  // at the end. For p = 0.025, r becomes about 1.92 and x about 1.96, then -1.96.
  double r = q <= 0.0 ? p : 1.0 - p;
  r = std::sqrt(-std::log(r));
  double num;
  double den;
  // r = 5 corresponds to a tail of e^-25, about 1.4e-11; farther out the second set of
  // coefficients applies.
  if (r <= 5.0) {
    r = r - 1.6;
    num = (((((((7.74545014278341407640e-4 * r + 2.27238449892691845833e-2) * r +
                2.41780725177450611770e-1) * r +
               1.27045825245236838258e+0) * r +
              3.64784832476320460504e+0) * r +
             5.76949722146069140550e+0) * r +
            4.63033784615654529590e+0) * r +
           1.42343711074968357734e+0);
    den = (((((((1.05075007164441684324e-9 * r + 5.47593808499534494600e-4) * r +
                1.51986665636164571966e-2) * r +
               1.48103976427480074590e-1) * r +
              6.89767334985100004550e-1) * r +
             1.67638483018380384940e+0) * r +
            2.05319162663775882187e+0) * r +
           1.0);
  } else {
    r = r - 5.0;
    num = (((((((2.01033439929228813265e-7 * r + 2.71155556874348757815e-5) * r +
                1.24266094738807843860e-3) * r +
               2.65321895265761230930e-2) * r +
              2.96560571828504891230e-1) * r +
             1.78482653991729133580e+0) * r +
            5.46378491116411436990e+0) * r +
           6.65790464350110377720e+0);
    den = (((((((2.04426310338993978564e-15 * r + 1.42151175831644588870e-7) * r +
                1.84631831751005468180e-5) * r +
               7.86869131145613259100e-4) * r +
              1.48753612908506148525e-2) * r +
             1.36929880922735805310e-1) * r +
            5.99832206555887937690e-1) * r +
           1.0);
  }
  double x = num / den;
  if (q < 0.0) x = -x;
  return mu + (x * sigma);
}

// Computes log(n) as log(m) + c * log(2), which stays finite where n itself would overflow a
// double. For 2^2000, m is 0.5 and c is 2001, so log2 gives -1 + 2001 = 2000. Functions other than
// Log2 and Log10 get the natural logarithm.
std::optional<KernelResult> bigint_log(MathFn fn, const BigInt& n) {
  // n rounded once to 53 bits is m * 2^c with 0.5 <= m < 1; a carry to the
  // next power of two already shows as m = 0.5 and c + 1.
  Mpf rounded(53);
  mpfr_set_z(rounded.get(), n.get(), MPFR_RNDN);
  // Finite doubles have exponents up to 1024 in this form, so nothing is returned for an n that
  // still fits one, negative or zero included. Zero is tested first because it has no exponent to
  // read.
  if (rounded.is_zero() || mpfr_get_exp(rounded.get()) <= 1024) return std::nullopt;
  if (n.sign() < 0) return KernelResult(KernelFault::Domain);
  long c = 0;
  const double m = mpfr_get_d_2exp(&c, rounded.get(), MPFR_RNDN);
  const double bits = static_cast<double>(c);
  switch (fn) {
    case MathFn::Log2:
      return KernelResult(std::log2(m) + bits * 1.0);
    case MathFn::Log10:
      return KernelResult(std::log10(m) + bits * 0.3010299956639812);
    default:
      return KernelResult(std::log(m) + bits * std::log(2.0));
  }
}

}  // namespace qv
