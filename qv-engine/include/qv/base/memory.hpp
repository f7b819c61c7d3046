#pragma once

#include <cstddef>

namespace qv {

// Ends the process with "memory allocation of {} bytes failed".
[[noreturn]] void abort_out_of_memory(std::size_t bytes);
void* alloc_or_abort(std::size_t bytes);

}  // namespace qv
