#pragma once

#include <cstdint>

namespace qv {

// The function of a symbolic Function node, one byte, in this order.
enum class FuncKind : uint8_t {
  Sin, Cos, Tan, Sec, Csc, Cot, Asin, Acos, Atan, Sinh, Cosh, Tanh, Exp, Log, Abs,
};

// Why a numeric evaluation of an expression has no value.
enum class EvalFailure : uint8_t { ZeroDivide, OutOfRange, Undefined, NotReal };

}  // namespace qv
