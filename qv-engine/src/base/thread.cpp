/*
 * Runs a function on a POSIX thread with a chosen stack size, and counts the processors the caller
 * may run on. start_thread moves the function to the heap and thread_entry frees it after the run.
 * The returned StackThread must be joined, detached or moved from before it is destroyed, or the
 * program terminates.
 */
#include "qv/base/thread.hpp"

#include <sched.h>

#include <cerrno>
#include <exception>
#include <memory>
#include <thread>
#include <utility>

namespace qv {

namespace {

void* thread_entry(void* arg) {
  std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(arg));
  (*fn)();
  return nullptr;
}

}  // namespace

// joinable_ marks the one object answerable for the thread; the source loses it, so its destructor
// does nothing.
StackThread::StackThread(StackThread&& other) noexcept
    : handle_(other.handle_), joinable_(std::exchange(other.joinable_, false)) {}

StackThread& StackThread::operator=(StackThread&& other) noexcept {
  if (this != &other) {
    // Overwriting a handle that is still joinable would lose that thread.
    if (joinable_) std::terminate();
    handle_ = other.handle_;
    joinable_ = std::exchange(other.joinable_, false);
  }
  return *this;
}

StackThread::~StackThread() {
  if (joinable_) std::terminate();
}

void StackThread::join() {
  if (joinable_) {
    pthread_join(handle_, nullptr);
    joinable_ = false;
  }
}

void StackThread::detach() {
  if (joinable_) {
    pthread_detach(handle_);
    joinable_ = false;
  }
}

std::optional<StackThread> start_thread(std::size_t stack_bytes, std::function<void()> fn) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return std::nullopt;
  int rc = pthread_attr_setstacksize(&attr, stack_bytes);
  auto* boxed = new std::function<void()>(std::move(fn));
  pthread_t handle{};
  if (rc == 0) rc = pthread_create(&handle, &attr, thread_entry, boxed);
  pthread_attr_destroy(&attr);
  // No thread started, so the box is still ours to delete. After a successful create it belongs to
  // the new thread and may already be gone.
  if (rc != 0) {
    delete boxed;
    return std::nullopt;
  }
  return StackThread(handle);
}

unsigned usable_processors() {
  // A set for more processors than cpu_set_t holds is allocated.
  for (int processors = CPU_SETSIZE; processors <= (1 << 16); processors *= 4) {
    cpu_set_t* set = CPU_ALLOC(processors);
    if (set == nullptr) break;
    const std::size_t bytes = CPU_ALLOC_SIZE(processors);
    const bool known = sched_getaffinity(0, bytes, set) == 0;
    const int count = known ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (known) return static_cast<unsigned>(count);
    // EINVAL means the set was too small for the kernel's mask, so a set four times larger is
    // tried; other errors would not be cured by size.
    if (errno != EINVAL) break;
  }
  return std::thread::hardware_concurrency();
}

}  // namespace qv
