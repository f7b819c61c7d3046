#pragma once

// What every figure kind works from: the base solution's outputs, the
// series a figure plots, the declared inputs and the inputs that figures may
// vary, and how a sample value is written back into the request's inputs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "figures/sample_budget.hpp"
#include "qv/base/json.hpp"
#include "qv/solver/model_data.hpp"
#include "qv/solver/solution.hpp"
#include "qv/solver/solve_request.hpp"

namespace qv {

struct FigureOutput {
  std::string symbol;
  std::string unit;
  std::string meaning;
  Json value;
};

// A whole output, or one entry of the list an output holds.
struct SeriesRef {
  std::string symbol;
  std::optional<std::size_t> index;

  static SeriesRef whole(std::string symbol) { return {std::move(symbol), std::nullopt}; }
  static SeriesRef entry(std::string symbol, std::size_t index) { return {std::move(symbol), index}; }
  bool is_entry() const { return index.has_value(); }
  bool operator==(const SeriesRef&) const = default;
};

struct FigureInputSpec {
  std::optional<double> min;
  std::optional<double> max;
  std::optional<InputSpec> input_spec;  // absent for a relation symbol
  std::string symbol;
  std::string meaning;
  std::string type;
  std::string unit;
  std::vector<std::string> choices;
};

struct FigureContext {
  // The categories of shaded figures in the order they were first drawn:
  // a category keeps its colour in every figure of the answer.
  mutable std::vector<std::string> category_colours;
  std::string focus_symbol;
  std::vector<FigureOutput> outputs;
  std::vector<SeriesRef> series;
  std::string answer_note;
  std::vector<FigureInputSpec> input_specs;
  std::optional<std::string> default_shade;
  InputList inputs;
};

// A number written inside a text input, by byte positions.
struct TextNumber {
  std::string text;
  std::size_t start = 0;
  std::size_t end = 0;

  bool operator==(const TextNumber&) const = default;
};

struct FigureInput {
  std::optional<std::size_t> entry;
  std::optional<double> min;
  std::optional<double> max;
  std::optional<double> step;
  bool is_matrix = false;
  std::size_t columns = 0;
  std::string symbol;
  std::string typed_unit;
  std::string label;
  // The short name of titles: the meaning, or the input's phrase where the
  // meaning carries units or notes ("pumping rates, entry 2"). Empty: the
  // label serves.
  std::string title_label;
  std::string unit;
  std::vector<double> values;
  std::vector<SeriesRef> series;
  std::optional<TextNumber> text_number;
  std::optional<std::string> shade;
  std::optional<std::vector<double>> explicit_values;
  double value = 0.0;
  bool whole = false;
  bool signed_ = false;  // "signed" is a keyword
  bool log_scale = false;
  bool walk = false;
};

// The colour number of a category across the figures of one answer.
std::size_t category_colour(const FigureContext& context, const std::string& category);

// A JSON number whose text reads as a finite double.
std::optional<double> json_finite_number(const Json& value);

// Outputs and series.
std::vector<FigureOutput> solution_outputs(const Model& model, std::string_view key, const Solution& solution);
std::optional<double> output_number(const std::vector<FigureOutput>& outputs, const SeriesRef& series);
std::optional<std::vector<double>> json_number_list(const std::vector<Json>& values);
std::optional<std::string> output_value_text(const FigureOutput& output);
std::string output_label(const std::vector<FigureOutput>& outputs, const SeriesRef& ref);

// Characters of an output's name in its label: enough for every name of the
// model whole.
inline constexpr std::size_t OUTPUT_LABEL_CHARS = 64;

// An output's meaning without the unit it states, which its label writes
// once at the end: "flow per unit width at x = 0 (m^2/s, positive toward
// x = L)" is the flow per unit width at x = 0.
std::string meaning_without_unit(std::string_view meaning, std::string_view unit);

// The pieces of the context, in the order build_figures makes them.
std::string focus_symbol(const Model& model, std::string_view key, const Solution& solution);
std::vector<SeriesRef> figure_series(const std::vector<FigureOutput>& outputs, std::string_view focus);
std::optional<std::string> default_shade(const std::vector<FigureOutput>& outputs);
std::string answer_note(const std::vector<FigureOutput>& outputs, std::string_view focus,
                        const std::vector<SeriesRef>& series);

// The context of one request from its base solution; nothing when the
// solution has no outputs.
std::optional<FigureContext> figure_context(const Model& model, std::string_view key, const InputList& inputs,
                                            const Solution& base);

// Inputs.
std::vector<FigureInputSpec> figure_input_specs(const Model& model, std::string_view key);
std::string inputs_note(const InputList& inputs);
std::vector<FigureInput> collect_figure_inputs(const std::vector<FigureInputSpec>& specs, const InputList& inputs,
                                               const SampleBudget& budget);
bool not_a_node_number(const std::vector<std::string>& node_names, const std::vector<FigureInputSpec>& specs,
                       const FigureInput& input);
std::pair<double, double> sweep_range(const FigureInput& input);
InputList sample_input_value(const InputList& inputs, const FigureInput& input, double x);
InputList with_input_replaced(const InputList& inputs, std::string_view name, std::string_view text);

// The first spec with this symbol, or null.
const FigureInputSpec* find_input_spec(const std::vector<FigureInputSpec>& specs, std::string_view symbol);

// Nearest integer, halves away from zero, saturating at the 64-bit limits;
// NaN gives 0.
std::int64_t round_half_away(double x);

// Probes the candidates near the user's values, drops those that change
// nothing and sorts the rest, most influential first.
std::vector<FigureInput> probe_figure_inputs(const InputList& inputs, std::vector<FigureInput> candidates,
                                             const FigureContext& context, SampleBudget& budget);

// The figure kinds drawn by the engine itself.
std::optional<FigureDraft> choice_bars_figure(SampleBudget& budget, const FigureContext& context);
std::optional<FigureDraft> matrix_heat_map_figure(const FigureContext& context);
std::optional<FigureDraft> letter_shift_figure(const FigureContext& context);
std::optional<FigureDraft> text_prefix_figure(SampleBudget& budget, const FigureContext& context);

}  // namespace qv
