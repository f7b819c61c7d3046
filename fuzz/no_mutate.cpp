// LLVMFuzzerMutate for the replay drivers, which never call a custom
// mutator: the input stays as it is.

#include <cstddef>
#include <cstdint>

extern "C" size_t LLVMFuzzerMutate(uint8_t*, size_t size, size_t) { return size; }
