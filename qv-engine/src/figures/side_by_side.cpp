/*
 * Builds bar charts of a solution's own values, without any further solves. side_by_side_figure
 * compares scalar outputs that share a unit, and object_bars_figure shows the numeric entries of
 * one object-valued output. Both return nothing when fewer than min_count bars can be found, so
 * the caller can go on to another figure.
 */
#include <utility>

#include "figures/builder_parts.hpp"
#include "figures/builders.hpp"
#include "figures/figure_text.hpp"
#include "figures/sweep.hpp"
#include "qv/figures/bar_chart.hpp"
#include "qv/runtime/py_format.hpp"

namespace qv {

namespace {

constexpr std::size_t MAX_SIDE_BY_SIDE_BARS = 12;
constexpr std::size_t MAX_OBJECT_ENTRIES = 30;

}  // namespace

std::optional<FigureDraft> side_by_side_figure(const FigureContext& context, std::size_t min_count) {
  std::vector<std::pair<const FigureOutput*, double>> numeric;
  for (const FigureOutput& output : context.outputs) {
    if (std::optional<double> x = json_finite_number(output.value)) numeric.emplace_back(&output, *x);
  }
  if (numeric.empty()) return std::nullopt;

  // Collects, for each numeric output, the outputs with its unit and keeps the largest set. Only a
  // strictly larger set replaces the current one, so on a tie the unit that comes first in the
  // outputs wins.
  std::vector<std::pair<const FigureOutput*, double>> group;
  for (const auto& candidate : numeric) {
    std::vector<std::pair<const FigureOutput*, double>> same;
    for (const auto& other : numeric) {
      if (other.first->unit == candidate.first->unit) same.push_back(other);
    }
    if (same.size() > group.size()) group = std::move(same);
  }
  // Taken before the cut to 12 bars, so min_count is tested against the full group.
  const std::size_t g = group.size();
  if (g < min_count) return std::nullopt;
  if (group.size() > MAX_SIDE_BY_SIDE_BARS) group.resize(MAX_SIDE_BY_SIDE_BARS);

  const std::string& unit = group.front().first->unit;
  std::vector<std::string> labels;
  BarSeries series;
  std::vector<std::string> items;
  for (const auto& [output, value] : group) {
    labels.push_back(truncate_text(output->symbol, 12));
    series.values.emplace_back(value);
    items.push_back(output->symbol + " (" + (output->meaning.empty() ? output->symbol : output->meaning) +
                    ") = " + format_sig(value, 4));
  }
  FigureDraft draft;
  // A unit of "1" is treated like an empty one and left off the axis.
  draft.body = bar_chart(labels, {series}, {}, "", unit.empty() || unit == "1" ? "Value" : "Value (" + unit + ")",
                         context.answer_note);
  std::string opening;
  if (g == 1) {
    draft.title = computed_title(
        strip_trailing_parenthetical(output_label(context.outputs, SeriesRef::whole(group.front().first->symbol))));
    opening = "The answer";
  } else {
    draft.title = "The computed values side by side";
    opening = "Every answer of one unit";
  }
  draft.caption = opening + " for your inputs: " + joined(items, "; ") + ".";
  return draft;
}

std::optional<FigureDraft> object_bars_figure(const FigureContext& context, std::size_t min_count) {
  for (const FigureOutput& output : context.outputs) {
    const Json& value = output.value;
    // An object with both re and im is a complex number, not a set of entries to compare.
    if (!value.is_object() || (value.find("re") && value.find("im"))) continue;
    // Counts all entries, numeric or not; the numeric ones are counted again below. With min_count
    // 3, an object of four entries of which two are numbers passes here and fails there.
    if (value.size() < min_count || value.size() > MAX_OBJECT_ENTRIES) continue;
    std::vector<std::string> labels;
    BarSeries series{output.symbol, {}};
    std::vector<std::string> items;
    for (const auto& [key, entry] : value.members()) {
      std::optional<double> x = json_finite_number(entry);
      if (!x) continue;
      labels.push_back(truncate_text(key, 10));
      series.values.emplace_back(*x);
      items.push_back(key + " " + format_sig(*x, 4));
    }
    // The search goes on to the next output, and the first one that passes both tests is drawn.
    if (labels.size() < min_count) continue;
    const std::string label = output_label(context.outputs, SeriesRef::whole(output.symbol));
    FigureDraft draft;
    draft.body = bar_chart(labels, {series}, {}, "", label, context.answer_note);
    draft.title = computed_title(strip_trailing_parenthetical(label));
    draft.caption =
        capitalize_first(strip_trailing_parenthetical(label)) + " for your inputs: " + joined(items, ", ") + ".";
    return draft;
  }
  return std::nullopt;
}

}  // namespace qv
