/*
 * Claims the tokens of each written station so that passes checking claims skip their numbers,
 * unless an input naming a station still lacks a value.
 */
#include "qv/reader/stations.hpp"

#include <algorithm>

#include "qv/reader/label_numbers.hpp"

namespace qv {

bool takes_station(const ReadingState& state) {
  return std::any_of(state.procedure.inputs.begin(), state.procedure.inputs.end(), [&](const InputSpec& input) {
    return names_station(input.meaning) && !state.inputs.contains(input.symbol);
  });
}

void claim_stations(ReadingState& state) {
  if (takes_station(state)) return;
  const std::span<const Token> tokens = state.tokens;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::size_t end = station_end(tokens, i);
    if (end == 0) continue;
    for (std::size_t k = i; k < end; ++k) state.claimed[k] = true;
    // The loop's ++i then lands on end, the first token past the station.
    i = end - 1;
  }
}

}  // namespace qv
