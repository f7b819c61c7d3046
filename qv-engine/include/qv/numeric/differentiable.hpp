#pragma once

// A Function that gives its own derivatives and Taylor coefficients, as the
// symbolic layer's expression functions do. mpmath's diff and taylor ask it
// first; any other Function is differentiated by differences.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "qv/runtime/py_value.hpp"

namespace qv {

class DifferentiableFunction : public PyFunction {
 public:
  // diff(f, point, orders) with one order per coordinate; `arguments` are
  // the point's coordinates as given. Nothing when the function cannot
  // tell: the differences then take over.
  virtual std::optional<PyResult> derivative_at(std::span<const PyValue> arguments, const std::vector<double>& point,
                                                const std::vector<uint64_t>& orders) const = 0;
  // taylor(f, x, n): the n + 1 coefficients at x; nothing when the function
  // cannot tell.
  virtual std::optional<PyResult> taylor_at(double x, uint64_t n) const = 0;
};

// The highest order taylor gives.
inline constexpr uint64_t TAYLOR_MAX_ORDER = 10000;

}  // namespace qv
