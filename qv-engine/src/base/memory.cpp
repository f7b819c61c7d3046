#include "qv/base/memory.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "qv/base/sanitizer.hpp"

namespace qv {

namespace {

// The new-handler cannot learn the size asked for; it serves only
// allocations that do not pass through the replaced operator new below.
void new_handler_abort() { abort_out_of_memory(0); }

const bool new_handler_installed = (std::set_new_handler(new_handler_abort), true);

}  // namespace

[[noreturn]] void abort_out_of_memory(std::size_t bytes) {
  (void)new_handler_installed;
  // No allocation from here on: the message goes out through a fixed buffer.
  char line[64];
  int n = std::snprintf(line, sizeof line, "memory allocation of %zu bytes failed\n", bytes);
  if (n > 0) std::fwrite(line, 1, static_cast<std::size_t>(n), stderr);
  std::fflush(stderr);
  std::abort();
}

void* alloc_or_abort(std::size_t bytes) {
  // malloc aligns to at least 8 bytes (max_align_t).
  void* p = std::malloc(bytes == 0 ? 1 : bytes);
  if (p == nullptr) abort_out_of_memory(bytes);
  return p;
}

}  // namespace qv

// Every C++ allocation of the process ends it with the runtime's message on
// exhaustion, the size included; the new-handler could not report the size.
// The sanitizer builds keep their own allocator checks instead.
#if !defined(QV_ADDRESS_SANITIZER)
// GCC cannot see that these deletes only ever get blocks of the news here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t bytes) {
  void* p = std::malloc(bytes == 0 ? 1 : bytes);
  if (p == nullptr) qv::abort_out_of_memory(bytes);
  return p;
}

void* operator new[](std::size_t bytes) { return ::operator new(bytes); }

void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
  return std::malloc(bytes == 0 ? 1 : bytes);
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// A solve over long lists builds buffers of some hundred kilobytes and frees
// them: by default each went to the kernel (mmap, or a trimmed heap top) and
// was faulted in again, page by page, on the next solve. Kept in the heap,
// they are reused. The thresholds are fixed, so the process keeps at most
// the trim threshold of free heap.
const bool heap_kept = [] {
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
  return true;
}();

// A short-lived tool spends most of its time faulting in the heap page by
// page (loading the model and the question index touches some megabytes).
// The heap therefore grows in steps of 16 MB, and the first step asks for
// transparent huge pages: a few faults instead of hundreds. Where the kernel
// offers none the advice does nothing.
const bool heap_on_huge_pages = [] {
  constexpr std::size_t step = 16 * 1024 * 1024;
  constexpr std::size_t grow_size = 512 * 1024;
  constexpr std::uintptr_t huge_page = 2 * 1024 * 1024;
  mallopt(M_TOP_PAD, static_cast<int>(step));
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto before = reinterpret_cast<std::uintptr_t>(sbrk(0));
  // Larger than what is left of the first heap: this makes the heap grow.
  // (volatile, or the compiler drops the pair.)
  void* volatile grow = std::malloc(grow_size);
  std::free(grow);
  const auto after = reinterpret_cast<std::uintptr_t>(sbrk(0));
  const std::uintptr_t start = (before + page - 1) / page * page;
  if (after <= start) return true;
  madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
  // malloc wrote its chunk headers there before the advice, so the huge-page
  // blocks they lie in stay on small pages: those are filled now in one
  // call instead of by some hundred faults. Older kernels refuse the call.
  const std::uintptr_t touched_end = (start + grow_size + page + huge_page - 1) / huge_page * huge_page;
  madvise(reinterpret_cast<void*>(start), std::min(after, touched_end) - start, MADV_POPULATE_WRITE);
  return true;
}();

}  // namespace
#endif
