#pragma once

// The figure builders that the plan calls, and the small helpers shared by
// the builders and the engine's own figure kinds. Each builder decides by
// itself whether its figure applies, never fails, and samples only through
// evaluate_sample.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "figures/figure_context.hpp"
#include "qv/figures/figure_document.hpp"

namespace qv {

std::optional<FigureDraft> sweep_figure(SampleBudget& budget, const FigureContext& context, const FigureInput& input,
                                        std::size_t n);
std::optional<FigureDraft> truth_table_figure(SampleBudget& budget, const FigureContext& context);
std::vector<FigureDraft> genotype_figure(SampleBudget& budget, const FigureContext& context);
std::optional<FigureDraft> graph_figure(const FigureContext& context);
std::optional<FigureDraft> plane_figure(const FigureContext& context);
std::optional<FigureDraft> roots_figure(SampleBudget& budget, const FigureContext& context, const FigureInput* input);
std::optional<FigureDraft> list_figure(const FigureContext& context);
std::optional<FigureDraft> object_bars_figure(const FigureContext& context, std::size_t minimum);
std::optional<FigureDraft> grid_figure(SampleBudget& budget, const FigureContext& context, const FigureInput& first,
                                       const FigureInput& second);
std::optional<FigureDraft> side_by_side_figure(const FigureContext& context, std::size_t minimum);

struct ComplexNumber {
  double re = 0.0;
  double im = 0.0;

  bool operator==(const ComplexNumber&) const = default;
};

// A finite number, or an object whose "re" and "im" are finite numbers.
std::optional<ComplexNumber> json_complex(const Json& value);
std::string complex_text(double re, double im);

// 1 to 40 rows of 1 to 40 finite numbers, all rows of one length.
std::optional<std::vector<std::vector<double>>> json_matrix_rows(const Json& value);

std::string computed_title(std::string_view text);

// "Q", or "L[2]" for the second entry of L.
std::string indexed_name(const SeriesRef& series);

struct TextInput {
  std::string name;
  std::string text;
};

// The next request input from `position` on that is declared "text" and
// holds 3 to 400 characters, each alphabetic or a blank; `position` moves
// past it.
std::optional<TextInput> next_text_input(const FigureContext& context, std::size_t& position);

std::vector<std::size_t> evenly_spaced_lengths(std::size_t n, std::size_t k);
std::vector<std::string> prefix_labels(const std::u32string& characters, const std::vector<std::size_t>& lengths);

std::string char_display(char32_t c);

}  // namespace qv
