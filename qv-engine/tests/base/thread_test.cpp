#include "qv/base/thread.hpp"

#include <gtest/gtest.h>

#include <pthread.h>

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
