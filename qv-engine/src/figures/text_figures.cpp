/*
 * Draws figures for text inputs: how far each letter moves between an input and an output, and how
 * the answer changes as a text grows. The letter figure compares values already in the context and
 * solves nothing. The prefix figure spends the sample budget on shortened texts, as a line chart
 * for one text input or as a grid for two, and takes the full-length point from the known outputs.
 * Each builder returns no figure when its input doesn't fit or too few values come back.
 */
#include <algorithm>
#include <cmath>

#include "figures/builders.hpp"
#include "figures/figure_context.hpp"
#include "figures/figure_text.hpp"
#include "qv/base/unicode.hpp"
#include "qv/figures/bar_chart.hpp"
#include "qv/figures/line_chart.hpp"
#include "qv/runtime/py_format.hpp"

namespace qv {

namespace {

// The letter figure's caption spells this number out as "first 40 letters", so the two must change
// together.
constexpr std::size_t MAX_SHIFT_LETTERS = 40;
constexpr std::size_t MAX_PREFIX_LENGTHS = 40;
constexpr std::size_t MAX_GRID_SIDE = 10;

// Bytes outside A-Z and a-z are dropped, including those of multi-byte characters, so later
// positions count letters: "Hi, Bob" becomes "HiBob".
std::u32string ascii_letters(std::string_view text) {
  std::u32string out;
  for (char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

char32_t ascii_upper(char32_t c) { return c >= U'a' && c <= U'z' ? c - U'a' + U'A' : c; }

// The largest root whose square is at most n: 50 gives 7, and 0 gives 0. Counting up is enough for
// budget-sized numbers, as the loop runs once per unit of the root.
std::size_t whole_sqrt(std::uint64_t n) {
  std::size_t root = 0;
  while (static_cast<std::uint64_t>(root + 1) * (root + 1) <= n) ++root;
  return root;
}

// Solves the model once with the given inputs and reads the first series from the result. An
// unsolved sample gives no value. The series list must not be empty, which text_prefix_figure
// checks before calling the builders.
std::optional<double> sampled_number(SampleBudget& budget, const FigureContext& context, const InputList& inputs) {
  std::optional<Solution> solution = evaluate_sample(budget, inputs);
  if (!solution) return std::nullopt;
  return output_number(solution_outputs(*budget.model, budget.key, *solution), context.series.front());
}

// Cuts by code point and encodes afterwards, so a multi-byte character is never split into invalid
// UTF-8.
std::string prefix(const std::u32string& characters, std::size_t length) {
  return utf8_encode(std::u32string_view(characters).substr(0, length));
}

std::optional<FigureDraft> growing_prefix(SampleBudget& budget, const FigureContext& context, const TextInput& input,
                                          const std::string& label) {
  const std::u32string characters = utf8_decode(input.text);
  const std::size_t n = characters.size();
  const std::optional<double> base = output_number(context.outputs, context.series.front());
  // The budget left caps the number of lengths requested, as does the fixed limit.
  const std::vector<std::size_t> lengths =
      evenly_spaced_lengths(n, std::min<std::uint64_t>(samples_left(budget), MAX_PREFIX_LENGTHS));
  std::vector<ChartPoint> points;
  std::vector<double> present;
  for (std::size_t length : lengths) {
    // The full length reuses the known answer, which saves a sample and makes the last point agree
    // with the answer shown to the user.
    const std::optional<double> y =
        length == n ? base
                    : sampled_number(budget, context,
                                     with_input_replaced(context.inputs, input.name, prefix(characters, length)));
    // A length without a value keeps its place as a point flagged false with a filler 0. It stays
    // out of present, so the filler can't distort the spread test below.
    points.push_back(ChartPoint{y.has_value(), static_cast<double>(length), y.value_or(0.0)});
    if (y) present.push_back(*y);
  }
  // Fewer than three values make no curve, and the chart's marked point and caption both read
  // base, so it must exist from here on.
  if (present.size() < 3 || !base) return std::nullopt;
  const auto [low, high] = std::minmax_element(present.begin(), present.end());
  // A flat line says nothing. The limit is relative, so rounding noise counts as flat, and the <=
  // also catches the case where the values are all 0.
  if (*high - *low <= 1e-12 * std::max(std::fabs(*high), std::fabs(*low))) return std::nullopt;

  FigureDraft draft;
  draft.body = line_chart(
      {LineSeries{"", points}}, {}, 1, static_cast<double>(n), "Length of the prefix of " + input.name, label,
      ChartPoint{true, static_cast<double>(n), *base}, "your full input", context.answer_note, true, false);
  draft.title = truncate_text(strip_trailing_parenthetical(label), 50) + " for growing prefixes of " + input.name;
  draft.caption = capitalize_first(strip_trailing_parenthetical(label)) + " for the first 1, 2, ... letters of " +
                  input.name + "; the last point is your full input (" + indexed_name(context.series.front()) + " = " +
                  format_sig(*base, 4) + ").";
  return draft;
}

std::optional<FigureDraft> prefix_grid(SampleBudget& budget, const FigureContext& context, const TextInput& first,
                                       const TextInput& second, const std::string& label) {
  // The grid is square in its request, so its side is the root of the budget: 50 samples left give
  // 7 lengths per text, or up to 49 cells. Fewer than 9 samples give no grid.
  const std::size_t m = whole_sqrt(samples_left(budget));
  if (m < 3) return std::nullopt;
  const std::size_t k = std::min(m, MAX_GRID_SIDE);
  const std::u32string text1 = utf8_decode(first.text);
  const std::u32string text2 = utf8_decode(second.text);
  const std::vector<std::size_t> row_lengths = evenly_spaced_lengths(text1.size(), k);
  const std::vector<std::size_t> column_lengths = evenly_spaced_lengths(text2.size(), k);
  // Cells start as NAN, so a combination that can't be solved stays a gap instead of reading as 0.
  std::vector<std::vector<double>> rows(row_lengths.size(), std::vector<double>(column_lengths.size(), NAN));
  std::size_t finite = 0;
  for (std::size_t i = 0; i < row_lengths.size(); ++i) {
    for (std::size_t j = 0; j < column_lengths.size(); ++j) {
      std::optional<double> value;
      // The corner where both texts are complete is the user's own case, so its answer is taken
      // from the context without solving.
      if (row_lengths[i] == text1.size() && column_lengths[j] == text2.size()) {
        value = output_number(context.outputs, context.series.front());
      } else {
        const InputList inputs =
            with_input_replaced(with_input_replaced(context.inputs, first.name, prefix(text1, row_lengths[i])),
                                second.name, prefix(text2, column_lengths[j]));
        value = sampled_number(budget, context, inputs);
      }
      if (!value) continue;
      rows[i][j] = *value;
      ++finite;
    }
  }
  if (finite < 4) return std::nullopt;
  FigureDraft draft;
  draft.body =
      heat_map(rows, prefix_labels(text1, row_lengths), prefix_labels(text2, column_lengths), context.answer_note);
  draft.title = truncate_text(strip_trailing_parenthetical(label), 50) + " for the prefixes of " + first.name +
                " and " + second.name;
  draft.caption = "Each cell: " + lowercase_first_word(strip_trailing_parenthetical(label)) +
                  " for the first letters of " + first.name + " (row, its last letters shown) and of " + second.name +
                  " (column); the bottom-right cell is your full input.";
  return draft;
}

}  // namespace

std::optional<FigureDraft> letter_shift_figure(const FigureContext& context) {
  for (const auto& [name, value] : context.inputs) {
    const FigureInputSpec* spec = find_input_spec(context.input_specs, name);
    if (!spec || spec->type != "text") continue;
    const std::optional<std::string> text = input_text(value);
    if (!text) return std::nullopt;
    const std::u32string in = ascii_letters(*text);
    // A single letter shows no pattern, and very long texts are passed over; the search then goes
    // on to the next input.
    if (in.size() < 2 || in.size() > 400) continue;
    for (const FigureOutput& output : context.outputs) {
      if (!output.value.is_string()) continue;
      const std::u32string out = ascii_letters(output.value.as_string());
      // Letters are paired by position, so the first string output with an equal letter count is
      // taken. Equal sizes also keep out[i] in range below.
      if (out.size() != in.size()) continue;
      std::vector<std::string> categories;
      BarSeries shifts;
      for (std::size_t i = 0; i < std::min(in.size(), MAX_SHIFT_LETTERS); ++i) {
        categories.push_back(char_display(in[i]) + char_display(out[i]));
        // Both letters are raised to capitals first, so a change of case alone counts as a shift
        // of 0.
        const int shift = static_cast<int>(ascii_upper(out[i])) - static_cast<int>(ascii_upper(in[i]));
        // The remainder of a negative number is negative in C++, hence the added 26. X to A is 65
        // - 88 = -23, which becomes 3.
        shifts.values.push_back(static_cast<double>((shift % 26 + 26) % 26));
      }
      FigureDraft draft;
      draft.body =
          bar_chart(categories, {shifts}, {}, "Letter (in, out)", "Shift in the alphabet", context.answer_note);
      draft.title = "How far each letter of " + name + " moves";
      draft.caption = "For each letter of " + name + " and the same position of " + output.symbol +
                      ": how many places along the alphabet (A to Z, wrapping round) it moved" +
                      (in.size() > MAX_SHIFT_LETTERS ? " (first 40 letters)" : "") + ".";
      return draft;
    }
  }
  return std::nullopt;
}

std::optional<FigureDraft> text_prefix_figure(SampleBudget& budget, const FigureContext& context) {
  // The helpers read context.series.front() without checking, so an empty list must be turned away
  // here.
  if (context.series.empty()) return std::nullopt;
  std::vector<TextInput> texts;
  std::size_t position = 0;
  // Collects at most two texts, since the grid has two axes; further text inputs stay as entered
  // in each sample.
  while (texts.size() < 2) {
    std::optional<TextInput> next = next_text_input(context, position);
    if (!next) break;
    texts.push_back(std::move(*next));
  }
  if (texts.empty()) return std::nullopt;
  const std::string label = output_label(context.outputs, context.series.front());
  if (texts.size() == 2) return prefix_grid(budget, context, texts[0], texts[1], label);
  return growing_prefix(budget, context, texts[0], label);
}

}  // namespace qv
