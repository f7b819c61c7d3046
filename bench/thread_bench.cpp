#include "qv/base/thread.hpp"

#include <benchmark/benchmark.h>

// What one computation pays before any work: a worker with a 64 MiB stack.
static void BM_StartWorkerThread(benchmark::State& state) {
  for (auto _ : state) {
    int touched = 0;
    auto thread = qv::start_thread(qv::WORKER_STACK_BYTES, [&] { touched = 1; });
    thread->join();
    benchmark::DoNotOptimize(touched);
  }
}
BENCHMARK(BM_StartWorkerThread);
