#pragma once

// What the Hardy Cross files share: the switch of their machine-number
// paths, the runtime pieces they all build, and the network the balance
// last read, which the loop check of the same request takes again.

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "civil/toolkit.hpp"

namespace civil {

// Off in tests only, to hold the fast paths to the general runs (the
// parallel pipes' flows take it too).
inline thread_local bool network_fast_paths = true;

// A List of Floats made of C++-side items.
Pv list_of(std::vector<Pv> items);

// The loop's (pipe index, sign) pairs in key order.
qv::Result<std::vector<Unpacked>, qv::PyError> loop_items(const Pv& loop);

// What the loop check reads of a network: its edges, the pipes' k and each
// loop's (pipe index, sign) pairs.
struct NetworkLoops {
  Pv edges;
  Pv ks;
  std::vector<std::vector<Unpacked>> loops;
};

// Keeps the network hardy_cross_balance read from these inputs, with the
// units its reading counted, for the loop check of the same request.
void remember_network(std::initializer_list<const Pv*> inputs, const Pv& edges, const Pv& ks,
                      std::vector<std::vector<Unpacked>> loops, uint64_t work);

}  // namespace civil
