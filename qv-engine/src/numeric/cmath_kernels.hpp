#pragma once

// Complex functions on (re, im) pairs of doubles. The formulas fix the
// branch cuts and keep accuracy near 0, near 1 and near the overflow
// threshold; non-finite arguments are refused by the callers beforehand.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "qv/base/complex_pair.hpp"

namespace qv {

enum class CmathFault : uint8_t {
  Domain,    // "math domain error"
  Overflow,  // an infinite part in the result
};

using CmathResult = std::variant<ComplexPair, CmathFault>;

// The functions cmath_call knows, in the order of its table.
// Its own list: complex-valued, with phase and polar, without most of math's.
enum class CmathFn : uint8_t {
  Exp, Log, Log10, Sqrt, Cosh, Sinh, Tanh, Cos, Sin, Tan, Acos, Acosh, Asinh,
  Atanh, Asin, Atan,
  // Not complex-valued: the callers handle them.
  Phase, Polar, Isnan, Isfinite,
};

std::optional<CmathFn> cmath_fn_by_name(std::string_view name);

// The kernel a function runs on, as its refusal of a non-finite argument
// names it: "sin" runs on the sinh kernel, "log10" on the log kernel.
std::string_view cmath_kernel_name(CmathFn fn);

// A complex-valued function (Exp .. Atan) of z, which must be finite.
CmathResult cmath_pair(CmathFn fn, ComplexPair z);

CmathResult cmath_exp_kernel(ComplexPair z);
CmathResult cmath_log_kernel(ComplexPair z);
ComplexPair cmath_sqrt_kernel(ComplexPair z);
CmathResult cmath_cosh_kernel(ComplexPair z);
CmathResult cmath_sinh_kernel(ComplexPair z);
ComplexPair cmath_tanh_kernel(ComplexPair z);
ComplexPair cmath_acos_kernel(ComplexPair z);
ComplexPair cmath_acosh_kernel(ComplexPair z);
ComplexPair cmath_asinh_kernel(ComplexPair z);
CmathResult cmath_atanh_kernel(ComplexPair z);

}  // namespace qv
