#include "qv/base/thread.hpp"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <thread>

namespace {

std::size_t current_stack_size() {
  pthread_attr_t attr;
  pthread_getattr_np(pthread_self(), &attr);
  std::size_t size = 0;
  pthread_attr_getstacksize(&attr, &size);
  pthread_attr_destroy(&attr);
  return size;
}

}  // namespace

TEST(FoundationThread, RunsWithTheRequestedStack) {
  std::size_t seen = 0;
  auto thread = qv::start_thread(qv::WORKER_STACK_BYTES, [&] { seen = current_stack_size(); });
  ASSERT_TRUE(thread.has_value());
  thread->join();
  EXPECT_FALSE(thread->joinable());
  EXPECT_GE(seen, qv::WORKER_STACK_BYTES);
}

TEST(FoundationThread, DeepRecursionFitsTheLargeStack) {
  // About 32 MiB of frames: more than a default 8 MiB stack holds.
  struct Deep {
    static int run(int n) {
      volatile char pad[1024];
      pad[0] = static_cast<char>(n);
      return n == 0 ? pad[0] : run(n - 1) + (pad[0] & 1);
    }
  };
  int result = -1;
  auto thread = qv::start_thread(qv::WORKER_STACK_BYTES, [&] { result = Deep::run(30000); });
  ASSERT_TRUE(thread.has_value());
  thread->join();
  EXPECT_EQ(result, 15000);
}

// A process may be kept to fewer processors than the machine has (taskset, a
// container's limit): the count is of those it may use.
TEST(FoundationThread, UsableProcessorsFollowTheAffinity) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(qv::usable_processors(), unsigned(CPU_COUNT(&all)));
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  unsigned narrowed = 0;
  // On a thread of its own, so that the test's own affinity stays.
  std::thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (sched_setaffinity(0, sizeof one, &one) == 0) narrowed = qv::usable_processors();
  }).join();
  EXPECT_EQ(narrowed, 1u);
}
