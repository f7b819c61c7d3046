#pragma once

// The fifteen elementary functions of symbolic Function nodes on mpf
// values, with their domain failures.

#include <cstdint>
#include <variant>

#include "qv/numeric/mp_backend.hpp"
#include "qv/symbolic/expr.hpp"
#include "qv/symbolic/sym.hpp"

namespace qv {

using MpfEvalResult = std::variant<Mpf, EvalReason>;

// kind applied to x at p bits. Sine, cosine (and through them sec, csc,
// cot) and the exponential run on the engine's fixed-point kernels where
// those accept the argument, everything else on MPFR. The result is not
// rounded to p bits beyond what its method does (Abs keeps x's precision).
MpfEvalResult mpf_apply_function(FuncKind kind, const Mpf& x, uint64_t p);

}  // namespace qv
