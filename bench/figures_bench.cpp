// The chart toolkit's renderers on figures of the sizes the engine draws.

#include <benchmark/benchmark.h>

#include <cmath>

#include "qv/figures/bar_chart.hpp"
#include "qv/figures/line_chart.hpp"

namespace {

// Three series of 41 points, as a sweep of the main input draws them.
void BM_LineChartThreeSeries(benchmark::State& state) {
  std::vector<qv::LineSeries> series;
  for (int s = 0; s < 3; ++s) {
    qv::LineSeries line{"series " + std::to_string(s + 1), {}};
    for (int i = 0; i <= 40; ++i) {
      const double x = 0.5 + 0.25 * i;
      line.points.push_back(qv::ChartPoint{true, x, (s + 1) * std::sin(x) + 0.1 * x * x});
    }
    series.push_back(std::move(line));
  }
  std::vector<qv::ShadeMark> marks;
  for (int i = 0; i <= 40; ++i) marks.push_back(qv::ShadeMark{0.5 + 0.25 * i, i < 20 ? "laminar" : "turbulent"});
  const qv::ChartPoint marker{true, 3.0, std::sin(3.0) + 0.9};
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv::line_chart(series, marks, 0.5, 10.5, "Flow depth (m)", "Discharge (m^3/s)", marker,
                                            "your input", "Q = 1.23 m^3/s", false, false));
  }
}
BENCHMARK(BM_LineChartThreeSeries);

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

}  // namespace
