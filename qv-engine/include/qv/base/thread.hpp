#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include <pthread.h>

namespace qv {

// A thread started with a chosen stack size; std::thread cannot set one.
// Like std::thread it must be joined or detached before it is destroyed.
// The function must not let an exception escape: errors cross threads as
// values, never as exceptions.
class StackThread {
 public:
  StackThread(StackThread&& other) noexcept;
  StackThread& operator=(StackThread&& other) noexcept;
  StackThread(const StackThread&) = delete;
  StackThread& operator=(const StackThread&) = delete;
  ~StackThread();

  bool joinable() const { return joinable_; }
  void join();
  void detach();

 private:
  friend std::optional<StackThread> start_thread(std::size_t, std::function<void()>);
  explicit StackThread(pthread_t handle) : handle_(handle), joinable_(true) {}

  pthread_t handle_{};
  bool joinable_ = false;
};

// Starts fn on a new thread whose stack holds at least stack_bytes.
// Gives no thread when the system refuses one.
std::optional<StackThread> start_thread(std::size_t stack_bytes, std::function<void()> fn);

// A claim on one of the thread's spare objects, kept from call to call so
// that repeated calls allocate little. A call from inside another finds the
// spare claimed (taken() is false) and works on storage of its own.
class SpareClaim {
 public:
  explicit SpareClaim(bool& in_use) : in_use_(in_use), taken_(!in_use) { in_use_ = true; }
  ~SpareClaim() {
    if (taken_) in_use_ = false;
  }
  SpareClaim(const SpareClaim&) = delete;
  SpareClaim& operator=(const SpareClaim&) = delete;

  bool taken() const { return taken_; }

 private:
  bool& in_use_;
  bool taken_;
};

// The processors the calling thread may run on (its affinity, which a
// process started under taskset or a container's CPU limit narrows), not
// the machine's count; 0 when the system does not say.
unsigned usable_processors();

// The stack size of the workers that run solves.
inline constexpr std::size_t WORKER_STACK_BYTES = std::size_t{64} << 20;

}  // namespace qv
