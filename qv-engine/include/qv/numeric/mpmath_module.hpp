#pragma once

// The "mpmath" functions by name. Nearly all compute in double precision
// whatever the working precision; fsum and diff go to mpf above 53 bits.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "qv/base/bigint.hpp"
#include "qv/numeric/quad.hpp"
#include "qv/runtime/py_value.hpp"

namespace qv {

PyResult mpmath_call(std::string_view name, std::span<const PyValue> args, PyKeywords kwargs = {});

// The exactly rounded sum of an iterable's items as a Float.
PyResult py_fsum(const PyValue& iterable);
// The sum as an Mpf above 53 bits of working precision; nothing (declined)
// at 53 bits or fewer.
std::optional<PyResult> mpf_fsum(std::span<const PyValue> values);

Result<double, PyError> mp_zeta(double s);
// The incomplete gamma integral of order s from a to b.
Result<double, PyError> mp_gammainc(double s, double a, double b, bool regularized);
// The regularized pair (P(a, x), Q(a, x)): by series below x = a + 1 and
// by continued fraction above, from a shape of 1000 by Temme's uniform
// expansion.
std::pair<double, double> incomplete_gamma_pq(double a, double x);
// The pair at x = a (1 + mu), with mu given exactly: near the mean of a
// large shape, x itself would round away the digits of x - a.
std::pair<double, double> incomplete_gamma_pq_offset(double a, double mu);
// T_n(x), or P_n(x) when legendre, in exact rationals; NaN when the value
// has no double.
double orthogonal_poly_value(bool legendre, uint64_t n, const Rational& x);
PyValue linspace_points(double a, double b, uint64_t n);

// The most points linspace makes: a count beyond memory is an error, not
// an abort.
inline constexpr uint64_t LINSPACE_MAX_POINTS = uint64_t{1} << 26;

}  // namespace qv
