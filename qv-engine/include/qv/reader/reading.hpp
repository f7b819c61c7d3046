#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qv/reader/doubt.hpp"
#include "qv/solver/dimension.hpp"
#include "qv/solver/solve_request.hpp"

namespace qv {

// One reading of a question by one capability. It owns its texts and lists;
// destroying it releases them.
struct Reading {
  std::string key;
  InputList inputs;  // in the order placed
  std::vector<std::string> needs;
  std::vector<Doubt> doubts;
  std::optional<std::string> target;
  std::uint64_t unread = 0;  // stated values placed in no input
  std::vector<std::string> unplaced;  // those values as written, when known
  std::vector<std::string> compared_aside;  // values a check compares a result with, left out, as written
  // Of those, the ones given to a result by its symbol ("assumed Pa = 50 kN/m"),
  // as (result symbol, value as written).
  std::vector<std::pair<std::string, std::string>> figured_results;
  std::vector<std::string> read_aside;  // values of what its stated inputs were read for, as written
  std::vector<std::string> unknown_units;  // units among them that the unit table does not know
  std::uint64_t unfit = 0;  // values among them of a kind no input of the capability takes
  // Values whose words say they measure what no input of the capability
  // measures ("a reservoir of 45 million m³"): context, read and left aside.
  std::vector<std::string> aside;
  std::vector<std::pair<std::string, Dimension>> result_figures;  // see ReadingState
  // Values left over that only describe ("a 20 mm thick specimen" beside
  // its drainage path) once every input has its value: listed as aside too.
  std::vector<std::string> described;
  // Values placed by their kind alone, as (input symbol, value as written).
  std::vector<std::pair<std::string, std::string>> wordless;
  float score = 0.0f;
  float fit = 0.0f;
  // The share of the capability's name words that the question says.
  float named = 0.0f;
  // How many of those name words the question says.
  std::size_t named_words = 0;
  // Whether the question says a word of one of the capability's results.
  bool result_said = false;
  // Tokens of negation words the reading read as a value ("no end contractions").
  std::vector<std::size_t> negations_read;
};

// Nothing lacking, nothing doubted and nothing left unplaced.
bool reading_complete(const Reading& reading);

// Best score first, ties by key, stable otherwise.
void sort_readings_by_score(std::vector<Reading>& list);

}  // namespace qv
