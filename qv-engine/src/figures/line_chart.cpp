#include "qv/figures/line_chart.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/plain_text.hpp"
#include "figures/figure_text.hpp"

namespace qv {

namespace {

// A sign change of y that jumps more than six tenths of the plot height
// starts a new stroke instead of a near-vertical line.
constexpr double SIGN_JUMP_PIXELS = 140.4;

// The class of series, dot, swatch or band number `index`; four colours.
const char* pick(const std::array<const char*, 4>& classes, std::size_t index) { return classes[index % 4]; }

}  // namespace

AxisScale line_chart_x_axis(double x_low, double x_high, bool discrete, bool log_x) {
  double lo = x_low;
  double hi = x_high;
  const bool log = log_x && 0 < lo && lo < hi;
  const bool pad = discrete || x_low == x_high;
  if (log) {
    if (pad) {
      lo = lo / 1.3;
      hi = hi * 1.3;
    }
  } else {
    if (lo >= hi || !std::isfinite(hi - lo)) {
      const double d = lo == 0 ? 1 : std::fabs(lo) * 0.1;
      lo = lo - d;
      hi = hi + d;
    }
    if (pad) {
      const double d = (hi - lo) * 0.06;
      lo = lo - d;
      hi = hi + d;
    }
  }
  return x_axis(lo, hi, log);
}

std::optional<AxisScale> line_chart_y_axis(const std::vector<double>& values, const ChartPoint& marker) {
  if (values.empty()) return std::nullopt;
  double min = INFINITY;
  double max = -INFINITY;
  for (double v : values) {
    if (std::isnan(v)) continue;
    min = std::min(min, v);
    max = std::max(max, v);
  }
  const std::size_t n = values.size();
  if (min > 0 && max / min > 1000) return y_axis(min / 1.3, max * 1.3, true);
  if (n >= 10) {
    std::vector<double> sorted = values;
    sort_floats(sorted);
    const double p10 = sorted[n / 10];
    const double p90 = sorted[9 * n / 10];
    if (p90 > p10 && max - min > 8 * (p90 - p10)) {
      const double w = p90 - p10;
      min = std::max(min, p10 - w);
      max = std::min(max, p90 + w);
      if (marker.present) {
        min = std::min(min, marker.y);
        max = std::max(max, marker.y);
      }
    }
  }
  if (min >= max || !std::isfinite(max - min)) {
    const double d = min == 0 ? 1 : std::fabs(min) * 0.1;
    min = min - d;
    max = max + d;
  }
  const double d = (max - min) * 0.06;
  return y_axis(min - d, max + d);
}

namespace {

// The band legend's box at the lower left of the plot, for the marker's
// label to keep clear of.
struct LegendBox {
  double right = 0;
  double top = PLOT_BOTTOM;
};

LegendBox draw_bands(std::string& out, const std::vector<ShadeMark>& marks, const AxisScale& x) {
  std::vector<const std::string*> categories;
  std::vector<std::size_t> colours;
  auto index_of = [&](const ShadeMark& mark) {
    for (std::size_t k = 0; k < categories.size(); ++k) {
      if (*categories[k] == *mark.category) return k;
    }
    categories.push_back(&*mark.category);
    colours.push_back(mark.colour.value_or(categories.size() - 1));
    return categories.size() - 1;
  };
  for (const ShadeMark& mark : marks) {
    if (mark.category) index_of(mark);
  }
  const std::size_t m = std::min<std::size_t>(categories.size(), 4);
  // The bands stop above the legend, so that its swatches lie on the
  // background and keep their colours.
  const double legend_top = 270 - 16 * static_cast<double>(m - 1) - 9;
  const double band_height = legend_top - 4 - PLOT_TOP;
  const std::size_t last = marks.size() - 1;
  for (std::size_t i = 0; i < marks.size();) {
    if (!marks[i].category) {
      ++i;
      continue;
    }
    const std::string& category = *marks[i].category;
    std::size_t j = i;
    while (j < last && marks[j + 1].category == category) ++j;
    const std::size_t k = colours[index_of(marks[i])];
    const double left = i == 0 ? marks[i].x : (marks[i - 1].x + marks[i].x) / 2;
    const double right = j == last ? marks[j].x : (marks[j].x + marks[j + 1].x) / 2;
    const double l = std::max(PLOT_LEFT, x.position(left));
    const double r = std::min(PLOT_RIGHT, x.position(right));
    if (r > l) {
      out += "<rect class=\"";
      out += band_class(k);
      out += "\" x=\"";
      append_1dec(out, l);
      out += "\" y=\"44\" width=\"";
      append_1dec(out, r - l);
      out += "\" height=\"";
      append_1dec(out, band_height);
      out += "\"/>";
    }
    i = j + 1;
  }
  LegendBox box{PLOT_LEFT, m == 0 ? PLOT_BOTTOM : legend_top};
  for (std::size_t k = 0; k < m; ++k) {
    const double row_y = 270 - 16 * static_cast<double>(m - 1) + 16 * static_cast<double>(k);
    const std::string name = truncate_text(*categories[k], 40);
    box.right = std::max(box.right, 120 + 7.2 * static_cast<double>(plain_text::code_point_count(name)));
    out += "<rect class=\"";
    out += band_class(colours[k]);
    out += "\" x=\"104\" y=\"";
    append_1dec(out, row_y - 9);
    out += "\" width=\"12\" height=\"10\"/><text class=\"qvp-lt\" x=\"120\" y=\"";
    append_1dec(out, row_y);
    out += "\">";
    append_escaped(out, name);
    out += "</text>";
  }
  return box;
}

// How far a label box stays from the drawn curves: the least distance from
// the box to points along every segment.
double clearance(double left, double top, double right, double bottom, const std::vector<LineSeries>& series,
                 const AxisScale& x, const AxisScale& y) {
  double least = INFINITY;
  const auto visit = [&](double px, double py) {
    const double dx = std::max({left - px, 0.0, px - right});
    const double dy = std::max({top - py, 0.0, py - bottom});
    least = std::min(least, std::hypot(dx, dy));
  };
  for (const LineSeries& s : series) {
    const ChartPoint* previous = nullptr;
    for (const ChartPoint& p : s.points) {
      if (!p.present || (y.log && p.y <= 0) || (x.log && p.x <= 0)) {
        previous = nullptr;
        continue;
      }
      const double px = x.position(p.x);
      const double py = std::clamp(y.position(p.y), PLOT_TOP, PLOT_BOTTOM);
      if (previous) {
        const double qx = x.position(previous->x);
        const double qy = std::clamp(y.position(previous->y), PLOT_TOP, PLOT_BOTTOM);
        for (int k = 1; k < 8; ++k) visit(qx + (px - qx) * k / 8, qy + (py - qy) * k / 8);
      }
      visit(px, py);
      previous = &p;
    }
  }
  return least;
}

void draw_marker(std::string& out, const ChartPoint& marker, std::string_view marker_label, const AxisScale& x,
                 const AxisScale& y, const std::vector<LineSeries>& series, const LegendBox& legend) {
  const double px = x.position(marker.x);
  const double py = y.position(marker.y);
  const std::string label = truncate_text(marker_label, 40);
  const double w = 9 * static_cast<double>(plain_text::code_point_count(label));
  // Right or left of the point, above or below it: the place that keeps
  // farthest from the curves, inside the plot.
  struct Place {
    double tx;
    double ty;
    const char* anchor;
  };
  std::vector<Place> places;
  const double above = py - 10;
  const double below = py + 22;
  // Next to the point first, then stepping away from it when a curve
  // crosses every nearer place.
  std::vector<double> heights;
  for (int step = 0; step < 6; ++step) {
    heights.push_back(above - 30 * step);
    heights.push_back(below + 30 * step);
  }
  heights.push_back(PLOT_TOP + 14);
  heights.push_back(PLOT_BOTTOM - 4);
  for (const double ty : heights) {
    if (ty < PLOT_TOP + 14 || ty > PLOT_BOTTOM - 4) continue;
    if (px + 10 + w <= PLOT_RIGHT) places.push_back({px + 10, ty, "start"});
    if (px - 10 - w >= PLOT_LEFT) places.push_back({px - 10, ty, "end"});
    places.push_back({std::clamp(px, PLOT_LEFT + w / 2, PLOT_RIGHT - w / 2), ty, "middle"});
  }
  if (places.empty()) places.push_back({std::clamp(px, PLOT_LEFT + w / 2, PLOT_RIGHT - w / 2), py < 74 ? below : above, "middle"});
  const Place* best = nullptr;
  double best_room = -1;
  for (const Place& place : places) {
    const double left = place.anchor[0] == 's' ? place.tx : place.anchor[0] == 'e' ? place.tx - w : place.tx - w / 2;
    if (left < legend.right && place.ty + 3 > legend.top) continue;
    const double room = std::min(clearance(left, place.ty - 12, left + w, place.ty + 3, series, x, y), 12.0);
    if (room > best_room) {
      best = &place;
      best_room = room;
    }
  }
  if (!best) best = &places.front();
  const double tx = best->tx;
  const double ty = best->ty;
  const char* anchor = best->anchor;
  out += "<circle class=\"qvp-m\" cx=\"";
  append_1dec(out, px);
  out += "\" cy=\"";
  append_1dec(out, py);
  out += "\" r=\"6\"/>";
  open_text(out, "qvp-mt", tx, ty);
  out += " text-anchor=\"";
  out += anchor;
  out += '"';
  close_text(out, label);
}

}  // namespace

const char* series_line_class(std::size_t index) { return pick({"qvp-c", "qvp-c2", "qvp-c3", "qvp-c4"}, index); }
const char* series_dot_class(std::size_t index) { return pick({"qvp-d", "qvp-d2", "qvp-d3", "qvp-d4"}, index); }
const char* bar_class(std::size_t index) { return pick({"qvp-b", "qvp-b2", "qvp-b3", "qvp-b4"}, index); }
const char* band_class(std::size_t index) { return pick({"qvp-s", "qvp-s2", "qvp-s3", "qvp-s4"}, index); }

std::string line_chart(const std::vector<LineSeries>& series, const std::vector<ShadeMark>& marks, double x_low,
                       double x_high, std::string_view x_label, std::string_view y_label, const ChartPoint& marker,
                       std::string_view marker_label, std::string_view note, bool discrete, bool log_x) {
  std::string out;
  std::vector<double> values;
  for (const LineSeries& s : series) {
    for (const ChartPoint& p : s.points) {
      if (p.present) values.push_back(p.y);
    }
  }
  if (marker.present) values.push_back(marker.y);
  const AxisScale x = line_chart_x_axis(x_low, x_high, discrete, log_x);
  const std::optional<AxisScale> y = line_chart_y_axis(values, marker);
  LegendBox legend;
  if (!marks.empty()) legend = draw_bands(out, marks, x);
  draw_axes(out, x, y, x_label, y_label, note);
  if (!y) return out;

  out +=
      "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
      "<g clip-path=\"url(#CLIPID)\">";
  for (std::size_t s = 0; s < series.size(); ++s) {
    const std::vector<ChartPoint>& points = series[s].points;
    const std::string path = polyline_path(points, x, *y);
    if (!path.empty()) {
      out += "<path class=\"";
      out += series_line_class(s);
      out += "\" d=\"";
      out += path;
      out += "\"/>";
    }
    const auto present = static_cast<std::size_t>(
        std::count_if(points.begin(), points.end(), [](const ChartPoint& p) { return p.present; }));
    if (!discrete && present > 12) continue;
    std::size_t dots = 0;
    for (const ChartPoint& p : points) {
      if (!p.present) continue;
      if (dots++ == 64) break;
      if (y->log && p.y <= 0) continue;
      out += "<circle class=\"";
      out += series_dot_class(s);
      out += "\" cx=\"";
      append_1dec(out, x.position(p.x));
      out += "\" cy=\"";
      append_1dec(out, y->position(p.y));
      out += "\" r=\"3\"/>";
    }
  }
  out += "</g>";
  if (series.size() >= 2) {
    std::vector<LegendItem> items;
    for (std::size_t s = 0; s < series.size(); ++s) items.push_back(LegendItem{series[s].label, bar_class(s)});
    legend_row(out, items);
  }
  if (marker.present && (!y->log || marker.y > 0)) draw_marker(out, marker, marker_label, x, *y, series, legend);
  return out;
}

std::string polyline_path(const std::vector<ChartPoint>& points, const AxisScale& x, const AxisScale& y) {
  std::string out;
  bool pen_down = false;
  bool drawn_before = false;
  double last_y = 0.0;
  double last_py = 0.0;
  for (const ChartPoint& p : points) {
    const bool drawable = p.present && (!y.log || p.y > 0) && (!x.log || p.x > 0);
    const double px = drawable ? x.position(p.x) : 0.0;
    const double py = drawable ? y.position(p.y) : 0.0;
    if (!drawable || !std::isfinite(px) || !std::isfinite(py)) {
      pen_down = false;
      continue;
    }
    const bool jump = drawn_before && last_y * p.y < 0 && std::fabs(py - last_py) > SIGN_JUMP_PIXELS;
    out.push_back(pen_down && !jump ? 'L' : 'M');
    append_1dec(out, px);
    out.push_back(',');
    append_1dec(out, py);
    out.push_back(' ');
    pen_down = true;
    drawn_before = true;
    last_y = p.y;
    last_py = py;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

void legend_row(std::string& out, const std::vector<LegendItem>& items) {
  double x = PLOT_RIGHT;
  std::size_t written = 0;
  for (auto item = items.rbegin(); item != items.rend() && written < 4; ++item) {
    if (item->label.empty()) continue;
    const std::string label = truncate_text(item->label, 22);
    x = x - (7 * static_cast<double>(plain_text::code_point_count(label)) + 22);
    out += "<rect class=\"";
    out += item->class_name;
    out += "\" x=\"";
    append_1dec(out, x);
    out += "\" y=\"28\" width=\"12\" height=\"10\"/><text class=\"qvp-lt\" x=\"";
    append_1dec(out, x + 16);
    out += "\" y=\"37\">";
    append_escaped(out, label);
    out += "</text>";
    ++written;
  }
}

}  // namespace qv
