/*
 * Times single operations of the Python-like runtime: arithmetic and comparison on integers,
 * floats and high-precision values, and also summing, sorting, formatting and splitting text.
 * Operands are made before each loop, so the time is that of the operation and of creating and
 * releasing its result. The two-operand benchmarks share one templated loop, which takes the
 * operation as a template argument. The high-precision ones are paired with direct MPFR calls on
 * the same numbers, so the difference shows what the runtime adds.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "qv/runtime/py_arith.hpp"
#include "qv/runtime/py_builtins.hpp"
#include "qv/runtime/py_compare.hpp"
#include "qv/runtime/py_format.hpp"
#include "qv/runtime/py_methods.hpp"
#include "qv/runtime/py_regex.hpp"
#include "qv/runtime/py_text.hpp"
#include "qv/numeric/mp_context.hpp"
#include "qv/numeric/mpf.hpp"
#include "qv/numeric/mpf_value.hpp"

// The runtime's hot paths: every procedure computes through these, and the
// figure engine re-solves a capability hundreds of times per figure.

namespace {

using qv::PyValue;

// A loop of a nanosecond or two runs faster or slower with where the linker
// happens to place it; a fixed alignment keeps the figure comparable between builds.
template <qv::PyResult (*Op)(const PyValue&, const PyValue&)>
[[gnu::aligned(64)]] void run_binary(benchmark::State& state, PyValue a, PyValue b) {
  for (auto _ : state) {
    // Makes the compiler treat both operands as possibly changed in each iteration. Without this
    // it could work out the result of fixed operands once and leave little or nothing in the loop.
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
  // The sum 9223372036854775808 is one more than a signed 64-bit integer can hold, so each
  // iteration takes the overflow path.
  run_binary<qv::py_add>(s, PyValue::integer(INT64_MAX), PyValue::integer(1));
}

void BM_FloatSum1000(benchmark::State& state) {
  std::vector<double> values(1000);
  // Gives 0.001, 0.101, 0.201 and so on up to about 99.901. Most such values have no exact binary
  // form, so the additions have real rounding to deal with.
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = 0.1 * static_cast<double>(i) + 1e-3;
  PyValue list = qv::py_new_float_list(values);
  for (auto _ : state) {
    auto r = qv::py_sum(list, std::nullopt);
    benchmark::DoNotOptimize(r);
  }
  // Counts elements and not calls, so the report also gives a rate per summed float.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}

void BM_FloatRepr(benchmark::State& state) {
  // 0.1 + 0.2 is 0.30000000000000004 as a double, a value that needs all 17 significant digits to
  // be read back exactly. That makes it a long case for repr.
  PyValue x = PyValue::floating(0.1 + 0.2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    auto text = qv::py_repr(x);
    benchmark::DoNotOptimize(text);
  }
}

void BM_FloatFormat12g(benchmark::State& state) {
  PyValue x = PyValue::floating(0.1 + 0.2);
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    // Rounding to 12 significant digits turns the same value into 0.3, so this path also has
    // trailing zeros to drop.
    auto text = qv::py_format(x, ".12g");
    benchmark::DoNotOptimize(text);
  }
}

// The subject and pattern that bench/compare-peers also gives CPython.
void BM_PatternSplit(benchmark::State& state) {
  // Compiled once, before timing. The pattern takes the blanks around a comma or semicolon as part
  // of the separator: "600 ,500" splits into 600 and 500, while 1-2 stays whole.
  const PyValue pattern = qv::py_from_pattern(*qv::re_compile(R"(\s*[,;]\s*)", 0));
  const PyValue subject = qv::py_new_str("600, 500; 600 ,500, 780, 300, 250 ; 200, 250, 200, 1-2, 2-3, 3-4, 4-1, 2-4");
  for (auto _ : state) {
    auto r = qv::py_call_method(pattern, "split", std::span<const PyValue>(&subject, 1));
    benchmark::DoNotOptimize(r);
  }
}

// 1000 floats in a fixed shuffled order (the same on every run).
void BM_SortedFloats1000(benchmark::State& state) {
  std::vector<double> values(1000);
  uint64_t seed = 12345;
  for (double& v : values) {
    // Unsigned arithmetic wraps modulo 2^64 by definition, so the sequence is the same on every
    // platform.
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    // The shift keeps the top 53 bits, which a double holds exactly. Scaling by 2^-53 brings them
    // into [0, 1), and the last factor spreads them over [0, 1000).
    v = static_cast<double>(seed >> 11) * 0x1p-53 * 1000.0;
  }
  PyValue list = qv::py_new_float_list(values);
  for (auto _ : state) {
    auto r = qv::py_sorted(list, false);
    benchmark::DoNotOptimize(r);
  }
}

// mpf + and * through the runtime at a working precision of 113 bits,
// against MPFR's own operation into a fresh result.
template <qv::PyResult (*Op)(const PyValue&, const PyValue&)>
void mpf_runtime(benchmark::State& state) {
  // Takes the old precision before the next line changes it. In the opposite order it would be
  // given 113 as the value to bring back, and later benchmarks would run at that precision.
  qv::MpPrecisionRestore restore(qv::working_precision());
  qv::set_working_precision(113);
  const PyValue a = qv::py_new_mpf(qv::mpf_parse("1.2345678901234567890123456789", 113));
  const PyValue b = qv::py_new_mpf(qv::mpf_parse("9.8765432109876543210987654321", 113));
  for (auto _ : state) {
    auto r = Op(a, b);
    benchmark::DoNotOptimize(r);
  }
}

void mpfr_fresh(benchmark::State& state, int (*fn)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t)) {
  const qv::Mpf a = qv::mpf_parse("1.2345678901234567890123456789", 113);
  const qv::Mpf b = qv::mpf_parse("9.8765432109876543210987654321", 113);
  for (auto _ : state) {
    mpfr_t r;
    // The result is set up and cleared inside the loop, because the runtime also makes a new value
    // per operation. Each mpfr_init2 needs its mpfr_clear, or every iteration would leak the
    // digits.
    mpfr_init2(r, 113);
    fn(r, a.get(), b.get(), MPFR_RNDN);
    // Has to come before the clear, while r still holds the result.
    benchmark::DoNotOptimize(r);
    mpfr_clear(r);
  }
}

void BM_MpfAdd113(benchmark::State& s) { mpf_runtime<qv::py_add>(s); }
void BM_MpfMul113(benchmark::State& s) { mpf_runtime<qv::py_mul>(s); }
void BM_MpfrAdd113(benchmark::State& s) { mpfr_fresh(s, mpfr_add); }
void BM_MpfrMul113(benchmark::State& s) { mpfr_fresh(s, mpfr_mul); }

}  // namespace

// Benchmarks run and are reported in the order of registration, so this list, and not the order of
// the functions above, sets the order of the rows.
BENCHMARK(BM_FloatFormat12g);
BENCHMARK(BM_PatternSplit);
BENCHMARK(BM_SortedFloats1000);
BENCHMARK(BM_MpfAdd113);
BENCHMARK(BM_MpfMul113);
BENCHMARK(BM_MpfrAdd113);
BENCHMARK(BM_MpfrMul113);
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
