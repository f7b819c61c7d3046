// Figures requests whose builders differ from the plain sweep: a pipe network
// (network graph and list plot) and a channel whose regime shades its sweeps;
// and the consolidation time and coefficient, whose every sample solves the
// time factor from the degree of consolidation.

#include <benchmark/benchmark.h>

#include "civil/model_instance.hpp"
#include "qv/base/json.hpp"
#include "qv/figures/figures_entry.hpp"
#include "qv/runtime/work_limit.hpp"

namespace {

// Repeats one request unchanged, so the time and the work units describe the same figures in each
// iteration.
void run_request(benchmark::State& state, std::string_view key, const qv::InputList& inputs) {
  const qv::Model& model = civil::shared_model();
  // Two readings never differ, so no time seems to pass during a request and the work done does
  // not depend on the machine's speed.
  const qv::MicrosecondClock still = [] { return std::uint64_t{1000}; };
  std::uint64_t work = 0;
  for (auto _ : state) {
    // Only the growth across the call is added, so what the counter held before does not enter the
    // total.
    const std::uint64_t before = qv::work_counter_read();
    benchmark::DoNotOptimize(
        qv::build_figures(model, key, inputs, std::nullopt, std::nullopt, std::nullopt, std::nullopt, still));
    work += qv::work_counter_read() - before;
  }
  state.counters["work_units"] = benchmark::Counter(static_cast<double>(work), benchmark::Counter::kAvgIterations);
}

// The text must be valid JSON, as the result is unwrapped without a test.
qv::InputValue list(std::string_view text) { return qv::InputValue::json(qv::json_read(text).value()); }

void BM_BuildFiguresHardyCrossNetwork(benchmark::State& state) {
  // L, D and C have one entry for each of the five pipes, demands one for each of the four nodes.
  // Pipe 2-4 cuts the ring into two loops.
  run_request(state, "hardy_cross_network",
              {{"pipes", qv::InputValue::text("1-2, 2-3, 3-4, 4-1, 2-4")},
               {"L", list("[600, 500, 600, 500, 780]")},
               {"D", list("[300, 250, 200, 250, 200]")},
               {"C", list("[120, 120, 120, 120, 120]")},
               {"demands", list("[0, 0.04, 0.05, 0.03]")}});
}
BENCHMARK(BM_BuildFiguresHardyCrossNetwork);

// In SI units the velocity is 12 / (4 * 0.5) = 6 m/s and the Froude number about 2.7, so the input
// is supercritical. The critical depth is near 0.97 m, where a depth sweep changes regime.
void BM_BuildFiguresChannelFroudeNumber(benchmark::State& state) {
  run_request(state, "channel_froude_number",
              {{"Q", qv::InputValue::real(12)}, {"b", qv::InputValue::real(4)}, {"y", qv::InputValue::real(0.5)}});
}
BENCHMARK(BM_BuildFiguresChannelFroudeNumber);

void BM_BuildFiguresConsolidationTime(benchmark::State& state) {
  run_request(state, "consolidation_time",
              {{"cv", qv::InputValue::real(9.50643e-08)}, {"Hdr", qv::InputValue::real(2.5)}, {"U", qv::InputValue::real(0.9)}});
}
BENCHMARK(BM_BuildFiguresConsolidationTime)->Unit(benchmark::kMillisecond);

// U = 0.5 means a time factor near 0.197, so the coefficient is about 0.197 * 0.01^2 / 750 =
// 2.6e-8.
void BM_BuildFiguresCoefficientOfConsolidation(benchmark::State& state) {
  run_request(state, "coefficient_of_consolidation",
              {{"Hdr", qv::InputValue::real(0.01)}, {"t", qv::InputValue::real(750)}, {"U", qv::InputValue::real(0.5)}});
}
BENCHMARK(BM_BuildFiguresCoefficientOfConsolidation)->Unit(benchmark::kMillisecond);

}  // namespace
