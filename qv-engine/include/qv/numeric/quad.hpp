#pragma once

// Definite integrals of runtime functions in double precision: nested
// tanh-sinh levels over finite intervals, adaptive Gauss-Kronrod (15 points)
// over infinite ones or on request.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>

#include "qv/runtime/py_value.hpp"

namespace qv {

// Keyword arguments of a module call, by exact name.
using PyKeywords = std::span<const std::pair<std::string, PyValue>>;
const PyValue* keyword_value(PyKeywords kwargs, std::string_view name);

struct QuadEstimate {
  ComplexPair value{};
  double error = 0.0;
};

using QuadValue = Result<ComplexPair, PyError>;
using QuadResult = Result<QuadEstimate, PyError>;
using QuadIntegrand = std::function<QuadValue(double)>;

// The highest tanh-sinh depth a caller may ask for; each level doubles the
// work, so deeper ones would run for hours.
inline constexpr uint64_t QUAD_MAX_DEGREE = 20;

// f(x) as a pair: a Complex gives both parts, anything else py_to_float.
QuadValue quad_eval_point(const PyValue& f, double x);
// As quad_eval_point strictly inside (a, b); on an end, where rounding may
// put a node, a failure or a non-finite value counts as (0, 0).
QuadValue quad_eval_node(const PyValue& f, double a, double b, double x);

// Finite a != b; p is the working precision.
QuadResult tanh_sinh_interval(const PyValue& f, double a, double b, uint64_t maxdegree, uint64_t p);
QuadResult quad_interval_gk(const PyValue& f, double a, double b);
QuadResult gauss_kronrod_adaptive(const QuadIntegrand& integrand, double lo, double hi);
QuadResult gauss_kronrod_15(const QuadIntegrand& integrand, double lo, double hi);

// The module function quad(f, points, method=, maxdegree=, error=).
PyResult mp_quad(const PyValue& f, const PyValue& points, PyKeywords kwargs);

}  // namespace qv
