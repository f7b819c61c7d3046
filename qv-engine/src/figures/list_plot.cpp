/*
 * Draws a figure for computed answers that are lists of numbers. list_figure gathers the numeric
 * arrays, then looks for a strictly increasing one to serve as the x axis for other lists of the
 * same length; if it finds such a pairing, against_plot draws those lists as lines with dots.
 * Otherwise entry_plot shows the first list, together with lists similar to it, entry by entry: as
 * bars when short and as a line chart when long. The gathered lists hold pointers into the
 * context's outputs, so the context must outlive them.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "figures/builder_parts.hpp"
#include "figures/builders.hpp"
#include "figures/figure_text.hpp"
#include "figures/sweep.hpp"
#include "qv/base/unicode.hpp"
#include "qv/figures/bar_chart.hpp"
#include "qv/figures/chart_axes.hpp"
#include "qv/figures/line_chart.hpp"
#include "qv/runtime/py_format.hpp"

namespace qv {

namespace {

constexpr std::size_t MAX_LIST_LENGTH = 400;
constexpr std::size_t MAX_BAR_ENTRIES = 40;
constexpr std::size_t MAX_SERIES = 3;
constexpr std::size_t MAX_DOTS = 200;
constexpr std::size_t MAX_STEMMED_POINTS = 40;
constexpr std::size_t MAX_CAPTION_VALUES = 8;

// Pairs an output with its entries already parsed to doubles. The pointer is borrowed from the
// context's outputs and is not owned.
struct ListOutput {
  const FigureOutput* output = nullptr;
  std::vector<double> values;
};

std::vector<ListOutput> list_outputs(const std::vector<FigureOutput>& outputs) {
  std::vector<ListOutput> out;
  // The loop variable has to be a reference: its address is stored in the result, and a copy would
  // leave a dangling pointer. Output order is kept, and it later decides which list is tried first
  // as x and which one leads the entry plot.
  for (const FigureOutput& output : outputs) {
    if (!output.value.is_array() || output.value.size() < 2 || output.value.size() > MAX_LIST_LENGTH) continue;
    if (std::optional<std::vector<double>> values = json_number_list(output.value.items())) {
      out.push_back(ListOutput{&output, std::move(*values)});
    }
  }
  return out;
}

// Strict test: equal neighbours fail. The negated comparison also makes a NaN fail, which a plain
// "less or equal" check would let through.
bool increasing(const std::vector<double>& values) {
  for (std::size_t i = 1; i < values.size(); ++i) {
    if (!(values[i] > values[i - 1])) return false;
  }
  return true;
}

bool all_whole(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double x) { return std::trunc(x) == x; });
}

// Shared leading or trailing characters, three or more, or two short symbols.
bool related_symbols(std::string_view a, std::string_view b) {
  // Sizes here are bytes, while the comparison below counts code points, so that a multi-byte
  // letter is one match. For example "x_min" and "x_max" share the head "x_m", three characters,
  // and are related; "T" and "T_avg" share only one and are not.
  if (a == b || (a.size() < 3 && b.size() < 3)) return true;
  if (!utf8_valid(a) || !utf8_valid(b)) return false;
  const std::u32string x = utf8_decode(a);
  const std::u32string y = utf8_decode(b);
  const std::size_t shortest = std::min(x.size(), y.size());
  std::size_t head = 0;
  while (head < shortest && x[head] == y[head]) ++head;
  std::size_t tail = 0;
  while (tail < shortest && x[x.size() - 1 - tail] == y[y.size() - 1 - tail]) ++tail;
  return head >= 3 || tail >= 3;
}

// Decides whether two lists can share one value axis. Every list is its own companion, which
// entry_plot relies on: the first list passes this test and so always heads the series.
bool companion(const ListOutput& first, const ListOutput& other) {
  return other.values.size() == first.values.size() && other.output->unit == first.output->unit &&
         all_whole(other.values) == all_whole(first.values) &&
         related_symbols(other.output->symbol, first.output->symbol);
}

// Low and high of a value range, widened when degenerate, with a 6 % margin.
AxisScale padded(double low, double high, bool vertical) {
  // A constant list would give a zero-wide scale and a division by zero when points are placed.
  // For low = high = 5 the pad is 0.5, giving 4.5 to 5.5, and the margin of 0.06 then gives 4.44
  // to 5.56. At zero a tenth of the value would be no pad at all, so 1 is used.
  if (low >= high || !std::isfinite(high - low)) {
    const double pad = low == 0 ? 1.0 : 0.1 * std::fabs(low);
    low -= pad;
    high += pad;
  }
  const double margin = 0.06 * (high - low);
  return vertical ? y_axis(low - margin, high + margin) : x_axis(low - margin, high + margin);
}

FigureDraft against_plot(const FigureContext& context, const ListOutput& x, const std::vector<const ListOutput*>& ys) {
  double x_low = std::numeric_limits<double>::infinity();
  double x_high = -std::numeric_limits<double>::infinity();
  for (double v : x.values) {
    x_low = std::min(x_low, v);
    x_high = std::max(x_high, v);
  }
  // Starting both bounds at 0 rather than at infinity keeps zero inside the value range, because
  // the stems drawn below start from y = 0. The x bounds have no such need and follow the data.
  double y_low = 0;
  double y_high = 0;
  for (const ListOutput* y : ys) {
    for (double v : y->values) {
      y_low = std::min(y_low, v);
      y_high = std::max(y_high, v);
    }
  }
  const AxisScale x_scale = padded(x_low, x_high, false);
  const AxisScale y_scale = padded(y_low, y_high, true);
  const std::string x_label = output_label(context.outputs, SeriesRef::whole(x.output->symbol));
  const std::string y_label =
      ys.size() == 1 ? output_label(context.outputs, SeriesRef::whole(ys.front()->output->symbol)) : "Value";

  std::string body;
  draw_axes(body, x_scale, y_scale, x_label, y_label, context.answer_note);
  // Pixel height of the value zero, by the same mapping as the dots: the scale's low end lies at
  // 278 and its high end at 44, since SVG y grows downward. Horizontally the low end lies at 96
  // and the high end at 504. These numbers must agree with the frame that draw_axes and
  // polyline_path use.
  const double y0 = 278 - (0 - y_scale.low) / (y_scale.high - y_scale.low) * 234;
  std::vector<LegendItem> legend;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < ys.size(); ++i) {
    const std::vector<double>& values = ys[i]->values;
    const std::size_t count = std::min(values.size(), x.values.size());
    std::vector<ChartPoint> points;
    for (std::size_t j = 0; j < count; ++j) points.push_back(ChartPoint{true, x.values[j], values[j]});
    body += "<path class=\"";
    body += series_line_class(i);
    body += "\" d=\"" + polyline_path(points, x_scale, y_scale) + "\"/>";
    // The path above runs through all points, but dots stop after the first 200 of a series. Stems
    // to the zero line are added only up to 40 points, where they can still be told apart.
    for (std::size_t j = 0; j < std::min(count, MAX_DOTS); ++j) {
      const double px = 96 + (points[j].x - x_scale.low) / (x_scale.high - x_scale.low) * 408;
      const double py = 278 - (points[j].y - y_scale.low) / (y_scale.high - y_scale.low) * 234;
      if (count <= MAX_STEMMED_POINTS) {
        body += "<line class=\"qvp-g\"";
        append_attribute(body, "x1", px);
        append_attribute(body, "y1", y0);
        append_attribute(body, "x2", px);
        append_attribute(body, "y2", py);
        body += "/>";
      }
      body += "<circle class=\"";
      body += series_dot_class(i);
      body += '"';
      append_attribute(body, "cx", px);
      append_attribute(body, "cy", py);
      body += " r=\"3.5\"/>";
    }
    legend.push_back(LegendItem{ys[i]->output->symbol, bar_class(i)});
    names.push_back(ys[i]->output->symbol);
  }
  if (ys.size() > 1) legend_row(body, legend);

  FigureDraft draft;
  draft.title = truncate_text(strip_trailing_parenthetical(y_label), 50) + " against " +
                lowercase_first_word(truncate_text(strip_trailing_parenthetical(x_label), 50));
  draft.body = std::move(body);
  draft.caption = "The computed " + joined(names, " and ") + " plotted against " + x.output->symbol + " (" +
                  std::to_string(x.values.size()) + " points, from your inputs).";
  return draft;
}

// Plots lists against their entry number. The series holds the first list and up to two
// companions; a size of 1 therefore means the first list stands alone, and only then can its own
// label name the axis.
FigureDraft entry_plot(const FigureContext& context, const std::vector<ListOutput>& lists) {
  const ListOutput& first = lists.front();
  std::vector<const ListOutput*> series;
  for (const ListOutput& list : lists) {
    if (series.size() == MAX_SERIES) break;
    if (companion(first, list)) series.push_back(&list);
  }
  const std::size_t count = first.values.size();
  const std::string& unit = first.output->unit;
  std::string y_label;
  if (series.size() == 1) {
    y_label = output_label(context.outputs, SeriesRef::whole(first.output->symbol));
  } else {
    y_label = unit.empty() || unit == "1" ? "Value" : "Value (" + unit + ")";
  }
  std::vector<std::string> names;
  for (const ListOutput* list : series) names.push_back(list->output->symbol);

  FigureDraft draft;
  if (count <= MAX_BAR_ENTRIES) {
    std::vector<std::string> labels;
    // The first output that is an array of exactly count strings supplies the names under the
    // bars, cut to 10 characters. Without one the bars are numbered from 1.
    for (const FigureOutput& output : context.outputs) {
      const Json& value = output.value;
      if (!value.is_array() || value.size() != count) continue;
      const auto& items = value.items();
      if (!std::all_of(items.begin(), items.end(), [](const Json& item) { return item.is_string(); })) continue;
      for (const Json& item : items) labels.push_back(truncate_text(item.as_string(), 10));
      break;
    }
    if (labels.empty()) {
      for (std::size_t i = 1; i <= count; ++i) labels.push_back(std::to_string(i));
    }
    std::vector<BarSeries> bars;
    for (const ListOutput* list : series) {
      BarSeries bar{list->output->symbol, {}};
      for (double v : list->values) bar.values.emplace_back(v);
      bars.push_back(std::move(bar));
    }
    draft.body = bar_chart(labels, bars, {}, "Entry", y_label, context.answer_note);
  } else {
    std::vector<LineSeries> lines;
    for (const ListOutput* list : series) {
      LineSeries line{list->output->symbol, {}};
      for (std::size_t i = 0; i < list->values.size(); ++i) {
        // Entries are numbered from 1 here too, matching both the 1 to count range passed to
        // line_chart and the fallback bar labels.
        line.points.push_back(ChartPoint{true, static_cast<double>(i + 1), list->values[i]});
      }
      lines.push_back(std::move(line));
    }
    draft.body = line_chart(lines, {}, 1, static_cast<double>(count), "Entry", y_label, ChartPoint{}, "",
                            context.answer_note, true, false);
  }
  draft.title = series.size() == 1 ? computed_title(strip_trailing_parenthetical(y_label))
                                   : "The computed " + joined(names, ", ");
  std::vector<std::string> shown;
  // Only the first list is quoted in the caption. With 9 entries, 8 values are shown and ", ..."
  // follows; with 8 or fewer the list is complete.
  for (std::size_t i = 0; i < std::min(count, MAX_CAPTION_VALUES); ++i) shown.push_back(format_sig(first.values[i], 4));
  draft.caption = "Every entry of " + joined(names, ", ") + " as computed for your inputs (" + std::to_string(count) +
                  " entries" + (series.size() > 1 ? ", " + first.output->symbol + " first" : std::string()) + ": " +
                  joined(shown, ", ") + (count > MAX_CAPTION_VALUES ? ", ..." : "") + ").";
  return draft;
}

}  // namespace

// Returns nothing when no output is a usable list; otherwise one of the two plots is always
// produced.
std::optional<FigureDraft> list_figure(const FigureContext& context) {
  const std::vector<ListOutput> lists = list_outputs(context.outputs);
  if (lists.empty()) return std::nullopt;
  for (const ListOutput& x : lists) {
    // Candidates for x are tried in output order, and the first that has at least one partner
    // wins. Fewer than 4 points are left to the entry plot.
    if (x.values.size() < 4 || !increasing(x.values)) continue;
    std::vector<const ListOutput*> ys;
    for (const ListOutput& y : lists) {
      if (ys.size() == MAX_SERIES) break;
      // Lists made up of whole numbers alone, such as counts or indices, are not accepted as y. An
      // increasing list with no other partners is therefore passed over as x.
      if (y.output->symbol != x.output->symbol && y.values.size() == x.values.size() && !all_whole(y.values)) {
        ys.push_back(&y);
      }
    }
    if (!ys.empty()) return against_plot(context, x, ys);
  }
  return entry_plot(context, lists);
}

}  // namespace qv
