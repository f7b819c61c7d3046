#pragma once

// Symbolic expressions: immutable shared nodes in one canonical form.
//
// Canonical-form contract. Composite nodes are made only by the builders
// expr_add / expr_mul / expr_pow / expr_func, which collect, fold and sort.
// The raw constructors (raw_add, raw_mul, raw_pow, raw_function) trust their
// input and only check it in debug builds; they exist for the builders and
// for the few places that take a canonical node apart and put it together
// again unchanged (e.g. the rest of a product after its coefficient).
//
// Nodes derive from PyObject so that a runtime value of kind Expr holds one
// directly. Reference counts are plain integers: expressions never leave the
// thread that made them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qv/base/bigint.hpp"
#include "qv/runtime/py_value.hpp"

namespace qv {

// The kinds, in the order of expr_cmp.
#define QV_EXPR_KINDS(X) \
  X(Rational)            \
  X(Pi)                  \
  X(E)                   \
  X(Symbol)              \
  X(Add)                 \
  X(Mul)                 \
  X(Pow)                 \
  X(Function)            \
  X(ComplexInfinity)     \
  X(NaN)

enum class ExprKind : uint8_t {
#define QV_EXPR_KIND_ENUM(name) name,
  QV_EXPR_KINDS(QV_EXPR_KIND_ENUM)
#undef QV_EXPR_KIND_ENUM
};

// The functions a symbolic expression holds, in the canonical order of
// Function nodes. Its own list: sec, csc and cot exist only symbolically.
#define QV_FUNC_KINDS(X) \
  X(Sin, "sin")          \
  X(Cos, "cos")          \
  X(Tan, "tan")          \
  X(Sec, "sec")          \
  X(Csc, "csc")          \
  X(Cot, "cot")          \
  X(Asin, "asin")        \
  X(Acos, "acos")        \
  X(Atan, "atan")        \
  X(Sinh, "sinh")        \
  X(Cosh, "cosh")        \
  X(Tanh, "tanh")        \
  X(Exp, "exp")          \
  X(Log, "log")          \
  X(Abs, "Abs")

enum class FuncKind : uint8_t {
#define QV_FUNC_KIND_ENUM(name, text) name,
  QV_FUNC_KINDS(QV_FUNC_KIND_ENUM)
#undef QV_FUNC_KIND_ENUM
};

inline constexpr std::string_view FUNC_KIND_NAMES[] = {
#define QV_FUNC_KIND_NAME(name, text) text,
    QV_FUNC_KINDS(QV_FUNC_KIND_NAME)
#undef QV_FUNC_KIND_NAME
};
inline constexpr int FUNC_KIND_COUNT = sizeof(FUNC_KIND_NAMES) / sizeof(FUNC_KIND_NAMES[0]);

std::optional<FuncKind> func_kind_from_name(std::string_view name);

class ExprNode;

// A shared reference to an immutable node; copies are cheap.
class Expr {
 public:
  Expr() = default;
  // Takes one more reference to `node`.
  explicit Expr(ExprNode* node);
  Expr(const Expr& other) : Expr(other.node_) {}
  Expr(Expr&& other) noexcept : node_(other.node_) { other.node_ = nullptr; }
  Expr& operator=(const Expr& other) {
    Expr copy(other);
    std::swap(node_, copy.node_);
    return *this;
  }
  Expr& operator=(Expr&& other) noexcept {
    std::swap(node_, other.node_);
    return *this;
  }
  ~Expr();

  const ExprNode& operator*() const { return *node_; }
  const ExprNode* operator->() const { return node_; }
  ExprNode* node() const { return node_; }
  explicit operator bool() const { return node_ != nullptr; }

  ExprKind kind() const;
  bool is(ExprKind k) const { return kind() == k; }
  // Payload readers; each only for its kind.
  const Rational& rational() const;
  const std::string& name() const;
  const std::vector<Expr>& args() const;  // Add terms, Mul factors, Pow {base, exponent}, Function {argument}
  const Expr& base() const { return args()[0]; }
  const Expr& exponent() const { return args()[1]; }
  const Expr& argument() const { return args()[0]; }
  FuncKind func() const;

