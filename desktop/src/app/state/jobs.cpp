#include "jobs.hpp"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <utility>

#include "civil/model_instance.hpp"
#include "civil/question_index.hpp"
#include "theme.hpp"

namespace desktop {

namespace {

constexpr std::size_t JOB_STACK_BYTES = 67'108'864;

// The job threads not yet joined. A job may start another as it ends (the
// compute launcher's waiting job), so any thread may add one. It outlives
// the statics: a thread past the exit's bound still marks its end here.
struct JobThreads {
  struct Entry {
    pthread_t thread;
    bool ended = false;
  };
  std::mutex mutex;
  std::condition_variable ended_one;
  std::vector<Entry> entries;
  bool closed = false;
};

JobThreads& job_threads() {
  static JobThreads* const threads = new JobThreads;
  return *threads;
}

// Joins the threads that have marked their end: all that is left of them
// is their exit.
void join_ended(std::vector<JobThreads::Entry>& entries) {
  for (const JobThreads::Entry& entry : entries) {
    if (entry.ended) pthread_join(entry.thread, nullptr);
  }
  std::erase_if(entries, [](const JobThreads::Entry& entry) { return entry.ended; });
}

void* thread_entry(void* raw) {
  {
    std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(raw));
    // An escaping exception ends this worker only; the interface goes on.
    try {
      (*body)();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "quelta: a background job failed: %s\n", error.what());
    } catch (...) {
      std::fputs("quelta: a background job failed\n", stderr);
    }
  }
  JobThreads& jobs = job_threads();
  std::lock_guard lock(jobs.mutex);
  for (JobThreads::Entry& entry : jobs.entries) {
    if (pthread_equal(entry.thread, pthread_self())) entry.ended = true;
  }
  jobs.ended_one.notify_all();
  return nullptr;
}

}  // namespace

bool spawn_job_thread(std::function<void()> body) {
  JobThreads& jobs = job_threads();
  // Held until the thread is listed: it marks its end only after that.
  std::lock_guard lock(jobs.mutex);
  if (jobs.closed) return false;
  join_ended(jobs.entries);
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, JOB_STACK_BYTES);
  auto* owned = new std::function<void()>(std::move(body));
  pthread_t thread;
  const int status = pthread_create(&thread, &attributes, thread_entry, owned);
  pthread_attr_destroy(&attributes);
  if (status != 0) {
    delete owned;
    return false;
  }
  jobs.entries.push_back({thread});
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
  for (const JobThreads::Entry& entry : jobs.entries) pthread_detach(entry.thread);
  jobs.entries.clear();
  return all_ended;
}

void start_compute(DesktopApp& app) {
  CapabilityPage* page = app.capability_page();
  if (page == nullptr) return;
  ++app.generation;
  page->busy = true;
  ComputeJob job{app.channel, page->form, page->model, app.host, app.generation, app.dark, page->serial};
  app.launcher->launch([job = std::move(job)]() mutable { run_compute_job(std::move(job)); });
}

void run_compute_job(ComputeJob job) {
  auto [outcome, request] = compute_outcome(*job.model, job.form);
  std::vector<RenderedFigure> figures;
  if (outcome.answered) figures = compute_figures(job.model->model, request, job.dark, 2.0f);
  job.sender->send(Computed{std::move(outcome), std::move(figures), job.generation, job.dark, job.page_serial});
  job.context->repaint();
}

void rerender_figures_job(RerenderJob job) {
  for (RenderedFigure& figure : job.figures) {
    std::optional<FigureImage> image = render_svg_figure(figure.svg, job.dark, 2.0f);
    figure.image = image ? std::make_shared<const FigureImage>(std::move(*image)) : nullptr;
  }
  job.sender->send(Refigured{std::move(job.figures), job.generation, job.dark, job.page_serial, job.figures_mark});
  job.context->repaint();
}

void switch_theme(DesktopApp& app) {
  app.dark = !app.dark;
  apply_theme(app.dark);
  CapabilityPage* page = app.capability_page();
  if (page == nullptr || page->figures.empty() || page->figures_dark == app.dark) return;
  RerenderJob job{app.channel, {}, app.host, app.generation, app.dark, page->serial, page->figures_mark};
  for (const FigureView& view : page->figures) job.figures.push_back(view.figure);
  app.host->spawn([job = std::move(job)]() mutable { rerender_figures_job(std::move(job)); });
}

void warm_up_engine() {
  civil::ensure_model_loaded();
  // Its lasting effect is the capability index in the engine's cache.
  (void)civil::search_capabilities("energy", 1);
}

}  // namespace desktop
