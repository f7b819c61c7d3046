/*
 * Builds two figures from a solved request: bars that compare a result across the options of a
 * choice or boolean input, and a shaded grid of a matrix output. The bars follow the first series
 * of the context. The user's own option reuses the outputs already solved, while the others are
 * solved again through the sample budget. Both builders walk their candidates in order, skip the
 * unsuitable ones and return the first draft that works, or nothing, so the order of inputs and
 * outputs decides what is drawn.
 */
#include <algorithm>
#include <cmath>

#include "base/plain_text.hpp"
#include "figures/builders.hpp"
#include "figures/figure_context.hpp"
#include "figures/figure_text.hpp"
#include "qv/base/unicode.hpp"
#include "qv/figures/bar_chart.hpp"

namespace qv {

namespace {

constexpr std::size_t MAX_CHOICES = 12;

// Fewer than two values, or all equal within a relative 1e-12, show nothing.
bool too_flat(const std::vector<std::optional<double>>& values) {
  std::vector<double> present;
  for (const std::optional<double>& value : values) {
    if (value) present.push_back(*value);
  }
  if (present.size() < 2) return true;
  const auto [low, high] = std::minmax_element(present.begin(), present.end());
  // The comparison includes equality so that values that are all zero (0 <= 0) count as flat. For
  // 100 and 100 + 1e-11 the limit is 1e-10, so they are flat too.
  return *high - *low <= 1e-12 * std::max(std::fabs(*high), std::fabs(*low));
}

std::string joined(const std::vector<std::string>& texts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += separator;
    out += texts[i];
  }
  return out;
}

}  // namespace

std::optional<FigureDraft> choice_bars_figure(SampleBudget& budget, const FigureContext& context) {
  if (context.series.empty() || context.inputs.empty() || context.input_specs.empty()) return std::nullopt;
  const SeriesRef& focus = context.series.front();
  for (const auto& [name, value] : context.inputs) {
    const FigureInputSpec* spec = find_input_spec(context.input_specs, name);
    if (!spec || (spec->type != "choice" && spec->type != "boolean")) continue;
    const std::vector<std::string>& choices = spec->choices;
    // The user's own option needs no sample, so five choices ask for four. The size test comes
    // first and keeps the unsigned subtraction from wrapping on an empty list.
    if (choices.size() < 2 || choices.size() > MAX_CHOICES || samples_left(budget) < choices.size() - 1) continue;
    const std::string typed(plain_text::trim(input_text(value).value_or("")));
    // Both sides of the match are lowercased, so " Steel " finds "steel". Text that is not valid
    // UTF-8 skips the lowercasing and is compared as typed.
    const std::string user = utf8_valid(typed) ? to_lower_full(typed) : typed;
    std::vector<std::optional<double>> values;
    std::optional<std::size_t> highlight;
    for (std::size_t i = 0; i < choices.size(); ++i) {
      if (to_lower_full(choices[i]) == user) {
        values.push_back(output_number(context.outputs, focus));
        // Choices that differ only in case all match, and the first of them keeps the highlight.
        if (!highlight) highlight = i;
        continue;
      }
      std::optional<Solution> solution = evaluate_sample(budget, with_input_replaced(context.inputs, name, choices[i]));
      // A failed solve still pushes an empty value, because values and choices are paired by index
      // in the chart and in the caption.
      values.push_back(solution ? output_number(solution_outputs(*budget.model, budget.key, *solution), focus)
                                : std::nullopt);
    }
    // A flat result gives up this input only. The next one is tested against whatever budget is
    // left.
    if (too_flat(values)) continue;

    const std::string label = output_label(context.outputs, focus);
    FigureDraft draft;
    draft.body = single_bar_chart(choices, BarSeries{"", values}, highlight,
                                  capitalize_first(truncate_text(meaning_for_axis(spec->meaning), 50)), label,
                                  context.answer_note);
    draft.title = truncate_text(strip_trailing_parenthetical(label), 60) + " for each choice of " +
                  lowercase_first_word(truncate_text(strip_trailing_parenthetical(spec->meaning), 50));
    draft.caption = capitalize_first(strip_trailing_parenthetical(label)) + " for every choice of " + name +
                    ", every other input as you entered it (highlighted: your choice). " +
                    joined(choice_value_texts(choices, values, 0, choices.size()), "; ") + ".";
    return draft;
  }
  return std::nullopt;
}

std::optional<FigureDraft> matrix_heat_map_figure(const FigureContext& context) {
  for (const FigureOutput& output : context.outputs) {
    if (output.symbol.find("edge") != std::string::npos) continue;
    std::optional<std::vector<std::vector<double>>> rows = json_matrix_rows(output.value);
    // A single cell has nothing to be shaded against, so a 1 x 1 matrix is passed over while a 1 x
    // 2 one is drawn.
    if (!rows || rows->size() * rows->front().size() <= 1) continue;
    const std::size_t row_count = rows->size();
    const std::size_t column_count = rows->front().size();
    std::vector<std::string> row_labels;
    std::vector<std::string> column_labels;
    for (std::size_t i = 1; i <= row_count; ++i) row_labels.push_back(std::to_string(i));
    for (std::size_t j = 1; j <= column_count; ++j) column_labels.push_back(std::to_string(j));
    const std::string& name = output.meaning.empty() ? output.symbol : output.meaning;
    FigureDraft draft;
    draft.body = heat_map(*rows, row_labels, column_labels, context.answer_note);
    draft.title = computed_title(truncate_text(name, 60)) + " (" + std::to_string(row_count) + " x " +
                  std::to_string(column_count) + ")";
    draft.caption =
        "Each cell is one entry of " + output.symbol + " for your inputs (row by row; shade by size and sign).";
    return draft;
  }
  return std::nullopt;
}

}  // namespace qv
