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

// The integrand calls one quad may make, each counted once at 53 bits and
// more often at p bits, where a call costs more (p/53 times, and p/2048
// times that again above 2048 bits). The first
// estimate of every interval is set aside before any is made; a quad whose
// first estimates alone pass the bound fails with Unsupported "mpmath.quad:
// too many integrand calls". A deeper tanh-sinh level or a bisection that
// would pass what is left is not begun: the last estimate stands, as when
// the depth runs out. The second tanh-sinh level is the exception: the
// first alone measures no error, so quad fails in the same way.
inline constexpr uint64_t QUAD_MAX_CALLS = uint64_t{1} << 20;
// The calls of a first estimate: tanh-sinh level 1, one Gauss-Kronrod rule.
inline constexpr uint64_t QUAD_TANH_SINH_FIRST_CALLS = 83;
inline constexpr uint64_t QUAD_GAUSS_KRONROD_CALLS = 15;

// What is left of that bound in one quad.
class QuadBudget {
 public:
  explicit QuadBudget(uint64_t precision);
  // Sets the cost of `calls` calls aside for a first estimate, when it is left.
  bool reserve(uint64_t calls);
  // Spends calls that were set aside.
  void take_reserved(uint64_t calls);
  // Takes the cost of `calls` calls when it is left beside what is set aside.
  bool take(uint64_t calls);

 private:
  uint64_t weight_;
  uint64_t left_ = QUAD_MAX_CALLS;
  uint64_t reserved_ = 0;
};

// f(x) as a pair: a Complex gives both parts, anything else py_to_float.
QuadValue quad_eval_point(const PyValue& f, double x);
// As quad_eval_point strictly inside (a, b); on an end, where rounding may
// put a node, a failure or a non-finite value counts as (0, 0).
QuadValue quad_eval_node(const PyValue& f, double a, double b, double x);

// Finite a != b; p is the working precision.
QuadResult tanh_sinh_interval(const PyValue& f, double a, double b, uint64_t maxdegree, uint64_t p,
                              QuadBudget& budget);
QuadResult quad_interval_gk(const PyValue& f, double a, double b, QuadBudget& budget);
QuadResult gauss_kronrod_adaptive(const QuadIntegrand& integrand, double lo, double hi, QuadBudget& budget);
QuadResult gauss_kronrod_15(const QuadIntegrand& integrand, double lo, double hi);

// The module function quad(f, points, method=, maxdegree=, error=).
PyResult mp_quad(const PyValue& f, const PyValue& points, PyKeywords kwargs);

}  // namespace qv
