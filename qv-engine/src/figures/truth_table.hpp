#pragma once

// Truth tables and Karnaugh maps of evaluated assignments.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A cell without value is an assignment that gave no answer.
struct TruthCell {
  bool has_value = false;
  double value = 0.0;
};

struct TruthColumn {
  std::string name;
  std::vector<TruthCell> cells;  // by row number
};

// The bits of `value` at positions high - 1 down to low, as "0" and "1".
std::string assignment_bits(std::size_t value, std::size_t low, std::size_t high);

// A table of 1 to 4 variables and 1 to 4 columns; the first variable is the
// most significant bit of the row number.
std::string truth_table_svg(const std::vector<std::string>& variables, const std::vector<TruthColumn>& columns,
                            bool ring, std::size_t ring_row, std::string_view note);

// One column of 5 or 6 variables as a map with Gray-code headers.
std::string karnaugh_map_svg(const std::vector<std::string>& variables, const std::vector<TruthCell>& cells, bool ring,
                             std::size_t ring_row, std::string_view note);

}  // namespace qv
