#pragma once

// Values by category: bar charts on the shared y axis and frame, and heat
// maps of matrices shaded by size and coloured by sign.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Entry i belongs to category i; an absent entry draws no bar.
struct BarSeries {
  std::string label;
  std::vector<std::optional<double>> values;
};

// Empty when there is no category or no value at all. Highlights apply to a
// single series only.
std::string bar_chart(const std::vector<std::string>& categories, const std::vector<BarSeries>& series,
                      const std::vector<std::size_t>& highlighted, std::string_view x_label, std::string_view y_label,
                      std::string_view note);

std::string single_bar_chart(const std::vector<std::string>& categories, const BarSeries& series,
                             std::optional<std::size_t> highlight, std::string_view x_label, std::string_view y_label,
                             std::string_view note);

// At least one row; the first row's length gives the column count.
std::string heat_map(const std::vector<std::vector<double>>& rows, const std::vector<std::string>& row_labels,
                     const std::vector<std::string>& column_labels, std::string_view note);

}  // namespace qv
