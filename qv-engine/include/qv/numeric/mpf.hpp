#pragma once

// Multiprecision float values: making them, rounding them, reading them
// from text, turning them into doubles and the five operators. Every
// operation rounds to nearest, ties to even, and takes its precision as an
// argument; only the callers read the thread's working precision.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "qv/numeric/mp_backend.hpp"
#include "qv/runtime/binary_op.hpp"

namespace qv {

// Why an operator gives no value.
enum class MpFault : uint8_t {
  ZeroDivision,  // division by a zero, or a zero to a negative power
  ComplexPower,  // a negative base with an exponent that is not a small whole number
};

using MpfResult = std::variant<Mpf, MpFault>;

// Exact when prec >= 64.
Mpf mpf_from_i64(int64_t v, uint64_t prec);
// Exact when prec >= 53; NaN and the infinities carried over.
Mpf mpf_from_f64(double v, uint64_t prec);
// The integer rounded to prec bits.
Mpf mpf_from_bigint(const BigInt& v, uint64_t prec);
// Numerator and denominator each rounded to prec bits, then divided at
// prec bits.
Mpf mpf_from_rational(const Rational& v, uint64_t prec);

// The value rounded to `bits` mantissa bits; unchanged when bits is 0 or
// the value already has no more bits than that.
Mpf mpf_round_to_prec(const Mpf& x, uint64_t bits);

// The nearest double: rounded to 53 bits first and once more below the
// normal range; a zero of either sign gives +0.0.
double mpf_to_f64(const Mpf& x);

// Reads the longest prefix of text that is a number ("1.5abc" is 1.5):
// optional sign, then "inf", "nan" (any case) or a decimal numeral with an
// optional exponent. NaN when no number starts the text.
Mpf mpf_parse(std::string_view text, uint64_t prec);

// The precision operators compute at: max(working, 53) + 64.
uint64_t mpf_operator_precision(uint64_t working);

// a op b computed at prec bits, with the power rules of mpf values: a small
// whole exponent (|b| < 1e9) uses repeated multiplication, any other
// exponent the general power, which refuses a negative base. Mpf values
// have no %: op is not Mod.
MpfResult mpf_arith(BinaryOp op, const Mpf& a, const Mpf& b, uint64_t prec);

// Sign flipped or cleared, exactly, at the value's own precision.
Mpf mpf_neg(const Mpf& x);
Mpf mpf_abs(const Mpf& x);

// -1, 0 or 1 by exact numeric order; nothing when either is NaN.
std::optional<int> mpf_compare(const Mpf& a, const Mpf& b);

}  // namespace qv
