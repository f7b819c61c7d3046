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

// The row of legend entries above the plot runs from its right edge to the
// left over the tick labels, short of the axis title.
constexpr double LEGEND_ROW_WIDTH = PLOT_RIGHT - 30;

// Two series whose positions differ by no more than this draw one line.
constexpr double SHARED_LINE_PIXELS = 3;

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

// Where the band legend went: a box inside the plot for the marker's label
// to keep clear of (none when the legend stands above the plot).
struct LegendBox {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  bool overlaps(double l, double t, double r, double b) const { return l < right && r > left && t < bottom && b > top; }
};

double clearance(double left, double top, double right, double bottom, const std::vector<LineSeries>& series,
                 const AxisScale& x, const AxisScale& y);

struct Bands {
  std::vector<const std::string*> categories;  // distinct, in order of first appearance
  std::vector<std::size_t> colours;
};

Bands band_categories(const std::vector<ShadeMark>& marks) {
  Bands bands;
  for (const ShadeMark& mark : marks) {
    if (!mark.category) continue;
    bool known = false;
    for (const std::string* c : bands.categories) known = known || *c == *mark.category;
    if (known) continue;
    bands.categories.push_back(&*mark.category);
    bands.colours.push_back(mark.colour.value_or(bands.categories.size() - 1));
  }
  return bands;
}

std::vector<LegendItem> band_legend_items(const Bands& bands) {
  std::vector<LegendItem> items;
  for (std::size_t k = 0; k < std::min<std::size_t>(bands.categories.size(), 4); ++k) {
    items.push_back(LegendItem{*bands.categories[k], band_class(bands.colours[k])});
  }
  return items;
}

