#pragma once

// The arithmetic operators of the runtime, as it hands them to the numeric
// kernel and the symbolic algebra.

#include <cstdint>
#include <string_view>

namespace qv {

enum class BinaryOp : uint8_t { Add, Sub, Mul, Div, Mod, Pow };

// As a script writes it: "+", "-", "*", "/", "%", "**".
constexpr std::string_view binary_op_text(BinaryOp op) {
  switch (op) {
    case BinaryOp::Add: return "+";
    case BinaryOp::Sub: return "-";
    case BinaryOp::Mul: return "*";
    case BinaryOp::Div: return "/";
    case BinaryOp::Mod: return "%";
    case BinaryOp::Pow: return "**";
  }
  return "?";
}

}  // namespace qv
