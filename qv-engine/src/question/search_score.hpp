#pragma once

#include "qv/base/json.hpp"

namespace qv {

// A hit's score widened to 64 bits and rounded to 3 decimals, halves away
// from zero; null when not finite.
Json search_score_json(float score);

}  // namespace qv
