#include "jobs.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <utility>

#include "civil/model_instance.hpp"
#include "civil/question_index.hpp"
#include "qv/base/thread.hpp"
#include "theme.hpp"

namespace desktop {

namespace {

// The job threads not yet joined. A job may start another as it ends (the
// compute launcher's waiting job), so any thread may add one. It outlives
// the statics: a thread past the exit's bound still marks its end here.
struct JobThreads {
  struct Entry {
    std::uint64_t id;
    qv::StackThread thread;
    bool ended = false;
  };
  std::mutex mutex;
  std::condition_variable ended_one;
  std::vector<Entry> entries;
  std::uint64_t next_id = 0;
  bool closed = false;
};

JobThreads& job_threads() {
  static JobThreads* const threads = new JobThreads;
  return *threads;
}

// Joins the threads that have marked their end: all that is left of them
// is their exit.
void join_ended(std::vector<JobThreads::Entry>& entries) {
  for (JobThreads::Entry& entry : entries) {
    if (entry.ended) entry.thread.join();
  }
  std::erase_if(entries, [](const JobThreads::Entry& entry) { return entry.ended; });
}

// Runs the body and lets it go, its captures with it.
void run_job(std::function<void()> body) {
  // An escaping exception ends this worker only; the interface goes on.
  try {
    body();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quelta: a background job failed: %s\n", error.what());
  } catch (...) {
    std::fputs("quelta: a background job failed\n", stderr);
  }
}

void mark_ended(std::uint64_t id) {
  JobThreads& jobs = job_threads();
  std::lock_guard lock(jobs.mutex);
  for (JobThreads::Entry& entry : jobs.entries) {
    if (entry.id == id) entry.ended = true;
  }
  jobs.ended_one.notify_all();
}

}  // namespace

bool spawn_job_thread(std::function<void()> body) {
  JobThreads& jobs = job_threads();
  // Held until the thread is listed: it marks its end only after that.
  std::lock_guard lock(jobs.mutex);
  if (jobs.closed) return false;
  join_ended(jobs.entries);
  const std::uint64_t id = jobs.next_id++;
  std::optional<qv::StackThread> thread =
      qv::start_thread(qv::WORKER_STACK_BYTES, [id, body = std::move(body)]() mutable {
        run_job(std::exchange(body, nullptr));
        mark_ended(id);
      });
  if (!thread) return false;
  jobs.entries.push_back({id, std::move(*thread)});
  return true;
}

bool end_job_threads(std::chrono::milliseconds bound) {
  JobThreads& jobs = job_threads();
  std::unique_lock lock(jobs.mutex);
  jobs.closed = true;
  const bool all_ended = jobs.ended_one.wait_for(lock, bound, [&jobs] {
    return std::all_of(jobs.entries.begin(), jobs.entries.end(),
                       [](const JobThreads::Entry& entry) { return entry.ended; });
  });
  join_ended(jobs.entries);
  // Past the bound the exit goes on without them.
  for (JobThreads::Entry& entry : jobs.entries) entry.thread.detach();
  jobs.entries.clear();
  return all_ended;
}

void start_compute(DesktopApp& app) {
  CapabilityPage* page = app.capability_page();
  if (page == nullptr) return;
  ++app.generation;
  page->busy = true;
  page->computing_entries = form_entries(page->form);
  ComputeJob job{app.channel, page->form, page->model, app.host, app.stamp_for(*page)};
  app.launcher->launch([job = std::move(job)]() mutable { run_compute_job(std::move(job)); });
}

void run_compute_job(ComputeJob job) {
  auto [outcome, request] = compute_outcome(*job.model, job.form);
  std::vector<RenderedFigure> figures;
  if (outcome.answered) figures = compute_figures(job.model->model, request, job.stamp.dark, 2.0f);
  job.sender->send(Computed{std::move(outcome), std::move(figures), job.stamp});
  job.context->repaint();
}

void rerender_figures_job(RerenderJob job) {
  for (RenderedFigure& figure : job.figures) {
    std::optional<FigureImage> image = render_svg_figure(figure.svg, job.stamp.dark, 2.0f);
    figure.image = image ? std::make_shared<const FigureImage>(std::move(*image)) : nullptr;
  }
  job.sender->send(Refigured{std::move(job.figures), job.stamp, job.figures_mark});
  job.context->repaint();
}

void switch_theme(DesktopApp& app) {
  app.dark = !app.dark;
  apply_theme(app.dark);
  CapabilityPage* page = app.capability_page();
  if (page == nullptr || page->figures.empty() || page->figures_dark == app.dark) return;
  RerenderJob job{app.channel, {}, app.host, app.stamp_for(*page), page->figures_mark};
  for (const FigureView& view : page->figures) job.figures.push_back(view.figure);
  app.host->spawn([job = std::move(job)]() mutable { rerender_figures_job(std::move(job)); });
}

void warm_up_engine() {
  civil::ensure_model_loaded();
  // Its lasting effect is the capability index in the engine's cache.
  (void)civil::search_capabilities("energy", 1);
}

}  // namespace desktop
