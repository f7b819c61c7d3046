/*
 * Draws the complex-valued outputs of a solution as points in the complex plane and, when an input
 * is given, the paths they follow as that input changes. The sampled solves draw on the caller's
 * SampleBudget and run coarse to fine, then go back into order of x before they become lines. The
 * points together fix one window with the same scale on both axes, and the SVG body is drawn in
 * that window. Without an output in complex form there is no figure.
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
#include "qv/runtime/py_format.hpp"

namespace qv {

namespace {

constexpr std::size_t MAX_TRACES = 4;
constexpr std::size_t MAX_ROOT_SAMPLES = 31;

bool is_complex_value(const Json& value) { return value.is_object() && value.find("re") && value.find("im"); }

std::optional<ComplexNumber> complex_output(const std::vector<FigureOutput>& outputs, std::string_view symbol) {
  for (const FigureOutput& output : outputs) {
    if (output.symbol == symbol) return json_complex(output.value);
  }
  return std::nullopt;
}

// The roots at one sampled input value. roots[i] belongs to symbols[i], and an empty slot keeps
// that pairing when a solution lacks the output.
struct RootSample {
  double x = 0.0;
  std::vector<std::optional<ComplexNumber>> roots;
};

// An axis of the given ends, widened when they meet or their span is not finite.
std::pair<double, double> widened(double low, double high) {
  // Ends that meet would make the pixel mapping divide by zero. Ends 5 and 5 become 4.5 and 5.5; 0
  // and 0 become -1 and 1, since a tenth of zero would add nothing.
  if (low >= high || !std::isfinite(high - low)) {
    const double pad = low == 0 ? 1.0 : 0.1 * std::fabs(low);
    return {low - pad, high + pad};
  }
  return {low, high};
}

}  // namespace

std::optional<FigureDraft> roots_figure(SampleBudget& budget, const FigureContext& context, const FigureInput* input) {
  std::vector<std::string> symbols;
  for (const FigureOutput& output : context.outputs) {
    if (symbols.size() < MAX_TRACES && is_complex_value(output.value)) symbols.push_back(output.symbol);
  }
  if (symbols.empty()) return std::nullopt;
  std::vector<std::pair<std::string, ComplexNumber>> user_roots;
  for (const std::string& symbol : symbols) {
    if (std::optional<ComplexNumber> z = complex_output(context.outputs, symbol)) user_roots.emplace_back(symbol, *z);
  }

  std::vector<std::vector<ChartPoint>> traces(symbols.size());
  if (input) {
    const std::uint64_t left = samples_left(budget);
    const std::uint64_t tenths = left > UINT64_MAX / 3 ? UINT64_MAX : left * 3;
    // Three tenths of what is left, but 9 where the budget still has them: 20 left gives 9, 50
    // gives 15, and 400 gives 120, which is cut to 31 below.
    std::uint64_t n = std::max<std::uint64_t>(std::min<std::uint64_t>(left, 9), tenths / 10);
    if (n < 3) n = 2;
    n = std::min<std::uint64_t>(n, MAX_ROOT_SAMPLES);
    const std::vector<double> samples = sweep_samples(*input, static_cast<std::size_t>(n));
    std::vector<RootSample> records;
    for (std::size_t i : coarse_to_fine_order(samples.size())) {
      if (!samples_available(budget)) break;
      std::optional<Solution> solution =
          evaluate_sample(budget, sample_input_value(context.inputs, *input, samples[i]));
      // A sample without a solution is dropped rather than kept as a gap, so its neighbours become
      // adjacent in the trace.
      if (!solution) continue;
      const std::vector<FigureOutput> outputs = solution_outputs(*budget.model, budget.key, *solution);
      RootSample record{samples[i], {}};
      for (const std::string& symbol : symbols) record.roots.push_back(complex_output(outputs, symbol));
      records.push_back(std::move(record));
    }
    // The records arrive in coarse-to-fine order; joined that way, the line would jump back and
    // forth.
    std::stable_sort(records.begin(), records.end(),
                     [](const RootSample& a, const RootSample& b) { return a.x < b.x; });
    for (const RootSample& record : records) {
      for (std::size_t i = 0; i < symbols.size(); ++i) {
        if (record.roots[i]) traces[i].push_back(ChartPoint{true, record.roots[i]->re, record.roots[i]->im});
      }
    }
  }

  bool radius = false;
  for (const FigureOutput& output : context.outputs) {
    radius = radius || output.symbol == "radius" || output.meaning.find("radius") != std::string::npos;
  }
  // Starting from zero keeps the origin in view and means the ranges below are never taken of an
  // empty list.
  std::vector<double> re{0.0};
  std::vector<double> im{0.0};
  for (const std::vector<ChartPoint>& trace : traces) {
    for (const ChartPoint& p : trace) {
      re.push_back(p.x);
      im.push_back(p.y);
    }
  }
  for (const auto& [symbol, z] : user_roots) {
    re.push_back(z.re);
    im.push_back(z.im);
  }
  // The corners of the unit circle's box, so that the whole circle fits in the window.
  if (radius) {
    for (double v : {-1.0, 1.0}) {
      re.push_back(v);
      im.push_back(v);
    }
  }
  const auto [r_min, r_max] = std::minmax_element(re.begin(), re.end());
  const auto [i_min, i_max] = std::minmax_element(im.begin(), im.end());
  const double cr = (*r_min + *r_max) / 2;
  const double ci = (*i_min + *i_max) / 2;
  const double im_span = *i_max - *i_min;
  const double re_span = *r_max - *r_min;
  // std::max returns its first argument when that is NaN, so im_span is tested; a NaN re_span in
  // second place is already passed over.
  double half = std::isnan(im_span) ? re_span : std::max(im_span, re_span);
  // Half the window's height. 0.58 instead of 0.5 leaves a margin: a span of 2 gives 1.16, so 0.16
  // is free at each end.
  half = std::max(half, 1e-300) * 0.58;
  // The plot is 408 wide and 234 high. Stretching the real half-width by that ratio gives both
  // axes the same units per pixel, without which the unit circle would be an ellipse.
  const auto [re_low, re_high] = widened(cr - 408 * half / 234, cr + 408 * half / 234);
  const auto [im_low, im_high] = widened(ci - half, ci + half);
  const AxisScale x = x_axis(re_low, re_high);
  const AxisScale y = y_axis(im_low, im_high);
  // Init-captures: clang 14 cannot capture structured bindings.
  const auto px = [re_low = re_low, re_high = re_high](double v) { return 96 + (v - re_low) / (re_high - re_low) * 408; };
  // SVG y grows downward, so the imaginary part is subtracted from the bottom edge at 278.
  const auto py = [im_low = im_low, im_high = im_high](double v) { return 278 - (v - im_low) / (im_high - im_low) * 234; };

  std::string body;
  draw_axes(body, x, y, "Real part", "Imaginary part", context.answer_note);
  body += PLOT_CLIP_GROUP;
  if (radius) {
    body += R"(<circle class="qvp-c4" stroke-dasharray="5 4")";
    append_attribute(body, "cx", px(0));
    append_attribute(body, "cy", py(0));
    append_attribute(body, "r", std::fabs(px(1) - px(0)));
    body += "/>";
  }
  for (std::size_t i = 0; i < traces.size(); ++i) {
    const std::string path = polyline_path(traces[i], x, y);
    if (path.empty()) continue;
    body += "<path class=\"";
    body += series_line_class(i);
    body += "\" d=\"" + path + "\"/>";
  }
  // The clip group ends here, so the markers and labels that follow are not cut at the plot's
  // edge.
  body += "</g>";
  std::string roots_text;
  for (std::size_t i = 0; i < user_roots.size(); ++i) {
    const auto& [symbol, z] = user_roots[i];
    const std::string label = symbol + " = " + complex_text(z.re, z.im);
    const double cx = px(z.re);
    const double cy = py(z.im);
    body += "<circle class=\"qvp-m\"";
    append_attribute(body, "cx", cx);
    append_attribute(body, "cy", cy);
    body += " r=\"6\"/><text class=\"qvp-mt\"";
    append_attribute(body, "x", cx + 9);
    // Each label sits 16 lower relative to its point than the one before, so equal roots do not
    // print over each other: 8 above for the first, 8 below for the second.
    append_attribute(body, "y", cy - 8 + 16 * static_cast<double>(i));
    body += ">" + xml_escape(label) + "</text>";
    roots_text += (i > 0 ? ", " : "") + label;
  }

  FigureDraft draft;
  draft.title = "The roots in the complex plane";
  std::string caption = "Your inputs give " + roots_text + ".";
  if (input) {
    const std::string name = input_short_name(*input);
    draft.title += " as " + name + " varies";
    const auto [lo, hi] = sweep_range(*input);
    caption += " The lines trace each root as " + name + " runs from " + format_sig(lo, 4) + " to " +
               format_sig(hi, 4) + " (the other inputs as entered).";
  }
  if (radius) caption += " Dashed: the unit circle.";
  draft.body = std::move(body);
  draft.caption = std::move(caption);
  return draft;
}

}  // namespace qv
