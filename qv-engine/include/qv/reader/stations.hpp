#pragma once

#include "qv/reader/reading_state.hpp"

namespace qv {

// "the culvert at chainage 3+400": a station where no input of the
// capability takes one only says where; its numbers are no values. Where
// an input does take one ("PVI at chainage 1+000"), the single numbers
// read it as that input's value.
void claim_stations(ReadingState& state);

// Whether an input of the capability without a value yet takes a station.
bool takes_station(const ReadingState& state);

}  // namespace qv
