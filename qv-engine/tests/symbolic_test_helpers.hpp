/*
 * Lets a test write expressions as ordinary arithmetic: the short makers turn literals into
 * leaves, the operators and function names combine them, and text() gives a printable form to
 * compare. A test needs this namespace in view, because the operators are declared here and not in
 * the namespace Expr comes from.
 */
#pragma once

// Short spellings for building expressions in the symbolic tests; every
// operator goes through the canonical builders.

#include <string>

#include "qv/symbolic/expr.hpp"

namespace symtest {

using qv::Expr;

inline Expr S(const char* name) { return qv::expr_symbol(name); }
inline Expr I(int64_t n) { return qv::expr_integer(n); }
// Needed for a fraction of plain integers: 1 / 2 is C++ integer division and gives 0 before an
// expression is involved, while Q(1, 2) keeps the half. The sign goes in p, as q is unsigned.
inline Expr Q(int64_t p, uint64_t q) { return qv::expr_rational(qv::rational_from_ints(p, q)); }
inline Expr pi() { return qv::expr_pi(); }
inline Expr E() { return qv::expr_e(); }
inline Expr zoo() { return qv::expr_zoo(); }
inline Expr nan() { return qv::expr_nan(); }

inline Expr operator+(Expr a, Expr b) { return qv::expr_add_pair(a, b); }
inline Expr operator-(Expr a, Expr b) { return qv::expr_sub(a, b); }
inline Expr operator*(Expr a, Expr b) { return qv::expr_mul2(a, b); }
inline Expr operator/(Expr a, Expr b) { return qv::expr_div(a, b); }
inline Expr operator-(Expr a) { return qv::expr_neg(a); }
inline Expr operator+(Expr a, int64_t b) { return a + I(b); }
inline Expr operator+(int64_t a, Expr b) { return I(a) + b; }
inline Expr operator-(Expr a, int64_t b) { return a - I(b); }
inline Expr operator-(int64_t a, Expr b) { return I(a) - b; }
inline Expr operator*(int64_t a, Expr b) { return I(a) * b; }
inline Expr operator/(Expr a, int64_t b) { return a / I(b); }
inline Expr operator/(int64_t a, Expr b) { return I(a) / b; }
inline Expr pow(Expr a, Expr b) { return qv::expr_pow(a, b); }
inline Expr pow(Expr a, int64_t b) { return qv::expr_pow(a, I(b)); }
inline Expr sqrt(Expr a) { return qv::expr_sqrt(a); }
inline Expr f(qv::FuncKind k, Expr a) { return qv::expr_func(k, a); }
inline Expr sin(Expr a) { return f(qv::FuncKind::Sin, a); }
inline Expr cos(Expr a) { return f(qv::FuncKind::Cos, a); }
inline Expr tan(Expr a) { return f(qv::FuncKind::Tan, a); }
inline Expr exp(Expr a) { return f(qv::FuncKind::Exp, a); }
inline Expr log(Expr a) { return f(qv::FuncKind::Log, a); }
inline Expr Abs(Expr a) { return f(qv::FuncKind::Abs, a); }

inline std::string text(const Expr& e) { return qv::expr_to_text(e); }

}  // namespace symtest
