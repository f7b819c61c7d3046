#pragma once

namespace qv {

// The end of the array or object that starts at `start`, found by matching
// brackets outside strings, 64 bytes at a time; nothing else is checked, so
// this is only for text known to be valid. Returns `end` when it does not close.
const char* skip_container(const char* start, const char* end);

}  // namespace qv
