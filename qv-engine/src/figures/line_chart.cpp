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

// A box of the document: a text with its halo, or the band legend.
struct Area {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  bool overlaps(const Area& o) const { return left < o.right && right > o.left && top < o.bottom && bottom > o.top; }
};

// What a label keeps clear of: the visible parts of the curves and their
// dots.
struct Obstacles {
  std::vector<std::array<double, 4>> segments;
  std::vector<std::array<double, 3>> circles;  // centre and radius
  // The segments that reach each cell of a grid over the plot, so that a
  // box looks only at those near it.
  std::vector<std::vector<std::size_t>> cells;

  void add_segment(const std::array<double, 4>& segment);
  // The least distance from the box to any of them, 0 where they meet, and
  // never more than ROOM; once below `enough` the search stops with what it
  // found so far.
  double room(const Area& box, double enough = 0) const;
};

// Room beyond this counts as plenty.
constexpr double ROOM = 12;

Obstacles chart_obstacles(const std::vector<LineSeries>& series, const AxisScale& x, const AxisScale& y,
                          bool discrete);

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
std::optional<Area> draw_bands(std::string& out, const std::vector<ShadeMark>& marks, const Bands& bands,
                               bool legend_above, const Obstacles& obstacles, const AxisScale& x) {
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
  std::optional<Area> box;
  bool top = false;
  bool right = false;
  if (m > 0) {
    double best = -1;
    for (const Corner corner : {Corner{false, false}, Corner{false, true}, Corner{true, true}, Corner{true, false}}) {
      const double left = corner.right ? PLOT_RIGHT - 8 - text_right : PLOT_LEFT + 8;
      const double box_top = corner.top ? PLOT_TOP + 4 : PLOT_BOTTOM - 4 - rows_height;
      const Area candidate{left - 4, box_top, left + text_right + 4, box_top + rows_height};
      const double room = obstacles.room(candidate);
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

// The part of a segment inside the box, if any (Liang-Barsky).
std::optional<std::array<double, 4>> clipped(std::array<double, 4> s, const Area& box) {
  const double dx = s[2] - s[0];
  const double dy = s[3] - s[1];
  const std::array<double, 4> p = {-dx, dx, -dy, dy};
  const std::array<double, 4> q = {s[0] - box.left, box.right - s[0], s[1] - box.top, box.bottom - s[1]};
  double t0 = 0;
  double t1 = 1;
  for (std::size_t i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return std::nullopt;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, r);
    if (p[i] > 0) t1 = std::min(t1, r);
  }
  if (t0 > t1) return std::nullopt;
  return std::array<double, 4>{s[0] + t0 * dx, s[1] + t0 * dy, s[0] + t1 * dx, s[1] + t1 * dy};
}

double point_to_box(double x, double y, const Area& box) {
  return std::hypot(std::max({box.left - x, 0.0, x - box.right}), std::max({box.top - y, 0.0, y - box.bottom}));
}

double point_to_segment(double x, double y, const std::array<double, 4>& s) {
  const double dx = s[2] - s[0];
  const double dy = s[3] - s[1];
  const double length = dx * dx + dy * dy;
  const double t = length > 0 ? std::clamp(((x - s[0]) * dx + (y - s[1]) * dy) / length, 0.0, 1.0) : 0.0;
  return std::hypot(x - (s[0] + t * dx), y - (s[1] + t * dy));
}

constexpr double CELL = 16;
constexpr std::size_t COLUMNS = 26;  // 408 / 16, rounded up
constexpr std::size_t ROWS = 15;     // 234 / 16, rounded up

std::size_t column_of(double x) {
  return static_cast<std::size_t>(std::clamp((x - PLOT_LEFT) / CELL, 0.0, double(COLUMNS - 1)));
}
std::size_t row_of(double y) { return static_cast<std::size_t>(std::clamp((y - PLOT_TOP) / CELL, 0.0, double(ROWS - 1))); }

void Obstacles::add_segment(const std::array<double, 4>& segment) {
  if (cells.empty()) cells.resize(COLUMNS * ROWS);
  const std::size_t index = segments.size();
  segments.push_back(segment);
  for (std::size_t r = row_of(std::min(segment[1], segment[3])); r <= row_of(std::max(segment[1], segment[3])); ++r) {
    for (std::size_t c = column_of(std::min(segment[0], segment[2])); c <= column_of(std::max(segment[0], segment[2]));
         ++c) {
      cells[r * COLUMNS + c].push_back(index);
    }
  }
}

double Obstacles::room(const Area& box, double enough) const {
  double least = ROOM;
  for (const std::array<double, 3>& c : circles) least = std::min(least, point_to_box(c[0], c[1], box) - c[2]);
  if (cells.empty()) return std::max(least, 0.0);
  // A segment farther than ROOM from the box lies in no cell of the box
  // grown by ROOM; one seen twice is only measured twice.
  for (std::size_t r = row_of(box.top - ROOM); r <= row_of(box.bottom + ROOM) && least >= enough; ++r) {
    for (std::size_t c = column_of(box.left - ROOM); c <= column_of(box.right + ROOM) && least >= enough; ++c) {
      for (const std::size_t i : cells[r * COLUMNS + c]) {
        const std::array<double, 4>& s = segments[i];
        if (clipped(s, box)) return 0;
        least = std::min({least, point_to_box(s[0], s[1], box), point_to_box(s[2], s[3], box),
                          point_to_segment(box.left, box.top, s), point_to_segment(box.right, box.top, s),
                          point_to_segment(box.left, box.bottom, s), point_to_segment(box.right, box.bottom, s)});
      }
    }
  }
  return std::max(least, 0.0);
}

Obstacles chart_obstacles(const std::vector<LineSeries>& series, const AxisScale& x, const AxisScale& y,
                          bool discrete) {
  Obstacles out;
  const Area plot{PLOT_LEFT, PLOT_TOP, PLOT_RIGHT, PLOT_BOTTOM};
  for (const LineSeries& s : series) {
    bool pen_down = false;
    double last_x = 0;
    double last_y = 0;
    std::size_t dots = 0;
    const auto present = static_cast<std::size_t>(
        std::count_if(s.points.begin(), s.points.end(), [](const ChartPoint& p) { return p.present; }));
    for (const ChartPoint& p : s.points) {
      const bool drawable = p.present && (!y.log || p.y > 0) && (!x.log || p.x > 0);
      const double px = drawable ? x.position(p.x) : 0.0;
      const double py = drawable ? y.position(p.y) : 0.0;
      if (!drawable || !std::isfinite(px) || !std::isfinite(py)) {
        pen_down = false;
        continue;
      }
      if (pen_down) {
        if (auto seen = clipped({last_x, last_y, px, py}, plot)) out.add_segment(*seen);
      }
      if ((discrete || present <= 12) && dots++ < 64 && point_to_box(px, py, plot) == 0) {
        out.circles.push_back({px, py, 3});
      }
      pen_down = true;
      last_x = px;
      last_y = py;
    }
  }
  return out;
}

// The marker's label in the monospaced bold 15 px type: a character's
// advance, the cap height and descenders, the halo, and the distance of two
// lines.
constexpr double MARK_CHAR = 0.602 * 15;
constexpr double MARK_ASCENT = 11;
constexpr double MARK_DESCENT = 4;
constexpr double MARK_HALO = 2;
constexpr double MARK_LINE = 17;
constexpr double MARK_STEP = 6;

// The label as one line, or as two split at " at " (else at the blank
// nearest the middle).
std::vector<std::vector<std::string>> label_layouts(const std::string& label) {
  std::vector<std::vector<std::string>> layouts = {{label}};
  std::size_t split = label.rfind(" at ");
  if (split == std::string::npos) {
    const std::size_t middle = label.size() / 2;
    for (std::size_t i = 0; i < label.size(); ++i) {
      if (label[i] != ' ') continue;
      if (split == std::string::npos ||
          (i > middle ? i - middle : middle - i) < (split > middle ? split - middle : middle - split)) {
        split = i;
      }
    }
  }
  if (split != std::string::npos && split > 0) layouts.push_back({label.substr(0, split), label.substr(split + 1)});
  return layouts;
}

struct Placed {
  std::vector<std::string> lines;
  double x = 0;
  double baseline = 0;
  const char* anchor = "start";
};

// The label next to the marker where it keeps clear of the curves, the
// dots, the marker, the band legend and the frame: at the usual place when
// that is clear, else one line near the point, then two lines near it, then
// either anywhere; with no clear place, the one line farthest from
// everything.
Placed place_marker_label(const std::string& label, double px, double py, const Obstacles& obstacles,
                          const std::optional<Area>& legend) {
  // Room from the curves; the marker's own circle may come nearer.
  const auto room = [&](const Area& box, double enough) {
    return std::min(obstacles.room(box, enough), point_to_box(px, py, box) - 3);
  };
  // The usual places first: beside the point, above it (below it near the
  // top), to its right, else to its left.
  const double w = MARK_CHAR * static_cast<double>(plain_text::code_point_count(label));
  const double ty = py < 74 ? py + 22 : py - 10;
  for (const bool right : {true, false}) {
    const double left = right ? px + 10 : px - 10 - w;
    const Area box{left - MARK_HALO, ty - MARK_ASCENT - MARK_HALO, left + w + MARK_HALO, ty + MARK_DESCENT + MARK_HALO};
    const bool inside = box.left > PLOT_LEFT && box.right < PLOT_RIGHT && box.top > PLOT_TOP && box.bottom < PLOT_BOTTOM;
    if (inside && !(legend && legend->overlaps(box)) && obstacles.room(box, 6) >= 6 &&
        point_to_box(px, py, box) >= 7) {
      return {{label}, right ? px + 10 : px - 10, ty, right ? "start" : "end"};
    }
  }
  struct Candidate {
    Area box;
    double left;
    double baseline;
    double near;
    double centre;
  };
  const std::vector<std::vector<std::string>> layouts = label_layouts(label);
  std::vector<std::vector<Candidate>> candidates(layouts.size());
  for (std::size_t k = 0; k < layouts.size(); ++k) {
    std::size_t chars = 0;
    for (const std::string& line : layouts[k]) chars = std::max(chars, plain_text::code_point_count(line));
    const double width = MARK_CHAR * static_cast<double>(chars);
    const double h = MARK_ASCENT + MARK_DESCENT + MARK_LINE * static_cast<double>(layouts[k].size() - 1);
    const double lowest_left = PLOT_LEFT + MARK_HALO + 1;
    const double highest_left = PLOT_RIGHT - MARK_HALO - 1 - width;
    const double top_baseline = PLOT_TOP + MARK_HALO + 1 + MARK_ASCENT;
    const double bottom_baseline = PLOT_BOTTOM - MARK_HALO - 1 - (h - MARK_ASCENT);
    if (highest_left < lowest_left || bottom_baseline < top_baseline) continue;
    // A grid aligned on the point, so that a label can sit right beside it.
    const double first_left = px - width / 2 - std::floor((px - width / 2 - lowest_left) / MARK_STEP) * MARK_STEP;
    const double first_baseline = py - std::floor((py - top_baseline) / MARK_STEP) * MARK_STEP;
    for (double left = first_left; left <= highest_left; left += MARK_STEP) {
      for (double baseline = first_baseline; baseline <= bottom_baseline; baseline += MARK_STEP) {
        const Area box{left - MARK_HALO, baseline - MARK_ASCENT - MARK_HALO, left + width + MARK_HALO,
                       baseline - MARK_ASCENT + h + MARK_HALO};
        if (legend && legend->overlaps(Area{box.left - 2, box.top - 2, box.right + 2, box.bottom + 2})) continue;
        const double centre =
            std::fabs((box.left + box.right) / 2 - px) + std::fabs((box.top + box.bottom) / 2 - py);
        candidates[k].push_back({box, left, baseline, point_to_box(px, py, box), centre});
      }
    }
    std::stable_sort(candidates[k].begin(), candidates[k].end(), [](const Candidate& a, const Candidate& b) {
      return a.near != b.near ? a.near < b.near : a.centre < b.centre;
    });
  }
  struct Tier {
    std::size_t layout;
    double room;
    double reach;
  };
  for (const Tier tier : {Tier{0, 6, 40}, Tier{1, 6, 40}, Tier{0, 6, INFINITY}, Tier{1, 6, INFINITY},
                          Tier{0, 2, INFINITY}, Tier{1, 2, INFINITY}}) {
    if (tier.layout >= candidates.size()) continue;
    for (const Candidate& c : candidates[tier.layout]) {
      if (c.near > tier.reach) break;
      if (room(c.box, tier.room) >= tier.room) return {layouts[tier.layout], c.left, c.baseline, "start"};
    }
  }
  const Candidate* best = nullptr;
  double best_room = -1;
  for (const Candidate& c : candidates[0]) {
    const double clear = room(c.box, best_room);
    if (clear > best_room) {
      best = &c;
      best_room = clear;
    }
  }
  if (best) return {layouts[0], best->left, best->baseline, "start"};
  // Wider than the plot: centred on it, above or below the point.
  return {{label}, (PLOT_LEFT + PLOT_RIGHT) / 2, py < 74 ? py + 22 : py - 10, "middle"};
}

void draw_marker(std::string& out, const ChartPoint& marker, std::string_view marker_label, const AxisScale& x,
                 const AxisScale& y, const Obstacles& obstacles, const std::optional<Area>& legend) {
  const double px = x.position(marker.x);
  const double py = y.position(marker.y);
  const Placed placed = place_marker_label(truncate_text(marker_label, 40), px, py, obstacles, legend);
  out += "<circle class=\"qvp-m\" cx=\"";
  append_1dec(out, px);
  out += "\" cy=\"";
  append_1dec(out, py);
  out += "\" r=\"6\"/>";
  for (std::size_t i = 0; i < placed.lines.size(); ++i) {
    open_text(out, "qvp-mt", placed.x, placed.baseline + MARK_LINE * static_cast<double>(i));
    out += " text-anchor=\"";
    out += placed.anchor;
    out += '"';
    close_text(out, placed.lines[i]);
  }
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
  const Obstacles obstacles = y ? chart_obstacles(series, x, *y, discrete) : Obstacles{};
  std::optional<Area> legend;
  if (!marks.empty()) legend = draw_bands(out, marks, bands, bands_above, obstacles, x);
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
  if (marker.present && (!y->log || marker.y > 0)) draw_marker(out, marker, marker_label, x, *y, obstacles, legend);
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
