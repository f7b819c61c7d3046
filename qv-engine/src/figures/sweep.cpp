/*
 * Draws how the outputs change as one input varies while the others stay as entered. Sweep solves
 * the samples through the request's SampleBudget and sorts the results into points, gaps without
 * an answer and values that were too slow. sweep_figure then picks the sampling method, rejects
 * sweeps with too little to show, trims the range to the answers and the user's value, and builds
 * lines, shading, marker and caption. The points must be in order of x before that second half
 * begins, which run and scan_wide see to.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "figures/builders.hpp"
#include "figures/figure_text.hpp"
#include "figures/sweep.hpp"
#include "qv/base/unicode.hpp"
#include "qv/figures/line_chart.hpp"
#include "qv/runtime/py_format.hpp"

namespace qv {

namespace {

// The walk outward stops at this many answered points, the user's own included.
constexpr std::size_t WIDE_ANSWERED_POINTS = 16;
constexpr std::size_t MAX_SHADE_LABELS = 4;

bool answered(const SweepPoint& point) {
  return point.category || std::any_of(point.values.begin(), point.values.end(),
                                       [](const std::optional<double>& value) { return value.has_value(); });
}

// Narrower than answered: a point with only a category does not count.
bool has_value(const SweepPoint& point) {
  return std::any_of(point.values.begin(), point.values.end(),
                     [](const std::optional<double>& value) { return value.has_value(); });
}

std::string unit_words(std::string_view unit) {
  return unit.empty() || unit == "1" ? std::string() : " (" + std::string(unit) + ")";
}

const FigureOutput* find_output(const std::vector<FigureOutput>& outputs, std::string_view symbol) {
  for (const FigureOutput& output : outputs) {
    if (output.symbol == symbol) return &output;
  }
  return nullptr;
}

// The points of one sweep as they are solved, with the x values whose solve
// the work limit stopped.
class Sweep {
 public:
  // Samples this close to the user's value are taken as that value. For 50 the tolerance is 5e-11;
  // for 0 the floor leaves practically only an exact match.
  Sweep(SampleBudget& budget, const FigureContext& context, const FigureInput& input)
      : budget_(budget), context_(context), input_(input), tol_(std::max(std::fabs(input.value), 1e-300) * 1e-12) {}

  std::vector<SweepPoint> points;
  std::vector<double> slow;
  std::size_t evaluations = 0;

  SweepPoint point_from(const std::vector<FigureOutput>& outputs, double x) const {
    SweepPoint point;
    point.x = x;
    // values[s] belongs to input_.series[s]; later code indexes by that position.
    for (const SeriesRef& series : input_.series) point.values.push_back(output_number(outputs, series));
    point.category = output_value_label(outputs, input_.shade);
    return point;
  }

  // The user's own point costs no solve.
  void add_user_point() { points.push_back(point_from(context_.outputs, input_.value)); }

  // Call only after samples_available has agreed. A refusal inside evaluate_sample also comes back
  // empty with limit_hit false, and would be recorded below as a gap, that is, as a value without
  // an answer.
  void evaluate(double x) {
    ++evaluations;
    std::optional<Solution> result = evaluate_sample(budget_, sample_input_value(context_.inputs, input_, x));
    if (result) {
      points.push_back(point_from(solution_outputs(*budget_.model, budget_.key, *result), x));
    } else if (budget_.limit_hit) {
      // Kept apart from the gaps, because a stopped solve says nothing about whether an answer
      // exists. The caption reports the two separately.
      slow.push_back(x);
    } else {
      SweepPoint gap;
      gap.x = x;
      // Empty values in full number, so that indexing by series still works on a gap.
      gap.values.resize(input_.series.size());
      points.push_back(std::move(gap));
    }
  }

  // Coarse to fine, so that a budget running out still leaves points spread
  // over the range; later indexes are still visited for the user's point.
  void run(const std::vector<double>& samples) {
    for (std::size_t i : coarse_to_fine_order(samples.size())) {
      const double x = samples[i];
      // A second run, as made by narrow, may land on x values already solved or stopped; neither
      // is tried again.
      if (tried(x)) continue;
      if (std::fabs(x - input_.value) <= tol_) {
        add_user_point();
      } else if (samples_available(budget_)) {
        evaluate(x);
      }
    }
    sort();
  }

  void sort() { sort_sweep_points(points); }

  // Once: when most of the range has no answer, sample between the gaps
  // that bracket the answers.
  void narrow() {
    std::vector<std::size_t> answers;
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (answered(points[i])) answers.push_back(i);
    }
    const std::size_t n = points.size();
    const std::uint64_t left = samples_left(budget_);
    // Goes on only if fewer than half the points have an answer and at least 8 evaluations remain.
    if (answers.empty() || 2 * answers.size() >= n || left < 8) return;
    // The unanswered neighbours on either side of the answers, or the end point itself where the
    // answers reach it. With answers at 8 to 10 of 21 points, the new range runs from point 7 to
    // point 11. This relies on points being sorted.
    const double lo = points[answers.front() == 0 ? 0 : answers.front() - 1].x;
    const double hi = points[std::min(answers.back() + 1, n - 1)].x;
    // Uses half of what is left, but no fewer than 8, and at most 25 intervals. 30 left gives 15
    // intervals and so 14 new inner points; 100 left gives 25 and 24.
    const std::uint64_t m = std::max<std::uint64_t>(std::min<std::uint64_t>(left, 8), left / 2);
    const std::uint64_t c = std::min<std::uint64_t>(m, 25);
    std::vector<double> samples;
    if (m >= 2) {
      for (std::uint64_t j = 1; j < c; ++j) {
        samples.push_back(lo + (hi - lo) * static_cast<double>(j) / static_cast<double>(c));
      }
    }
    run(samples);
  }

  // Whole steps outward from the user's value, below first.
  void scan_wide(std::size_t n) {
    add_user_point();
    // At least 96 solves, more when n exceeds 24. Only real evaluations count, not steps skipped
    // for lying outside the limits.
    const std::size_t most = 4 * std::max<std::size_t>(n, 24);
    const double v = input_.value;
    for (int d = 1; d <= 400; ++d) {
      for (const double x : {v - d, v + d}) {
        if (evaluations >= most || answered_count() >= WIDE_ANSWERED_POINTS || !samples_available(budget_)) {
          sort();
          return;
        }
        // Skips this side only, so the walk can continue upward after it has reached the minimum.
        if ((input_.min && x < *input_.min) || (input_.max && x > *input_.max)) continue;
        evaluate(x);
      }
    }
    sort();
  }

 private:
  bool tried(double x) const {
    return std::any_of(points.begin(), points.end(), [&](const SweepPoint& p) { return p.x == x; }) ||
           std::find(slow.begin(), slow.end(), x) != slow.end();
  }

  std::size_t answered_count() const {
    return static_cast<std::size_t>(std::count_if(points.begin(), points.end(), answered));
  }

  SampleBudget& budget_;
  const FigureContext& context_;
  const FigureInput& input_;
  double tol_;
};

std::string y_label(const FigureContext& context, const FigureInput& input, const std::vector<LineSeries>& drawn) {
  if (drawn.empty()) return std::string();
  const SeriesRef& first = input.series.front();
  // With one line the axis can name it. A label of 35 characters or more gives way to the short
  // indexed name and its unit.
  if (input.series.size() == 1 || drawn.size() == 1) {
    std::string label = output_label(context.outputs, first);
    if (utf8_length(label) < 35) return label;
    const FigureOutput* output = find_output(context.outputs, first.symbol);
    return indexed_name(first) + (output ? unit_words(output->unit) : std::string());
  }
  // With several lines the axis takes the unit of the first series, or none when that series is an
  // entry of an output.
  const FigureOutput* output = first.is_entry() ? nullptr : find_output(context.outputs, first.symbol);
  return "Value" + (output ? unit_words(output->unit) : std::string());
}

}  // namespace

std::optional<FigureDraft> sweep_figure(SampleBudget& budget, const FigureContext& context, const FigureInput& input,
                                        std::size_t n) {
  if (input.series.empty() && !input.shade) return std::nullopt;
  const double v = input.value;
  Sweep sweep(budget, context, input);
  if (input.walk) {
    sweep.scan_wide(n);
  } else {
    sweep.run(sweep_samples(input, std::max<std::size_t>(n, 3)));
    // Inputs with steps, listed values or whole numbers are not narrowed, since the points between
    // the samples might not be valid for them.
    if (!input.step && !input.explicit_values && !input.whole) sweep.narrow();
  }
  std::vector<SweepPoint>& points = sweep.points;

  // Pointers into points, good only until points is changed; the erase further down shifts its
  // elements.
  std::vector<const SweepPoint*> answers;
  for (const SweepPoint& point : points) {
    if (answered(point)) answers.push_back(&point);
  }
  const std::size_t k = answers.size();
  // Three answers are needed, but two are enough for a whole-number or stepped input, which may
  // have no more values to offer.
  if (k < 3 && !((input.whole || input.step) && k == 2)) return std::nullopt;

  std::vector<std::string> labels;
  for (const SweepPoint* point : answers) {
    if (point->category && std::find(labels.begin(), labels.end(), *point->category) == labels.end()) {
      labels.push_back(*point->category);
    }
  }
  // One category has nothing to set it apart, and more than four are not shaded.
  const bool shaded = labels.size() >= 2 && labels.size() <= MAX_SHADE_LABELS;

  std::optional<double> low;
  std::optional<double> high;
  for (const SweepPoint& point : points) {
    for (const std::optional<double>& value : point.values) {
      if (!value) continue;
      low = low ? std::min(*low, *value) : *value;
      high = high ? std::max(*high, *value) : *value;
    }
  }
  // Flat when no value exists or when the spread over all series is within rounding of the largest
  // magnitude: values near 5 must differ by more than 5e-12. A flat sweep is still drawn if it has
  // shading.
  const bool flat = !low || *high - *low <= std::max(std::fabs(*high), std::fabs(*low)) * 1e-12;
  if (flat && !shaded) return std::nullopt;

  const double first_x = answers.front()->x;
  const double last_x = answers.back()->x;
  // The user's value stays in the range even beyond the outermost answer, so that its marker can
  // be shown. Unanswered points further out are dropped.
  const double x_lo = std::isnan(v) ? first_x : std::min(first_x, v);
  const double x_hi = std::isnan(v) ? last_x : std::max(last_x, v);
  std::erase_if(points, [&](const SweepPoint& point) { return point.x < x_lo || point.x > x_hi; });

  std::vector<LineSeries> drawn;
  for (std::size_t s = 0; s < input.series.size(); ++s) {
    LineSeries series{indexed_name(input.series[s]), {}};
    std::size_t present = 0;
    for (const SweepPoint& point : points) {
      const std::optional<double>& value = point.values[s];
      // A missing value keeps its place in the line with the flag false; its y of 0 is only a
      // filler.
      series.points.push_back(ChartPoint{value.has_value(), point.x, value.value_or(0.0)});
      if (value) ++present;
    }
    // A single value makes no line, so that series is left out.
    if (present >= 2) drawn.push_back(std::move(series));
  }
  std::vector<ShadeMark> marks;
  if (shaded) {
    for (const SweepPoint& point : points) {
      std::optional<std::size_t> colour;
      if (point.category) colour = category_colour(context, *point.category);
      marks.push_back(ShadeMark{point.x, point.category, colour});
    }
  }

  const std::string short_name = input_short_name(input);
  std::optional<double> y0;
  if (!input.series.empty()) y0 = output_number(context.outputs, input.series.front());
  // A flat sweep gets no marker on a curve, and the text then names only the input's value.
  const bool marked = y0 && !flat;
  const std::string first_name = input.series.empty() ? std::string() : indexed_name(input.series.front());
  const std::string marker_text =
      marked ? first_name + " = " + format_sig(*y0, 4) + " at " + short_name + " = " + format_sig(v, 4)
             : "your " + short_name + " = " + format_sig(v, 4);
  FigureDraft draft;
  const ChartPoint marker{marked, v, y0.value_or(0.0)};
  draft.body = line_chart(drawn, marks, x_lo, x_hi, input_axis_label(input), y_label(context, input, drawn), marker,
                          marker_text, context.answer_note, input.whole || input.step.has_value(), input.log_scale);

  std::string subject;
  // When there is no varying number to speak of, title and caption are about the shaded output
  // instead.
  if (!input.series.empty() && !flat) {
    subject = output_label(context.outputs, input.series.front());
  } else if (input.shade) {
    subject = output_meaning(context.outputs, *input.shade);
  }
  const std::string trimmed = strip_trailing_parenthetical(subject);
  draft.title = capitalize_first(truncate_text(trimmed, OUTPUT_LABEL_CHARS)) + " as " +
                lowercase_first_word(truncate_text(input_title_name(input), 50)) + " varies";

  const std::string unit = input.unit.empty() || input.unit == "1" ? std::string() : " " + input.unit;
  std::string caption = capitalize_first(trimmed) + " as " + short_name + " runs from " + format_sig(first_x, 4) +
                        " to " + format_sig(last_x, 4) + unit + ", every other input as you entered it (" +
                        std::to_string(k) + " solutions).";
  // Counted after the trimming, so the caption covers only the range shown. Points without an
  // answer and the k answered ones add up to points.size(): 12 solutions among 15 points give 3
  // gaps.
  const std::size_t gaps = static_cast<std::size_t>(
      std::count_if(points.begin(), points.end(), [](const SweepPoint& p) { return !has_value(p) && !p.category; }));
  if (gaps > 0) {
    caption += " Values in this range where the inputs admit no answer (" + std::to_string(gaps) + " of " +
               std::to_string(points.size()) + ") are left out.";
  }
  const std::size_t slow = static_cast<std::size_t>(
      std::count_if(sweep.slow.begin(), sweep.slow.end(), [&](double x) { return x >= x_lo && x <= x_hi; }));
  if (slow > 0) {
    caption += " " + std::to_string(slow) + (slow == 1 ? " value" : " values") +
               " that would take too long to compute here " + (slow == 1 ? "is" : "are") + " left out.";
  }
  if (marked) {
    caption += " Marked: your " + short_name + " = " + format_sig(v, 4) + unit + " gives " + first_name + " = " +
               format_sig(*y0, 4) + ".";
  }
  // Without this sentence a line hidden under another would seem to be missing. Both numbers index
  // drawn, not input.series.
  for (const auto& [upper, lower] : series_on_one_line(drawn, marker)) {
    caption += " " + drawn[upper].label + " (dashed) lies on the line of " + drawn[lower].label + " at this scale.";
  }
  if (shaded) {
    std::string joined;
    for (std::size_t i = 0; i < labels.size(); ++i) joined += (i > 0 ? ", " : "") + labels[i];
    caption +=
        " Shaded by " + lowercase_first_word(output_meaning(context.outputs, *input.shade)) + ": " + joined + ".";
  }
  draft.caption = std::move(caption);
  return draft;
}

}  // namespace qv
