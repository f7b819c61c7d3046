/*
 * Declares the conversions between PyValue and plain numbers; an optional return can be empty and
 * carries no error, while a Result says why it failed.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "qv/runtime/py_value.hpp"

namespace qv {

// 2^22 bits, or 512 KiB.
inline constexpr uint64_t BIGINT_MAX_BITS = 4194304;

Result<double, PyError> py_to_float(const PyValue& v);
std::optional<ComplexPair> py_complex_opt(const PyValue& v);
std::optional<Rational> py_to_rational(const PyValue& v);
Result<Rational, PyError> float_as_integer_ratio(double x);
PyValue py_from_bigint(BigInt n);
PyResult bigint_result(BigInt n);
double hypot_kernel(std::span<const double> values, double max, bool found_nan);

}  // namespace qv
