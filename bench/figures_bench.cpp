// The chart toolkit's renderers on figures of the sizes the engine draws.

#include <benchmark/benchmark.h>

#include <cmath>

#include "civil/model_instance.hpp"
#include "qv/figures/bar_chart.hpp"
#include "qv/figures/figures_entry.hpp"
#include "qv/figures/line_chart.hpp"
#include "qv/runtime/work_limit.hpp"

namespace {

// Three series of 41 points, as a sweep of the main input draws them.
void BM_LineChartThreeSeries(benchmark::State& state) {
  std::vector<qv::LineSeries> series;
  // The series share the term 0.1 x^2 and differ in the sine's amplitude, 1, 2 and 3, so the
  // curves cross. x runs from 0.5 to 0.5 + 0.25 * 40 = 10.5, the same range that is passed to the
  // chart below.
  for (int s = 0; s < 3; ++s) {
    qv::LineSeries line{"series " + std::to_string(s + 1), {}};
    for (int i = 0; i <= 40; ++i) {
      const double x = 0.5 + 0.25 * i;
      line.points.push_back(qv::ChartPoint{true, x, (s + 1) * std::sin(x) + 0.1 * x * x});
    }
    series.push_back(std::move(line));
  }
  std::vector<qv::ShadeMark> marks;
  // The marks stand at the x values of the points. The category changes once, at i = 20, where x =
  // 5.5.
  for (int i = 0; i <= 40; ++i) {
    marks.push_back(
        qv::ShadeMark{.x = 0.5 + 0.25 * i, .category = i < 20 ? "laminar" : "turbulent", .colour = std::nullopt});
  }
  // The marker lies on the first series: at x = 3 the shared term is 0.1 * 9 = 0.9, and x = 3 is
  // the sample i = 10.
  const qv::ChartPoint marker{true, 3.0, std::sin(3.0) + 0.9};
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv::line_chart(series, marks, 0.5, 10.5, "Flow depth (m)", "Discharge (m^3/s)", marker,
                                            "your input", "Q = 1.23 m^3/s", false, false));
  }
}
BENCHMARK(BM_LineChartThreeSeries);

// The factor i + 1 widens the range row by row, up to 12 in size, and the cosine gives both signs.
// The one label list names rows and columns, so it needs as many entries as the matrix has of
// each.
void BM_HeatMap12x12(benchmark::State& state) {
  std::vector<std::vector<double>> rows(12, std::vector<double>(12));
  std::vector<std::string> labels;
  for (int i = 0; i < 12; ++i) {
    labels.push_back("node " + std::to_string(i + 1));
    for (int j = 0; j < 12; ++j) rows[i][j] = std::cos(0.7 * i - 0.3 * j) * (i + 1);
  }
  for (auto _ : state) benchmark::DoNotOptimize(qv::heat_map(rows, labels, labels, "stiffness matrix"));
}
BENCHMARK(BM_HeatMap12x12);

// A whole figures request on an open-channel example, on a clock that never
// moves: work units and time per request.
void BM_BuildFiguresManningDischarge(benchmark::State& state) {
  const qv::Model& model = civil::shared_model();
  // Two inputs are texts with units and two are plain numbers, so the request takes both forms.
  const qv::InputList inputs = {{"b", qv::InputValue::text("3 m")},
                                {"y", qv::InputValue::text("1.2 m")},
                                {"S", qv::InputValue::real(0.001)},
                                {"n", qv::InputValue::real(0.013)}};
  const qv::MicrosecondClock still = [] { return std::uint64_t{1000}; };
  std::uint64_t work = 0;
  for (auto _ : state) {
    // The counter is read on both sides of the call because only the difference belongs to this
    // request.
    const std::uint64_t before = qv::work_counter_read();
    benchmark::DoNotOptimize(qv::build_figures(model, "manning_rectangular_discharge", inputs, std::nullopt,
                                               std::nullopt, std::nullopt, std::nullopt, still));
    work += qv::work_counter_read() - before;
  }
  // The total is divided by the iteration count: 3 iterations of 500 units each report 500.
  state.counters["work_units"] =
      benchmark::Counter(static_cast<double>(work), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BuildFiguresManningDischarge);

}  // namespace
