#include <benchmark/benchmark.h>

#include <vector>

#include "qv/runtime/py_arith.hpp"
#include "qv/runtime/py_builtins.hpp"
#include "qv/runtime/py_compare.hpp"
#include "qv/runtime/py_text.hpp"

// The runtime's hot paths: every procedure computes through these, and the
// figure engine re-solves a capability hundreds of times per figure.

namespace {

using qv::PyValue;

template <qv::PyResult (*Op)(const PyValue&, const PyValue&)>
void run_binary(benchmark::State& state, PyValue a, PyValue b) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    benchmark::DoNotOptimize(b);
    auto r = Op(a, b);
    benchmark::DoNotOptimize(r);
  }
}

void BM_IntAdd(benchmark::State& s) { run_binary<qv::py_add>(s, PyValue::integer(12345), PyValue::integer(678)); }
void BM_IntMul(benchmark::State& s) { run_binary<qv::py_mul>(s, PyValue::integer(12345), PyValue::integer(678)); }
void BM_IntDiv(benchmark::State& s) { run_binary<qv::py_truediv>(s, PyValue::integer(12345), PyValue::integer(678)); }
void BM_IntLt(benchmark::State& s) { run_binary<qv::py_lt>(s, PyValue::integer(12345), PyValue::integer(678)); }
void BM_FloatAdd(benchmark::State& s) { run_binary<qv::py_add>(s, PyValue::floating(1.25), PyValue::floating(3.5)); }
void BM_FloatMul(benchmark::State& s) { run_binary<qv::py_mul>(s, PyValue::floating(1.25), PyValue::floating(3.5)); }
void BM_FloatDiv(benchmark::State& s) { run_binary<qv::py_truediv>(s, PyValue::floating(1.25), PyValue::floating(3.5)); }
void BM_FloatLt(benchmark::State& s) { run_binary<qv::py_lt>(s, PyValue::floating(1.25), PyValue::floating(3.5)); }
void BM_MixedMul(benchmark::State& s) { run_binary<qv::py_mul>(s, PyValue::integer(3), PyValue::floating(3.5)); }
// One overflow: the promotion to a big integer and back through the ladder.
void BM_IntAddOverflow(benchmark::State& s) {
  run_binary<qv::py_add>(s, PyValue::integer(INT64_MAX), PyValue::integer(1));
}

void BM_FloatSum1000(benchmark::State& state) {
  std::vector<double> values(1000);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = 0.1 * static_cast<double>(i) + 1e-3;
  PyValue list = qv::py_new_float_list(values);
  for (auto _ : state) {
    auto r = qv::py_sum(list, std::nullopt);
    benchmark::DoNotOptimize(r);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

void BM_FloatRepr(benchmark::State& state) {
  PyValue x = PyValue::floating(0.1 + 0.2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    auto text = qv::py_repr(x);
    benchmark::DoNotOptimize(text);
  }
}

}  // namespace

BENCHMARK(BM_IntAdd);
BENCHMARK(BM_IntMul);
BENCHMARK(BM_IntDiv);
BENCHMARK(BM_IntLt);
BENCHMARK(BM_FloatAdd);
BENCHMARK(BM_FloatMul);
BENCHMARK(BM_FloatDiv);
BENCHMARK(BM_FloatLt);
BENCHMARK(BM_MixedMul);
BENCHMARK(BM_IntAddOverflow);
BENCHMARK(BM_FloatSum1000);
BENCHMARK(BM_FloatRepr);
