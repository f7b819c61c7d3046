#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app_state.hpp"

namespace desktop {

struct ComputeJob {
  std::shared_ptr<ResultChannel> sender;
  CapabilityForm form;
  const ModelEntry* model = nullptr;
  std::shared_ptr<AppHost> context;
  JobStamp stamp;
};

struct RerenderJob {
  std::shared_ptr<ResultChannel> sender;
  std::vector<RenderedFigure> figures;
  std::shared_ptr<AppHost> context;
  JobStamp stamp;
  std::uint64_t figures_mark = 0;
};

// Raises the generation, marks the page busy and hands a copy of its form to
// a compute worker; nothing unless a capability page is shown.
void start_compute(DesktopApp& app);

// Switches the theme; re-renders the page's figures when they were drawn for
// the other theme.
void switch_theme(DesktopApp& app);

void run_compute_job(ComputeJob job);
void rerender_figures_job(RerenderJob job);

// Parses the model data and builds the search index in the background.
void warm_up_engine();

// Background jobs run on threads of their own with a 64 MiB stack. The
// process waits for them before it exits: a thread still ending while the
// process takes down its statics, or while the leak check stops every
// thread, can crash the exit. False when the thread cannot be made, or once
// end_job_threads has begun (the body is then dropped unrun).
bool spawn_job_thread(std::function<void()> body);

// How long the exit waits for the jobs: a computation with its figures
// ends well within it, also in the sanitizer build.
inline constexpr std::chrono::seconds JOB_EXIT_BOUND{30};

// Waits until every job thread has ended, at most `bound`; no job thread
// starts after the call. False when one was still running at the bound.
bool end_job_threads(std::chrono::milliseconds bound);

}  // namespace desktop
