/*
 * Draws bar charts and heat maps as SVG text built up in one string. bar_chart settles the data
 * range and bar width first, then whether value texts fit, because the y axis is stretched only
 * when they are drawn. Bars, baseline and texts then take their heights from that same axis.
 * single_bar_chart passes one series to bar_chart, while heat_map has its own layout of square
 * cells whose opacity follows the magnitude.
 */
#include "qv/figures/bar_chart.hpp"

#include <algorithm>
#include <cmath>

#include "figures/figure_text.hpp"
#include "qv/figures/chart_axes.hpp"
#include "qv/figures/line_chart.hpp"
#include "qv/runtime/py_format.hpp"

namespace qv {

namespace {

// Value texts stay below the legend row.
constexpr double VALUE_TEXT_TOP = 55;

// Rounds up, so 15 over 14 gives 2. Zero over b gives 0, which is why the callers raise a stride
// to at least 1.
std::size_t ceil_div(std::size_t a, std::size_t b) { return (a + b - 1) / b; }

AxisScale bar_y_axis(double min, double max) {
  // Values that are all positive and span a ratio above 10000, such as 1 and 20000, get a
  // logarithmic axis, with margins that are factors instead of sums.
  if (min > 0 && max / min > 10000) return y_axis(min / 1.3, max * 1.3, true);
  double top = std::max(max, 0.0);
  double bottom = std::min(min, 0.0);
  // Data that is all zero has no range and is widened to -1 to 1. Data that is all NaN ends here
  // too, since its untouched infinite limits were both clamped to 0.
  if (top <= bottom || !std::isfinite(top - bottom)) {
    const double d = bottom == 0 ? 1 : std::fabs(bottom) * 0.1;
    top = top + d;
    bottom = bottom - d;
  }
  const double d = (top - bottom) * 0.06;
  return y_axis(bottom - d, top + d);
}

// The share of the plot's height below the highest value text's bar end,
// and below the lowest's: a value text and its halo then stay inside the
// frame, with room for 20 px over a bar and 22 px under one.
constexpr double TOP_SHARE = 1 - 20 / (PLOT_BOTTOM - PLOT_TOP);
constexpr double BOTTOM_SHARE = 22 / (PLOT_BOTTOM - PLOT_TOP);

// The axis stretched, where it must be, to hold the value texts.
AxisScale with_value_room(AxisScale y, double min, double max) {
  if (y.log) {
    const double low = std::log10(y.low);
    const double top = std::log10(max);
    if (top - low > TOP_SHARE * (std::log10(y.high) - low)) y.high = std::pow(10.0, low + (top - low) / TOP_SHARE);
    return y;
  }
  // Each stretch moves the other end's share a little; a few rounds settle.
  for (int round = 0; round < 4; ++round) {
    // Solved so that max lands exactly at the share. With a share of 0.9, low 0, high 95 and max
    // 90, the limit 85.5 is passed and high becomes 100.
    if (max > 0 && max - y.low > TOP_SHARE * (y.high - y.low)) y.high = y.low + (max - y.low) / TOP_SHARE;
    if (min < 0 && min - y.low < BOTTOM_SHARE * (y.high - y.low)) {
      // This is min - low = BOTTOM_SHARE * (high - low), solved for low.
      y.low = (min - BOTTOM_SHARE * y.high) / (1 - BOTTOM_SHARE);
    }
  }
  return y;
}

}  // namespace

std::string bar_chart(const std::vector<std::string>& categories, const std::vector<BarSeries>& series,
                      const std::vector<std::size_t>& highlighted, std::string_view x_label, std::string_view y_label,
                      std::string_view note) {
  std::string out;
  bool any = false;
  double min = INFINITY;
  double max = -INFINITY;
  for (const BarSeries& s : series) {
    for (const std::optional<double>& v : s.values) {
      if (!v) continue;
      any = true;
      // A NaN still counts as a value, so the chart is drawn, but it must not enter the range.
      if (std::isnan(*v)) continue;
      min = std::min(min, *v);
      max = std::max(max, *v);
    }
  }
  if (categories.empty() || !any) return out;

  const std::size_t n = categories.size();
  const std::size_t series_count = std::max<std::size_t>(series.size(), 1);
  const double s_count = static_cast<double>(series_count);
  const double slot = 408 / static_cast<double>(n);
  // The bars of a category share 78% of its slot, each at most 60 px wide. Four categories and two
  // series give a slot of 102 and bars of 39.78.
  const double v = std::min(0.78 * slot / s_count, 60.0);
  // At most 14 category labels are written: 30 categories give a stride of 3 and 10 labels.
  const std::size_t stride = std::max<std::size_t>(ceil_div(n, 14), 1);
  // Only a single series with highlights is coloured by lit and unlit bars; otherwise the class
  // tells the series apart.
  const bool by_series = series.size() >= 2 || highlighted.empty();
  // Value texts only where each fits over its own bar (bold 13 px type,
  // about 7.5 px a character): neighbours never run together.
  std::size_t widest = 0;
  for (const BarSeries& s : series) {
    for (const std::optional<double>& a : s.values) {
      if (a) widest = std::max(widest, format_sig(*a, 4).size());
    }
  }
  // With bars of 39.78 px, a widest text of 5 characters needs 37.5 px and fits; 6 characters need
  // 45 and turn the texts off for the whole chart.
  const bool with_values = series_count * n <= 16 && 7.5 * static_cast<double>(widest) <= v + 2;
  const AxisScale y = with_values ? with_value_room(bar_y_axis(min, max), min, max) : bar_y_axis(min, max);
  draw_axes(out, std::nullopt, y, x_label, y_label, note);
  // A logarithmic axis has no zero, so its bars stand on the bottom edge of the plot.
  const double baseline = y.log ? PLOT_BOTTOM : y.position(0);
  const std::size_t label_length = n < 9 ? 12 : 6;
  for (std::size_t h = 0; h < n; ++h) {
    const double c = (static_cast<double>(h) + 0.5) * slot + 96;
    for (std::size_t j = 0; j < series.size(); ++j) {
      // A series may be shorter than the categories or have gaps. The bar's place stays empty,
      // because x depends on j alone within the group.
      if (h >= series[j].values.size() || !series[j].values[h]) continue;
      const double a = *series[j].values[h];
      if (y.log && a <= 0) continue;
      const double py = y.position(a);
      const double x = c - s_count * v / 2 + static_cast<double>(j) * v;
      const double top = std::min(py, baseline);
      // A zero value still gets a bar half a pixel high, so it can be told from a missing one.
      const double height = std::max(std::fabs(py - baseline), 0.5);
      const bool lit = std::find(highlighted.begin(), highlighted.end(), h) != highlighted.end();
      open_rect(out, by_series ? bar_class(j) : lit ? "qvp-b" : "qvp-b4", x, top, std::max(v - 1, 1.0), height);
      out += "/>";
      if (with_values) {
        // Under a negative bar when there is room above the frame, else
        // just above the zero line.
        double text_y = a >= 0 || y.log ? top - 4 : top + std::fabs(py - baseline) + 13;
        if (text_y > PLOT_BOTTOM - 4) text_y = baseline - 4;
        open_text(out, "qvp-bt", x + v / 2, std::max(text_y, VALUE_TEXT_TOP));
        out += " text-anchor=\"middle\"";
        close_text(out, format_sig(a, 4));
      }
    }
    if (h % stride == 0) {
      out += "<text class=\"qvp-t\" x=\"";
      append_1dec(out, c);
      out += "\" y=\"298\" text-anchor=\"middle\"";
      close_text(out, truncate_text(categories[h], label_length));
    }
  }
  if (series.size() >= 2) {
    std::vector<LegendItem> items;
    for (std::size_t j = 0; j < series.size(); ++j) items.push_back(LegendItem{series[j].label, bar_class(j)});
    legend_row(out, items);
  }
  return out;
}

std::string single_bar_chart(const std::vector<std::string>& categories, const BarSeries& series,
                             std::optional<std::size_t> highlight, std::string_view x_label, std::string_view y_label,
                             std::string_view note) {
  std::vector<std::size_t> highlighted;
  if (highlight) highlighted.push_back(*highlight);
  return bar_chart(categories, {series}, highlighted, x_label, y_label, note);
}

std::string heat_map(const std::vector<std::vector<double>>& rows, const std::vector<std::string>& row_labels,
                     const std::vector<std::string>& column_labels, std::string_view note) {
  std::string out;
  write_top_note(out, note);
  const std::size_t r = rows.size();
  const std::size_t k = rows.empty() ? 0 : rows.front().size();
  // The largest square cell that fits 394 by 254 px, capped at 70. Ten rows of ten give 25.4, and
  // the grid of 254 px then starts at x = 180. With no rows the divisions give infinity and the
  // cap wins.
  const double f = std::min({394 / static_cast<double>(k), 254 / static_cast<double>(r), 70.0});
  const double u = (394 - f * static_cast<double>(k)) * 0.5 + 110;
  double gmax = 0;
  for (const std::vector<double>& row : rows) {
    for (double a : row) {
      if (std::isfinite(a)) gmax = std::max(gmax, std::fabs(a));
    }
  }
  const double fc = std::min(14.0, std::max(8.0, 0.32 * f));
  const double fl = std::max(8.0, std::min(12.0, 0.6 * f));
  const bool with_values = r * k <= 144;
  for (std::size_t i = 0; i < r; ++i) {
    for (std::size_t q = 0; q < rows[i].size(); ++q) {
      const double a = rows[i][q];
      const double x = u + static_cast<double>(q) * f;
      const double y = 52 + static_cast<double>(i) * f;
      if (!std::isfinite(a)) {
        // Cells that are not finite fill the whole square, without the 1 px gap, and carry no
        // value text.
        open_rect(out, "qvp-f", x, y, f, f);
        out += "/>";
        continue;
      }
      open_rect(out, a < 0 ? "qvp-hn" : "qvp-hp", x, y, f - 1, f - 1);
      out += " fill-opacity=\"";
      // Opacity runs from 0.12 for zero, which keeps the cell visible, to 0.90 at the largest
      // magnitude; half of that magnitude gives 0.51. The test for 0 avoids dividing zero by zero.
      append_fixed(out, gmax == 0 ? 0.12 : 0.12 + 0.78 * std::fabs(a) / gmax, 2);
      out += "\"/>";
      if (with_values) {
        open_text(out, "qvp-ht", x + f / 2, y + f / 2 + 0.35 * fc);
        out += " text-anchor=\"middle\" font-size=\"";
        append_fixed(out, fc, 0);
        out += '"';
        close_text(out, format_sig(a, 3));
      }
    }
  }
  const std::size_t row_stride = std::max<std::size_t>(ceil_div(r, 16), 1);
  for (std::size_t i = 0; i < row_labels.size(); i += row_stride) {
    open_text(out, "qvp-lt", u - 5, 52 + (static_cast<double>(i) + 0.5) * f + 4);
    out += " text-anchor=\"end\" font-size=\"";
    append_fixed(out, fl, 0);
    out += '"';
    close_text(out, truncate_text(row_labels[i], 10));
  }
  const std::size_t column_stride = std::max<std::size_t>(ceil_div(k, 16), 1);
  // Label length follows the room at 7.5 px a character: cells of 25.4 px with stride 1 allow 3
  // characters. The result is kept from 2 to 8.
  const double fitting = std::floor(f * static_cast<double>(column_stride) / 7.5);
  const auto m = static_cast<std::size_t>(std::clamp(fitting, 2.0, 8.0));
  for (std::size_t q = 0; q < column_labels.size(); q += column_stride) {
    open_text(out, "qvp-lt", u + (static_cast<double>(q) + 0.5) * f, 52 + static_cast<double>(r) * f + 15);
    out += " text-anchor=\"middle\" font-size=\"";
    append_fixed(out, fl, 0);
    out += '"';
    close_text(out, truncate_head(column_labels[q], m));
  }
  return out;
}

}  // namespace qv
