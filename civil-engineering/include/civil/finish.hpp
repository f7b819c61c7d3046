#pragma once

// The finishers: a procedure's result becomes the hook's NativeResult. Three
// capabilities also recompute their governing equation from the inputs and
// the answer and attach the relative residual. With QV_DEBUG set (to any
// value) internal failures and failed checks are reported on standard error.

#include <string>

#include "civil/pv.hpp"
#include "qv/solver/native_hook.hpp"

namespace civil {

void finish_native_result(qv::NativeResult& out, qv::PyResult result, const qv::TypedInputs& inputs);
void finish_with_manning_check(qv::NativeResult& out, qv::PyResult result, const qv::TypedInputs& inputs);
void finish_with_critical_check(qv::NativeResult& out, qv::PyResult result, const qv::TypedInputs& inputs);
// hardy_cross_network's procedure hands over the Tuple (outputs, unrounded
// flows): its loops are checked on the flows before rounding.
void finish_with_network_check(qv::NativeResult& out, qv::PyResult result, const qv::TypedInputs& inputs);

// The checks, on the given inputs and the procedure's Dict of outputs. Each
// gives the relative residual as a Float.
Pv check_normal_depth_rectangular(const qv::TypedInputs& inputs, Pv outputs);
Pv check_critical_depth_trapezoidal(const qv::TypedInputs& inputs, Pv outputs);

// |a - b| / max(|a|, |b|), 0.0 below an absolute 1e-15, 1.0 when either is
// not a finite number; for Lists or Tuples the largest over the pairs.
Pv relative_residual(Pv a, Pv b);

// The shortest decimal that reads back as x, never with an exponent
// (2.5e-9 as 0.0000000025, 1.0 as 1, NaN as NaN).
std::string plain_decimal(double x);

}  // namespace civil
