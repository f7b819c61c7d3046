#pragma once

#include "number_reading.hpp"

namespace qv {

// "the width and the depth of flow are 3.6 m and 1.15 m respectively": the
// names listed go with the values listed, in order; names that do not each
// name a free input taking its value leave the values unread.
void pair_respectively(NumberReading& s);

}  // namespace qv
