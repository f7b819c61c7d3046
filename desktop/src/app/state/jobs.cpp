#include "jobs.hpp"

#include <pthread.h>

#include <cstdio>
#include <ctime>
#include <exception>
#include <mutex>
#include <utility>

#include "civil/model_instance.hpp"
#include "civil/question_index.hpp"
#include "theme.hpp"

namespace desktop {

namespace {

constexpr std::size_t JOB_STACK_BYTES = 67'108'864;

void* thread_entry(void* raw) {
  std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(raw));
  // An escaping exception ends this worker only; the interface goes on.
  try {
    (*body)();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quelta: a background job failed: %s\n", error.what());
  } catch (...) {
    std::fputs("quelta: a background job failed\n", stderr);
  }
  return nullptr;
}

// The job threads not yet joined, ended or not. A job may start another as
// it ends (the compute launcher's waiting job), so any thread may add one.
struct JobThreads {
  std::mutex mutex;
  std::vector<pthread_t> threads;
  bool ended = false;
};

JobThreads& job_threads() {
  static JobThreads threads;
  return threads;
}

}  // namespace

bool spawn_job_thread(std::function<void()> body) {
  JobThreads& jobs = job_threads();
  std::lock_guard lock(jobs.mutex);
  if (jobs.ended) return false;
  // Threads that have ended give their stacks back here.
  std::erase_if(jobs.threads, [](pthread_t thread) { return pthread_tryjoin_np(thread, nullptr) == 0; });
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
  jobs.threads.push_back(thread);
  return true;
}

bool end_job_threads(std::chrono::milliseconds bound) {
  std::vector<pthread_t> threads;
  {
    JobThreads& jobs = job_threads();
    std::lock_guard lock(jobs.mutex);
    jobs.ended = true;
    threads.swap(jobs.threads);
  }
  timespec deadline{};
  clock_gettime(CLOCK_REALTIME, &deadline);
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(bound);
  deadline.tv_sec += static_cast<std::time_t>(whole.count());
  deadline.tv_nsec += static_cast<long>(std::chrono::nanoseconds(bound - whole).count());
  if (deadline.tv_nsec >= 1'000'000'000) {
    ++deadline.tv_sec;
    deadline.tv_nsec -= 1'000'000'000;
  }
  bool all_ended = true;
  for (pthread_t thread : threads) {
    if (pthread_timedjoin_np(thread, nullptr, &deadline) != 0) {
      // Past the bound the exit goes on without it.
      pthread_detach(thread);
      all_ended = false;
    }
  }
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
