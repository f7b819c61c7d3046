#pragma once

// Line charts: series over a common x axis, shaded bands, dots on few
// samples, a legend and one marked point, clipped to the plot area.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qv/figures/chart_axes.hpp"

namespace qv {

// A sample of a series or the chart's marker; not present for a gap.
struct ChartPoint {
  bool present = false;
  double x = 0.0;
  double y = 0.0;
};

struct LineSeries {
  std::string label;
  std::vector<ChartPoint> points;
};

// Consecutive marks with one category shade one band. A colour given to a
// category keeps it across the figures of one answer; without one the
// categories take the colours in the order they appear.
struct ShadeMark {
  double x = 0.0;
  std::optional<std::string> category;
  std::optional<std::size_t> colour;
};

struct LegendItem {
  std::string label;
  std::string class_name;
};

// The chart as a new fragment whose clip path has the id "CLIPID". A marker
// that is not present means no marker; `discrete` pads the x range and dots
// every sample; `log_x` allows a logarithmic x axis.
std::string line_chart(const std::vector<LineSeries>& series, const std::vector<ShadeMark>& marks, double x_low,
                       double x_high, std::string_view x_label, std::string_view y_label, const ChartPoint& marker,
                       std::string_view marker_label, std::string_view note, bool discrete, bool log_x);

// The axes of line_chart: the x range as the caller gives it, widened and
// padded; the y range from the values (the marker's last), logarithmic when
// widely spread, trimmed when a few lie far out; none without values.
AxisScale line_chart_x_axis(double x_low, double x_high, bool discrete, bool log_x);
std::optional<AxisScale> line_chart_y_axis(const std::vector<double>& values, const ChartPoint& marker);

// Path data broken at gaps, at undrawable points and at sign jumps that
// cross most of the plot height; empty when nothing can be drawn.
std::string polyline_path(const std::vector<ChartPoint>& points, const AxisScale& x, const AxisScale& y);

// Up to four entries laid out leftwards from x 504 above the plot, last
// item right-most, each as wide as its text.
void legend_row(std::string& out, const std::vector<LegendItem>& items);
inline constexpr double LEGEND_TEXT_SIZE = 13;
// The width of one entry of the row: swatch, text and the gap after it.
double legend_entry_width(std::string_view label);

// The pairs (series, earlier series) that line_chart draws on one line: the
// later one is dashed over the earlier.
std::vector<std::pair<std::size_t, std::size_t>> series_on_one_line(const std::vector<LineSeries>& series,
                                                                     const ChartPoint& marker);

// Classes of series, dots, swatches and bands by index modulo 4.
const char* series_line_class(std::size_t index);
const char* series_dot_class(std::size_t index);
const char* bar_class(std::size_t index);
const char* band_class(std::size_t index);

}  // namespace qv