// The bands, and their legend in the corner of the plot that the curves
// leave emptiest when it cannot stand above the plot. The bands leave the
// legend's strip of the plot free, so that its swatches lie on the
// background and keep their colours.
std::optional<LegendBox> draw_bands(std::string& out, const std::vector<ShadeMark>& marks, const Bands& bands,
                                    bool legend_above, const std::vector<LineSeries>& series, const AxisScale& x,
                                    const std::optional<AxisScale>& y) {
  const std::size_t m = legend_above ? 0 : std::min<std::size_t>(bands.categories.size(), 4);
  std::vector<std::string> names;
  double text_right = 0;
  for (std::size_t k = 0; k < m; ++k) {
    names.push_back(truncate_text(*bands.categories[k], 40));
    text_right = std::max(text_right, 16 + text_width(names.back(), LEGEND_TEXT_SIZE));
  }
  const double rows_height = 16 * static_cast<double>(m);
  struct Corner {
    bool right;
    bool top;
  };
  std::optional<LegendBox> box;
  bool top = false;
  bool right = false;
  if (m > 0) {
    double best = -1;
    for (const Corner corner : {Corner{false, false}, Corner{false, true}, Corner{true, true}, Corner{true, false}}) {
      const double left = corner.right ? PLOT_RIGHT - 8 - text_right : PLOT_LEFT + 8;
      const double box_top = corner.top ? PLOT_TOP + 4 : PLOT_BOTTOM - 4 - rows_height;
      const LegendBox candidate{left - 4, box_top, left + text_right + 4, box_top + rows_height};
      const double room = y ? std::min(clearance(candidate.left, candidate.top, candidate.right, candidate.bottom,
                                                 series, x, *y),
                                       12.0)
                            : 12.0;
      if (room > best) {
        best = room;
        box = candidate;
        top = corner.top;
        right = corner.right;
      }
    }
  }
  const double band_top = box && top ? box->bottom + 4 : PLOT_TOP;
  const double band_bottom = box && !top ? box->top - 4 : PLOT_BOTTOM;
  const std::size_t last = marks.size() - 1;
  for (std::size_t i = 0; i < marks.size();) {
    if (!marks[i].category) {
      ++i;
      continue;
    }
    const std::string& category = *marks[i].category;
    std::size_t j = i;
    while (j < last && marks[j + 1].category == category) ++j;
    std::size_t k = 0;
    while (*bands.categories[k] != category) ++k;
    const double left = i == 0 ? marks[i].x : (marks[i - 1].x + marks[i].x) / 2;
    const double right_end = j == last ? marks[j].x : (marks[j].x + marks[j + 1].x) / 2;
    const double l = std::max(PLOT_LEFT, x.position(left));
    const double r = std::min(PLOT_RIGHT, x.position(right_end));
    if (r > l) {
      open_rect(out, band_class(bands.colours[k]), l, band_top, r - l, band_bottom - band_top);
      out += "/>";
    }
    i = j + 1;
  }
  // On the right the swatches stand at the plot's edge and the texts end
  // before them.
  for (std::size_t k = 0; k < m; ++k) {
    const double row_y = box->top + 12 + 16 * static_cast<double>(k);
    const double swatch_x = right ? PLOT_RIGHT - 8 - 12 : PLOT_LEFT + 8;
    open_rect(out, band_class(bands.colours[k]), swatch_x, row_y - 9, 12, 10);
    out += "/>";
    open_text(out, "qvp-lt", right ? swatch_x - 4 : swatch_x + 16, row_y);
    if (right) out += " text-anchor=\"end\"";
    close_text(out, names[k]);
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
                 const AxisScale& y, const std::vector<LineSeries>& series, const std::optional<LegendBox>& legend) {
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
    if (legend && legend->overlaps(left, place.ty - 12, left + w, place.ty + 3)) continue;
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

namespace {

// The y values that decide the y axis, the marker's last.
std::vector<double> chart_values(const std::vector<LineSeries>& series, const ChartPoint& marker) {
  std::vector<double> values;
  for (const LineSeries& s : series) {
    for (const ChartPoint& p : s.points) {
      if (p.present) values.push_back(p.y);
    }
  }
  if (marker.present) values.push_back(marker.y);
  return values;
}

// For each series, the earlier series it lies on: within a line's width of
// it wherever both have a value, at two points or more.
std::vector<std::optional<std::size_t>> on_one_line(const std::vector<LineSeries>& series, const AxisScale& y) {
  std::vector<std::optional<std::size_t>> out(series.size());
  for (std::size_t s = 1; s < series.size(); ++s) {
    for (std::size_t r = 0; r < s && !out[s]; ++r) {
      const std::vector<ChartPoint>& a = series[s].points;
      const std::vector<ChartPoint>& b = series[r].points;
      if (a.size() != b.size()) continue;
      std::size_t shared = 0;
      bool close = true;
      for (std::size_t i = 0; i < a.size() && close; ++i) {
        if (!a[i].present || !b[i].present || a[i].x != b[i].x) continue;
        if (y.log && (a[i].y <= 0 || b[i].y <= 0)) continue;
        close = std::fabs(y.position(a[i].y) - y.position(b[i].y)) <= SHARED_LINE_PIXELS;
        ++shared;
      }
      if (close && shared >= 2) out[s] = r;
    }
  }
  return out;
}

}  // namespace

std::vector<std::pair<std::size_t, std::size_t>> series_on_one_line(const std::vector<LineSeries>& series,
                                                                     const ChartPoint& marker) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  const std::optional<AxisScale> y = line_chart_y_axis(chart_values(series, marker), marker);
  if (!y) return out;
  const std::vector<std::optional<std::size_t>> under = on_one_line(series, *y);
  for (std::size_t s = 0; s < under.size(); ++s) {
    if (under[s]) out.emplace_back(s, *under[s]);
  }
  return out;
}

std::string line_chart(const std::vector<LineSeries>& series, const std::vector<ShadeMark>& marks, double x_low,
                       double x_high, std::string_view x_label, std::string_view y_label, const ChartPoint& marker,
                       std::string_view marker_label, std::string_view note, bool discrete, bool log_x) {
  std::string out;
  const AxisScale x = line_chart_x_axis(x_low, x_high, discrete, log_x);
  const std::optional<AxisScale> y = line_chart_y_axis(chart_values(series, marker), marker);
  std::vector<LegendItem> legend_items;
  const Bands bands = band_categories(marks);
  const std::vector<LegendItem> band_items = band_legend_items(bands);
  if (series.size() >= 2) {
    for (std::size_t s = 0; s < series.size(); ++s) legend_items.push_back(LegendItem{series[s].label, bar_class(s)});
  }
  // The band legend joins the row above the plot when it fits there whole.
  bool bands_above = false;
  if (!band_items.empty() && band_items.size() + legend_items.size() <= 4) {
    double width = 0;
    for (const std::vector<LegendItem>* items :
         {&band_items, static_cast<const std::vector<LegendItem>*>(&legend_items)}) {
      for (const LegendItem& item : *items) width += legend_entry_width(truncate_text(item.label, 40));
    }
    bands_above = width <= LEGEND_ROW_WIDTH;
  }
  std::optional<LegendBox> legend;
  if (!marks.empty()) legend = draw_bands(out, marks, bands, bands_above, series, x, y);
  draw_axes(out, x, y, x_label, y_label, note);
  if (!y) {
    if (bands_above) legend_row(out, band_items);
    return out;
  }

  const std::vector<std::optional<std::size_t>> under = on_one_line(series, *y);
  out +=
      "<clipPath id=\"CLIPID\"><rect x=\"96\" y=\"44\" width=\"408\" height=\"234\"/></clipPath>"
      "<g clip-path=\"url(#CLIPID)\">";
  for (std::size_t s = 0; s < series.size(); ++s) {
    const std::vector<ChartPoint>& points = series[s].points;
    const std::string path = polyline_path(points, x, *y);
    if (!path.empty()) {
      out += "<path class=\"";
      out += series_line_class(s);
      // A series on another's line is dashed over it, so both show.
      if (under[s]) out += "\" stroke-dasharray=\"7 5";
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
  for (std::size_t s = 0; s < under.size() && s < legend_items.size(); ++s) {
    if (under[s]) legend_items[s].label += " (dashed)";
  }
  if (bands_above) legend_items.insert(legend_items.begin(), band_items.begin(), band_items.end());
  if (!legend_items.empty()) legend_row(out, legend_items);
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
  std::vector<const LegendItem*> shown;
  for (auto item = items.rbegin(); item != items.rend() && shown.size() < 4; ++item) {
    if (!item->label.empty()) shown.push_back(&*item);
  }
  // Labels whole while the row fits above the plot, else the longest cut
  // at a word until it fits; each entry as wide as its text, so that
  // neighbours never overlap.
  const auto layout = [&](std::size_t cut, std::vector<std::string>& labels) {
    labels.clear();
    double width = 0;
    for (const LegendItem* item : shown) {
      labels.push_back(truncate_text(item->label, cut));
      width += legend_entry_width(labels.back());
    }
    return width <= LEGEND_ROW_WIDTH;
  };
  std::vector<std::string> labels;
  for (std::size_t cut = 40; !layout(cut, labels) && cut > 12; cut -= 2) {
  }
  // Each text ends where its measured width ends, before the gap to the
  // next entry.
  double x = PLOT_RIGHT;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    x = x - legend_entry_width(labels[i]);
    out += "<rect class=\"";
    out += shown[i]->class_name;
    out += "\" x=\"";
    append_1dec(out, x);
    out += "\" y=\"28\" width=\"12\" height=\"10\"/><text class=\"qvp-lt\" x=\"";
    append_1dec(out, x + 16 + text_width(labels[i], LEGEND_TEXT_SIZE));
    out += "\" y=\"37\" text-anchor=\"end\">";
    append_escaped(out, labels[i]);
    out += "</text>";
  }
}

double legend_entry_width(std::string_view label) { return 16 + text_width(label, LEGEND_TEXT_SIZE) + 10; }

}  // namespace qv
