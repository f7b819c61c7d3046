#pragma once

// A fast path held to the same work as the run on Pv alone: the result, the
// error, the work count and the work limit falling anywhere inside.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>

#include "qv/runtime/work_limit.hpp"

// What a run gave and counted: its text, the units and whether it hit the
// work limit (`limit` units after the start; none when unlimited).
using RunOutcome = std::tuple<std::string, uint64_t, bool>;

inline RunOutcome measured_run(const std::function<std::string()>& run, uint64_t limit) {
  const uint64_t before = qv::work_counter_read();
  qv::work_limit_set(limit == qv::WORK_UNLIMITED ? limit : before + limit);
  const std::string text = run();
  qv::work_limit_set(qv::WORK_UNLIMITED);
  const bool hit = qv::work_limit_hit_take();
  return {text, qv::work_counter_read() - before, hit};
}

// The run with the fast paths on (set_fast(true)) agrees with the run with
// them off, without a limit and with the limit at every `stride`-th unit of
// the whole run. The fast paths are on again afterwards, whatever failed.
inline void expect_same_runs(const std::function<std::string()>& run, uint64_t stride, const std::string& name,
                             void (*set_fast)(bool)) {
  struct On {
    void (*set)(bool);
    ~On() { set(true); }
  };
  const auto both = [&](uint64_t limit) {
    RunOutcome general;
    {
      const On again{set_fast};
      set_fast(false);
      general = measured_run(run, limit);
    }
    return std::pair(general, measured_run(run, limit));
  };
  const auto [general, fast] = both(qv::WORK_UNLIMITED);
  ASSERT_EQ(fast, general) << name;
  const uint64_t total = std::get<1>(general);
  for (uint64_t limit = 0; limit < total; limit += stride) {
    const auto [g, f] = both(limit);
    ASSERT_EQ(f, g) << name << ", work limit " << limit << " of " << total;
    ASSERT_TRUE(std::get<2>(g)) << name << ", work limit " << limit << " of " << total;
  }
}

// A fast path held to steps written on Pv alone in the test: the same
// outcome without a limit and with the limit at every unit of the run.
inline void expect_same_at_every_limit(const std::function<std::string()>& fast,
                                       const std::function<std::string()>& general, const std::string& name) {
  const RunOutcome unlimited = measured_run(general, qv::WORK_UNLIMITED);
  ASSERT_EQ(measured_run(fast, qv::WORK_UNLIMITED), unlimited) << name;
  for (uint64_t limit = 0; limit < std::get<1>(unlimited); ++limit) {
    ASSERT_EQ(measured_run(fast, limit), measured_run(general, limit)) << name << ", work limit " << limit;
  }
}
