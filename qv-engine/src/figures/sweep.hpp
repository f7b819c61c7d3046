#pragma once

// Sample ranges of one varying input, the order their samples are solved
// in, and the names every figure of a varying input uses.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "figures/figure_context.hpp"

namespace qv {

// One solved sample: one optional value per series of the input, in the
// input's series order, and the category label there.
struct SweepPoint {
  std::vector<std::optional<double>> values;
  double x = 0.0;
  std::optional<std::string> category;
};

// Ascending, with the user's value among them (so possibly one more than
// asked for); an explicit list that already holds it keeps its order.
std::vector<double> sweep_samples(const FigureInput& input, std::size_t n);

// 0 .. count - 1: the ends, then the middle, then the quarters, ...
std::vector<std::size_t> coarse_to_fine_order(std::size_t count);

std::string input_axis_label(const FigureInput& input);
std::string input_short_name(const FigureInput& input);
// How titles name the input: its short name, or its label without a
// closing note.
std::string input_title_name(const FigureInput& input);

// The meaning of the first output with this symbol, its symbol when the
// meaning is empty, the symbol itself when no output has it.
std::string output_meaning(const std::vector<FigureOutput>& outputs, std::string_view symbol);

// The category text of an output's value.
std::optional<std::string> output_value_label(const std::vector<FigureOutput>& outputs,
                                              const std::optional<std::string>& symbol);

// The pieces of a text between ',', ';' and ' ', trimmed, empty ones left out.
std::vector<std::string> name_tokens(std::string_view text);

}  // namespace qv
