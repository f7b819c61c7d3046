#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "qv/base/json.hpp"
#include "qv/question/matching.hpp"
#include "qv/reader/reading_state.hpp"

namespace qv {

struct StatedList {
  std::size_t token = 0;  // the list token, or the first number of a run
  Json value;
  // A run written in running text: its number tokens, the unit of its items
  // ("500 m, 700 m and 900 m", "300, 250 and 200 mm") and the tokens after
  // its last number that the unit takes.
  std::vector<std::size_t> items;
  std::optional<UnitReading> unit;
  std::size_t tail = 0;
  // "L = 850/1100/640 m": the entries of a list written with slashes, a
  // list only where a list input's symbol or name stands before it.
  std::vector<double> slashed;
};

// Bracket lists, and runs of numbers when the procedure takes lists: three
// or more, or two that the words before or after them name as a list input.
std::vector<StatedList> read_stated_lists(ReadingState& state);

void place_stated_lists(const std::vector<StatedList>& lists, ReadingState& state);

// Both, one after the other.
void place_lists(ReadingState& state);

// "(1 cm of excess rainfall)" beside ordinates "per cm of excess": a value
// that states the unit a list input's meaning counts per, read and left
// aside; any other value of that kind is left for the other passes.
void read_list_unit_statements(ReadingState& state);

// "850/1100/640", "100 / 200 / 300", "2e-3/3e-5": the entries of a number
// written with slashes, as written; none where one is no plain number.
std::vector<std::string> slash_entries(const Token& t);

// "1-2" written with no blank: the token of the second node, or 0 where no
// pair of whole node numbers starts at `k`.
std::size_t node_pair_end(std::span<const Token> tokens, std::size_t k);

// The pair of nodes as a pipe's list entry takes it.
Json node_pair(double a, double b);

// 1 for an empty list or one whose first element is no list, one more for
// each level of first elements that are lists; 0 for anything not a list.
std::size_t list_depth(const Json& value);

}  // namespace qv
