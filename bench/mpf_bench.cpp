/*
 * Times high-precision arithmetic from single function calls up to whole numerical routines. The
 * sine, cosine and exponential benchmarks come in pairs that share one set of operands, and the
 * number given at registration is their precision in bits. The quad and legendre benchmarks call
 * the routine by name with runtime values, so argument handling and lookup count in their times,
 * while gammainc is called directly. For legendre the registered number is the degree. Operands
 * are built before the timed loops, except for the gammainc point, which moves on with each
 * iteration.
 */
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "qv/numeric/mpf.hpp"
#include "qv/numeric/mpmath_module.hpp"
#include "qv/symbolic/mpf_functions.hpp"

// Our sine, cosine and exponential of mpf values (the fixed-point kernels
// behind mpf_apply_function) against MPFR's own functions at the same
// precision, over a few arguments of different sizes.

namespace {

constexpr std::array<const char*, 4> ARGUMENTS = {"0.3", "1.25", "-7.5", "123.456"};

// Parses the decimal texts anew at p bits, so both sides of a pair start from operands rounded at
// the precision under test. Going through double first would cut 0.3 to 53 bits even for the
// 333-bit run.
std::array<qv::Mpf, 4> arguments(uint64_t p) {
  return {qv::mpf_parse(ARGUMENTS[0], p), qv::mpf_parse(ARGUMENTS[1], p),
          qv::mpf_parse(ARGUMENTS[2], p), qv::mpf_parse(ARGUMENTS[3], p)};
}

void ours(benchmark::State& state, qv::FuncKind kind) {
  const uint64_t p = static_cast<uint64_t>(state.range(0));
  const auto xs = arguments(p);
  size_t i = 0;
  for (auto _ : state) {
    // The index takes the four arguments in turn (0, 1, 2, 3, 0, ...), so the time per iteration
    // is a mean over them. The MPFR loop steps the same way, which keeps the two means comparable.
    qv::MpfEvalResult r = qv::mpf_apply_function(kind, xs[i++ % xs.size()], p);
    benchmark::DoNotOptimize(r);
  }
}

void mpfr(benchmark::State& state, int (*fn)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t)) {
  const uint64_t p = static_cast<uint64_t>(state.range(0));
  const auto xs = arguments(p);
  size_t i = 0;
  for (auto _ : state) {
    // A new result per iteration puts its allocation and release inside the timing, since the
    // other side of the pair also returns a new result from each call.
    qv::Mpf r(p);
    fn(r.get(), xs[i++ % xs.size()].get(), MPFR_RNDN);
    benchmark::DoNotOptimize(r);
  }
}

void BM_MpfSinOurs(benchmark::State& s) { ours(s, qv::FuncKind::Sin); }
void BM_MpfSinMpfr(benchmark::State& s) { mpfr(s, mpfr_sin); }
void BM_MpfCosOurs(benchmark::State& s) { ours(s, qv::FuncKind::Cos); }
void BM_MpfCosMpfr(benchmark::State& s) { mpfr(s, mpfr_cos); }
void BM_MpfExpOurs(benchmark::State& s) { ours(s, qv::FuncKind::Exp); }
void BM_MpfExpMpfr(benchmark::State& s) { mpfr(s, mpfr_exp); }

// Lets quad call a plain double function as a runtime callable. The call reads args[0] without
// looking at the count, so the caller has to pass at least one argument.
class DoubleFn : public qv::PyFunction {
 public:
  explicit DoubleFn(double (*f)(double)) : f_(f) {}
  qv::PyResult call(std::span<const qv::PyValue> args) const override {
    return qv::PyValue::floating(f_(args[0].as_float()));
  }

 private:
  double (*f_)(double);
};

void quad(benchmark::State& state, double (*f)(double), double b) {
  const qv::PyValue fn = qv::py_new_function(new DoubleFn(f));
  const std::vector<qv::PyValue> args = {
      fn, qv::py_new_list({qv::PyValue::floating(0.0), qv::PyValue::floating(b)})};
  for (auto _ : state) {
    qv::PyResult r = qv::mpmath_call("quad", args);
    benchmark::DoNotOptimize(r);
  }
}

void BM_QuadSquare(benchmark::State& s) {
  quad(s, [](double x) { return x * x; }, 1.0);
}
void BM_QuadExpToInfinity(benchmark::State& s) {
  // HUGE_VAL is positive infinity for IEEE doubles, so the integral runs over [0, infinity), where
  // its exact value is 1.
  quad(s, [](double x) { return std::exp(-x); }, HUGE_VAL);
}

void BM_GammaincRegularized(benchmark::State& state) {
  double x = 0.0;
  for (auto _ : state) {
    // Moves the upper limit so that the time covers a range of points. It climbs 0.37, 0.74, ...
    // to about 40.33, the first value not below 40, and then restarts at 0.1.
    x = x < 40.0 ? x + 0.37 : 0.1;
    auto r = qv::mp_gammainc(2.5, 0.0, x, true);
    benchmark::DoNotOptimize(r);
  }
}

// legendre by name, as a script calls it: a degree with a point near 0, at
// 0.3 and at a subnormal.
void legendre(benchmark::State& state, double x) {
  const std::vector<qv::PyValue> args = {qv::PyValue::integer(state.range(0)), qv::PyValue::floating(x)};
  for (auto _ : state) {
    qv::PyResult r = qv::mpmath_call("legendre", args);
    benchmark::DoNotOptimize(r);
  }
}

void BM_LegendreNearZero(benchmark::State& s) { legendre(s, 1e-5); }
void BM_LegendreAtPointThree(benchmark::State& s) { legendre(s, 0.3); }
void BM_LegendreAtSubnormal(benchmark::State& s) { legendre(s, -3e-312); }

}  // namespace

BENCHMARK(BM_QuadSquare);
BENCHMARK(BM_QuadExpToInfinity);
BENCHMARK(BM_GammaincRegularized);
BENCHMARK(BM_LegendreNearZero)->Arg(50)->Arg(3000);
BENCHMARK(BM_LegendreAtPointThree)->Arg(50)->Arg(3000);
BENCHMARK(BM_LegendreAtSubnormal)->Arg(50)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MpfSinOurs)->Arg(53)->Arg(113)->Arg(333);
BENCHMARK(BM_MpfSinMpfr)->Arg(53)->Arg(113)->Arg(333);
BENCHMARK(BM_MpfCosOurs)->Arg(53)->Arg(113)->Arg(333);
BENCHMARK(BM_MpfCosMpfr)->Arg(53)->Arg(113)->Arg(333);
BENCHMARK(BM_MpfExpOurs)->Arg(53)->Arg(113)->Arg(333);
BENCHMARK(BM_MpfExpMpfr)->Arg(53)->Arg(113)->Arg(333);
