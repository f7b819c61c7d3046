#pragma once

#include <cstddef>
#include <functional>

// Test access to the index cache: nothing in a Model can make the locked
// lookup throw, so a test installs a fault there.
namespace qv {

// Called inside the locked lookup of every capability_index call while set.
void set_index_cache_lookup_fault(std::function<void()> fault);
std::size_t index_cache_entry_count();
bool index_cache_poisoned();
// Empties the cache, forgets the registered images and clears the poisoned
// flag, so that one test process can run the cache tests in any order.
void reset_index_cache();

}  // namespace qv
