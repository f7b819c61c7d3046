// Drawing one figure as the compute job does: at scale 2.0, 1040 x 680
// pixels, with axes, a curve and text.
#include <benchmark/benchmark.h>

#include <string>

#include "figure_render.hpp"

namespace {

std::string figure_svg() {
  std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="520" height="340" viewBox="0 0 520 340">)"
      R"(<style>text{font-family:sans-serif;font-size:12px;fill:#85828f}</style>)"
      R"(<rect width="520" height="340" fill="#ffffff"/>)"
      R"(<line x1="60" y1="290" x2="500" y2="290" stroke="#7f7c8a"/><line x1="60" y1="20" x2="60" y2="290" stroke="#7f7c8a"/>)";
  std::string d = "M60,290";
  // The curve starts where the axes meet. At i = 200 it reaches x = 60 + 440 = 500, the right end
  // of the horizontal axis, and y = 290 - 40000/160 = 40, still below the vertical axis's top at
  // 20.
  for (int i = 1; i <= 200; ++i) {
    d += " L" + std::to_string(60 + i * 2.2) + "," + std::to_string(290 - (i * i) / 160.0);
  }
  svg += R"(<path d=")" + d + R"(" fill="none" stroke="#3366cc" stroke-width="2"/>)";
  // Eleven labels, 0 to 100, stand a tenth of the 440-pixel axis apart, each starting 5 pixels
  // left of its position.
  for (int i = 0; i <= 10; ++i) {
    svg += R"(<text x=")" + std::to_string(55 + i * 44) + R"(" y="306">)" + std::to_string(i * 10) + "</text>";
  }
  svg += R"(<text x="260" y="334">flow depth y (m)</text></svg>)";
  return svg;
}

void BM_RenderFigureAtScale2(benchmark::State& state) {
  const std::string svg = figure_svg();
  // Called ahead of the loop, so any first-use work in it stays out of the timing.
  desktop::figure_render_options();
  for (auto _ : state) {
    auto image = desktop::render_svg_figure(svg, false, 2.0f);
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_RenderFigureAtScale2)->Unit(benchmark::kMillisecond);

}  // namespace
