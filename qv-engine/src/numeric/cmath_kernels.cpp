/*
 * Evaluates complex elementary functions on pairs of doubles. A name is looked up as a CmathFn,
 * and cmath_pair sends the argument to a kernel; the circular functions have no formulas of their
 * own but run the hyperbolic or inverse hyperbolic kernel on i z and, except for cosine, turn the
 * result back. The kernels rescale or switch formulas where a direct one would overflow, underflow
 * or cancel, and report poles and overflow as a CmathFault in the result. Arguments must be
 * finite, and the sign of a zero part counts, since it picks the side of a branch cut.
 */
#include "numeric/cmath_kernels.hpp"

#include <cmath>
#include <iterator>
#include <utility>

#include "base/named_table.hpp"

namespace qv {

namespace {

constexpr double LOG_LARGE = 708.3964185322641;            // log(LARGE)
constexpr double LARGE = 4.4942328371557893e307;           // largest double / 4
constexpr double SQRT_LARGE = 6.703903964971298e153;       // sqrt(LARGE)
constexpr double SQRT_DBL_MIN = 1.4916681462400413e-154;  // sqrt(2^-1022)
constexpr double DBL_MIN_NORMAL = 2.2250738585072014e-308;
constexpr double E = 2.718281828459045;
constexpr double LN2 = 0.6931471805599453;
constexpr double LN10 = 2.302585092994046;
constexpr double PI = 3.141592653589793;

// Indexed by CmathFn.
constexpr std::string_view CMATH_NAMES[] = {
    "exp", "log", "log10", "sqrt", "cosh", "sinh", "tanh", "cos", "sin", "tan", "acos", "acosh", "asinh",
    "atanh", "asin", "atan", "phase", "polar", "isnan", "isfinite",
};
// Checks the length only. The order of the names must be kept in step with the enum by hand.
static_assert(std::size(CMATH_NAMES) == static_cast<std::size_t>(CmathFn::Isfinite) + 1);

bool has_infinite_part(ComplexPair z) { return std::isinf(z.re) || std::isinf(z.im); }

// f(z) = -i g(i z) for the circular functions: g on (-im, re), then the
// result (g.im, -g.re).
CmathResult rotated(const CmathResult& g) {
  // From sinh(i z) = i sin(z), multiplying by -i gives sin(z). A fault passes through unchanged.
  if (const auto* p = std::get_if<ComplexPair>(&g)) return ComplexPair{p->im, -p->re};
  return g;
}

}  // namespace

std::optional<CmathFn> cmath_fn_by_name(std::string_view name) { return enum_named<CmathFn>(CMATH_NAMES, name); }

std::string_view cmath_kernel_name(CmathFn fn) {
  switch (fn) {
    case CmathFn::Exp:
      return "exp";
    case CmathFn::Log:
    case CmathFn::Log10:
      return "log";
    case CmathFn::Sqrt:
      return "sqrt";
    case CmathFn::Cosh:
    case CmathFn::Cos:
      return "cosh";
    case CmathFn::Sinh:
    case CmathFn::Sin:
      return "sinh";
    case CmathFn::Tanh:
    case CmathFn::Tan:
      return "tanh";
    case CmathFn::Acos:
      return "acos";
    case CmathFn::Acosh:
      return "acosh";
    case CmathFn::Asinh:
    case CmathFn::Asin:
      return "asinh";
    case CmathFn::Atanh:
    case CmathFn::Atan:
      return "atanh";
    case CmathFn::Phase:
      return "phase";
    case CmathFn::Polar:
      return "polar";
    case CmathFn::Isnan:
      return "isnan";
    case CmathFn::Isfinite:
      return "isfinite";
  }
  return "";
}

CmathResult cmath_pair(CmathFn fn, ComplexPair z) {
  // i z, the argument for the circular functions. cos(z) equals cosh(i z) as it stands, so that
  // case needs no turning back.
  const ComplexPair iz{-z.im, z.re};
  switch (fn) {
    case CmathFn::Exp:
      return cmath_exp_kernel(z);
    case CmathFn::Log:
      return cmath_log_kernel(z);
    case CmathFn::Log10: {
      CmathResult r = cmath_log_kernel(z);
      if (auto* p = std::get_if<ComplexPair>(&r)) *p = {p->re / LN10, p->im / LN10};
      return r;
    }
    case CmathFn::Sqrt:
      return cmath_sqrt_kernel(z);
    case CmathFn::Cosh:
      return cmath_cosh_kernel(z);
    case CmathFn::Sinh:
      return cmath_sinh_kernel(z);
    case CmathFn::Tanh:
      return cmath_tanh_kernel(z);
    case CmathFn::Cos:
      return cmath_cosh_kernel(iz);
    case CmathFn::Sin:
      return rotated(cmath_sinh_kernel(iz));
    case CmathFn::Tan:
      return rotated(cmath_tanh_kernel(iz));
    case CmathFn::Acos:
      return cmath_acos_kernel(z);
    case CmathFn::Acosh:
      return cmath_acosh_kernel(z);
    case CmathFn::Asinh:
      return cmath_asinh_kernel(z);
    case CmathFn::Atanh:
      return cmath_atanh_kernel(z);
    case CmathFn::Asin:
      return rotated(cmath_asinh_kernel(iz));
    case CmathFn::Atan:
      return rotated(cmath_atanh_kernel(iz));
    case CmathFn::Phase:
    case CmathFn::Polar:
    case CmathFn::Isnan:
    case CmathFn::Isfinite:
      break;
  }
  return CmathFault::Domain;
}

CmathResult cmath_exp_kernel(ComplexPair z) {
  ComplexPair r;
  if (z.re > LOG_LARGE) {
    // exp(re) alone would overflow where the product need not.
    const double l = std::exp(z.re - 1.0);
    // The factor E must come last: at z = 710 + i pi/4, exp(709) is about 8.2e307, the cosine
    // brings it to 5.8e307, and E then gives a finite 1.6e308. Taking l * E first would be
    // infinite.
    r = {std::cos(z.im) * l * E, std::sin(z.im) * l * E};
  } else {
    const double l = std::exp(z.re);
    r = {std::cos(z.im) * l, std::sin(z.im) * l};
  }
  if (has_infinite_part(r)) return CmathFault::Overflow;
  return r;
}

CmathResult cmath_cosh_kernel(ComplexPair z) {
  ComplexPair r;
  if (std::fabs(z.re) > LOG_LARGE) {
    // Moves the argument one step towards zero and keeps its sign. At this size the smaller
    // exponential in cosh and sinh is negligible, so multiplying by E restores the value.
    const double x1 = z.re > 0.0 ? z.re - 1.0 : z.re + 1.0;
    r = {std::cos(z.im) * std::cosh(x1) * E, std::sin(z.im) * std::sinh(x1) * E};
  } else {
    r = {std::cos(z.im) * std::cosh(z.re), std::sin(z.im) * std::sinh(z.re)};
  }
  if (has_infinite_part(r)) return CmathFault::Overflow;
  return r;
}

CmathResult cmath_sinh_kernel(ComplexPair z) {
  ComplexPair r;
  if (std::fabs(z.re) > LOG_LARGE) {
    const double x1 = z.re > 0.0 ? z.re - 1.0 : z.re + 1.0;
    r = {std::cos(z.im) * std::sinh(x1) * E, std::sin(z.im) * std::cosh(x1) * E};
  } else {
    r = {std::cos(z.im) * std::sinh(z.re), std::sin(z.im) * std::cosh(z.re)};
  }
  if (has_infinite_part(r)) return CmathFault::Overflow;
  return r;
}

ComplexPair cmath_tanh_kernel(ComplexPair z) {
  if (std::fabs(z.re) > LOG_LARGE) {
    // The real part has reached its limit. The imaginary part is sin(2y) / cosh(2x), with cosh(2x)
    // taken as exp(2|x|) / 2.
    return {std::copysign(1.0, z.re),
            4.0 * std::sin(z.im) * std::cos(z.im) * std::exp(-2.0 * std::fabs(z.re))};
  }
  const double tx = std::tanh(z.re);
  const double ty = std::tan(z.im);
  const double cx = 1.0 / std::cosh(z.re);
  const double txty = tx * ty;
  const double d = 1.0 + txty * txty;
  // tanh(z) = (tx + i ty) / (1 + i tx ty), multiplied out by the conjugate. cx * cx stands for 1 -
  // tx * tx, which would lose its bits when tx is close to 1.
  return {tx * (1.0 + ty * ty) / d, ((ty / d) * cx) * cx};
}

ComplexPair cmath_sqrt_kernel(ComplexPair z) {
  // Zero must leave here, as s would be 0 and d below would be 0 / 0. The sign of the imaginary
  // zero is kept.
  if (z.re == 0.0 && z.im == 0.0) return {0.0, z.im};
  const double u = std::fabs(z.re);
  const double v = std::fabs(z.im);
  double s;
  if (u < DBL_MIN_NORMAL && v < DBL_MIN_NORMAL) {
    // Scaled up so that hypot does not lose bits below the normal range.
    const double us = std::ldexp(u, 53);
    // The scaling by 2^53 comes out of the root as 2^26.5; the missing factor 1/sqrt(2) of the
    // formula makes it 2^-27.
    s = std::ldexp(std::sqrt(us + std::hypot(us, std::ldexp(v, 53))), -27);
  } else {
    const double u8 = u / 8.0;
    // s = sqrt((|re| + |z|) / 2), with the parts divided by 8 so that neither hypot nor the sum
    // overflows. For 3 + 4i the terms are 0.375 and 0.625, so s = 2, d = 1 and the root is 2 + i.
    s = 2.0 * std::sqrt(u8 + std::hypot(u8, v / 8.0));
  }
  const double d = v / (2.0 * s);
  if (z.re >= 0.0) return {s, std::copysign(d, z.im)};
  // For a negative real part the larger component s becomes the imaginary one, which keeps the
  // real part from going negative. -4 + 0i gives 2i and -4 - 0i gives -2i.
  return {d, std::copysign(s, z.im)};
}

CmathResult cmath_log_kernel(ComplexPair z) {
  const double u = std::fabs(z.re);
  const double v = std::fabs(z.im);
  double re;
  if (u > LARGE || v > LARGE) {
    // Halving keeps hypot finite; adding LN2 makes up for it.
    re = std::log(std::hypot(u / 2.0, v / 2.0)) + LN2;
  } else if (u < DBL_MIN_NORMAL && v < DBL_MIN_NORMAL) {
    if (u == 0.0 && v == 0.0) return CmathFault::Domain;
    re = std::log(std::hypot(std::ldexp(u, 53), std::ldexp(v, 53))) - 53.0 * LN2;
  } else {
    const double h = std::hypot(u, v);
    if (0.71 <= h && h <= 1.73) {
      // Near the unit circle log(h) loses the bits of h - 1.
      const double m1 = u > v ? u : v;
      const double m2 = u > v ? v : u;
      // log(h) is half of log(h * h), and h * h - 1 is formed without rounding h first. For 1 +
      // 1e-10 i, h rounds to 1 and log(h) would be 0, while this gives 5e-21.
      re = std::log1p((m1 - 1.0) * (m1 + 1.0) + m2 * m2) / 2.0;
    } else {
      re = std::log(h);
    }
  }
  return ComplexPair{re, std::atan2(z.im, z.re)};
}

ComplexPair cmath_acos_kernel(ComplexPair z) {
  if (std::fabs(z.re) > LARGE || std::fabs(z.im) > LARGE) {
    // For large z this is log(2|z|): the halved parts keep hypot finite, and one LN2 undoes the
    // halving.
    const double mag = std::fabs(std::log(std::hypot(z.re / 2.0, z.im / 2.0)) + 2.0 * LN2);
    return {std::atan2(std::fabs(z.im), z.re), std::signbit(z.im) ? mag : -mag};
  }
  // s1 = sqrt(1 - z) and s2 = sqrt(1 + z). Working from the roots avoids squaring z. For z = 2 +
  // 0i they are -i and 1.732, giving 0 - 1.317i; z = 2 - 0i gives +1.317i, as the signed zero goes
  // through the root.
  const ComplexPair s1 = cmath_sqrt_kernel({1.0 - z.re, -z.im});
  const ComplexPair s2 = cmath_sqrt_kernel({1.0 + z.re, z.im});
  return {2.0 * std::atan2(s1.re, s2.re), std::asinh(s2.re * s1.im - s2.im * s1.re)};
}

ComplexPair cmath_acosh_kernel(ComplexPair z) {
  if (std::fabs(z.re) > LARGE || std::fabs(z.im) > LARGE) {
    return {std::log(std::hypot(z.re / 2.0, z.im / 2.0)) + 2.0 * LN2, std::atan2(z.im, z.re)};
  }
  // s1 = sqrt(z - 1) and s2 = sqrt(z + 1); the real part is the asinh of the real part of conj(s1)
  // * s2.
  const ComplexPair s1 = cmath_sqrt_kernel({z.re - 1.0, z.im});
  const ComplexPair s2 = cmath_sqrt_kernel({z.re + 1.0, z.im});
  return {std::asinh(s1.re * s2.re + s1.im * s2.im), 2.0 * std::atan2(s1.im, s2.re)};
}

ComplexPair cmath_asinh_kernel(ComplexPair z) {
  if (std::fabs(z.re) > LARGE || std::fabs(z.im) > LARGE) {
    const double mag = std::fabs(std::log(std::hypot(z.re / 2.0, z.im / 2.0)) + 2.0 * LN2);
    return {std::copysign(mag, z.re), std::atan2(z.im, std::fabs(z.re))};
  }
  // s1 = sqrt(1 - i z) and s2 = sqrt(1 + i z). For z = 1 they are about 1.099 -/+ 0.455i, so the
  // real part is asinh(1) = 0.881.
  const ComplexPair s1 = cmath_sqrt_kernel({1.0 + z.im, -z.re});
  const ComplexPair s2 = cmath_sqrt_kernel({1.0 - z.im, z.re});
  return {std::asinh(s1.re * s2.im - s2.re * s1.im),
          std::atan2(z.im, s1.re * s2.re - s1.im * s2.im)};
}

CmathResult cmath_atanh_kernel(ComplexPair z) {
  if (z.re < 0.0) {
    // atanh is odd, so the left half-plane is mirrored. The call nests once at most, since its
    // real part is then positive. A Domain fault, as at z = -1, is passed on.
    CmathResult r = cmath_atanh_kernel({-z.re, -z.im});
    if (auto* p = std::get_if<ComplexPair>(&r)) *p = {-p->re, -p->im};
    return r;
  }
  const double ay = std::fabs(z.im);
  if (z.re > SQRT_LARGE || ay > SQRT_LARGE) {
    // atanh(z) ~ 1/z +/- i pi/2 for large |z|.
    const double h = std::hypot(z.re / 2.0, z.im / 2.0);
    // The real part is re / |z|^2, with h = |z| / 2. Dividing twice avoids h * h, which could
    // overflow.
    return ComplexPair{z.re / 4.0 / h / h, std::copysign(PI / 2.0, z.im)};
  }
  // Here ay * ay would drop below the normal range and spoil the general formula's denominator.
  // The point z = 1 itself is a pole.
  if (z.re == 1.0 && ay < SQRT_DBL_MIN) {
    if (ay == 0.0) return CmathFault::Domain;
    return ComplexPair{-std::log(std::sqrt(ay) / std::sqrt(std::hypot(ay, 2.0))),
                       std::copysign(std::atan2(2.0, -ay) / 2.0, z.im)};
  }
  // For z = 0.5 the real part is log1p(8) / 4 = 0.549. The two minus signs in the imaginary part
  // cancel but carry the sign of a zero z.im through atan2, which picks the side of the cut beyond
  // 1.
  return ComplexPair{
      std::log1p(4.0 * z.re / ((1.0 - z.re) * (1.0 - z.re) + ay * ay)) / 4.0,
      -std::atan2(-2.0 * z.im, (1.0 - z.re) * (1.0 + z.re) - ay * ay) / 2.0};
}

}  // namespace qv