  bool is_function(FuncKind f) const { return is(ExprKind::Function) && func() == f; }
  bool is_zero() const;
  bool is_one() const;
  bool is_integer() const;  // a Rational with denominator 1

 private:
  ExprNode* node_ = nullptr;
};

class ExprNode final : public PyObject {
 public:
  ExprKind kind;
  FuncKind func = FuncKind::Sin;
  std::size_t hash = 0;
  Rational value;          // Rational
  std::string name;        // Symbol
  std::vector<Expr> args;  // Add, Mul, Pow, Function

 private:
  friend Expr make_node(ExprKind kind, FuncKind func, Rational value, std::string name, std::vector<Expr> args);
  ExprNode(ExprKind k) : kind(k) {}
};

inline Expr::Expr(ExprNode* node) : node_(node) {
  if (node_ != nullptr) ++node_->refs;
}
inline Expr::~Expr() {
  if (node_ != nullptr && --node_->refs == 0) delete node_;
}
inline ExprKind Expr::kind() const { return node_->kind; }
inline const Rational& Expr::rational() const { return node_->value; }
inline const std::string& Expr::name() const { return node_->name; }
inline const std::vector<Expr>& Expr::args() const { return node_->args; }
inline FuncKind Expr::func() const { return node_->func; }

// Leaves.
Expr expr_rational(Rational r);
Expr expr_integer(int64_t n);
Expr expr_pi();
Expr expr_e();
Expr expr_symbol(std::string name);
Expr expr_zoo();
Expr expr_nan();
Rational rational_from_ints(int64_t numerator, uint64_t denominator);

// A copy shares the node.
inline Expr expr_clone(const Expr& e) { return e; }

// Raw composite nodes: the input must already be canonical.
Expr raw_add(std::vector<Expr> terms);
Expr raw_mul(std::vector<Expr> factors);
Expr raw_pow(Expr base, Expr exponent);
Expr raw_function(FuncKind f, Expr argument);

// Total order: <0, 0, >0.
int expr_cmp(const Expr& a, const Expr& b);
bool expr_eq(const Expr& a, const Expr& b);
struct ExprLess {
  bool operator()(const Expr& a, const Expr& b) const { return expr_cmp(a, b) < 0; }
};

// Canonical builders.
Expr expr_add(std::vector<Expr> terms);
Expr expr_mul(std::vector<Expr> factors);
Expr expr_mul2(Expr a, Expr b);
Expr expr_div(Expr a, Expr b);
Expr expr_neg(Expr a);
Expr expr_add_pair(Expr a, Expr b);
Expr expr_sub(Expr a, Expr b);
std::pair<Rational, Expr> expr_split_coefficient(const Expr& term);
Expr expr_scaled_term(Rational coefficient, Expr rest);

Expr expr_pow(Expr base, Expr exponent);
Expr expr_sqrt(Expr x);
std::optional<Expr> exact_rational_power(const Rational& a, const Rational& e);
std::pair<BigInt, BigInt> split_perfect_power(const BigInt& n, uint64_t q);
// Exact integer powers whose result would exceed this many bits stay symbolic.
inline constexpr uint64_t EXACT_POWER_MAX_BITS = uint64_t{1} << 20;

Expr expr_func(FuncKind f, Expr argument);
std::optional<Expr> sin_pi_rational(const Rational& k);
bool expr_could_extract_minus(const Expr& x);
std::optional<Expr> expr_extract_minus(const Expr& x);

// Exact rational arithmetic used throughout the algebra.
Rational rat_add(const Rational& a, const Rational& b);
Rational rat_sub(const Rational& a, const Rational& b);
Rational rat_mul(const Rational& a, const Rational& b);
Rational rat_div(const Rational& a, const Rational& b);  // b non-zero
Rational rat_neg(const Rational& a);
Rational rat_int(int64_t n);
bool rat_is_one(const Rational& a);

// Text.
std::string expr_to_text(const Expr& e);
Rational expr_degree(const Expr& t);

// Free symbols, in order of first occurrence.
void expr_free_symbols(const Expr& e, std::vector<std::string>& names);
bool expr_has_symbol(const Expr& e, std::string_view name);

}  // namespace qv
