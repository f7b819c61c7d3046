// Symbolic algebra: building and differentiating a polynomial of degree 50,
// and evaluating an expression tree of about 1000 nodes.

#include <benchmark/benchmark.h>

#include <string_view>

#include "qv/symbolic/expr.hpp"
#include "qv/symbolic/poly.hpp"
#include "qv/symbolic/sym.hpp"

namespace {

using qv::Expr;

// Gives 1 + 2x + 3x^2 + ... + 51x^50, which is 51 terms. Both polynomial benchmarks differentiate
// this same expression.
Expr degree_50_polynomial() {
  const Expr x = qv::expr_symbol("x");
  std::vector<Expr> terms;
  for (int64_t k = 0; k <= 50; ++k)
    terms.push_back(qv::expr_mul2(qv::expr_integer(k + 1), qv::expr_pow(x, qv::expr_integer(k))));
  return qv::expr_add(std::move(terms));
}

void BM_PolynomialBuildAndDiff(benchmark::State& state) {
  for (auto _ : state) {
    // Building sits inside the loop, so it is timed together with the derivative.
    Expr p = degree_50_polynomial();
    Expr d = qv::sym_diff(p, "x");
    benchmark::DoNotOptimize(d.node());
  }
}
BENCHMARK(BM_PolynomialBuildAndDiff);

void BM_PolyBuildAndDiff(benchmark::State& state) {
  // Built once before the loop, so only the conversion to a polynomial in x and its derivative are
  // timed.
  const Expr p = degree_50_polynomial();
  for (auto _ : state) {
    auto poly = qv::expr_to_poly(p, "x");
    qv::PolyRef d = qv::poly_diff(**poly);
    benchmark::DoNotOptimize(d.get());
  }
}
BENCHMARK(BM_PolyBuildAndDiff);

// Recursive count: one for the node plus the counts of its arguments. A kind not listed counts as
// a single leaf, and a subtree used twice is counted twice.
std::size_t node_count(const Expr& e) {
  std::size_t n = 1;
  if (e.is(qv::ExprKind::Add) || e.is(qv::ExprKind::Mul) || e.is(qv::ExprKind::Pow) ||
      e.is(qv::ExprKind::Function))
    for (const Expr& a : e.args()) n += node_count(a);
  return n;
}

// Sum of sin(k*x + y)*exp(-x/k) + sqrt(x*y + k): about 1000 nodes.
Expr thousand_node_tree() {
  const Expr x = qv::expr_symbol("x"), y = qv::expr_symbol("y");
  std::vector<Expr> terms;
  // Each pass adds up the terms so far and counts that sum, so the loop ends at the first sum of
  // at least 1000 nodes. k starts at 1 because decay divides by it.
  for (int64_t k = 1; node_count(qv::expr_add(terms)) < 1000; ++k) {
    Expr wave = qv::expr_func(qv::FuncKind::Sin, qv::expr_add_pair(qv::expr_mul2(qv::expr_integer(k), x), y));
    Expr decay = qv::expr_func(qv::FuncKind::Exp, qv::expr_div(qv::expr_neg(x), qv::expr_integer(k)));
    Expr root = qv::expr_sqrt(qv::expr_add_pair(qv::expr_mul2(x, y), qv::expr_integer(k)));
    terms.push_back(qv::expr_add_pair(qv::expr_mul2(wave, decay), root));
  }
  return qv::expr_add(std::move(terms));
}

void BM_TreeEvaluation(benchmark::State& state) {
  const Expr tree = thousand_node_tree();
  // With x = 0.75 and y = 1.25 the square roots take 0.9375 + k, which is positive for each k
  // used.
  const qv::SymbolLookup lookup = [](std::string_view name) -> std::optional<double> {
    return name == "x" ? 0.75 : 1.25;
  };
  state.counters["nodes"] = static_cast<double>(node_count(tree));
  for (auto _ : state) {
    auto v = qv::sym_eval_float(tree, lookup);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_TreeEvaluation);

}  // namespace
