/*
 * Draws a map of two inputs in which each answered combination is a cell coloured by the label the
 * solution gives to one output. grid_figure sizes the grid from the samples left, solves every
 * combination, and gathers the labels as categories. It gives up if there are too few or too many
 * of them or too few answered cells. Otherwise the cells are drawn first, then the axes, the mark
 * for the user's own inputs and the legend.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "figures/builder_parts.hpp"
#include "figures/builders.hpp"
#include "figures/figure_text.hpp"
#include "figures/sweep.hpp"
#include "qv/figures/chart_axes.hpp"
#include "qv/figures/line_chart.hpp"

namespace qv {

namespace {

// A label beyond the fourth abandons the figure.
constexpr std::size_t MAX_CATEGORIES = 4;
constexpr std::size_t MIN_ANSWERED_CELLS = 8;

// Holds indices into the columns, rows and categories of grid_figure. A combination without an
// answer gets no cell.
struct GridCell {
  std::size_t column = 0;
  std::size_t row = 0;
  std::size_t category = 0;
};

std::vector<double> evenly_spaced_subset(const std::vector<double>& values, std::size_t n) {
  if (n >= values.size() || n < 2) return values;
  std::vector<double> out;
  // Integer arithmetic keeps both ends: 7 values with n = 5 give the indices 0, 1, 3, 4 and 6. The
  // test above also keeps n - 1 from being zero.
  for (std::size_t i = 0; i < n; ++i) out.push_back(values[i * (values.size() - 1) / (n - 1)]);
  return out;
}

// The value range of one side, widened when degenerate, with a 6 % margin.
std::pair<double, double> grid_range(const std::vector<double>& values) {
  // Expects at least one value, in ascending order. A lone 5 is widened to 4.5 and 5.5 and gets
  // the range 4.44 to 5.56; a lone 0 is widened by 1, since a tenth of it would be nothing.
  double low = values.front();
  double high = values.back();
  if (low >= high || !std::isfinite(high - low)) {
    const double pad = low == 0 ? 1.0 : 0.1 * std::fabs(low);
    low -= pad;
    high = values.back() + pad;
  }
  const double margin = 0.06 * (high - low);
  return {low - margin, high + margin};
}

// The lower and upper edge of a cell: half way to its neighbours, and as far
// beyond an end value as its one neighbour lies inside.
std::pair<double, double> cell_edges(const std::vector<double>& values, std::size_t i) {
  // For 0, 2, 6 the cells are -1 to 1, 1 to 4 and 4 to 8, so neighbours share an edge and leave no
  // gap.
  const double v = values[i];
  const std::size_t last = values.size() - 1;
  double lower = v;
  double upper = v;
  if (i > 0) {
    lower = (values[i - 1] + v) / 2;
  } else if (last > 0) {
    lower = v - (values[1] - v) / 2;
  }
  if (i < last) {
    upper = (v + values[i + 1]) / 2;
  } else if (last > 0) {
    upper = v + (v - values[last - 1]) / 2;
  }
  return {lower, upper};
}

}  // namespace

std::optional<FigureDraft> grid_figure(SampleBudget& budget, const FigureContext& context, const FigureInput& first,
                                       const FigureInput& second) {
  if (!first.shade) return std::nullopt;
  const std::uint64_t left = samples_left(budget);
  // Six times the samples left, held at the maximum instead of wrapping round. The next step takes
  // a tenth of it, so the grid may use about 60 % of the budget, or up to 25 samples where that is
  // more, and at most 121. With 100 left, m is 60 and n is 7, which costs 49 samples.
  const std::uint64_t tenths = left > UINT64_MAX / 6 ? UINT64_MAX : left * 6;
  const std::uint64_t m =
      std::min<std::uint64_t>(std::max<std::uint64_t>(std::min<std::uint64_t>(left, 25), tenths / 10), 121);
  std::size_t n = static_cast<std::size_t>(std::floor(std::sqrt(static_cast<double>(m))));
  // Fewer than 25 samples left cannot fill a 5 by 5 grid.
  if (n < 5) return std::nullopt;
  n = std::min<std::size_t>(n, 11);
  // Neither side can have more than n values after the subset, so the loops below solve at most n
  // × n combinations, which is within m.
  const std::vector<double> columns = evenly_spaced_subset(sweep_samples(first, n - 1), n);
  const std::vector<double> rows = evenly_spaced_subset(sweep_samples(second, n - 1), n);
  if (columns.empty() || rows.empty()) return std::nullopt;

  std::vector<std::string> categories;
  std::vector<GridCell> cells;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const InputList inputs =
          sample_input_value(sample_input_value(context.inputs, first, columns[c]), second, rows[r]);
      std::optional<Solution> solution = evaluate_sample(budget, inputs);
      if (!solution) continue;
      std::optional<std::string> label =
          output_value_label(solution_outputs(*budget.model, budget.key, *solution), first.shade);
      if (!label) continue;
      auto found = std::find(categories.begin(), categories.end(), *label);
      if (found == categories.end()) {
        // Stops at once, without solving the remaining combinations.
        if (categories.size() == MAX_CATEGORIES) return std::nullopt;
        categories.push_back(*label);
        // push_back may move the vector's storage, so the iterator is set again before the index
        // is taken from it.
        found = categories.end() - 1;
      }
      cells.push_back(GridCell{c, r, static_cast<std::size_t>(found - categories.begin())});
    }
  }
  if (categories.size() < 2 || cells.size() < MIN_ANSWERED_CELLS) return std::nullopt;

  const auto [x_low, x_high] = grid_range(columns);
  const auto [y_low, y_high] = grid_range(rows);
  // Init-captures: clang 14 cannot capture structured bindings.
  const auto px = [x_low = x_low, x_high = x_high](double v) { return 96 + (v - x_low) / (x_high - x_low) * 408; };
  // Pixel y grows downwards, hence the minus: y_low lands on 278 and y_high on 44.
  const auto py = [y_low = y_low, y_high = y_high](double v) { return 278 - (v - y_low) / (y_high - y_low) * 234; };

  std::string body;
  for (const GridCell& cell : cells) {
    const auto [x0, x1] = cell_edges(columns, cell.column);
    const auto [y0, y1] = cell_edges(rows, cell.row);
    // End cells can reach past the margin and are clipped to the plot. Five columns from 0 to 10
    // start at -1.25, while the range starts at -0.6.
    const double l = std::max(px(x0), PLOT_LEFT);
    const double t = std::max(py(y1), PLOT_TOP);
    const double r = std::min(px(x1), PLOT_RIGHT);
    const double b = std::min(py(y0), PLOT_BOTTOM);
    // A cell with no width or height left after clipping is not drawn.
    if (r > l && b > t) {
      open_rect(body, bar_class(category_colour(context, categories[cell.category])), l, t, r - l, b - t);
      body += "/>";
    }
  }
  // Drawn after the cells, because later SVG elements cover earlier ones; the circles follow for
  // the same reason.
  draw_axes(body, x_axis(x_low, x_high), y_axis(y_low, y_high), input_axis_label(first), input_axis_label(second),
            context.answer_note);
  const double cx = px(first.value);
  const double cy = py(second.value);
  for (const auto& [name, radius] : {std::pair<const char*, const char*>{"qvp-k", "8"}, {"qvp-m", "4"}}) {
    body += "<circle class=\"";
    body += name;
    body += '"';
    append_attribute(body, "cx", cx);
    append_attribute(body, "cy", cy);
    body += " r=\"";
    body += radius;
    body += "\"/>";
  }
  std::vector<LegendItem> legend;
  for (const std::string& category : categories) {
    legend.push_back(LegendItem{category, bar_class(category_colour(context, category))});
  }
  legend_row(body, legend);

  // The dereference relies on the check of first.shade at the top.
  const std::string meaning = output_meaning(context.outputs, *first.shade);
  const std::string a = input_short_name(first);
  const std::string b = input_short_name(second);
  FigureDraft draft;
  draft.title = truncate_text(capitalize_first(meaning), OUTPUT_LABEL_CHARS) + " over " + a + " and " + b;
  draft.body = std::move(body);
  // "99 of 11 × 11 combinations", "all 5 × 5 combinations".
  const std::size_t combinations = columns.size() * rows.size();
  const std::string grid = std::to_string(columns.size()) + " \u00d7 " + std::to_string(rows.size());
  const std::string count =
      cells.size() == combinations ? "all " + grid : std::to_string(cells.size()) + " of " + grid;
  // Taken from the solution for the inputs as entered, not from a grid cell, since those inputs
  // need not fall on a grid value.
  const std::optional<std::string> yours = output_value_label(context.outputs, first.shade);
  draft.caption = capitalize_first(meaning) + " for " + count + " combinations of " + a + " and " + b +
                  " around your inputs (the other inputs as entered); the ring marks your inputs" +
                  (yours && !yours->empty() ? ", which give " + *yours : std::string()) + ".";
  if (cells.size() < combinations) draft.caption += " Blank cells admit no answer.";
  return draft;
}

}  // namespace qv
