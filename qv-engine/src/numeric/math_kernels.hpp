#pragma once

// The double-precision kernels of the "math" functions: the engine's own
// gamma, lgamma and normal quantile, and the domain and range rules around
// the platform library's functions.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "qv/numeric/math_module.hpp"
#include "qv/numeric/mp_backend.hpp"

namespace qv {

enum class KernelFault : uint8_t {
  Domain,  // "math domain error"
  Range,   // an overflow
};

using KernelResult = std::variant<double, KernelFault>;

// The function of that exact (lower-case) name, if math_call knows it.
std::optional<MathFn> math_fn_by_name(std::string_view name);

// A double-valued function (Sqrt .. Degrees) of x, with its domain and
// range rules.
KernelResult math_f64(MathFn fn, double x);

KernelResult gamma_kernel(double x);
KernelResult lgamma_kernel(double x);
// The Lanczos rational function (g = 6.0246800407767296, 13 terms); x > 0.
double lanczos_sum(double x);
// sin(pi * x) for a finite x, exact at the whole and half-whole points.
double sin_pi(double x);
// Wichura's AS 241 quantile of the normal distribution (mu, sigma).
double as241_quantile(double p, double mu, double sigma);

// log, log2 or log10 of a big integer beyond the double range: log(m) +
// c * log(2) with n ~ m * 2^c. Nothing when n converts to a finite double
// (the callers then take the double path).
std::optional<KernelResult> bigint_log(MathFn fn, const BigInt& n);

}  // namespace qv
